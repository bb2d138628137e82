#include "compose/picture_bytes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/bmp_capture.hpp"
#include "compose/board.hpp"
#include "support/picture_fixtures.hpp"
#include "support/road_fixture.hpp"

namespace miaoyu::compose {
namespace {

using support::plain_bmp;

// Bytes decoded once serve whoever is handed them on: the same bytes reuse
// the decode, other bytes (however alike) get their own, and a board given
// the value uses its pixels and hands on what it holds.
TEST(PictureBytesTest, OneDecodeServesEveryHolderOfTheSameBytes) {
  const std::string red = plain_bmp(8, 8, 0x0000FF);
  std::string blue = red;
  // Same length, one pixel's bytes different: the last row's second pixel.
  blue[54 + 3] = '\xFF';
  const PictureBytes loaded = PictureBytes::decoded(red);
  ASSERT_TRUE(loaded.pixels());

  const PictureBytes same = PictureBytes::reusing(loaded, red);
  EXPECT_EQ(same.pixels(), loaded.pixels());
  const PictureBytes other = PictureBytes::reusing(loaded, blue);
  EXPECT_FALSE(other.decode_known());
  EXPECT_TRUE(other.bytes() == blue);

  Board work(PictureLayout::kTile, 10, 10);
  Board shown(PictureLayout::kCentreShrink, 10, 10);
  work.set_background_picture(same);
  shown.set_background_picture(work.background_value());
  EXPECT_EQ(work.background_value().pixels(), loaded.pixels());
  EXPECT_EQ(shown.background_value().pixels(), loaded.pixels());

  work.set_background_picture(other);
  ASSERT_TRUE(work.background_value().pixels());
  EXPECT_NE(work.background_value().pixels(), loaded.pixels());
  EXPECT_EQ(work.background_value().pixels()->row(7)[1], 0xFFFF00FFu);
  EXPECT_EQ(loaded.pixels()->row(7)[1], 0xFFFF0000u);
}

// Bytes known not to decode are not decoded again, and a board drops them.
TEST(PictureBytesTest, BytesThatDoNotDecodeAreKnownAsSuch) {
  for (const std::string& bytes : {std::string("BM broken"), std::string()}) {
    const PictureBytes failed = PictureBytes::decoded(bytes);
    EXPECT_TRUE(failed.decode_known());
    EXPECT_FALSE(failed.pixels());
    EXPECT_EQ(failed.empty(), bytes.empty());
    Board board(PictureLayout::kTile, 10, 10);
    board.set_background_picture(plain_bmp(4, 4, 0x00FF00));
    board.set_background_picture(PictureBytes::reusing(failed, bytes));
    EXPECT_EQ(board.background_picture(), "");
    EXPECT_TRUE(board.background_value().empty());
  }
}

// Opaque pictures are laid out by plain copies; one translucent pixel
// anywhere, the last of an odd count too, makes them blend.
TEST(PictureBytesTest, TellsOpaquePicturesFromTranslucentOnes) {
  const auto bmp32 = [](const std::vector<Pixel>& pixels) {
    support::InfoHeader header{static_cast<std::int32_t>(pixels.size()), 1, 32, 3};
    header.size = 56;
    header.masks = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
    std::string row;
    for (Pixel p : pixels) row.append(reinterpret_cast<const char*>(&p), sizeof p);
    return support::bmp_file(support::info_header(header), row);
  };
  struct Case {
    std::vector<Pixel> pixels;
    bool opaque;
  };
  const Case cases[] = {
      {{0xFF102030u, 0xFFFFFFFFu, 0xFF000000u}, true},
      {{0xFE102030u, 0xFFFFFFFFu, 0xFF000000u}, false},
      {{0xFF102030u, 0x7FFFFFFFu, 0xFF000000u, 0xFF000000u}, false},
      {{0xFF102030u, 0xFFFFFFFFu, 0x00000000u}, false},
  };
  for (const auto& c : cases) {
    const PictureBytes decoded = PictureBytes::decoded(bmp32(c.pixels));
    ASSERT_TRUE(decoded.pixels());
    EXPECT_EQ(decoded.pixels()->opaque, c.opaque) << support::hex(decoded.pixels()->pixels);
  }
}

// A capture's bytes are the BMP file of its pixels, made once when first
// asked for; every copy of the value sees the same bytes.
TEST(PictureBytesTest, ACapturesBytesAreMadeOnceFromItsPixels) {
  Raster pixels = *Raster::create(5, 3);
  for (std::size_t i = 0; i < pixels.pixel_count(); ++i) pixels.data()[i] = 0xFF000000u | static_cast<Pixel>(i * 4099);
  const std::string expected = encode_bmp24(pixels);
  const PictureBytes capture = PictureBytes::captured(BackgroundPicture{std::move(pixels), true});
  const PictureBytes copy = capture;
  EXPECT_FALSE(capture.empty());
  EXPECT_TRUE(capture.decode_known());
  EXPECT_TRUE(copy.bytes() == expected);
  EXPECT_EQ(&capture.bytes(), &copy.bytes());
}

}  // namespace
}  // namespace miaoyu::compose
