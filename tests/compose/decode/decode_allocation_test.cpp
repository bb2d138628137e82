// A short file must not make a decoder allocate what its claimed size
// would need: the size checks come before the raster, and the lengths a file
// gives before what they allocate. Data that legally expands (run-length and
// compressed pixels) may stand for any picture up to kMaxPixels in a few
// bytes, and then costs that picture's raster, but only once the file is
// known to be whole. This test executable routes operator new through a
// counter of the largest request and, where no sanitizer owns malloc, malloc
// and its kin too (the codec libraries allocate with them), also counting the
// bytes held at once.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "compose/decode/picture_decoder.hpp"
#include "support/picture_fixtures.hpp"

namespace {

std::atomic<std::size_t> largest_request{0};
std::atomic<std::size_t> bytes_held{0};
std::atomic<std::size_t> most_bytes_held{0};

void raise_to(std::atomic<std::size_t>& counter, std::size_t value) {
  std::size_t seen = counter.load(std::memory_order_relaxed);
  while (value > seen && !counter.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
  }
}

void* allocate(std::size_t size) {
  raise_to(largest_request, size);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCountsMalloc = false;
#else
constexpr bool kCountsMalloc = true;

// glibc's own allocator under its internal names; every block this
// executable and its libraries get or give back passes through here.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace {

void* note_taken(void* p, std::size_t request) {
  raise_to(largest_request, request);
  if (p) raise_to(most_bytes_held, bytes_held.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p));
  return p;
}

void note_given_back(void* p) {
  if (p) bytes_held.fetch_sub(malloc_usable_size(p));
}

}  // namespace

extern "C" {
void* malloc(std::size_t size) { return note_taken(__libc_malloc(size), size); }
void* calloc(std::size_t count, std::size_t size) {
  return note_taken(__libc_calloc(count, size), size != 0 && count > SIZE_MAX / size ? SIZE_MAX : count * size);
}
void* realloc(void* p, std::size_t size) {
  const std::size_t old_size = p ? malloc_usable_size(p) : 0;
  void* moved = __libc_realloc(p, size);
  if (moved || size == 0) bytes_held.fetch_sub(old_size);
  return note_taken(moved, size);
}
void free(void* p) {
  note_given_back(p);
  __libc_free(p);
}
void* memalign(std::size_t alignment, std::size_t size) { return note_taken(__libc_memalign(alignment, size), size); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
void* valloc(std::size_t size) { return memalign(getpagesize(), size); }
void* pvalloc(std::size_t size) {
  const std::size_t page = getpagesize();
  return memalign(page, (size + page - 1) / page * page);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  void* p = memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}
#endif

namespace miaoyu::compose {
namespace {

using namespace support;

constexpr std::size_t kLimit = std::size_t{64} << 20;

std::string deflated(const std::string& text) {
  uLongf size = compressBound(text.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
  out.resize(size);
  return out;
}

// A grey 16384 x 16384 arithmetic-coded progressive frame, padded with
// comments to the size so many pixels need, then 1000 scans without data.
std::string jpeg_with_empty_scans() {
  auto segment = [](unsigned marker, const std::string& payload) {
    const std::size_t length = payload.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length)} +
           payload;
  };
  std::string file = "\xFF\xD8" + segment(0xDB, std::string(1, '\0') + std::string(64, '\1')) +
                     segment(0xCA, std::string("\x08\x40\x00\x40\x00\x01\x01\x11\x00", 9));
  for (int i = 0; i < 3; ++i) file += segment(0xFE, std::string(60000, '\0'));
  file += segment(0xDA, std::string("\x01\x01\x00\x00\x00\x00", 6));
  for (int i = 0; i < 1000; ++i) file += segment(0xDA, std::string("\x01\x01\x00\x01\x3F\x00", 6));
  return file + "\xFF\xD9";
}

std::string with_u16(std::string bytes, std::size_t at, unsigned value) {
  bytes[at] = static_cast<char>(value);
  bytes[at + 1] = static_cast<char>(value >> 8);
  return bytes;
}

// An animated WebP on a canvas of width x height whose one frame is the
// lossless fixture's 3 x 2 bitstream.
std::string webp_animation(unsigned width, unsigned height) {
  const std::string bitstream = read_fixture("webp_lossless.webp").substr(12);
  Bytes body;
  body.raw("WEBP").raw("VP8X").u32(10).u8(0x12).zeros(3);
  body.u8(width - 1).u16((width - 1) >> 8).u8(height - 1).u16((height - 1) >> 8);
  body.raw("ANIM").u32(6).u32(0).u16(0);
  body.raw("ANMF").u32(static_cast<std::uint32_t>(16 + bitstream.size())).zeros(6);
  body.bytes({2, 0, 0, 1, 0, 0, 100, 0, 0, 2}).raw(bitstream);
  return Bytes().raw("RIFF").u32(static_cast<std::uint32_t>(body.size())).raw(body).str();
}

// Every input here is a small file that claims a huge picture.
std::vector<std::pair<std::string, std::string>> hostile_inputs() {
  std::vector<std::pair<std::string, std::string>> inputs;
  const std::string row = Bytes().bgr_row({kRed, kGreen, kBlue}).str();
  inputs.emplace_back("Bmp24", bmp_file(info_header({.width = 16384, .height = 16384}), row + row));
  // Run-length data that ends after one run, without closing the picture.
  inputs.emplace_back(
      "BmpRle8", bmp_file(info_header({.width = 1 << 26, .height = 4, .bits = 8, .compression = 1}) + palette({kRed}),
                          Bytes().bytes({2, 0})));
  inputs.emplace_back(
      "BmpRle4Deltas",
      bmp_file(info_header({.width = 16384, .height = 16384, .bits = 4, .compression = 2}) + palette({kRed}),
               Bytes().bytes({0, 2, 255, 255, 0, 2, 255, 255, 4, 0})));
  inputs.emplace_back("IconDib", icon_file(1, {info_header({.width = 16384, .height = 32768, .bits = 32}) + row}));
  inputs.emplace_back(
      "Pcx", pcx_header({.x_max = 16383, .y_max = 16383, .bytes_per_line = 16384}) + pcx_rle(std::string(4000, '\0')));
  std::string gif = read_fixture("gif_static.gif");
  gif[6] = gif[7] = gif[8] = gif[9] = '\x3F';  // a 16191 x 16191 screen
  inputs.emplace_back("Gif", gif);
  // A screen without area takes the frame's size, which its data cannot fill either.
  std::string screenless = with_u16(with_u16(read_fixture("gif_static.gif"), 6, 0), 8, 0);
  const std::size_t frame = screenless.find("\x2C\0\0\0\0");
  inputs.emplace_back("GifScreenlessHugeFrame", with_u16(with_u16(screenless, frame + 5, 16191), frame + 7, 16191));
  std::string jpeg = read_fixture("jpeg_baseline.jpg");
  const std::size_t start_of_frame = jpeg.find("\xFF\xC0");
  jpeg[start_of_frame + 5] = jpeg[start_of_frame + 7] = '\x3F';
  inputs.emplace_back("Jpeg", jpeg);
  std::string webp = read_fixture("webp_lossless.webp");
  // The lossless header claims 16383 x 16383: each side less one in 14 bits, then the alpha bit.
  webp.replace(21, 4, "\xFE\xBF\xFF\x1F");
  inputs.emplace_back("WebpLossless", webp);
  inputs.emplace_back("WebpAnimationCanvas", webp_animation(16383, 16383));
  inputs.emplace_back("JpegThousandEmptyScans", jpeg_with_empty_scans());
  return inputs;
}

// What the decode held at its peak beyond what was held before it, or 0
// where malloc is not counted.
template <typename Decode>
std::size_t most_held_while(Decode decode) {
  const std::size_t before = bytes_held.load();
  most_bytes_held = before;
  decode();
  return most_bytes_held.load() - before;
}

TEST(DecodeAllocation, ShortFilesClaimingHugePicturesFailAndAllocateLittle) {
  for (const auto& [name, bytes] : hostile_inputs()) {
    largest_request = 0;
    const auto decode = [&bytes = bytes, &name = name] { EXPECT_FALSE(decode_picture(bytes).has_value()) << name; };
    EXPECT_LE(most_held_while(decode), kLimit) << name;
    EXPECT_LE(largest_request.load(), kLimit) << name;
  }
}

// Some of these decode: a few bytes of run-length data may legally stand
// for a picture at the pixel cap.
TEST(DecodeAllocation, RegressionFilesAllocateLittleBeyondTheirPicture) {
  const std::filesystem::path regressions = std::filesystem::path(MIAOYU_FIXTURES) / "regressions";
  for (const auto& entry : std::filesystem::directory_iterator(regressions)) {
    const std::string bytes = read_fixture("regressions/" + entry.path().filename().string());
    largest_request = 0;
    std::optional<DecodedPixels> picture;
    const std::size_t held = most_held_while([&] { picture = decode_picture(bytes); });
    const std::size_t raster_bytes = picture ? picture->pixels.pixel_count() * sizeof(Pixel) : 0;
    EXPECT_LE(largest_request.load(), kLimit + raster_bytes) << entry.path();
    EXPECT_LE(held, kLimit + raster_bytes) << entry.path();
  }
}

// libpng keeps every text it reads, each zTXt chunk inflated up to 8 MB;
// the decoder hands it none.
TEST(DecodeAllocation, CompressedTextIsNotKept) {
  if (!kCountsMalloc) GTEST_SKIP() << "malloc belongs to the sanitizer here";
  const std::string text = png_chunk("zTXt", std::string("Comment\0\0", 9) + deflated(std::string(7900000, 'a')));
  std::string texts;
  for (int i = 0; i < 20; ++i) texts += text;
  const std::string file = with_chunks_before_image_data(read_fixture("png_grey.png"), texts);
  EXPECT_LE(most_held_while([&] { EXPECT_TRUE(decode_picture(file).has_value()); }), kLimit);
}

}  // namespace
}  // namespace miaoyu::compose
