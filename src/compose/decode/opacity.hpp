// Opacity found from the pixels, for formats where alpha is possible.
#pragma once

#include "compose/decode/picture_decoder.hpp"
#include "compose/raster/raster.hpp"

namespace miaoyu::compose {

// Every pixel's alpha is 255.
bool every_pixel_opaque(const Raster& pixels);

// The pixels with their opacity found by looking at each.
DecodedPixels with_opacity_found(Raster pixels);

}  // namespace miaoyu::compose
