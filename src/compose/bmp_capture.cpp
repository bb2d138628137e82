#include "compose/bmp_capture.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

#include "compose/raster/huge_pages.hpp"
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

// Smaller strings come from the allocator's free lists, already faulted in.
constexpr std::size_t kKeptFrom = std::size_t{4} << 20;

struct KeptBytes {
  std::mutex mutex;
  std::string bytes;
};

KeptBytes& kept() {
  static KeptBytes instance;
  return instance;
}

// `size` bytes, not all of them set: the kept string when that does not
// waste more than half of it, so that a capture of the last one's size goes
// into memory already faulted in, and without a pass to clear it first.
std::string bytes_for(std::size_t size) {
  std::string bytes;
  if (size >= kKeptFrom) {
    const std::lock_guard lock(kept().mutex);
    const std::size_t capacity = kept().bytes.capacity();
    if (capacity >= size && capacity / 2 <= size) bytes = std::move(kept().bytes);
  }
  if (bytes.capacity() < size) {
    bytes.reserve(size);
    advise_huge_pages(bytes.data(), bytes.capacity());
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace

void recycle_capture(std::string bytes) {
  if (bytes.capacity() < kKeptFrom) return;
  std::string older;
  const std::lock_guard lock(kept().mutex);
  older = std::exchange(kept().bytes, std::move(bytes));
}

std::string encode_bmp24(const Raster& raster) {
  constexpr std::size_t kHeaderSize = 54;
  const int width = raster.width();
  const int height = raster.height();
  const std::size_t stride = bmp_stride(width);
  const std::size_t image_size = stride * static_cast<std::size_t>(height);

  // Every byte is written below, the header's unused fields and the rows'
  // padding included.
  std::string bytes = bytes_for(kHeaderSize + image_size);
  char* h = bytes.data();
  std::fill_n(h, kHeaderSize, '\0');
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
  // Rows are stored bottom-up: picture row y goes to stored row height - 1 - y.
  for_row_bands(height, raster.pixel_count(), [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      encode_row(raster.row(y), width, rows + stride * static_cast<std::size_t>(height - 1 - y), stride);
    }
  });
  return bytes;
}

}  // namespace miaoyu::compose
