/*
 * Tests that decode_picture reads BMP files to exact pixels and rejects malformed ones. The
 * parameterised table of valid files, built with the support helpers (bmp_file, info_header,
 * palette, Bytes) or read as fixtures, drives three checks per case: the format is sniffed and
 * decoded to the expected pixels (listed top row first), every prefix short of the optional tail
 * fails, and only uncompressed 24-bit files can be read in place. Separate tables cover run-length
 * files that draw sparsely on a clear picture, and files that must fail outright.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "compose/decode/picture_decoder.hpp"
#include "support/picture_fixtures.hpp"

namespace miaoyu::compose {
namespace {

using namespace support;

// Values of the info header's compression field as these cases use them; under a 64-byte OS/2
// header the same number 3 means something else (see Os2Huffman).
constexpr std::uint32_t kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
// Masks in the order red, green, blue, alpha, as info_header's .masks takes them: plain 8-bit
// A8R8G8B8.
constexpr std::array<std::uint32_t, 4> kArgbMasks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};

// One valid file and the pixels it must decode to.
struct BmpCase {
  std::string name;
  std::string file;
  int width;
  // Height is never stored: it is derived as pixels.size() / width, so the count must be a
  // multiple of width.
  std::vector<Pixel> pixels;  // top row first
  // Bytes at the end that a file may leave out: the last row's padding, or
  // an end of bitmap after the last row's end of line.
  std::size_t optional_tail = 0;
};

// Lets gtest print a failing case by name instead of dumping the bytes of its file.
void PrintTo(const BmpCase& c, std::ostream* out) { *out << c.name; }

// For three 16-bit pixels a row is 6 bytes, so padding 2 brings it to the four-byte row boundary.
std::string words16(std::initializer_list<unsigned> values, std::size_t padding) {
  Bytes b;
  for (unsigned v : values) b.u16(v);
  return b.zeros(padding).str();
}

// 32-bit pixels need no row padding, since every row is already a multiple of four bytes.
std::string words32(const std::vector<Pixel>& values) {
  Bytes b;
  for (Pixel v : values) b.u32(v);
  return b.str();
}

std::vector<BmpCase> bmp_cases() {
  // Shared by the palette cases, so index n means the nth of these colours.
  const std::string six_palette = palette({kRed, kGreen, kBlue, kYellow, kMagenta, kCyan});
  // Indices 0 1 2 over 3 4 5, stored bottom row first, rows of four bytes.
  const std::string six_indices = Bytes().bytes({3, 4, 5, 0, 0, 1, 2, 0}).str();
  std::vector<BmpCase> cases;

  // A positive height stores the bottom row first, hence yellow/magenta/cyan is written first;
  // each 9-byte row is padded with 3 bytes, the optional tail.
  cases.push_back({"Rgb24BottomUp",
                   bmp_file(info_header({.width = 3, .height = 2}),
                            Bytes().bgr_row({kYellow, kMagenta, kCyan}).bgr_row({kRed, kGreen, kBlue})),
                   3, kSixColours, 3});
  // A negative height stores the top row first.
  cases.push_back({"Rgb24TopDown",
                   bmp_file(info_header({.width = 3, .height = -2}),
                            Bytes().bgr_row({kRed, kGreen, kBlue}).bgr_row({kYellow, kMagenta, kCyan})),
                   3, kSixColours, 3});
  // Bits are read high bit first: the first stored (bottom) row 0xC0 gives 1,1,0 = blue, blue,
  // red, and 0x40 gives 0,1,0 = red, blue, red on top.
  cases.push_back({"Palette1",
                   bmp_file(info_header({.width = 3, .height = 2, .bits = 1}) + palette({kRed, kBlue}),
                            Bytes().bytes({0xC0, 0, 0, 0, 0x40, 0, 0, 0})),
                   3, {kRed, kBlue, kRed, kBlue, kBlue, kRed}, 3});
  // Three colours declared and stored; index 5 lies beyond them.
  cases.push_back({"Palette4ShortPalette",
                   bmp_file(info_header({.width = 3, .height = 2, .bits = 4, .colours_used = 3}) +
                                palette({kRed, kGreen, kBlue}),
                            Bytes().bytes({0x25, 0x00, 0, 0, 0x01, 0x20, 0, 0})),
                   3, {kRed, kGreen, kBlue, kBlue, kBlack, kRed}, 2});
  // 256 colours declared, but the pixels start after four of them.
  cases.push_back({"Palette8CutByPixelOffset",
                   bmp_file(info_header({.width = 3, .height = 2, .bits = 8}) +
                                palette({kRed, kGreen, kBlue, kYellow}),
                            Bytes().bytes({3, 200, 4, 0, 0, 1, 2, 0})),
                   3, {kRed, kGreen, kBlue, kYellow, kBlack, kBlack}, 1});
  // As the name says, the pixels follow a gap after the palette, so the decoder must seek to the
  // pixel offset the file header gives.
  cases.push_back({"Palette8PixelOffsetAfterGap",
                   bmp_file(info_header({.width = 3, .height = 2, .bits = 8, .colours_used = 6}) + six_palette,
                            six_indices, 6),
                   3, kSixColours, 1});
  // Without masks, 16 bits mean 5-5-5 with the top bit ignored; 0x4210 has 16 in each field,
  // widened to 8 bits as 16 << 3 | 16 >> 2 = 0x84.
  cases.push_back({"Rgb16Is555",
                   bmp_file(info_header({.width = 3, .height = 2, .bits = 16}),
                            words16({0x7FFF, 0x4210, 0x8000}, 2) + words16({0x7C00, 0x03E0, 0x001F}, 2)),
                   3, {kRed, kGreen, kBlue, kWhite, 0xFF848484u, kBlack}, 2});
  // With 5-6-5 masks 0x8410 has red 16 -> 0x84, green 32 -> 32 << 2 | 32 >> 4 = 0x82 and blue 16
  // -> 0x84, giving 0xFF848284.
  cases.push_back({"BitFields565",
                   bmp_file(info_header({.width = 3, .height = 2, .bits = 16, .compression = kBitFields}) +
                                Bytes().u32(0xF800).u32(0x07E0).u32(0x001F).str(),
                            words16({0x8410, 0xFFFF, 0x0000}, 2) + words16({0xF800, 0x07E0, 0x001F}, 2)),
                   3, {kRed, kGreen, kBlue, 0xFF848284u, kWhite, kBlack}, 2});
  // Uncompressed 32-bit pixels come out opaque whatever their fourth byte holds, so 0x7F00FF00 is
  // plain green.
  cases.push_back({"Rgb32IgnoresFourthByte",
                   bmp_file(info_header({.width = 3, .height = -1, .bits = 32}),
                            words32({0x00FF0000, 0x7F00FF00, 0xFF0000FF})),
                   3, {kRed, kGreen, kBlue}});
  // A V5 header with masks but no bit-fields compression: the masks are not applied, so each pixel
  // of kAlphaPicture comes out with alpha forced to 0xFF.
  cases.push_back({"V5Rgb32IgnoresAlphaMask",
                   bmp_file(info_header({.width = 3, .height = -2, .bits = 32, .size = 124, .masks = kArgbMasks}),
                            words32(kAlphaPicture)),
                   3, {0xFFFF0000u, 0xFFC86432u, 0xFF0000FFu, 0xFF0A141Eu, 0xFF00FF00u, 0xFFFFFFFFu}});
  // With bit-fields compression the alpha mask applies and the words come back exactly as stored.
  cases.push_back({"V5AlphaBitFields",
                   bmp_file(info_header({.width = 3, .height = -2, .bits = 32, .compression = kBitFields,
                                         .size = 124, .masks = kArgbMasks}),
                            words32(kAlphaPicture)),
                   3, kAlphaPicture});
  // A V4 header whose alpha is zero in every pixel decodes as opaque rather than as a wholly
  // transparent picture.
  cases.push_back({"V4AlphaZeroEverywhereIsOpaque",
                   bmp_file(info_header({.width = 3, .height = -2, .bits = 32, .compression = kBitFields,
                                         .size = 108, .masks = kArgbMasks}),
                            words32({0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFF00, 0x00FF00FF, 0x0000FFFF})),
                   3, kSixColours});
  // A2R10G10B10: ten-bit colours and two-bit alpha scaled to eight bits.
  cases.push_back({"TenBitMasks",
                   bmp_file(info_header({.width = 3, .height = -2, .bits = 32, .compression = kBitFields,
                                         .size = 124, .masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}}),
                            words32({0xFFF80000, 0x40000155, 0x9FFFFFFF, 0x00000000, 0xFFFFFFFF, 0xFFF00000})),
                   3, {0xFFFF8000u, 0x55000055u, 0xAA7FFFFFu, 0x00000000u, 0xFFFFFFFFu, 0xFFFF0000u}});
  // BI_ALPHABITFIELDS after a 40-byte header: four masks, here A4R4G4B4.
  cases.push_back({"AlphaBitFields4444",
                   bmp_file(info_header({.width = 3, .height = -1, .bits = 16, .compression = kAlphaBitFields}) +
                                Bytes().u32(0x0F00).u32(0x00F0).u32(0x000F).u32(0xF000).str(),
                            words16({0xF800, 0x7FFF, 0x0000}, 2)),
                   3, {0xFF880000u, 0x77FFFFFFu, 0x00000000u}, 2});
  // The 12-byte OS/2 core header holds 16-bit sides and no compression field.
  cases.push_back({"Os2CoreHeader24",
                   bmp_file(core_header(3, 2, 24),
                            Bytes().bgr_row({kYellow, kMagenta, kCyan}).bgr_row({kRed, kGreen, kBlue})),
                   3, kSixColours, 3});
  // Core-header palettes hold three bytes per colour rather than four.
  cases.push_back({"Os2CoreHeaderPaletteOfTriples",
                   bmp_file(core_header(3, 2, 8) + palette({kRed, kGreen, kBlue, kYellow, kMagenta, kCyan}, true),
                            six_indices),
                   3, kSixColours, 1});
  // A 64-byte OS/2 version 2 header is read like the 40-byte one here.
  cases.push_back({"Os2Version2Header",
                   bmp_file(info_header({.width = 3, .height = 2, .bits = 8, .colours_used = 6, .size = 64}) +
                                six_palette,
                            six_indices),
                   3, kSixColours, 1});
  // Encoded runs (one clipped at the row's end), an absolute run with its
  // padding byte, end of line, a delta and end of bitmap; skipped pixels
  // stay transparent.
  cases.push_back({"Rle8",
                   bmp_file(info_header({.width = 4, .height = 4, .bits = 8, .compression = kRle8,
                                         .colours_used = 4}) +
                                palette({kRed, kGreen, kBlue, kWhite}),
                            Bytes()
                                .bytes({3, 1, 0, 0})
                                .bytes({0, 3, 0, 1, 2, 0, 3, 3, 0, 0})
                                .bytes({1, 0, 0, 2, 1, 1})
                                .bytes({2, 2, 0, 1})),
                   4,
                   {kClear, kClear, kBlue, kBlue, kRed, kClear, kClear, kClear, kRed, kGreen, kBlue, kWhite, kGreen,
                    kGreen, kGreen, kClear}});
  // Bottom row: run {5, 0x12} alternates nibbles 1,2,1,2,1 = green, blue, green, blue, green, then
  // end of line. Top row: an absolute run of five nibbles 3,0,1,2,3, whose three bytes are padded
  // to four, then end of bitmap.
  cases.push_back({"Rle4",
                   bmp_file(info_header({.width = 5, .height = 2, .bits = 4, .compression = kRle4,
                                         .colours_used = 4}) +
                                palette({kRed, kGreen, kBlue, kWhite}),
                            Bytes().bytes({5, 0x12, 0, 0}).bytes({0, 5, 0x30, 0x12, 0x30, 0}).bytes({0, 1})),
                   5, {kWhite, kRed, kGreen, kBlue, kWhite, kGreen, kBlue, kGreen, kBlue, kGreen}});
  // A file written by an independent encoder, checked against the same pixels as the built ones.
  cases.push_back({"ImageMagick24", read_fixture("bmp_imagemagick_24.bmp"), 3, kSixColours, 3});
  // Ends its last row with end of line before end of bitmap.
  cases.push_back({"ImageMagickRle8", read_fixture("bmp_imagemagick_rle8.bmp"), 3, kSixColours, 2});
  cases.push_back({"ImageMagickV5Alpha", read_fixture("bmp_imagemagick_v5_alpha.bmp"), 3, kAlphaPicture});
  return cases;
}

// Fixture for the table of valid files; each case is run by every TEST_P below.
class BmpDecode : public ::testing::TestWithParam<BmpCase> {};

// The format must be sniffed as BMP first, then decoded to the exact width, height and pixels.
TEST_P(BmpDecode, GivesExactPixels) {
  const BmpCase& c = GetParam();
  EXPECT_EQ(sniff_picture_format(c.file), PictureFormat::Bmp);
  const auto raster = decode_picture(c.file);
  ASSERT_TRUE(raster.has_value());
  EXPECT_EQ(raster->width(), c.width);
  EXPECT_EQ(raster->height(), static_cast<int>(c.pixels.size()) / c.width);
  EXPECT_EQ(hex(*raster), hex(c.pixels, c.width));
}

// Every length up to the size less the optional tail must fail; lengths inside that tail are not
// checked, since a file may leave those bytes out.
TEST_P(BmpDecode, EveryTruncatedCopyFails) {
  const BmpCase& c = GetParam();
  for (std::size_t length = 0; length < c.file.size() - c.optional_tail; ++length) {
    EXPECT_FALSE(decode_picture(std::string_view(c.file).substr(0, length)).has_value()) << "length " << length;
  }
}

// The picture read in place, made into pixels row by row; "" without rows.
std::string hex_in_place(std::string_view file) {
  // row(y) is read here as the yth row from the top whatever the storage order, since it is
  // written at y * width and compared with pixels listed top row first.
  const auto rows = bgr_rows_in_place(file);
  if (!rows) return "";
  std::vector<Pixel> pixels(static_cast<std::size_t>(rows->width) * static_cast<std::size_t>(rows->height));
  for (int y = 0; y < rows->height; ++y) {
    decode_bgr_row(rows->row(y), pixels.data() + static_cast<std::size_t>(y) * rows->width, rows->width);
  }
  return hex(pixels, rows->width);
}

// Uncompressed 24-bit pictures, and only they, are read in place, to the
// very pixels the decoder gives; no truncated copy is.
TEST_P(BmpDecode, OnlyUncompressed24BitRowsAreReadInPlace) {
  const BmpCase& c = GetParam();
  // Byte 14 is the low byte of the header size, 12 for a core header; the depth sits at 14 + 4 + 2
  // + 2 + 2 = 24 in a core header and 14 + 16 - 2 = 28 in the others.
  const bool core = c.file.size() >= 18 && c.file[14] == 12;
  const std::size_t bits_at = core ? 24 : 28;
  // Offset 30 is the info header's compression field; a core header has none, so it is always
  // uncompressed.
  const bool uncompressed = core || c.file.substr(30, 4) == std::string(4, '\0');
  // The depth is a little-endian 16-bit field, so 24 is the bytes 24, 0.
  const bool rgb24 = c.file[bits_at] == 24 && c.file[bits_at + 1] == 0 && uncompressed;
  EXPECT_EQ(hex_in_place(c.file), rgb24 ? hex(c.pixels, c.width) : "");
  for (std::size_t length = 0; length < c.file.size() - c.optional_tail; ++length) {
    EXPECT_EQ(hex_in_place(std::string_view(c.file).substr(0, length)), "") << "length " << length;
  }
}

// Each test instance is named after its case, so failures show e.g.
// Cases/BmpDecode.GivesExactPixels/Rle4.
INSTANTIATE_TEST_SUITE_P(Cases, BmpDecode, ::testing::ValuesIn(bmp_cases()),
                         [](const auto& info) { return info.param.name; });

// Run {2, 1} fills the one row with green and {0, 0} ends the line; the data then stops without an
// end-of-bitmap escape and still decodes.
TEST(BmpDecode, RleEndingAfterItsLastRowWithoutEndOfBitmapDecodes) {
  const std::string file = bmp_file(
      info_header({.width = 2, .height = 1, .bits = 8, .compression = kRle8, .colours_used = 2}) +
          palette({kRed, kGreen}),
      Bytes().bytes({2, 1, 0, 0}));
  const auto raster = decode_picture(file);
  ASSERT_TRUE(raster.has_value());
  EXPECT_EQ(hex(*raster), hex({kGreen, kGreen}, 2));
}

// 24-bit rows go eight pixels at a time and the rest one at a time: every
// width up to five such steps, with each pixel's bytes distinct, bottom-up
// and top-down, with and without the last row's padding.
TEST(BmpDecode, Rgb24EveryWidthGivesEachPixelOpaqueInPlace) {
  // Width 40 is five steps of eight pixels; widths 1 to 7 take only the one-at-a-time path.
  for (int width = 1; width <= 40; ++width) {
    for (int height : {1, 3}) {
      for (bool top_down : {false, true}) {
        std::vector<Pixel> pixels(static_cast<std::size_t>(width) * height);  // top row first
        std::uint32_t seed = static_cast<std::uint32_t>(width * 2 + height);
        // A linear congruential step per pixel; OR-ing with kBlack makes every expected pixel
        // opaque, as 24-bit data carries no alpha.
        for (Pixel& p : pixels) p = (seed = seed * 1664525u + 1013904223u) | kBlack;
        Bytes rows;
        for (int r = 0; r < height; ++r) {
          // Rows are written in storage order: the bottom row first unless the picture is
          // top-down.
          const int y = top_down ? r : height - 1 - r;
          for (int x = 0; x < width; ++x) {
            const Pixel p = pixels[static_cast<std::size_t>(y) * width + x];
            // Each pixel is stored low byte first: blue, green, red.
            rows.u8(p).u8(p >> 8).u8(p >> 16);
          }
          // Pads each row to four bytes: width 1 needs (4 - 3) % 4 = 1 byte, width 4 needs (4 - 0)
          // % 4 = 0.
          rows.zeros((4 - width * 3 % 4) % 4);
        }
        const std::string file =
            bmp_file(info_header({.width = width, .height = top_down ? -height : height}), rows.str());
        // The same file without its last row's padding, which must decode just the same.
        const std::size_t unpadded = file.size() - (4 - width * 3 % 4) % 4;
        for (const std::string_view bytes : {std::string_view(file), std::string_view(file).substr(0, unpadded)}) {
          const auto raster = decode_picture(bytes);
          ASSERT_TRUE(raster.has_value()) << width << " x " << height << (top_down ? " top-down" : "");
          const std::string where = std::to_string(width) + " x " + std::to_string(height) + (top_down ? " top-down" : "");
          ASSERT_EQ(hex(*raster), hex(pixels, width)) << where;
          ASSERT_EQ(hex_in_place(bytes), hex(pixels, width)) << where;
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
  // Run-length data that goes after the header and palette built in the test.
  std::string pixels;
  // The pixels drawn, as (x, y from the top, colour); all others are clear.
  std::vector<std::tuple<int, int, Pixel>> drawn;
};

void PrintTo(const SparseRle& c, std::ostream* out) { *out << c.name; }

// Each case decodes on a 1000 x 1000 picture with a two-colour palette of red and green.
std::vector<SparseRle> sparse_rles() {
  constexpr int kSide = 1000;
  std::vector<std::tuple<int, int, Pixel>> ten_rows;
  std::vector<std::tuple<int, int, Pixel>> ten_striped_rows;
  Bytes rle8_rows, rle4_rows;
  // RLE rows are stored bottom first, so the first ten stored rows are y = 999 down to 990 counted
  // from the top.
  for (int y = kSide - 1; y >= kSide - 10; --y) {
    for (int x = 0; x < kSide; ++x) {
      ten_rows.emplace_back(x, y, kRed);
      ten_striped_rows.emplace_back(x, y, x % 2 == 0 ? kGreen : kRed);
    }
    // Four runs of 250 pixels of index 0 fill one 1000-pixel row with red, then end of line.
    rle8_rows.bytes({250, 0, 250, 0, 250, 0, 250, 0, 0, 0});
    // Byte 0x10 alternates indices 1 and 0, so even x is green and odd x red.
    rle4_rows.bytes({250, 0x10, 250, 0x10, 250, 0x10, 250, 0x10, 0, 0});
  }
  // In the delta case three moves up 255 rows reach 765 rows above the bottom, y = 999 - 765 = 234
  // from the top, and the move right reaches x = 200, where five green pixels are drawn.
  return {
      {"Rle8TenRowsThenEndOfBitmap", kRle8, Bytes(rle8_rows).bytes({0, 1}).str(), ten_rows},
      {"Rle4TenRowsThenEndOfBitmap", kRle4, Bytes(rle4_rows).bytes({0, 1}).str(), ten_striped_rows},
      // Three deltas up 255 rows each and one right 200 pixels, then five
      // pixels and the end of the bitmap.
      {"Rle8DeltasAcrossThePicture", kRle8,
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
  const auto raster = decode_picture(file);
  ASSERT_TRUE(raster.has_value());
  ASSERT_EQ(raster->width(), 1000);
  ASSERT_EQ(raster->height(), 1000);
  // Everything not listed in drawn must be clear.
  std::vector<Pixel> expected(raster->pixel_count(), kClear);
  for (const auto& [x, y, colour] : c.drawn) expected[static_cast<std::size_t>(y) * 1000 + x] = colour;
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), raster->data()));
  // Cut before its end of bitmap, the same data is a truncated file.
  EXPECT_FALSE(decode_picture(std::string_view(file).substr(0, file.size() - 2)).has_value());
}

INSTANTIATE_TEST_SUITE_P(Cases, BmpSparseRle, ::testing::ValuesIn(sparse_rles()),
                         [](const auto& info) { return info.param.name; });

// A file that must fail to decode.
struct BadBmp {
  std::string name;
  std::string file;
};

void PrintTo(const BadBmp& c, std::ostream* out) { *out << c.name; }

std::vector<BadBmp> bad_bmps() {
  const std::string row = Bytes().bgr_row({kRed, kGreen, kBlue}).str();
  // Always supplies two rows of three pixels, so any larger claimed size leaves the pixel data
  // short.
  auto rgb24 = [&](std::int32_t width, std::int32_t height) {
    return bmp_file(info_header({.width = width, .height = height}), row + row);
  };
  // Byte 10 is the low byte of the file header's pixel offset; 127 lies past the end of this
  // 78-byte file.
  std::string offset_beyond_end = rgb24(3, 2);
  offset_beyond_end[10] = '\x7F';
  std::string offset_inside_file_header = rgb24(3, 2);
  // An offset of 4 points inside the 14-byte file header.
  offset_inside_file_header[10] = 4;
  return {
      {"ZeroWidth", rgb24(0, 2)},
      {"ZeroHeight", rgb24(3, 0)},
      {"NegativeWidth", rgb24(-3, 2)},
      {"MostNegativeHeight", rgb24(3, INT32_MIN)},
      {"MorePixelsThanAnyRaster", rgb24(16385, 16385)},
      {"SidesWhoseProductWrapsIn32Bits", rgb24(65536, 65536)},
      {"PixelDataShorterThanClaimed", rgb24(1000, 1000)},
      // A huge claim whose data ends after one run, without end of bitmap.
      {"RleClaimingMoreThanItsDataCanDraw",
       bmp_file(info_header({.width = 16000, .height = 16000, .bits = 8, .compression = kRle8}) + palette({kRed}),
                Bytes().bytes({255, 0}))},
      {"UnknownHeaderSize", bmp_file(info_header({.width = 3, .height = 2, .size = 20}), row + row)},
      {"UnknownDepth", bmp_file(info_header({.width = 3, .height = 2, .bits = 3}), row + row)},
      {"BitFieldsAt24Bits", bmp_file(info_header({.width = 3, .height = 2, .compression = kBitFields}) +
                                         Bytes().u32(0xFF0000).u32(0xFF00).u32(0xFF).str(),
                                     row + row)},
      {"Rle8At4Bits", bmp_file(info_header({.width = 3, .height = 2, .bits = 4, .compression = kRle8}),
                               Bytes().bytes({0, 1}))},
      {"EmbeddedJpeg", bmp_file(info_header({.width = 3, .height = 2, .compression = 4}), row + row)},
      // Number 3 is Huffman 1D in OS/2 2.x headers, not bit fields.
      {"Os2Huffman", bmp_file(info_header({.width = 3, .height = 2, .bits = 16, .compression = 3, .size = 64}),
                              row + row)},
      {"PixelOffsetBeyondEnd", offset_beyond_end},
      {"PixelOffsetInsideFileHeader", offset_inside_file_header},
  };
}

class BmpReject : public ::testing::TestWithParam<BadBmp> {};

// A rejected file must give no picture at all.
TEST_P(BmpReject, IsAFailedLoad) { EXPECT_FALSE(decode_picture(GetParam().file).has_value()); }

// Named by case, as with the other tables.
INSTANTIATE_TEST_SUITE_P(Cases, BmpReject, ::testing::ValuesIn(bad_bmps()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace miaoyu::compose
