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

struct LocatedBitmap {
  std::string_view dib;  // the file after its file header
  DibLayout layout;
  std::uint64_t pixel_offset = 0;  // from the start of the DIB
};

// The header read and the pixel data found whole, before anything is
// allocated. A layout `wanted` turns down is passed over before its pixel
// data is walked.
template <typename Wanted>
std::optional<LocatedBitmap> locate_bitmap(std::string_view bytes, Wanted wanted) {
  if (bytes.size() < kFileHeaderSize || !sniff_bmp(bytes)) return std::nullopt;
  const std::uint32_t pixel_offset = u32_at(bytes, 10);
  if (pixel_offset < kFileHeaderSize) return std::nullopt;
  const std::string_view dib = bytes.substr(kFileHeaderSize);
  const auto layout = read_dib_layout(dib, DibUse::kBitmapFile);
  if (!layout || !wanted(*layout)) return std::nullopt;
  const auto offset = locate_dib_pixels(dib, *layout, pixel_offset - kFileHeaderSize);
  if (!offset) return std::nullopt;
  return LocatedBitmap{dib, *layout, *offset};
}

void make_opaque(Raster& pixels) {
  std::for_each(pixels.data(), pixels.data() + pixels.pixel_count(), [](Pixel& p) { p |= 0xFF000000u; });
}

std::optional<DecodedPixels> decode_bmp(std::string_view bytes) {
  const auto located = locate_bitmap(bytes, [](const DibLayout&) { return true; });
  if (!located) return std::nullopt;
  const DibLayout& layout = located->layout;
  auto pixels = decode_dib_pixels(located->dib, layout, located->pixel_offset);
  if (!pixels) return std::nullopt;
  // What run-length escapes skip is clear.
  if (layout.run_length()) return with_opacity_found(std::move(*pixels));
  if (!layout.alpha_channel()) return DecodedPixels{std::move(*pixels), true};
  // Bitmaps whose alpha channel is zero everywhere were written without one.
  if (!any_alpha(*pixels)) {
    make_opaque(*pixels);
    return DecodedPixels{std::move(*pixels), true};
  }
  return with_opacity_found(std::move(*pixels));
}

}  // namespace

const PictureFormat kBmpFormat{"BMP", sniff_bmp, decode_bmp};

std::optional<BgrRows> bgr_rows_in_place(std::string_view bytes) {
  // Other layouts are turned down before a run-length stream is walked,
  // which their decode would walk again.
  const auto located = locate_bitmap(bytes, [](const DibLayout& layout) { return layout.uncompressed_rgb24(); });
  if (!located) return std::nullopt;
  const DibLayout& layout = located->layout;
  const auto stride = static_cast<std::ptrdiff_t>(layout.stride());
  const auto* stored = reinterpret_cast<const std::uint8_t*>(located->dib.data()) + located->pixel_offset;
  BgrRows rows;
  rows.width = static_cast<int>(layout.width);
  rows.height = static_cast<int>(layout.height);
  rows.first = layout.top_down ? stored : stored + (layout.height - 1) * stride;
  rows.step = layout.top_down ? stride : -stride;
  return rows;
}

void decode_bgr_row(const std::uint8_t* in, Pixel* out, int width) { decode_bgr24_row(in, out, width); }

}  // namespace miaoyu::compose
