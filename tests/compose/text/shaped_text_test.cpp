// Shaped lines: joining, marks, right-to-left order and emoji sequences,
// colour glyphs in both caption passes, and the font's other fields on such
// lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text_fixtures.hpp"

namespace miaoyu::compose {
namespace {

using support::Box;
using support::caption_font;
using support::coloured;
using support::gbk;
using support::ink_box;
using support::InstalledFonts;
using support::kGrey;
using support::renderer;
using support::same_pixels;
using support::uniform;

constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kBlack = 0x000000;

int width(std::u32string_view text, const FontValue& f = caption_font()) { return renderer().text_width(gbk(text), f); }

bool has_emoji() { return InstalledFonts::get().colour_has(U'\U0001F602'); }

// A line against the characters or sequences it is made of, each measured
// on its own: shaping makes the line narrower or keeps it a single glyph.
struct WidthCase {
  const char* label;
  std::u32string line;
  std::vector<std::u32string> parts;
  bool narrower;  // else: as wide as the parts
  bool needs_emoji;
};

TEST(ShapedText, LinesMeasureAsTheirShapedGlyphs) {
  const std::vector<WidthCase> cases = {
      {"Arabic letters join", U"\u0628\u0628\u0628", {U"\u0628", U"\u0628", U"\u0628"}, true, false},
      {"a combining accent sits on its letter", U"e\u0301", {U"\u00E9"}, false, false},
      {"an Arabic vowel mark takes no room", U"\u0628\u064E", {U"\u0628"}, false, false},
      {"a stacked accent takes no room", U"q\u0301\u0308", {U"q"}, false, false},
      {"a ZWJ family is one glyph", U"\U0001F468\u200D\U0001F469\u200D\U0001F467", {U"\U0001F468"}, false, true},
      {"a flag is one glyph", U"\U0001F1E8\U0001F1F3", {U"\U0001F602"}, false, true},
      {"a skin tone joins its hand", U"\U0001F44D\U0001F3FD", {U"\U0001F44D"}, false, true},
      {"a keycap is one glyph", U"1\uFE0F\u20E3", {U"\U0001F602"}, false, true},
      {"emoji beside text", U"\u5468\u4E94\U0001F602Friday", {U"\u5468\u4E94", U"\U0001F602", U"Friday"}, false, true},
  };
  for (const WidthCase& c : cases) {
    if (c.needs_emoji && !has_emoji()) continue;
    if (!InstalledFonts::get().any_has(c.line.front())) continue;
    int parts = 0;
    for (const std::u32string& p : c.parts) parts += width(p);
    if (c.narrower) {
      EXPECT_LT(width(c.line), parts) << c.label;
      EXPECT_GT(width(c.line), 0) << c.label;
    } else {
      EXPECT_EQ(width(c.line), parts) << c.label;
    }
  }
}

// Right-to-left text is drawn in visual order: the line's pixels are those
// of its letters drawn one by one from the left in reversed order.
TEST(ShapedText, RightToLeftTextRunsFromTheRight) {
  if (!InstalledFonts::get().any_has(U'\u05D0')) GTEST_SKIP() << "no font has Hebrew";
  struct Case {
    const char* label;
    std::u32string line;
    std::vector<std::u32string> seen;  // left to right
  };
  const std::vector<Case> cases = {
      {"Hebrew", U"\u05D0\u05D1", {U"\u05D1", U"\u05D0"}},
      {"Hebrew in Chinese", U"\u5999\u05D0\u05D1\u753B", {U"\u5999", U"\u05D1", U"\u05D0", U"\u753B"}},
      {"Latin in a Hebrew line", U"\u05D0 ab \u05D1", {U"\u05D1", U" ab ", U"\u05D0"}},
  };
  for (const Case& c : cases) {
    Raster line = uniform(160, 40);
    renderer().draw_text(line, 4, 4, gbk(c.line), caption_font(), kWhite);
    Raster pieces = uniform(160, 40);
    int x = 4;
    for (const std::u32string& piece : c.seen) {
      renderer().draw_text(pieces, x, 4, gbk(piece), caption_font(), kWhite);
      x += width(piece);
    }
    EXPECT_TRUE(same_pixels(line, pieces)) << c.label;
    EXPECT_EQ(width(c.line), x - 4) << c.label;
  }
}

// Draws `text` at (x, y) in one colour on a grey raster.
Raster drawn(std::u32string_view text, Colour colour, int x = 4, int y = 4, const FontValue& f = caption_font(),
             int raster_width = 90) {
  Raster r = uniform(raster_width, 40);
  renderer().draw_text(r, x, y, gbk(text), f, colour);
  return r;
}

TEST(ShapedText, EmojiKeepTheirColoursInWhiteAndTheirShapeInBlack) {
  if (!has_emoji()) GTEST_SKIP() << "no colour emoji font";
  for (std::u32string_view emoji : {U"\U0001F602", U"\U0001F1E8\U0001F1F3", U"\u2764\uFE0F"}) {
    const Raster white = drawn(emoji, kWhite);
    const Raster black = drawn(emoji, kBlack);
    int colours = 0;
    for (std::size_t i = 0; i < white.pixel_count(); ++i) {
      const Pixel w = white.data()[i];
      const Pixel b = black.data()[i];
      colours += coloured(w);
      // The same pixels change in both passes; black leaves only darker
      // greys, as a coverage glyph would.
      ASSERT_EQ(w == kGrey, b == kGrey) << i;
      EXPECT_FALSE(coloured(b)) << i;
      EXPECT_LE(b & 0xFFu, kGrey & 0xFFu) << i;
      EXPECT_EQ(b >> 24, 0xFFu) << i;
    }
    EXPECT_GT(colours, 100);
  }
}

// The preview's two passes: the emoji in colour, with the black shadow
// showing one pixel below and right of it.
TEST(ShapedText, ShadowedEmojiShowsBlackBelowAndRight) {
  if (!has_emoji()) GTEST_SKIP() << "no colour emoji font";
  const std::u32string emoji = U"\U0001F602";
  Raster r = uniform(60, 40);
  renderer().draw_text(r, 10, 10, gbk(emoji), caption_font(), kBlack);
  renderer().draw_text(r, 9, 9, gbk(emoji), caption_font(), kWhite);
  const Box face = ink_box(drawn(emoji, kWhite, 9, 9, caption_font(), 60));
  const Box both = ink_box(r);
  EXPECT_EQ(both.right, face.right + 1);
  EXPECT_EQ(both.bottom, face.bottom + 1);
  // Where the shadow shows beside the face, it is black over the grey.
  const Raster face_only = drawn(emoji, kWhite, 9, 9, caption_font(), 60);
  Raster shadow_only = uniform(60, 40);
  renderer().draw_text(shadow_only, 10, 10, gbk(emoji), caption_font(), kBlack);
  int shown = 0;
  for (std::size_t i = 0; i < r.pixel_count(); ++i) {
    if (face_only.data()[i] != kGrey) continue;
    EXPECT_EQ(r.data()[i], shadow_only.data()[i]) << i;
    shown += r.data()[i] != kGrey;
  }
  EXPECT_GT(shown, 20);
}

// A caption centred by its width sits in the middle of the board.
TEST(ShapedText, MixedLineIsCentredByItsDrawnWidth) {
  const std::u32string line = has_emoji() ? U"\u5468\u4E94\U0001F602Friday" : U"\u5468\u4E94\u05D0\u05D1Friday";
  const int board = 301;
  const int x = (board - width(line)) / 2;
  Raster r = uniform(board, 40);
  renderer().draw_text(r, x, 8, gbk(line), caption_font(), kWhite);
  const Box ink = ink_box(r);
  ASSERT_FALSE(ink.empty());
  EXPECT_LE(std::abs((ink.left - x) - (x + width(line) - ink.right)), 2);
  EXPECT_NEAR(ink.right, x + width(line), 2);
}

// Underline and strike-out span the shaped line; a turned line turns its
// emoji with it, still in colour; an italic line leans.
TEST(ShapedText, FontFieldsApplyToShapedLines) {
  if (!has_emoji()) GTEST_SKIP() << "no colour emoji font";
  const std::u32string line = U"\u753B\U0001F602ab";
  FontValue lined = caption_font();
  lined.underline = true;
  lined.strike_out = true;
  Raster plain = uniform(120, 40);
  renderer().draw_text(plain, 4, 4, gbk(line), caption_font(), kBlack);
  Raster with_lines = uniform(120, 40);
  renderer().draw_text(with_lines, 4, 4, gbk(line), lined, kBlack);
  const Box lines_box = ink_box(with_lines);
  EXPECT_EQ(lines_box.left, 4);
  EXPECT_EQ(lines_box.right, 4 + width(line, lined));
  EXPECT_FALSE(same_pixels(plain, with_lines));

  FontValue turned = caption_font();
  turned.angle = 900;
  Raster up = uniform(40, 120);
  renderer().draw_text(up, 4, 110, gbk(line), turned, kWhite);
  const Box up_box = ink_box(up);
  EXPECT_NEAR(up_box.bottom - up_box.top, width(line, turned), 3);
  EXPECT_LE(up_box.right - up_box.left, renderer().cell_height(turned) + 2);
  int colours = 0;
  for (std::size_t i = 0; i < up.pixel_count(); ++i) colours += coloured(up.data()[i]);
  EXPECT_GT(colours, 100);

  FontValue italic = caption_font();
  italic.italic = true;
  Raster leaning = uniform(120, 40);
  renderer().draw_text(leaning, 4, 4, gbk(line), italic, kBlack);
  EXPECT_FALSE(same_pixels(plain, leaning));
}

// Sequences that break off, stray selectors and bidirectional controls are
// drawn or dropped without harm: the ink stays inside the line's box.
TEST(ShapedText, BrokenSequencesStayInsideTheLine) {
  const std::vector<std::u32string> lines = {
      U"\u200D",      U"\uFE0F\uFE0F",     U"\U0001F3FD",           U"\U0001F1E8",
      U"\u0301abc",   U"a\u200D\u200Db",   U"\u202E\u05D0bc\u202C", U"\u2067\u0628(\u2069]",
      U"\U000E0067x", U"\U0001F468\u200D", U"1\u20E3\u20E3",        U"\u0628\u0301\u0301\u0301\u0301",
  };
  for (const std::u32string& line : lines) {
    const int w = width(line);
    const int h = renderer().cell_height(caption_font());
    EXPECT_GE(w, 0);
    Raster r = uniform(w + 60, h + 60);
    renderer().draw_text(r, 30, 30, gbk(line), caption_font(), kWhite);
    const Box ink = ink_box(r);
    if (ink.empty()) continue;
    EXPECT_GE(ink.left, 30 - 12);
    EXPECT_LE(ink.right, 30 + w + 12);
    EXPECT_GE(ink.top, 30 - 12);
    EXPECT_LE(ink.bottom, 30 + h + 12);
  }
}

}  // namespace
}  // namespace miaoyu::compose
