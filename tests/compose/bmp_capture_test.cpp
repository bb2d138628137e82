/*
 * Checks encode_bmp24 and bmp_stride. Tested are the 54-byte header fields, rows padded to a
 * multiple of 4 bytes, and rows stored bottom-up as blue, green, red with alpha dropped and zero
 * padding. Large rasters must round-trip through decode_picture, and a capture whose own rows
 * cover only part of a larger picture must encode as that whole picture. The helpers u32 and u16
 * read the header's little-endian fields from the encoded string.
 */
#include "compose/bmp_capture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "compose/decode/picture_decoder.hpp"

namespace miaoyu::compose {
namespace {

std::uint32_t u32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  // Builds the value from the highest byte down; for example, bytes 76 01 00 00 give 0x176, which
  // is 374.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

std::uint16_t u16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

TEST(BmpCaptureTest, HeaderAndLengthFollowTheRowStride) {
  struct Case {
    int width, height;
    std::size_t stride, length;
  };
  // Stride is 3 bytes a pixel rounded up to 4: width 10 gives 30, rounded to 32, and a length of
  // 54 + 32 × 10 = 374; width 1 gives 4 and length 58.
  const Case cases[] = {{10, 10, 32, 374}, {1, 1, 4, 58}, {4, 1, 12, 66}, {298, 398, 896, 54 + 896 * 398}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    Raster raster = *Raster::create(c.width, c.height);
    raster.fill(0xFF123456);
    const std::string bmp = encode_bmp24(raster);
    EXPECT_EQ(bmp_stride(c.width), c.stride);
    ASSERT_EQ(bmp.size(), c.length);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(u32(bmp, 2), c.length);
    // Offsets 6 to 9 are reserved, 10 holds the pixel-data offset and 14 the 40-byte info header
    // size.
    EXPECT_EQ(u32(bmp, 6), 0u);
    EXPECT_EQ(u32(bmp, 10), 54u);
    EXPECT_EQ(u32(bmp, 14), 40u);
    EXPECT_EQ(u32(bmp, 18), static_cast<std::uint32_t>(c.width));
    // A positive height marks rows stored bottom-up.
    EXPECT_EQ(u32(bmp, 22), static_cast<std::uint32_t>(c.height));
    EXPECT_EQ(u16(bmp, 26), 1);
    EXPECT_EQ(u16(bmp, 28), 24);
    EXPECT_EQ(u32(bmp, 30), 0u);
    EXPECT_EQ(u32(bmp, 34), c.stride * static_cast<std::size_t>(c.height));
    // Offsets 38 to 53 hold resolutions and colour counts, all zero here.
    for (std::size_t at = 38; at < 54; at += 4) EXPECT_EQ(u32(bmp, at), 0u) << at;
  }
}

TEST(BmpCaptureTest, RowsAreBottomUpBgrWithZeroPadding) {
  Raster raster = *Raster::create(2, 2);
  raster.row(0)[0] = 0xFF010203;
  raster.row(0)[1] = 0x80040506;  // alpha is dropped
  raster.row(1)[0] = 0xFF0A0B0C;
  raster.row(1)[1] = 0xFF0D0E0F;
  const std::string bmp = encode_bmp24(raster);
  const std::string rows = bmp.substr(54);
  // Row 1 comes first since rows are bottom-up; each row's 6 pixel bytes get 2 zero bytes to reach
  // a stride of 8.
  EXPECT_EQ(rows, std::string("\x0C\x0B\x0A\x0F\x0E\x0D\0\0"
                              "\x03\x02\x01\x06\x05\x04\0\0",
                              16));
}

TEST(BmpCaptureTest, EveryWidthKeepsEachPixelsBlueGreenRedInPlace) {
  for (int width = 1; width <= 40; ++width) {
    Raster raster = *Raster::create(width, 3);
    std::uint32_t seed = static_cast<std::uint32_t>(width);
    // A linear congruential sequence, seeded by width, fills every pixel with varied bytes.
    for (std::size_t i = 0; i < raster.pixel_count(); ++i) raster.data()[i] = seed = seed * 1664525u + 1013904223u;
    const std::string bmp = encode_bmp24(raster);
    const std::size_t stride = bmp_stride(width);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < width; ++x) {
        const Pixel p = raster.row(y)[x];
        // With height 3, source row y is stored as file row 2 - y.
        const std::size_t at = 54 + stride * static_cast<std::size_t>(2 - y) + 3 * static_cast<std::size_t>(x);
        // The pixel's low byte is blue, then green, then red.
        const std::string bgr{static_cast<char>(p), static_cast<char>(p >> 8), static_cast<char>(p >> 16)};
        ASSERT_EQ(bmp.substr(at, 3), bgr) << width << ": " << x << "," << y;
      }
      for (std::size_t pad = 3 * static_cast<std::size_t>(width); pad < stride; ++pad) {
        ASSERT_EQ(bmp[54 + stride * static_cast<std::size_t>(2 - y) + pad], '\0') << width << ": padding of row " << y;
      }
    }
  }
}

// A capture large enough to be encoded in bands of rows, on several
// threads, has every row where it belongs.
TEST(BmpCaptureTest, LargeCapturesKeepEveryRowInPlace) {
  Raster raster = *Raster::create(1001, 2999);
  std::uint32_t seed = 7;
  for (std::size_t i = 0; i < raster.pixel_count(); ++i) {
    // Alpha is forced to 0xFF because the 24-bit encoding drops it, yet the decoded pixels must
    // equal the source exactly.
    raster.data()[i] = (seed = seed * 1664525u + 1013904223u) | 0xFF000000u;
  }
  const auto decoded = decode_picture(encode_bmp24(raster));
  ASSERT_TRUE(decoded.has_value());
  ASSERT_EQ(decoded->pixels.pixel_count(), raster.pixel_count());
  EXPECT_TRUE(std::equal(raster.data(), raster.data() + raster.pixel_count(), decoded->pixels.data()));
}

// A large capture, encoded in bands of rows on several threads, has its
// header's unused fields and every row's padding zero.
TEST(BmpCaptureTest, LargeCapturesHaveZeroPaddingAndUnusedFields) {
  // 3 pixels a row, 3 bytes of padding; over 4 MiB.
  constexpr int kWidth = 3;
  // Width 3 gives 9 pixel bytes a row, padded to a 12-byte stride.
  constexpr int kHeight = 1999999;
  Raster raster = *Raster::create(kWidth, kHeight);
  raster.fill(0xFFFFFFFFu);
  const std::size_t size = 54 + bmp_stride(kWidth) * kHeight;
  const std::string bmp = encode_bmp24(raster);
  ASSERT_EQ(bmp.size(), size);
  // The reserved field, compression, and all fields from 38 on must stay zero.
  for (std::size_t at : {6, 30, 38, 42, 46, 50}) EXPECT_EQ(u32(bmp, at), 0u) << at;
  std::size_t nonzero_padding = 0;
  // Each 12-byte row holds its padding at bytes 9 to 11.
  for (std::size_t row = 54; row < size; row += 12) nonzero_padding += bmp.substr(row + 9, 3) != std::string(3, '\0');
  EXPECT_EQ(nonzero_padding, 0u);
}

// A capture that keeps only its rows drawn on, the others being a larger
// picture's, encodes as the whole picture it shows.
TEST(BmpCaptureTest, RowsOverAPictureEncodeAsTheWholePicture) {
  constexpr int kWidth = 7;
  constexpr int kHeight = 9;
  // The picture below is 3 columns wider and 2 rows taller than the capture; each pixel holds its
  // y in green and its x in blue.
  auto below = std::make_shared<BackgroundPicture>(BackgroundPicture{*Raster::create(kWidth + 3, kHeight + 2), true});
  for (int y = 0; y < below->pixels.height(); ++y) {
    for (int x = 0; x < below->pixels.width(); ++x)
      below->pixels.row(y)[x] = 0xFF000000u | static_cast<Pixel>(y << 8 | x);
  }
  Raster whole = *Raster::create(kWidth, kHeight);
  // The expected picture starts as the top-left 7 × 9 of the one below.
  for (int y = 0; y < kHeight; ++y) std::copy_n(below->pixels.row(y), kWidth, whole.row(y));
  struct Case {
    int first, count;
  };
  // The cases are: no rows drawn, the top rows, a middle run, a run ending on the last row (6 + 3
  // = 9), and every row.
  for (const Case c : {Case{0, 0}, Case{0, 3}, Case{4, 2}, Case{6, 3}, Case{0, kHeight}}) {
    SCOPED_TRACE(testing::Message() << c.first << " + " << c.count);
    Raster drawn;
    if (c.count > 0) {
      drawn = *Raster::create(kWidth, c.count);
      drawn.fill(0xFFABCDEFu);
      for (int y = c.first; y < c.first + c.count; ++y) std::fill_n(whole.row(y), kWidth, 0xFFABCDEFu);
    }
    const BackgroundPicture capture{std::move(drawn), true,
                                    std::make_shared<const RowsBelow>(RowsBelow{below, c.first, kWidth, kHeight})};
    EXPECT_TRUE(encode_bmp24(capture) == encode_bmp24(whole));
    // Restores the painted rows so the next case starts from the picture below.
    for (int y = c.first; y < c.first + c.count; ++y) std::copy_n(below->pixels.row(y), kWidth, whole.row(y));
  }
}

}  // namespace
}  // namespace miaoyu::compose
