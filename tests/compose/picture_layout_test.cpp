#include "compose/picture_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/picture_fixtures.hpp"

namespace miaoyu::compose {
namespace {

TEST(PictureLayoutTest, CentreShrinkPlacementTruncatesSizesAndOffsets) {
  struct Case {
    int picture_width, picture_height;
    Placement expected;
  };
  // The preview board's drawing area is 306 x 479.
  const Case cases[] = {
      {300, 400, {3, 39, 300, 400}},   // fits: natural size, centred
      {640, 480, {0, 125, 306, 229}},  // 480 * 306 / 640 = 229.5
      {100, 1000, {129, 0, 47, 479}},  // height ratio is the smaller
      {306, 479, {0, 0, 306, 479}},    // exact fit
      {10, 10, {148, 234, 10, 10}},    // never scaled up
      {307, 479, {0, 1, 306, 477}},    // 479 * 306 / 307 = 477.4
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture_width << "x" << c.picture_height);
    const Placement p = centre_shrink_placement(306, 479, c.picture_width, c.picture_height);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
    EXPECT_EQ(p.width, c.expected.width);
    EXPECT_EQ(p.height, c.expected.height);
  }
}

BackgroundPicture picture_of(int width, int height, Pixel value) {
  BackgroundPicture picture{*Raster::create(width, height), value >> 24 == 0xFF};
  picture.pixels.fill(value);
  return picture;
}

TEST(PictureLayoutTest, TileRepeatsFromTheTopLeft) {
  BackgroundPicture picture = picture_of(2, 2, 0xFF000000);
  picture.pixels.row(0)[0] = 0xFFFFFFFF;
  Raster target = *Raster::create(5, 3);
  paint_background(target, 0x0000FF, &picture, PictureLayout::kTile);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(target.row(y)[x], x % 2 == 0 && y % 2 == 0 ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
    }
  }
}

TEST(PictureLayoutTest, TranslucentPixelsBlendOverTheBackgroundColour) {
  // Half-transparent white over pure blue (0x00BBGGRR = 0xFF0000).
  const BackgroundPicture picture = picture_of(1, 1, 0x80FFFFFF);
  for (const PictureLayout layout : {PictureLayout::kTile, PictureLayout::kCentreShrink}) {
    Raster target = *Raster::create(1, 1);
    paint_background(target, 0xFF0000, &picture, layout);
    EXPECT_EQ(target.row(0)[0], 0xFF8080FFu);
  }
}

TEST(PictureLayoutTest, ShrinkingAveragesTheCoveredPixels) {
  // A 4 x 2 chequer of black and white shrinks into a 2 x 1 area as mid grey,
  // where picking single pixels would give pure black or white.
  BackgroundPicture picture = picture_of(4, 2, 0xFF000000);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      if ((x + y) % 2 == 0) picture.pixels.row(y)[x] = 0xFFFFFFFF;
  Raster target = *Raster::create(2, 1);
  paint_background(target, 0x000000, &picture, PictureLayout::kCentreShrink);
  EXPECT_EQ(target.row(0)[0], 0xFF808080u);
  EXPECT_EQ(target.row(0)[1], 0xFF808080u);
}

TEST(PictureLayoutTest, ShrinkingWeighsEachSourcePixelByThePartEachTargetPixelCovers) {
  // A grey ramp 0, 25 ... 225 across ten columns, shrunk to nine: the exact
  // area averages are 2.5, 30, 57.5, 85 ..., halves going to the even side.
  BackgroundPicture picture = picture_of(10, 10, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) picture.pixels.row(y)[x] = 0xFF000000u | 0x010101u * static_cast<Pixel>(25 * x);
  picture.opaque = true;
  Raster target = *Raster::create(9, 9);
  paint_background(target, 0x0000FF, &picture, PictureLayout::kCentreShrink);
  const int expected[] = {2, 30, 58, 85, 112, 140, 168, 195, 222};
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(target.row(y)[x], 0xFF000000u | 0x010101u * static_cast<Pixel>(expected[x])) << x << "," << y;
    }
  }
}

// The exact average over the source rectangle a target pixel covers, alpha
// premultiplied, laid over the background: what a shrink must come within
// half a level of.
double exact_channel(const Raster& source, int target_width, int target_height, int tx, int ty, int shift,
                     double background) {
  const double sx = static_cast<double>(source.width()) / target_width;
  const double sy = static_cast<double>(source.height()) / target_height;
  double colour = 0;
  double alpha = 0;
  for (int y = 0; y < source.height(); ++y) {
    const double cover_y = std::max(0.0, std::min(y + 1.0, (ty + 1) * sy) - std::max(double(y), ty * sy));
    for (int x = 0; x < source.width(); ++x) {
      const double cover_x = std::max(0.0, std::min(x + 1.0, (tx + 1) * sx) - std::max(double(x), tx * sx));
      const Pixel p = source.row(y)[x];
      const double a = (p >> 24) / 255.0;
      colour += cover_x * cover_y * a * (p >> shift & 0xFF);
      alpha += cover_x * cover_y * a;
    }
  }
  const double area = sx * sy;
  return (colour + background * (area - alpha)) / area;
}

TEST(PictureLayoutTest, ShrinkIsTheAreaAverageInBothDirections) {
  struct Case {
    int source_width, source_height, target_width, target_height;
    bool opaque;
  };
  const Case cases[] = {{23, 17, 7, 5, true}, {23, 17, 7, 5, false}, {12, 9, 8, 6, false}, {31, 5, 30, 5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source_width << "x" << c.source_height << (c.opaque ? " opaque" : ""));
    BackgroundPicture picture = picture_of(c.source_width, c.source_height, 0);
    std::uint32_t seed = 12345;
    for (int y = 0; y < c.source_height; ++y) {
      for (int x = 0; x < c.source_width; ++x) {
        seed = seed * 1664525u + 1013904223u;
        picture.pixels.row(y)[x] = c.opaque ? seed | 0xFF000000u : seed;
      }
    }
    picture.opaque = c.opaque;
    Raster target = *Raster::create(c.target_width, c.target_height);
    const Colour background = 0x3366CC;  // pixel 0xCC6633
    paint_background(target, background, &picture, PictureLayout::kCentreShrink);
    const Placement at = centre_shrink_placement(c.target_width, c.target_height, c.source_width, c.source_height);
    for (int y = 0; y < at.height; ++y) {
      for (int x = 0; x < at.width; ++x) {
        for (const int shift : {0, 8, 16}) {
          const double back = pixel_from_colour(background) >> shift & 0xFF;
          const double exact = exact_channel(picture.pixels, at.width, at.height, x, y, shift, back);
          EXPECT_NEAR(target.row(at.y + y)[at.x + x] >> shift & 0xFF, exact, 0.5 + 1e-9)
              << x << "," << y << " shift " << shift;
        }
      }
    }
  }
}

// Opaque pictures take a faster path; it must give the very pixels the
// premultiplied path gives them, also where a target pixel covers hundreds
// of source rows.
TEST(PictureLayoutTest, AnOpaqueShrinkGivesThePixelsOfThePremultipliedOne) {
  struct Case {
    int source_width, source_height, area_width, area_height;
  };
  const Case cases[] = {{23, 17, 7, 5}, {31, 5, 30, 5}, {641, 480, 306, 479}, {1300, 1300, 2, 2}, {1000, 3000, 3, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source_width << "x" << c.source_height);
    BackgroundPicture picture = picture_of(c.source_width, c.source_height, 0);
    // Light pixels, so sums that outgrow their lanes would show.
    std::uint32_t seed = 777;
    for (std::size_t i = 0; i < picture.pixels.pixel_count(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      picture.pixels.data()[i] = seed | 0xFFC0C0C0u;
    }
    Raster fast = *Raster::create(c.area_width, c.area_height);
    Raster general = *Raster::create(c.area_width, c.area_height);
    picture.opaque = true;
    paint_background(fast, 0x3366CC, &picture, PictureLayout::kCentreShrink);
    picture.opaque = false;
    paint_background(general, 0x3366CC, &picture, PictureLayout::kCentreShrink);
    ASSERT_EQ(support::pixels_of(fast), support::pixels_of(general));
  }
}

TEST(PictureLayoutTest, AreaOutsideTheCentredPictureShowsTheBackground) {
  const BackgroundPicture picture = picture_of(2, 2, 0xFF00FF00);
  Raster target = *Raster::create(4, 4);
  paint_background(target, 0x0000FF, &picture, PictureLayout::kCentreShrink);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
      EXPECT_EQ(target.row(y)[x], inside ? 0xFF00FF00u : 0xFFFF0000u) << x << "," << y;
    }
  }
}

// A capture that keeps only the rows drawn on, the others being those of
// the larger picture below, lays out exactly as the whole picture it shows:
// copied at natural size, tiled, and shrunk by any ratio, with row spans
// longer than the 16-bit sums hold and row lengths off the vector steps.
TEST(PictureLayoutTest, RowsOverAPictureLayOutAsTheWholePicture) {
  struct Case {
    int source_width, source_height, area_width, area_height;
    PictureLayout layout;
  };
  const Case cases[] = {
      {37, 23, 37, 23, PictureLayout::kCentreShrink}, {37, 23, 41, 30, PictureLayout::kCentreShrink},
      {37, 23, 36, 22, PictureLayout::kCentreShrink}, {37, 23, 5, 3, PictureLayout::kCentreShrink},
      {37, 23, 1, 1, PictureLayout::kCentreShrink},   {640, 480, 306, 479, PictureLayout::kCentreShrink},
      {3, 700, 2, 2, PictureLayout::kCentreShrink},   {5, 1031, 1, 1, PictureLayout::kCentreShrink},
      {37, 23, 80, 50, PictureLayout::kTile},         {37, 23, 20, 10, PictureLayout::kTile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source_width << "x" << c.source_height << " on " << c.area_width << "x"
                                    << c.area_height);
    // The picture below is larger; the capture's own rows are its middle third.
    auto below = std::make_shared<BackgroundPicture>(picture_of(c.source_width + 2, c.source_height + 1, 0));
    std::uint32_t seed = static_cast<std::uint32_t>(c.source_width * 7 + c.source_height);
    for (std::size_t i = 0; i < below->pixels.pixel_count(); ++i) {
      below->pixels.data()[i] = (seed = seed * 1664525u + 1013904223u) | 0xFF000000u;
    }
    const int first_own = c.source_height / 3;
    Raster own = *Raster::create(c.source_width, c.source_height / 3 + 1);
    BackgroundPicture whole{*Raster::create(c.source_width, c.source_height), true};
    for (int y = 0; y < c.source_height; ++y) {
      Pixel* row = whole.pixels.row(y);
      std::copy_n(below->pixels.row(y), c.source_width, row);
      if (y >= first_own && y - first_own < own.height()) {
        for (int x = 0; x < c.source_width; ++x) row[x] = (seed = seed * 1664525u + 1013904223u) | 0xFF000000u;
        std::copy_n(row, c.source_width, own.row(y - first_own));
      }
    }
    const BackgroundPicture capture{
        std::move(own), true,
        std::make_shared<const RowsBelow>(RowsBelow{below, first_own, c.source_width, c.source_height})};
    Raster expected = *Raster::create(c.area_width, c.area_height);
    Raster actual = *Raster::create(c.area_width, c.area_height);
    paint_background(expected, 0x3366CC, &whole, c.layout);
    paint_background(actual, 0x3366CC, &capture, c.layout);
    ASSERT_EQ(support::hex(actual), support::hex(expected));
  }
}

// Every target row's source rows weigh as much as the picture has rows, so
// beyond 2^32 / 255 rows the column sums of white outgrow 32 bits; the
// averages stay exact, however many rows one target row takes in. As
// narrow as a picture that tall can be and still shrink to one column.
TEST(PictureLayoutTest, ShrinksExactlyFromBeyondTwoToThe32Over255Rows) {
  {
    // Four source rows a target row, of which the two inner ones weigh
    // 2 x 8430000 together: more than 32-bit sums of white hold at once.
    BackgroundPicture white = picture_of(4, 33720000, 0xFFFFFFFF);
    Raster target = *Raster::create(1, 8430000);
    paint_background(target, 0x3366CC, &white, PictureLayout::kCentreShrink);
    const Pixel* p = target.data();
    EXPECT_EQ(std::count(p, p + target.pixel_count(), 0xFFFFFFFFu), 8430000);
  }
  constexpr int kHeight = 16843014;
  constexpr int kAreaHeight = kHeight / 2 + 1;
  // White in the top half, black below.
  BackgroundPicture halves = picture_of(2, kHeight, 0xFF000000);
  std::fill_n(halves.pixels.data(), kHeight, 0xFFFFFFFFu);
  Raster target = *Raster::create(1, kAreaHeight);
  paint_background(target, 0x3366CC, &halves, PictureLayout::kCentreShrink);
  // 1 x 8421507, two source rows a target row: the one on the halves'
  // boundary is 127.5, rounded to even; the area's last row is bare.
  constexpr int kMiddle = kHeight / 4;
  for (const int y : {0, kMiddle - 1}) EXPECT_EQ(target.row(y)[0], 0xFFFFFFFFu) << y;
  EXPECT_EQ(target.row(kMiddle)[0], 0xFF808080u);
  for (const int y : {kMiddle + 1, kAreaHeight - 2}) EXPECT_EQ(target.row(y)[0], 0xFF000000u) << y;
  EXPECT_EQ(target.row(kAreaHeight - 1)[0], 0xFFCC6633u);
}

TEST(PictureLayoutTest, NoPictureFillsWithTheBackgroundColour) {
  Raster target = *Raster::create(3, 2);
  paint_background(target, 0x262626, nullptr, PictureLayout::kTile);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(target.row(y)[x], 0xFF262626u);
}

}  // namespace
}  // namespace miaoyu::compose
