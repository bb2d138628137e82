// Pictures built or altered here byte by byte: 24-bit BMP rows at every
// width, sparse run-length BMPs, random bytes after an icon's signature, GIF
// screens, JPEG frame sides and scans with libjpeg's own pixels beside them,
// and PNG sides and the chunks the PNG reader passes over.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// After <cstdio>: jpeglib.h uses size_t and FILE without including their headers.
#include <jpeglib.h>

#include "compose/decode/picture_decoder.hpp"
#include "support/picture_fixtures.hpp"

namespace miaoyu::compose {
namespace {

using namespace support;

constexpr std::uint32_t kRle8 = 1, kRle4 = 2;

// 24-bit rows go eight pixels at a time and the rest one at a time: every
// width up to five such steps, with each pixel's bytes distinct, bottom-up
// and top-down, with and without the last row's padding.
TEST(BmpDecode, Rgb24EveryWidthGivesEachPixelOpaque) {
  for (int width = 1; width <= 40; ++width) {
    for (int height : {1, 3}) {
      for (bool top_down : {false, true}) {
        std::vector<Pixel> pixels(static_cast<std::size_t>(width) * height);  // top row first
        std::uint32_t seed = static_cast<std::uint32_t>(width * 2 + height);
        for (Pixel& p : pixels) p = (seed = seed * 1664525u + 1013904223u) | kBlack;
        Bytes rows;
        for (int r = 0; r < height; ++r) {
          const int y = top_down ? r : height - 1 - r;
          for (int x = 0; x < width; ++x) {
            const Pixel p = pixels[static_cast<std::size_t>(y) * width + x];
            rows.u8(p).u8(p >> 8).u8(p >> 16);
          }
          rows.zeros((4 - width * 3 % 4) % 4);
        }
        const std::string file =
            bmp_file(info_header({.width = width, .height = top_down ? -height : height}), rows.str());
        const std::size_t unpadded = file.size() - (4 - width * 3 % 4) % 4;
        for (const std::string_view bytes : {std::string_view(file), std::string_view(file).substr(0, unpadded)}) {
          const std::string where =
              std::to_string(width) + " x " + std::to_string(height) + (top_down ? " top-down" : "");
          const auto decoded = decode_picture(bytes);
          ASSERT_TRUE(decoded.has_value()) << where;
          ASSERT_EQ(hex(decoded->pixels), hex(pixels, width)) << where;
          ASSERT_TRUE(decoded->opaque) << where;
        }
      }
    }
  }
}

// Delta and end-of-bitmap escapes may leave out any part of the picture, so
// a few bytes may stand for a large one; what they skip is transparent.
struct SparseRle {
  std::string name;
  std::uint32_t compression;
  std::string pixels;
  // The pixels drawn, as (x, y from the top, colour); all others are clear.
  std::vector<std::tuple<int, int, Pixel>> drawn;
};

void PrintTo(const SparseRle& c, std::ostream* out) { *out << c.name; }

std::vector<SparseRle> sparse_rles() {
  constexpr int kSide = 1000;
  std::vector<std::tuple<int, int, Pixel>> ten_rows;
  std::vector<std::tuple<int, int, Pixel>> ten_striped_rows;
  Bytes rle8_rows, rle4_rows;
  for (int y = kSide - 1; y >= kSide - 10; --y) {
    for (int x = 0; x < kSide; ++x) {
      ten_rows.emplace_back(x, y, kRed);
      ten_striped_rows.emplace_back(x, y, x % 2 == 0 ? kGreen : kRed);
    }
    rle8_rows.bytes({250, 0, 250, 0, 250, 0, 250, 0, 0, 0});
    rle4_rows.bytes({250, 0x10, 250, 0x10, 250, 0x10, 250, 0x10, 0, 0});
  }
  return {
      {"Rle8TenRowsThenEndOfBitmap", kRle8, Bytes(rle8_rows).bytes({0, 1}).str(), ten_rows},
      {"Rle4TenRowsThenEndOfBitmap", kRle4, Bytes(rle4_rows).bytes({0, 1}).str(), ten_striped_rows},
      // Three deltas up 255 rows each and one right 200 pixels, then five
      // pixels and the end of the bitmap.
      {"Rle8DeltasAcrossThePicture",
       kRle8,
       Bytes().bytes({0, 2, 0, 255, 0, 2, 0, 255, 0, 2, 0, 255, 0, 2, 200, 0, 5, 1, 0, 1}).str(),
       {{200, 234, kGreen}, {201, 234, kGreen}, {202, 234, kGreen}, {203, 234, kGreen}, {204, 234, kGreen}}},
  };
}

class BmpSparseRle : public ::testing::TestWithParam<SparseRle> {};

TEST_P(BmpSparseRle, DecodesWhatItDrawsOnAClearPicture) {
  const SparseRle& c = GetParam();
  const int bits = c.compression == kRle8 ? 8 : 4;
  const std::string file = bmp_file(
      info_header({.width = 1000, .height = 1000, .bits = bits, .compression = c.compression, .colours_used = 2}) +
          palette({kRed, kGreen}),
      c.pixels);
  const auto decoded = decode_picture(file);
  ASSERT_TRUE(decoded.has_value());
  const Raster& raster = decoded->pixels;
  ASSERT_EQ(raster.width(), 1000);
  ASSERT_EQ(raster.height(), 1000);
  std::vector<Pixel> expected(raster.pixel_count(), kClear);
  for (const auto& [x, y, colour] : c.drawn) expected[static_cast<std::size_t>(y) * 1000 + x] = colour;
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), raster.data()));
  EXPECT_FALSE(decoded->opaque);
  // Cut before its end of bitmap, the same data is a truncated file.
  EXPECT_FALSE(decode_picture(std::string_view(file).substr(0, file.size() - 2)).has_value());
}

INSTANTIATE_TEST_SUITE_P(Cases, BmpSparseRle, ::testing::ValuesIn(sparse_rles()),
                         [](const auto& info) { return info.param.name; });

// Random bytes after an icon's signature may pass for a directory at first,
// but never decode.
TEST(IconDecode, RandomBytesAfterTheIconSignatureAreAFailedLoad) {
  std::uint32_t state = 12345;
  for (int trial = 0; trial < 200; ++trial) {
    std::string bytes("\0\0\1\0", 4);
    for (int i = 0; i < 400; ++i) {
      state = state * 1664525u + 1013904223u;
      bytes.push_back(static_cast<char>(state >> 24));
    }
    EXPECT_FALSE(decode_picture(bytes).has_value()) << "trial " << trial;
  }
}

std::string with_screen(unsigned width, unsigned height, const char* fixture = "gif_static.gif") {
  std::string file = read_fixture(fixture);
  file[6] = static_cast<char>(width);
  file[7] = static_cast<char>(width >> 8);
  file[8] = static_cast<char>(height);
  file[9] = static_cast<char>(height >> 8);
  return file;
}

TEST(GifDecode, ScreensItsDataCannotFillAreAFailedLoad) {
  EXPECT_FALSE(decode_picture(with_screen(16000, 16000)).has_value());
  EXPECT_FALSE(decode_picture(with_screen(65535, 65535)).has_value());
  // A screen larger than the frame is still a picture, up to what the data
  // can fill, and the part the frame leaves uncovered is clear.
  const auto wider = decode_picture(with_screen(40, 2));
  ASSERT_TRUE(wider.has_value());
  EXPECT_EQ(wider->pixels.width(), 40);
  EXPECT_EQ(wider->pixels.row(1)[2], kCyan);
  EXPECT_EQ(wider->pixels.row(1)[3], kClear);
  EXPECT_FALSE(wider->opaque);
}

// A screen without area stands for the first frame's size; the frame then
// fills the picture whatever its offset.
TEST(GifDecode, ScreenWithoutAreaTakesTheFirstFramesSize) {
  const std::pair<unsigned, unsigned> screens[] = {{0, 0}, {0, 2}, {3, 0}};
  for (const auto& [width, height] : screens) {
    const auto picture = decode_picture(with_screen(width, height));
    ASSERT_TRUE(picture.has_value()) << width << " x " << height;
    EXPECT_EQ(hex(picture->pixels), hex(kSixColours, 3));
  }
  const auto offset_frame = decode_picture(with_screen(0, 0, "gif_offset.gif"));
  ASSERT_TRUE(offset_frame.has_value());
  EXPECT_EQ(hex(offset_frame->pixels), hex({kRed, kBlue}, 2));
  EXPECT_TRUE(offset_frame->opaque);
}

TEST(JpegDecode, ProgressiveEqualsBaselineWithinRounding) {
  const auto baseline = decode_picture(read_fixture("jpeg_baseline.jpg"));
  const auto progressive = decode_picture(read_fixture("jpeg_progressive.jpg"));
  ASSERT_TRUE(baseline.has_value());
  ASSERT_TRUE(progressive.has_value());
  ASSERT_EQ(baseline->pixels.pixel_count(), progressive->pixels.pixel_count());
  for (std::size_t i = 0; i < baseline->pixels.pixel_count(); ++i) {
    EXPECT_LE(channel_distance(baseline->pixels.data()[i], progressive->pixels.data()[i]), 2) << "pixel " << i;
  }
}

// The pixels libjpeg gives as RGB with its default settings, as opaque
// pixels: what the decoder must give, byte for byte, for colour and grey.
std::vector<Pixel> libjpeg_pixels(const std::string& file) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(file.data()), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  std::vector<Pixel> pixels;
  std::vector<JSAMPLE> row(static_cast<std::size_t>(cinfo.output_width) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    for (std::size_t x = 0; x < cinfo.output_width; ++x) {
      pixels.push_back(kBlack | Pixel{row[3 * x]} << 16 | Pixel{row[3 * x + 1]} << 8 | row[3 * x + 2]);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return pixels;
}

TEST(JpegDecode, GivesLibjpegsOwnPixels) {
  for (const char* name : {"jpeg_baseline.jpg", "jpeg_progressive.jpg", "jpeg_subsampled.jpg", "jpeg_grey.jpg"}) {
    const std::string file = read_fixture(name);
    const auto decoded = decode_picture(file);
    ASSERT_TRUE(decoded.has_value()) << name;
    EXPECT_EQ(hex(decoded->pixels), hex(libjpeg_pixels(file), decoded->pixels.width())) << name;
  }
}

// The baseline fixture with other frame sides.
std::string jpeg_with_sides(unsigned width, unsigned height) {
  std::string file = read_fixture("jpeg_baseline.jpg");
  const std::size_t frame = file.find("\xFF\xC0");
  file[frame + 5] = static_cast<char>(height >> 8);
  file[frame + 6] = static_cast<char>(height);
  file[frame + 7] = static_cast<char>(width >> 8);
  file[frame + 8] = static_cast<char>(width);
  return file;
}

TEST(JpegDecode, SidesItsDataCannotFillAreAFailedLoad) {
  EXPECT_TRUE(decode_picture(jpeg_with_sides(16, 8)).has_value());
  EXPECT_FALSE(decode_picture(jpeg_with_sides(16, 0)).has_value());
  EXPECT_FALSE(decode_picture(jpeg_with_sides(0, 8)).has_value());
  EXPECT_FALSE(decode_picture(jpeg_with_sides(16000, 16000)).has_value());
  EXPECT_FALSE(decode_picture(jpeg_with_sides(65000, 65000)).has_value());
  // Within the bound, but the scan ends long before the picture does.
  EXPECT_FALSE(decode_picture(jpeg_with_sides(600, 400)).has_value());
}

// A 64 x 64 colour picture in 4:2:0 as libjpeg writes it with the given
// scans (component, first and last coefficient, successive approximation);
// without scans it is a baseline file. The coefficients, and so the decoded
// pixels, are the same whatever the scans.
struct Scan {
  int component;  // -1 for all three
  int first, last, high, low;
};

std::string encode_with_scans(const std::vector<Scan>& scans) {
  constexpr int kSide = 64;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = cinfo.image_height = kSide;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  std::vector<jpeg_scan_info> script;
  for (const Scan& scan : scans) {
    jpeg_scan_info info{};
    info.comps_in_scan = scan.component < 0 ? 3 : 1;
    for (int i = 0; i < info.comps_in_scan; ++i) info.component_index[i] = scan.component < 0 ? i : scan.component;
    info.Ss = scan.first;
    info.Se = scan.last;
    info.Ah = scan.high;
    info.Al = scan.low;
    script.push_back(info);
  }
  if (!script.empty()) {
    cinfo.scan_info = script.data();
    cinfo.num_scans = static_cast<int>(script.size());
  }
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(kSide * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int x = 0; x < kSide; ++x) {
      row[x * 3] = static_cast<JSAMPLE>(x * 4);
      row[x * 3 + 1] = static_cast<JSAMPLE>(cinfo.next_scanline * 4);
      row[x * 3 + 2] = static_cast<JSAMPLE>((x ^ cinfo.next_scanline) * 4);
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string file(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return file;
}

// The AC coefficients of one component in `count` scans (1 to 126): up to
// 63 scans of a single coefficient and one of the rest; beyond 63, these
// leave out the lowest bit and the remaining scans send it in the same way.
void add_ac_scans(std::vector<Scan>& scans, int component, int count) {
  const int first_pass = std::min(count, 63);
  const int low = count > 63 ? 1 : 0;
  for (int k = 1; k < first_pass; ++k) scans.push_back({component, k, k, 0, low});
  scans.push_back({component, first_pass, 63, 0, low});
  if (count <= 63) return;
  const int second_pass = count - 63;
  for (int k = 1; k < second_pass; ++k) scans.push_back({component, k, k, 1, 0});
  scans.push_back({component, second_pass, 63, 1, 0});
}

// One DC scan of the three components, then the AC coefficients of
// luminance and of the two chroma components in the given numbers of scans.
std::vector<Scan> script(int luminance, int blue, int red) {
  std::vector<Scan> scans = {{-1, 0, 0, 0, 0}};
  add_ac_scans(scans, 0, luminance);
  add_ac_scans(scans, 1, blue);
  add_ac_scans(scans, 2, red);
  return scans;
}

// Each scan is a pass over its components' blocks, so many scans make a
// small file slow to decode. A file may have 100 scans, and its scans may go
// over its 64 blocks of 8 x 8 pixels 2048 times together: here the DC scan
// goes over 96 blocks (64 of luminance, 16 of each chroma), a luminance scan
// over 64 and a chroma scan over 16.
TEST(JpegDecode, ScansAreBoundedInNumberAndInPassesOverTheBlocks) {
  const auto baseline = decode_picture(encode_with_scans({}));
  ASSERT_TRUE(baseline.has_value());
  struct Case {
    const char* name;
    int luminance, blue, red;
    bool decodes;
  };
  for (const Case c : {
           Case{"100 scans over 1728 blocks", 1, 97, 1, true},
           Case{"101 scans over 1744 blocks", 1, 98, 1, false},
           Case{"33 scans over 2048 blocks", 30, 1, 1, true},
           Case{"34 scans over 2112 blocks", 31, 1, 1, false},
       }) {
    const auto picture = decode_picture(encode_with_scans(script(c.luminance, c.blue, c.red)));
    EXPECT_EQ(picture.has_value(), c.decodes) << c.name;
    if (picture) {
      EXPECT_EQ(hex(picture->pixels), hex(baseline->pixels)) << c.name;
    }
  }
}

// The fixture with other IHDR sides, its CRC made right again.
std::string png_with_sides(std::uint32_t width, std::uint32_t height) {
  std::string file = read_fixture("png_rgb.png");
  auto put = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(value >> (24 - 8 * i));
  };
  put(16, width);
  put(20, height);
  put(29, crc32(std::string_view(file).substr(12, 17)));
  return file;
}

TEST(PngDecode, SidesItsDataCannotFillAreAFailedLoad) {
  struct Sides {
    std::uint32_t width, height;
  };
  for (const Sides s : {Sides{0, 2}, Sides{3, 0}, Sides{16384, 16384}, Sides{100000, 100000}, Sides{3, 2000000}}) {
    EXPECT_FALSE(decode_picture(png_with_sides(s.width, s.height)).has_value()) << s.width << " x " << s.height;
  }
  EXPECT_TRUE(decode_picture(png_with_sides(3, 2)).has_value());
}

std::string deflated(std::string_view text) {
  uLongf size = compressBound(text.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
  out.resize(size);
  return out;
}

// Ancillary chunks that do not describe the pixels are left out before
// libpng reads the file; those that do still count, and a chunk libpng
// cannot skip still fails the load.
TEST(PngDecode, ChunksBeforeTheImageDataCountOnlyWhenTheyDescribeThePixels) {
  const std::string file = read_fixture("png_rgb.png");
  struct Case {
    const char* name;
    std::string chunks;
    bool decodes;
  };
  const Case cases[] = {
      {"text", png_chunk("tEXt", std::string("Title\0six colours", 18)), true},
      {"compressed text", png_chunk("zTXt", std::string("Comment\0\0", 9) + deflated("six colours")), true},
      {"international text", png_chunk("iTXt", std::string("Title\0\0\0en\0\0six colours", 24)), true},
      {"time", png_chunk("tIME", std::string("\x07\xEA\x0C\x0C\x0C\x00\x00", 7)), true},
      {"a private ancillary chunk", png_chunk("prVt", "data"), true},
      {"a corrupt zTXt", png_chunk("zTXt", std::string("Comment\0\0not deflate", 20)), true},
      {"a private critical chunk", png_chunk("PRVT", "data"), false},
      {"a chunk longer than the file", png_chunk("tEXt", "Title").replace(0, 4, "\x00\x00\x10\x00"), false},
  };
  for (const Case& c : cases) {
    const auto decoded = decode_picture(with_chunks_before_image_data(file, c.chunks));
    ASSERT_EQ(decoded.has_value(), c.decodes) << c.name;
    if (decoded) {
      EXPECT_EQ(hex(decoded->pixels), hex(kSixColours, 3)) << c.name;
    }
  }
  // A gAMA of 1.0 says the 16-bit samples are linear, so libpng encodes them
  // for the screen: 0x8080 becomes 0xBA rather than 0x80.
  const auto linear = decode_picture(with_chunks_before_image_data(
      read_fixture("png_rgb16.png"), png_chunk("gAMA", std::string("\0\x01\x86\xA0", 4))));
  ASSERT_TRUE(linear.has_value());
  EXPECT_EQ(hex({linear->pixels.data()[0]}, 1), "FFBA00FF");
}

}  // namespace
}  // namespace miaoyu::compose
