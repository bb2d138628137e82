// Uncompressed 24-bit BMPs read in place, row by row, to the very pixels
// decode_picture gives; every other picture, and every truncated copy, has
// no rows in place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/decode/picture_decoder.hpp"
#include "support/picture_fixtures.hpp"

namespace miaoyu::compose {
namespace {

using namespace support;

// The picture read in place, made into pixels row by row; "" without rows.
std::string hex_in_place(std::string_view file) {
  const auto rows = bgr_rows_in_place(file);
  if (!rows) return "";
  std::vector<Pixel> pixels(static_cast<std::size_t>(rows->width) * static_cast<std::size_t>(rows->height));
  for (int y = 0; y < rows->height; ++y) {
    decode_bgr_row(rows->row(y), pixels.data() + static_cast<std::size_t>(y) * rows->width, rows->width);
  }
  return hex(pixels, rows->width);
}

TEST(BgrRowsInPlace, OnlyWholeUncompressed24BitPicturesHaveThem) {
  const std::string six_bottom_up = Bytes().bgr_row({kYellow, kMagenta, kCyan}).bgr_row({kRed, kGreen, kBlue}).str();
  const struct {
    const char* name;
    std::string file;
    bool in_place;
    std::size_t optional_tail;  // the last row's padding
  } cases[] = {
      {"bottom-up", bmp_file(info_header({.width = 3, .height = 2}), six_bottom_up), true, 3},
      {"top-down",
       bmp_file(info_header({.width = 3, .height = -2}),
                Bytes().bgr_row({kRed, kGreen, kBlue}).bgr_row({kYellow, kMagenta, kCyan})),
       true, 3},
      {"OS/2 core header", bmp_file(core_header(3, 2, 24), six_bottom_up), true, 3},
      {"ImageMagick", read_fixture("bmp_imagemagick_24.bmp"), true, 3},
      {"8-bit palette",
       bmp_file(info_header({.width = 3, .height = 2, .bits = 8, .colours_used = 6}) +
                    palette({kRed, kGreen, kBlue, kYellow, kMagenta, kCyan}),
                Bytes().bytes({3, 4, 5, 0, 0, 1, 2, 0})),
       false, 1},
      {"32-bit", bmp_file(info_header({.width = 3, .height = -2, .bits = 32}), std::string(24, '\x7F')), false, 0},
      {"RLE8", read_fixture("bmp_imagemagick_rle8.bmp"), false, 2},
      {"PNG", read_fixture("png_rgb.png"), false, 0},
  };
  for (const auto& c : cases) {
    const auto decoded = decode_picture(c.file);
    ASSERT_TRUE(decoded.has_value()) << c.name;
    EXPECT_EQ(hex_in_place(c.file), c.in_place ? hex(decoded->pixels) : "") << c.name;
    for (std::size_t length = 0; length < c.file.size() - c.optional_tail; ++length) {
      EXPECT_EQ(hex_in_place(std::string_view(c.file).substr(0, length)), "") << c.name << ", length " << length;
    }
  }
}

// Rows go eight pixels at a time and the rest one at a time: every width up
// to five such steps, bottom-up and top-down, with and without the last
// row's padding.
TEST(BgrRowsInPlace, EveryWidthGivesTheDecodedPixels) {
  for (int width = 1; width <= 40; ++width) {
    for (int height : {1, 3}) {
      for (bool top_down : {false, true}) {
        Bytes rows;
        std::uint32_t seed = static_cast<std::uint32_t>(width * 2 + height);
        for (int r = 0; r < height; ++r) {
          for (int x = 0; x < 3 * width; ++x) rows.u8((seed = seed * 1664525u + 1013904223u) >> 24);
          rows.zeros((4 - width * 3 % 4) % 4);
        }
        const std::string file =
            bmp_file(info_header({.width = width, .height = top_down ? -height : height}), rows.str());
        const std::size_t unpadded = file.size() - (4 - width * 3 % 4) % 4;
        for (const std::string_view bytes : {std::string_view(file), std::string_view(file).substr(0, unpadded)}) {
          const auto decoded = decode_picture(bytes);
          ASSERT_TRUE(decoded.has_value());
          ASSERT_EQ(hex_in_place(bytes), hex(decoded->pixels)) << width << " x " << height << (top_down ? " top-down" : "");
        }
      }
    }
  }
}

}  // namespace
}  // namespace miaoyu::compose
