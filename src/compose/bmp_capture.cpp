#include "compose/bmp_capture.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "compose/raster/row_bands.hpp"

namespace miaoyu::compose {
namespace {

void put16(char* at, std::uint16_t v) {
  at[0] = static_cast<char>(v);
  at[1] = static_cast<char>(v >> 8);
}

void put32(char* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>(v >> (8 * i));
}

// Two pixels' blue, green, red bytes in the low six bytes of a word.
std::uint64_t two_pixels(const Pixel* in) {
  std::uint64_t pair;
  std::memcpy(&pair, in, sizeof pair);
  return (pair & 0xFFFFFFu) | (pair >> 8 & 0xFFFFFF000000u);
}

// One row's blue, green, red bytes, then zeros up to `stride`.
void encode_row(const Pixel* in, int width, unsigned char* out, std::size_t stride) {
  unsigned char* o = out;
  int x = 0;
  // Eight pixels make three whole words of blue, green, red bytes; two
  // such steps at once keep the processor busy between the stores.
  for (; x + 16 <= width; x += 16, o += 48) {
    std::uint64_t words[6];
    for (int half = 0; half < 2; ++half) {
      const Pixel* p = in + x + 8 * half;
      const std::uint64_t a = two_pixels(p), b = two_pixels(p + 2), c = two_pixels(p + 4), d = two_pixels(p + 6);
      words[3 * half] = a | b << 48;
      words[3 * half + 1] = b >> 16 | c << 32;
      words[3 * half + 2] = c >> 32 | d << 16;
    }
    std::memcpy(o, words, sizeof words);
  }
  for (; x < width; ++x, o += 3) {
    const Pixel p = in[x];
    o[0] = static_cast<unsigned char>(p);
    o[1] = static_cast<unsigned char>(p >> 8);
    o[2] = static_cast<unsigned char>(p >> 16);
  }
  std::fill(o, out + stride, 0);
}

// Rows are stored bottom-up: picture row y goes to stored row height - 1 - y.
template <typename Row>
std::string encode_rows(int width, int height, Row row) {
  constexpr std::size_t kHeaderSize = 54;
  const std::size_t stride = bmp_stride(width);
  const std::size_t image_size = stride * static_cast<std::size_t>(height);

  // Made zero-filled (a string cannot be sized without setting its bytes),
  // so the header's unused fields are zero; every pixel row is written
  // below, its padding zeroed again with it.
  std::string bytes(kHeaderSize + image_size, '\0');
  char* h = bytes.data();
  h[0] = 'B';
  h[1] = 'M';
  put32(h + 2, static_cast<std::uint32_t>(kHeaderSize + image_size));
  put32(h + 10, kHeaderSize);
  put32(h + 14, 40);
  put32(h + 18, static_cast<std::uint32_t>(width));
  put32(h + 22, static_cast<std::uint32_t>(height));
  put16(h + 26, 1);
  put16(h + 28, 24);
  put32(h + 34, static_cast<std::uint32_t>(image_size));

  auto* rows = reinterpret_cast<unsigned char*>(bytes.data() + kHeaderSize);
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  for_row_bands(height, pixels, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      encode_row(row(y), width, rows + stride * static_cast<std::size_t>(height - 1 - y), stride);
    }
  });
  return bytes;
}

}  // namespace

std::string encode_bmp24(const Raster& raster) {
  return encode_rows(raster.width(), raster.height(), [&](int y) { return raster.row(y); });
}

std::string encode_bmp24(const BackgroundPicture& picture) {
  return encode_rows(picture.width(), picture.height(), [&](int y) { return picture.row(y); });
}

}  // namespace miaoyu::compose
