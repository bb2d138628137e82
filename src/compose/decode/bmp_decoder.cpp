// Windows and OS/2 bitmap files: a 14-byte file header, which says where the
// pixels start, before a device-independent bitmap.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "compose/decode/device_independent_bitmap.hpp"
#include "compose/decode/little_endian.hpp"
#include "compose/decode/opacity.hpp"
#include "compose/decode/picture_format.hpp"

namespace miaoyu::compose {

namespace {

constexpr std::size_t kFileHeaderSize = 14;

bool sniff_bmp(std::string_view first_bytes) { return first_bytes.substr(0, 2) == "BM"; }

void make_opaque(Raster& pixels) {
  std::for_each(pixels.data(), pixels.data() + pixels.pixel_count(), [](Pixel& p) { p |= 0xFF000000u; });
}

// The header is read and the pixel data found whole before anything is
// allocated.
std::optional<DecodedPixels> decode_bmp(std::string_view bytes) {
  if (bytes.size() < kFileHeaderSize || !sniff_bmp(bytes)) return std::nullopt;
  const std::uint32_t pixel_offset = u32_at(bytes, 10);
  if (pixel_offset < kFileHeaderSize) return std::nullopt;
  const std::string_view dib = bytes.substr(kFileHeaderSize);
  const auto layout = read_dib_layout(dib, DibUse::kBitmapFile);
  if (!layout) return std::nullopt;
  const auto offset = locate_dib_pixels(dib, *layout, pixel_offset - kFileHeaderSize);
  if (!offset) return std::nullopt;
  auto pixels = decode_dib_pixels(dib, *layout, *offset);
  if (!pixels) return std::nullopt;
  // What run-length escapes skip is clear.
  if (layout->run_length()) return with_opacity_found(std::move(*pixels));
  if (!layout->alpha_channel()) return DecodedPixels{std::move(*pixels), true};
  // Bitmaps whose alpha channel is zero everywhere were written without one.
  if (!any_alpha(*pixels)) {
    make_opaque(*pixels);
    return DecodedPixels{std::move(*pixels), true};
  }
  return with_opacity_found(std::move(*pixels));
}

}  // namespace

const PictureFormat kBmpFormat{"BMP", sniff_bmp, decode_bmp};

}  // namespace miaoyu::compose
