#include "compose/decode/device_independent_bitmap.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "compose/decode/little_endian.hpp"

namespace miaoyu::compose {

namespace {

constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kOs2HeaderSize = 64;

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

constexpr Pixel kOpaqueBlack = 0xFF000000u;

std::uint64_t stride_of(std::uint64_t width, int bit_count) { return (width * bit_count + 31) / 32 * 4; }

bool valid_depth(int bit_count, std::uint32_t compression) {
  switch (compression) {
    case kRgb:
      return bit_count == 1 || bit_count == 4 || bit_count == 8 || bit_count == 16 || bit_count == 24 ||
             bit_count == 32;
    case kRle8:
      return bit_count == 8;
    case kRle4:
      return bit_count == 4;
    case kBitFields:
    case kAlphaBitFields:
      return bit_count == 16 || bit_count == 32;
    default:
      return false;
  }
}

using Palette = std::array<Pixel, 256>;

// Entries beyond the stored palette read as opaque black.
Palette read_palette(std::string_view dib, const DibLayout& layout, std::uint64_t pixel_offset) {
  Palette palette;
  palette.fill(kOpaqueBlack);
  if (layout.bit_count > 8) return palette;
  const std::uint64_t entry_size = layout.core ? 3 : 4;
  const std::uint64_t room = (std::min<std::uint64_t>(pixel_offset, dib.size()) - layout.palette_offset) / entry_size;
  const std::uint64_t count = std::min({layout.declared_colours, room, std::uint64_t{256}});
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::size_t at = layout.palette_offset + i * entry_size;
    palette[i] =
        kOpaqueBlack | (Pixel{byte_at(dib, at + 2)} << 16) | (Pixel{byte_at(dib, at + 1)} << 8) | byte_at(dib, at);
  }
  return palette;
}

// One channel of a bit-field mask, scaled to 8 bits with rounding.
class MaskChannel {
 public:
  MaskChannel(std::uint32_t mask, std::uint32_t absent)
      : mask_(mask), shift_(mask == 0 ? 0 : std::countr_zero(mask)), max_(mask >> shift_), absent_(absent) {}
  std::uint32_t operator()(std::uint32_t value) const {
    if (max_ == 0) return absent_;
    const std::uint64_t v = (value & mask_) >> shift_;
    if (max_ == 255) return static_cast<std::uint32_t>(v);
    return static_cast<std::uint32_t>((v * 255 + max_ / 2) / max_);
  }

 private:
  std::uint32_t mask_;
  int shift_;
  std::uint32_t max_;
  std::uint32_t absent_;
};

class MaskedPixels {
 public:
  explicit MaskedPixels(const std::array<std::uint32_t, 4>& masks)
      : red_(masks[0], 0), green_(masks[1], 0), blue_(masks[2], 0), alpha_(masks[3], 255) {}
  Pixel operator()(std::uint32_t value) const {
    return (alpha_(value) << 24) | (red_(value) << 16) | (green_(value) << 8) | blue_(value);
  }

 private:
  MaskChannel red_, green_, blue_, alpha_;
};

// Two pixels' blue, green, red bytes, in the low three bytes of each half of
// a word, made opaque.
std::uint64_t opaque_pair(std::uint64_t first, std::uint64_t second) {
  return (first & 0xFFFFFFu) | (second & 0xFFFFFFu) << 32 | 0xFF000000FF000000u;
}

void decode_row(const std::uint8_t* in, Pixel* out, int width, const DibLayout& layout, const Palette& palette,
                const MaskedPixels& masked) {
  switch (layout.bit_count) {
    case 1:
    case 4:
    case 8: {
      const int bits = layout.bit_count;
      const int per_byte = 8 / bits;
      const unsigned low = (1u << bits) - 1;
      for (int x = 0; x < width; ++x) {
        const int shift = 8 - bits * (x % per_byte + 1);
        out[x] = palette[(in[x / per_byte] >> shift) & low];
      }
      break;
    }
    case 16:
      for (int x = 0; x < width; ++x) out[x] = masked(static_cast<std::uint32_t>(in[2 * x] | (in[2 * x + 1] << 8)));
      break;
    case 24:
      decode_bgr24_row(in, out, width);
      break;
    case 32:
      for (int x = 0; x < width; ++x, in += 4) {
        out[x] = masked(std::uint32_t{in[0]} | (std::uint32_t{in[1]} << 8) | (std::uint32_t{in[2]} << 16) |
                        (std::uint32_t{in[3]} << 24));
      }
      break;
  }
}

void decode_uncompressed(std::string_view dib, const DibLayout& layout, std::uint64_t pixel_offset, Raster& raster) {
  const std::uint64_t stride = layout.stride();
  const Palette palette = read_palette(dib, layout, pixel_offset);
  const MaskedPixels masked(layout.masks);
  const auto* base = reinterpret_cast<const std::uint8_t*>(dib.data()) + pixel_offset;
  for (std::int64_t r = 0; r < layout.height; ++r) {
    decode_row(base + r * stride, dib_picture_row(raster, layout, r), raster.width(), layout, palette, masked);
  }
}

// RLE8 and RLE4. Pixels that the escapes skip (end of line, delta, end of
// bitmap) are transparent, so the board's background shows through them as
// it does on Windows: the raster must come cleared. Data that ends before the
// end-of-bitmap escape is a truncated file unless it has already closed the
// last row. Without a raster the stream is only checked, at a cost of its
// bytes rather than of the pixels it draws.
bool decode_rle(std::string_view dib, const DibLayout& layout, std::uint64_t pixel_offset, Raster* raster) {
  const std::string_view data = dib.substr(pixel_offset);
  const Palette palette = read_palette(dib, layout, pixel_offset);
  const bool four = layout.compression == kRle4;
  std::int64_t x = 0;
  std::int64_t y = 0;
  // Draws `count` pixels from x on, clipped at the row's end; `index(i)` is
  // the palette index of the i-th.
  auto draw = [&](unsigned count, auto index) {
    if (raster != nullptr && x < layout.width) {
      Pixel* row = dib_picture_row(*raster, layout, y);
      const std::int64_t end = std::min<std::int64_t>(x + count, layout.width);
      for (std::int64_t i = x; i < end; ++i) row[i] = palette[index(static_cast<unsigned>(i - x))];
    }
    x += count;
  };
  std::size_t at = 0;
  while (y < layout.height) {
    if (data.size() - at < 2) return false;
    const unsigned count = byte_at(data, at);
    const unsigned value = byte_at(data, at + 1);
    at += 2;
    if (count > 0) {
      draw(count, [&](unsigned i) { return four ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value; });
      continue;
    }
    if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      if (data.size() - at < 2) return false;
      x += byte_at(data, at);
      y += byte_at(data, at + 1);
      at += 2;
    } else {
      const std::size_t length = four ? (value + 1) / 2 : value;
      if (data.size() - at < length) return false;
      const std::size_t start = at;
      draw(value, [&](unsigned i) {
        const unsigned byte = byte_at(data, start + (four ? i / 2 : i));
        return four ? (i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte;
      });
      // Absolute runs are padded to a whole 16-bit word.
      at = std::min(data.size(), at + length + length % 2);
    }
  }
  return true;
}

// Whether the bytes from `pixel_offset` hold the whole picture. Uncompressed
// rows must all be there (the last one may leave out its padding).
// Run-length data has no such bound, as its escapes may skip any part of the
// picture, so its stream is walked to its end instead.
bool pixel_data_fits(std::string_view dib, const DibLayout& layout, std::uint64_t pixel_offset) {
  if (layout.run_length()) return decode_rle(dib, layout, pixel_offset, nullptr);
  const std::uint64_t available = dib.size() - pixel_offset;
  const std::uint64_t last_row = (static_cast<std::uint64_t>(layout.width) * layout.bit_count + 7) / 8;
  return layout.stride() * (layout.height - 1) + last_row <= available;
}

}  // namespace

bool DibLayout::run_length() const { return compression == kRle8 || compression == kRle4; }

std::uint64_t DibLayout::stride() const { return stride_of(static_cast<std::uint64_t>(width), bit_count); }

std::optional<DibLayout> read_dib_layout(std::string_view dib, DibUse use) {
  const bool icon = use == DibUse::kIconEntry;
  if (dib.size() < 4) return std::nullopt;
  const std::uint32_t header_size = u32_at(dib, 0);
  if (header_size > dib.size()) return std::nullopt;
  DibLayout layout;
  std::int64_t stored_height = 0;
  std::uint32_t colours_used = 0;
  if (header_size == kCoreHeaderSize) {
    layout.core = true;
    layout.width = u16_at(dib, 4);
    stored_height = u16_at(dib, 6);
    layout.bit_count = u16_at(dib, 10);
    if (layout.bit_count == 16 || layout.bit_count == 32) return std::nullopt;
  } else if (header_size >= kInfoHeaderSize) {
    layout.width = i32_at(dib, 4);
    stored_height = i32_at(dib, 8);
    layout.bit_count = u16_at(dib, 14);
    layout.compression = u32_at(dib, 16);
    colours_used = u32_at(dib, 32);
    // OS/2 2.x numbers 3 and 4 are Huffman 1D and RLE24, which nothing writes.
    if (header_size == kOs2HeaderSize && layout.compression != kRgb && layout.compression != kRle8 &&
        layout.compression != kRle4) {
      return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  if (!valid_depth(layout.bit_count, layout.compression)) return std::nullopt;
  if (icon && layout.compression != kRgb && layout.compression != kBitFields) return std::nullopt;

  layout.top_down = stored_height < 0;
  layout.height = stored_height < 0 ? -stored_height : stored_height;
  if (icon) layout.height /= 2;
  if (layout.width <= 0 || layout.height <= 0) return std::nullopt;
  if (static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.height) > kMaxPixels) {
    return std::nullopt;
  }

  layout.palette_offset = header_size;
  if (layout.compression == kBitFields || layout.compression == kAlphaBitFields) {
    // The masks follow a 40-byte header; later headers hold them at the same place.
    const std::uint64_t masks_end = kInfoHeaderSize + (layout.compression == kAlphaBitFields ? 16 : 12);
    if (masks_end > dib.size()) return std::nullopt;
    layout.masks = {u32_at(dib, 40), u32_at(dib, 44), u32_at(dib, 48), 0};
    if (layout.compression == kAlphaBitFields || header_size >= 56) layout.masks[3] = u32_at(dib, 52);
    layout.palette_offset = std::max<std::uint64_t>(header_size, masks_end);
  } else if (layout.bit_count == 16) {
    layout.masks = {0x7C00, 0x03E0, 0x001F, 0};
  } else if (layout.bit_count == 32) {
    // The fourth byte is drawn as nothing: such bitmaps are opaque. Icons keep it as alpha.
    layout.masks = {0xFF0000, 0xFF00, 0xFF, icon ? 0xFF000000u : 0};
  }
  if (layout.bit_count <= 8) {
    layout.declared_colours =
        (layout.core || colours_used == 0) ? (std::uint64_t{1} << layout.bit_count) : colours_used;
  } else {
    layout.declared_colours = layout.core ? 0 : colours_used;
  }
  return layout;
}

std::optional<std::uint64_t> locate_dib_pixels(std::string_view dib, const DibLayout& layout,
                                               std::optional<std::uint64_t> pixel_offset) {
  const std::uint64_t entry_size = layout.core ? 3 : 4;
  const std::uint64_t offset = pixel_offset.value_or(layout.palette_offset + layout.declared_colours * entry_size);
  if (offset < layout.palette_offset || offset > dib.size()) return std::nullopt;
  if (!pixel_data_fits(dib, layout, offset)) return std::nullopt;
  return offset;
}

std::optional<Raster> decode_dib_pixels(std::string_view dib, const DibLayout& layout, std::uint64_t pixel_offset) {
  auto raster = Raster::create(static_cast<int>(layout.width), static_cast<int>(layout.height));
  if (!raster) return std::nullopt;
  if (layout.run_length()) {
    raster->fill(0);
    if (!decode_rle(dib, layout, pixel_offset, &*raster)) return std::nullopt;
  } else {
    decode_uncompressed(dib, layout, pixel_offset, *raster);
  }
  return raster;
}

Pixel* dib_picture_row(Raster& pixels, const DibLayout& layout, std::int64_t stored) {
  return pixels.row(static_cast<int>(layout.top_down ? stored : layout.height - 1 - stored));
}

bool any_alpha(const Raster& pixels) {
  return std::any_of(pixels.data(), pixels.data() + pixels.pixel_count(), [](Pixel p) { return (p >> 24) != 0; });
}

// Three whole words of blue, green, red bytes make eight pixels; the rest of
// the row goes a pixel at a time.
void decode_bgr24_row(const std::uint8_t* in, Pixel* out, int width) {
  int x = 0;
  for (; x + 8 <= width; x += 8, in += 24, out += 8) {
    std::uint64_t a, b, c;
    std::memcpy(&a, in, 8);
    std::memcpy(&b, in + 8, 8);
    std::memcpy(&c, in + 16, 8);
    // Stored a word at a time: gathered into one copy, the pairs go through
    // the stack and come back as vectors, which stalls store forwarding.
    const std::uint64_t pairs[4] = {opaque_pair(a, a >> 24), opaque_pair(a >> 48 | b << 16, b >> 8),
                                    opaque_pair(b >> 32, b >> 56 | c << 8), opaque_pair(c >> 16, c >> 40)};
    for (int i = 0; i < 4; ++i) std::memcpy(out + 2 * i, &pairs[i], 8);
  }
  for (; x < width; ++x, in += 3, ++out) *out = kOpaqueBlack | (Pixel{in[2]} << 16) | (Pixel{in[1]} << 8) | in[0];
}

}  // namespace miaoyu::compose
