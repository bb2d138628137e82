// Laying out a line the way text stacks do: the text split into runs of one
// direction, script and face, each run shaped with HarfBuzz, and the runs
// put in visual order with FriBidi.
#pragma once

#include <hb.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "compose/text/face_library.hpp"

namespace miaoyu::compose {

// The HarfBuzz font each face is shaped with at the line's size; its
// advances are the whole-pixel ones the glyphs are drawn with.
class ShapingFonts {
 public:
  // nullptr: the face cannot be shaped, and its characters are left out.
  virtual hb_font_t* font(FaceId face) = 0;

 protected:
  ~ShapingFonts() = default;
};

// A glyph's pen position in whole pixels: `x` along the line from its
// start, `y` down from the baseline.
struct PlacedGlyph {
  FaceId face = kNoFace;
  unsigned glyph = 0;
  std::int64_t x = 0;
  std::int64_t y = 0;
};

// Places the glyphs of `text`, whose character i is drawn from `faces[i]`,
// left to right as they are seen, and gives the line's advance in pixels.
// The font's kerning and its optional ligatures are left off, as GDI lays
// text out; required ligatures, joining, marks and emoji sequences stay.
std::int64_t shape_line(std::u32string_view text, std::span<const FaceId> faces, ShapingFonts& fonts,
                        std::vector<PlacedGlyph>& glyphs);

}  // namespace miaoyu::compose
