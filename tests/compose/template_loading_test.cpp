#include "compose/template_loading.hpp"

#include <gtest/gtest.h>

#include <string>

#include "compose/picture.hpp"
#include "compose/read_file.hpp"
#include "support/picture_fixtures.hpp"
#include "support/road_fixture.hpp"

namespace miaoyu::compose {
namespace {

using support::plain_bmp;

class TemplateLoadingTest : public support::RoadFixture {};

TEST(TemplatePicturePathTest, DecodesTheUrlAndTurnsBackslashesIntoSlashes) {
  struct Case {
    std::string url, path;
  };
  const Case cases[] = {
      {"a.jpg", "/p/img/a.jpg"},
      {"sub\\a.png", "/p/img/sub/a.png"},
      {"\xC4\xA3\xB0\xE5\\\xC3\xA8\xDF\xE4.bmp", "/p/img/模板/猫咪.bmp"},
      // 乗 is 0x81 0x5C in GBK: its second byte is no backslash.
      {"\x81\x5C\\x.png", "/p/img/乗/x.png"},
      {"", "/p/img/"},
      {std::string("a.png\0.txt", 10), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(template_picture_path("/p", c.url), c.path) << c.url;
}

TEST_F(TemplateLoadingTest, SizesTheWorkBoardAndShowsThePictureOnBoth) {
  struct Case {
    std::string url_gbk, file;
    int width, height;
  };
  const Case cases[] = {
      {"a.bmp", "a.bmp", 300, 400},
      {"wide.bmp", "wide.bmp", 640, 480},
      {"sub\\a.png", "sub/a.png", 31, 17},  // the name's ending does not matter either
      {"\xC3\xEE\xD3\xEF\\\xC4\xA3\xB0\xE5.bmp", "妙语/模板.bmp", 50, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = plain_bmp(c.width, c.height, 0x4080C0);
    choose(add_template(c.url_gbk, c.file, bytes));
    EXPECT_EQ(work_.width(), c.width);
    EXPECT_EQ(work_.height(), c.height);
    EXPECT_TRUE(work_.background_picture() == bytes);
    EXPECT_TRUE(preview_board_.background_picture() == bytes);
  }
}

TEST_F(TemplateLoadingTest, ThePreviewBoardCentresAndShrinksIt) {
  struct Case {
    int width, height;
    Placement shown;
  };
  // The preview board's drawing area is 306 x 479.
  const Case cases[] = {{300, 400, {3, 39, 300, 400}}, {640, 480, {0, 125, 306, 229}}};
  for (const auto& c : cases) {
    choose(add_template(std::to_string(c.width) + ".bmp", std::to_string(c.width) + ".bmp",
                        plain_bmp(c.width, c.height, 0x4080C0)));
    const Raster& screen = preview_board_.screen();
    const Pixel picture = pixel_from_colour(0x4080C0);
    const Pixel back = pixel_from_colour(kControlFace);
    EXPECT_EQ(screen.row(c.shown.y)[c.shown.x + c.shown.width - 1], picture) << c.width;
    EXPECT_EQ(screen.row(c.shown.y + c.shown.height - 1)[c.shown.x + c.shown.width / 2], picture) << c.width;
    EXPECT_EQ(screen.row(c.shown.y - 1)[c.shown.x + c.shown.width / 2], back) << c.width;
    EXPECT_EQ(screen.row(c.shown.y + c.shown.height)[c.shown.x + c.shown.width / 2], back) << c.width;
    if (c.shown.x > 0) {
      EXPECT_EQ(screen.row(c.shown.y)[c.shown.x - 1], back) << c.width;
    }
  }
}

TEST_F(TemplateLoadingTest, APngNamedJpgLoadsAsAPng) {
  const std::string png = support::read_fixture("png_named_as_jpeg.jpg");
  choose(add_template("photo.jpg", "photo.jpg", png));
  EXPECT_EQ(work_.width(), 3);
  EXPECT_EQ(work_.height(), 2);
  EXPECT_TRUE(preview_board_.background_picture() == png);
  // Centred in the 306 x 479 area at natural size.
  const Raster& screen = preview_board_.screen();
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(screen.row(238 + y)[151 + x], support::kSixColours[static_cast<std::size_t>(3 * y + x)]) << x << "," << y;
    }
  }
}

TEST_F(TemplateLoadingTest, AFailedLoadLeavesAnEmptyWorkBoardAndNoPicture) {
  std::filesystem::create_directories(folder_.file("img/folder.bmp"));
  struct Case {
    const char* name;
    std::string url, file, bytes;
  };
  const Case cases[] = {
      {"missing file", "missing.bmp", "", ""},
      {"a folder", "folder.bmp", "", ""},
      {"empty url", "", "", ""},
      {"not a picture", "junk.bmp", "junk.bmp", "BM not really a picture"},
      {"truncated", "cut.bmp", "cut.bmp", plain_bmp(40, 30, 0x4080C0).substr(0, 2000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    choose(add_template("good.bmp", "good.bmp", plain_bmp(30, 20, 0x4080C0)));
    ASSERT_EQ(work_.width(), 30);
    choose(add_template(c.url, c.file, c.bytes));
    EXPECT_EQ(work_.width(), 0);
    EXPECT_EQ(work_.height(), 0);
    EXPECT_EQ(work_.background_picture(), "");
    EXPECT_EQ(preview_board_.background_picture(), "");
    const Raster& screen = preview_board_.screen();
    EXPECT_EQ(screen.row(240)[153], pixel_from_colour(kControlFace));
  }
}

SharedBytes shared(std::string bytes) { return std::make_shared<const std::string>(std::move(bytes)); }

// What a board lays out at (x, y), however the decode holds it.
Pixel pixel_at(const DecodedPicture& decoded, int x, int y) {
  Raster one = *Raster::create(decoded.picture->width(), decoded.picture->height());
  paint_background(one, 0, &*decoded.picture, PictureLayout::kTile);
  return one.row(y)[x];
}

// Load picture's decode serves both boards only for the very same bytes.
TEST(DecodeSharingTest, EqualBytesShareOneDecodeAndOthersGetTheirOwn) {
  for (const bool in_place : {true, false}) {
    SCOPED_TRACE(in_place ? "24-bit, read in place" : "32-bit, decoded");
    const auto red_bmp = [&] {
      if (in_place) return plain_bmp(8, 8, 0x0000FF);
      const support::InfoHeader header{8, 8, 32, 0};
      std::string rows;
      for (int i = 0; i < 64; ++i) rows.append("\0\0\xFF\0", 4);
      return support::bmp_file(support::info_header(header), rows);
    };
    const std::string red = red_bmp();
    std::string blue = red;
    // Same length, one pixel's bytes different: the last row's second pixel.
    blue[54 + (in_place ? 3 : 4)] = '\xFF';
    const auto offered = decode_and_offer(red);
    EXPECT_EQ(decode_shared(shared(red)), offered->decode);
    const SharedDecode other = decode_shared(shared(blue));
    ASSERT_NE(other, offered->decode);
    ASSERT_TRUE(other->picture);
    EXPECT_EQ(other->picture->in_place.has_value(), in_place);
    EXPECT_EQ(pixel_at(*other, 1, 7), 0xFFFF00FFu);
    EXPECT_EQ(pixel_at(*offered->decode, 1, 7), 0xFFFF0000u);
  }

  const auto failed = decode_and_offer("BM broken");
  EXPECT_EQ(decode_shared(shared("BM broken")), failed->decode);
  EXPECT_FALSE(failed->decode->picture);
}

// A picture read in place keeps its bytes alive, whoever let go of them.
TEST(DecodeSharingTest, RowsReadInPlaceOutliveTheirGiver) {
  SharedBytes bytes = shared(plain_bmp(3, 2, 0x123456));
  const SharedDecode decoded = decode_shared(bytes);
  bytes.reset();
  ASSERT_TRUE(decoded->picture && decoded->picture->in_place);
  EXPECT_EQ(pixel_at(*decoded, 2, 1), 0xFF563412u);
}

// Opaque pictures are laid out by plain copies; one translucent pixel
// anywhere, the last of an odd count too, makes them blend.
TEST(DecodeSharingTest, TellsOpaquePicturesFromTranslucentOnes) {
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
    const SharedDecode decoded = decode_shared(shared(bmp32(c.pixels)));
    ASSERT_TRUE(decoded->picture);
    EXPECT_EQ(decoded->picture->opaque, c.opaque) << support::hex(decoded->picture->pixels);
  }
}

TEST(DecodeSharingTest, AnOfferEndsWithItsLastHolder) {
  const std::string bytes = plain_bmp(4, 4, 0x00FF00);
  std::weak_ptr<const DecodedPicture> seen;
  {
    const auto offered = decode_and_offer(bytes);
    seen = offered->decode;
  }
  EXPECT_TRUE(seen.expired());
  EXPECT_TRUE(decode_shared(shared(bytes))->picture);
}

}  // namespace
}  // namespace miaoyu::compose
