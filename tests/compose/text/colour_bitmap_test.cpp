// Scaling colour glyph pictures by area average, and turning them.
#include "compose/text/colour_bitmap.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace miaoyu::compose {
namespace {

constexpr Pixel kRed = 0xFFFF0000u;  // opaque, premultiplied
constexpr Pixel kBlue = 0xFF0000FFu;

ColourBitmap bitmap(int left, int top, int width, int rows, std::vector<Pixel> pixels) {
  return {left, top, width, rows, std::move(pixels)};
}

ColourBitmap filled(int left, int top, int width, int rows, Pixel p) {
  return bitmap(left, top, width, rows, std::vector<Pixel>(static_cast<std::size_t>(width * rows), p));
}

struct ScaleCase {
  const char* label;
  ColourBitmap source;
  double scale;
  ColourBitmap expected;
};

TEST(ColourBitmap, ScalingAveragesTheAreaEachPixelCovers) {
  const std::vector<ScaleCase> cases = {
      {"halving keeps a uniform block", filled(2, 4, 4, 4, kRed), 0.5, filled(1, 2, 2, 2, kRed)},
      {"halving a checkerboard mixes it evenly", bitmap(0, 2, 2, 2, {kRed, kBlue, kBlue, kRed}), 0.5,
       bitmap(0, 1, 1, 1, {0xFF800080u})},
      // Three source columns fill the first result column; the fourth covers a
      // third of the second, which gets a third of the ink.
      {"a part pixel at the edge gets its part", filled(0, 3, 4, 3, kRed), 1.0 / 3,
       bitmap(0, 1, 2, 1, {kRed, 0x55550000u})},
      {"a bitmap off the grid spreads over the pixels it touches", filled(1, 1, 1, 1, kRed), 0.5,
       bitmap(0, 1, 1, 1, {0x40400000u})},
      {"doubling repeats each pixel", bitmap(-1, 1, 2, 1, {kRed, kBlue}), 2.0,
       bitmap(-2, 2, 4, 2, {kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue})},
  };
  for (const ScaleCase& c : cases) {
    const ColourBitmap out = scale_by_area_average(c.source, c.scale);
    EXPECT_EQ(out.left, c.expected.left) << c.label;
    EXPECT_EQ(out.top, c.expected.top) << c.label;
    EXPECT_EQ(out.width, c.expected.width) << c.label;
    EXPECT_EQ(out.rows, c.expected.rows) << c.label;
    EXPECT_EQ(out.pixels, c.expected.pixels) << c.label;
  }
}

TEST(ColourBitmap, ScalingDownKeepsTheInkWeight) {
  // A 109-pixel strike glyph brought to a 17-pixel caption: the alpha summed
  // over the result is the source's times the scale squared.
  ColourBitmap source = filled(3, 101, 109, 101, 0);
  for (int y = 20; y < 90; ++y) {
    for (int x = 10; x < 100; ++x) source.pixels[static_cast<std::size_t>(y * 109 + x)] = kRed;
  }
  const double scale = 17.0 / 109;
  const ColourBitmap out = scale_by_area_average(source, scale);
  double in = 0;
  double kept = 0;
  for (Pixel p : source.pixels) in += p >> 24;
  for (Pixel p : out.pixels) {
    kept += p >> 24;
    EXPECT_LE(p >> 16 & 0xFFu, p >> 24);  // still premultiplied
  }
  EXPECT_NEAR(kept, in * scale * scale, out.pixels.size() * 0.5);
}

TEST(ColourBitmap, RightAnglesMoveWholePixels) {
  // Two pixels side by side on the baseline, the pen at their left.
  const ColourBitmap source = bitmap(0, 1, 2, 1, {kRed, kBlue});
  TextDirection up = text_direction(900);
  const ColourBitmap turned = turn(source, up);
  // Turned counter-clockwise the pair runs upward from the pen, and what
  // stood above the baseline now stands left of it.
  EXPECT_EQ(turned.left, -1);
  EXPECT_EQ(turned.top, 2);
  EXPECT_EQ(turned.width, 1);
  EXPECT_EQ(turned.rows, 2);
  EXPECT_EQ(turned.pixels, (std::vector<Pixel>{kBlue, kRed}));

  const ColourBitmap odd = bitmap(-1, 3, 3, 2, {kRed, kBlue, 0, kBlue, kRed, 0x80800000u});
  ColourBitmap round = odd;
  for (int i = 0; i < 4; ++i) round = turn(round, up);
  EXPECT_EQ(round.left, odd.left);
  EXPECT_EQ(round.top, odd.top);
  EXPECT_EQ(round.pixels, odd.pixels);
}

}  // namespace
}  // namespace miaoyu::compose
