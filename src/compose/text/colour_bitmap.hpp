// Colour glyph pictures (emoji): brought to the caption's size and turned
// with the text.
#pragma once

#include <vector>

#include "compose/raster/raster.hpp"
#include "compose/text/text_direction.hpp"

namespace miaoyu::compose {

// Premultiplied BGRA pixels, `width` x `rows`, whose top-left lies `left`
// pixels right of the pen and `top` pixels above the baseline, as FreeType
// places glyph bitmaps.
struct ColourBitmap {
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  std::vector<Pixel> pixels;
};

// The bitmap scaled by `scale` about the pen, each pixel the exact average
// of the source area it covers (part pixels weighted by the part covered,
// the area outside the bitmap transparent), so the result keeps the ink's
// weight and sits where the scaled glyph lies on the pixel grid.
ColourBitmap scale_by_area_average(const ColourBitmap& source, double scale);

// The bitmap turned counter-clockwise about the pen, sampled bilinearly;
// right angles move whole pixels.
ColourBitmap turn(const ColourBitmap& source, const TextDirection& direction);

}  // namespace miaoyu::compose
