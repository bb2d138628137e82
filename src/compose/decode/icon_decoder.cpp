// Icon (.ico) and cursor (.cur) files, the program's own reader. The
// picture is the largest entry, and among equally large ones the deepest;
// the entry's own header says its size and depth, as directory fields are
// often wrong (0 stands for 256, depths left out). An entry is a PNG file or
// a device-independent bitmap with an AND mask.
#include <cstdint>
#include <utility>

#include "compose/decode/device_independent_bitmap.hpp"
#include "compose/decode/little_endian.hpp"
#include "compose/decode/opacity.hpp"
#include "compose/decode/picture_format.hpp"

namespace miaoyu::compose {

namespace {

using namespace std::string_view_literals;

constexpr int kIconType = 1;
constexpr int kCursorType = 2;
constexpr std::size_t kDirectoryHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n"sv;
// Signature, IHDR length and type, then width, height, bit depth, colour type.
constexpr std::size_t kPngShapeEnd = 26;

static_assert(kDirectoryHeaderSize + kEntrySize <= kSniffBytes);

std::size_t directory_end(std::string_view bytes) { return kDirectoryHeaderSize + u16_at(bytes, 4) * kEntrySize; }

// The directory header and the first entry's size and offset: all that
// a file's first bytes can show.
bool starts_directory(std::string_view first_bytes, int type) {
  if (first_bytes.size() < kDirectoryHeaderSize + kEntrySize) return false;
  if (u16_at(first_bytes, 0) != 0 || u16_at(first_bytes, 2) != type || u16_at(first_bytes, 4) == 0) return false;
  return u32_at(first_bytes, kDirectoryHeaderSize + 8) != 0 &&
         u32_at(first_bytes, kDirectoryHeaderSize + 12) >= directory_end(first_bytes);
}

bool sniff_icon(std::string_view first_bytes) { return starts_directory(first_bytes, kIconType); }
bool sniff_cursor(std::string_view first_bytes) { return starts_directory(first_bytes, kCursorType); }

std::string_view entry_bytes(std::string_view bytes, std::size_t index) {
  const std::size_t at = kDirectoryHeaderSize + index * kEntrySize;
  return bytes.substr(u32_at(bytes, at + 12), u32_at(bytes, at + 8));
}

bool is_png(std::string_view entry) { return entry.substr(0, kPngSignature.size()) == kPngSignature; }

bool is_dib(std::string_view entry) {
  if (entry.size() < 4) return false;
  const std::uint32_t header_size = u32_at(entry, 0);
  return header_size == 12 || header_size == 40 || header_size == 52 || header_size == 56 || header_size == 108 ||
         header_size == 124;
}

// True when the whole directory is there and every entry lies inside the
// bytes, after it, and is a PNG file or a DIB.
bool is_whole_directory(std::string_view bytes) {
  const std::size_t count = u16_at(bytes, 4);
  const std::size_t end = directory_end(bytes);
  if (end > bytes.size()) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kDirectoryHeaderSize + i * kEntrySize;
    const std::uint64_t size = u32_at(bytes, at + 8);
    const std::uint64_t offset = u32_at(bytes, at + 12);
    if (size == 0 || offset < end || offset + size > bytes.size()) return false;
    const std::string_view entry = entry_bytes(bytes, i);
    if (!is_png(entry) && !is_dib(entry)) return false;
  }
  return true;
}

std::uint32_t big_endian_u32(std::string_view bytes, std::size_t at) {
  return (std::uint32_t{byte_at(bytes, at)} << 24) | (std::uint32_t{byte_at(bytes, at + 1)} << 16) |
         (std::uint32_t{byte_at(bytes, at + 2)} << 8) | byte_at(bytes, at + 3);
}

struct Shape {
  std::uint64_t area = 0;
  int depth = 0;
};

Shape shape_of(std::string_view entry) {
  if (is_png(entry)) {
    if (entry.size() < kPngShapeEnd) return {};
    constexpr int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
    const int colour_type = byte_at(entry, 25);
    const int channels = colour_type < 7 ? kChannels[colour_type] : 0;
    return {std::uint64_t{big_endian_u32(entry, 16)} * big_endian_u32(entry, 20), byte_at(entry, 24) * channels};
  }
  if (u32_at(entry, 0) == 12) {
    if (entry.size() < 12) return {};
    return {std::uint64_t{u16_at(entry, 4)} * (u16_at(entry, 6) / 2), u16_at(entry, 10)};
  }
  if (entry.size() < 16) return {};
  const std::int64_t width = i32_at(entry, 4);
  const std::int64_t height = i32_at(entry, 8);
  if (width <= 0) return {};
  return {static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>((height < 0 ? -height : height) / 2),
          u16_at(entry, 14)};
}

// A DIB entry: a 32-bit image with any nonzero alpha keeps its alpha
// channel; otherwise the image is opaque and AND bits of 1 make pixels
// transparent.
std::optional<DecodedPixels> decode_dib_entry(std::string_view entry) {
  const auto layout = read_dib_layout(entry, DibUse::kIconEntry);
  if (!layout) return std::nullopt;
  const auto offset = locate_dib_pixels(entry, *layout, std::nullopt);
  if (!offset) return std::nullopt;
  auto pixels = decode_dib_pixels(entry, *layout, *offset);
  if (!pixels) return std::nullopt;
  if (layout->alpha_channel() && any_alpha(*pixels)) return with_opacity_found(std::move(*pixels));
  const std::uint64_t mask_start = *offset + layout->stride() * layout->height;
  const std::uint64_t stride = (layout->width + 31) / 32 * 4;
  if (mask_start + stride * (layout->height - 1) + (layout->width + 7) / 8 > entry.size()) return std::nullopt;
  const auto* mask = reinterpret_cast<const std::uint8_t*>(entry.data()) + mask_start;
  bool opaque = true;
  for (std::int64_t r = 0; r < layout->height; ++r, mask += stride) {
    Pixel* out = dib_picture_row(*pixels, *layout, r);
    for (std::int64_t x = 0; x < layout->width; ++x) {
      const bool clear = (mask[x / 8] >> (7 - x % 8)) & 1;
      out[x] = clear ? 0 : out[x] | 0xFF000000u;
      opaque = opaque && !clear;
    }
  }
  return DecodedPixels{std::move(*pixels), opaque};
}

std::optional<DecodedPixels> decode_icon(std::string_view bytes) {
  if ((!sniff_icon(bytes) && !sniff_cursor(bytes)) || !is_whole_directory(bytes)) return std::nullopt;
  const std::size_t count = u16_at(bytes, 4);
  std::size_t best = 0;
  Shape best_shape = shape_of(entry_bytes(bytes, 0));
  for (std::size_t i = 1; i < count; ++i) {
    const Shape shape = shape_of(entry_bytes(bytes, i));
    if (shape.area > best_shape.area || (shape.area == best_shape.area && shape.depth > best_shape.depth)) {
      best = i;
      best_shape = shape;
    }
  }
  const std::string_view entry = entry_bytes(bytes, best);
  return is_png(entry) ? kPngFormat.decode(entry) : decode_dib_entry(entry);
}

}  // namespace

const PictureFormat kIconFormat{"icon", sniff_icon, decode_icon};
const PictureFormat kCursorFormat{"cursor", sniff_cursor, decode_icon};

}  // namespace miaoyu::compose
