// Lines of Chinese, ASCII and Latin-1 text, drawn as the preview draws a
// caption (a black pass, then a white one a pixel up and to the left), must
// keep their pixels and widths exactly: the captures in fixtures/captures/
// were taken from the renderer before it shaped lines, and every later
// renderer must give the same bytes.
//
// Each line is drawn once more with a zero-width space after it, which
// draws nothing but makes the renderer shape the line instead of taking it
// glyph by glyph: both ways must give the capture.
//
// MIAOYU_WRITE_TEXT_CAPTURES=1 writes the captures afresh instead of
// comparing; only do that on a renderer whose pixels are known good.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/text_fixtures.hpp"

namespace miaoyu::compose {
namespace {

using support::caption_font;
using support::font;
using support::gbk;
using support::kGrey;
using support::renderer;
using support::uniform;

struct Line {
  const char* name;
  std::string text;
  FontValue font;
};

FontValue styled(int angle, bool italic, bool underline, bool strike_out) {
  FontValue f = font(kHeiTi, 16, true);
  f.angle = angle;
  f.italic = italic;
  f.underline = underline;
  f.strike_out = strike_out;
  return f;
}

std::vector<Line> lines() {
  return {
      {"chinese", gbk("妙语画坊把图片配上文字了"), caption_font()},
      {"ascii", "Miaoyu Friday 2024! gjpq|AVA fi", caption_font()},
      {"latin1",
       gbk(U"Caf\u00E9 Z\u00FCrich \u00F1 \u00C0\u00C9\u00CE\u00D5 \u00DF \u00BF\u00A1 \u00AB\u00BB \u00E6\u00F8"),
       caption_font()},
      {"mixed", gbk("周五 Friday 画坊，。！（123）"), caption_font()},
      {"symbols", gbk("①★※→￥ αβγ АБВ —…"), caption_font()},
      {"songti_default", gbk("宋体 Song 默认"), FontValue{}},
      {"italic_lined", gbk("斜体 Italic"), styled(0, true, true, true)},
      {"turned_90", gbk("竖排Ab"), styled(900, false, true, false)},
      {"turned_30", gbk("斜排Ab"), styled(300, false, false, false)},
  };
}

// The preview's two passes, with room around the line for turned text.
Raster draw_line(const Line& line) {
  const int w = renderer().text_width(line.text, line.font);
  const int h = renderer().cell_height(line.font);
  const int margin = line.font.angle == 0 ? 4 : w + 4;
  Raster r = uniform(w + 2 * margin, h + 2 * margin);
  renderer().draw_text(r, margin, margin, line.text, line.font, 0x000000);
  renderer().draw_text(r, margin - 1, margin - 1, line.text, line.font, 0xFFFFFF);
  return r;
}

std::string capture_path(const Line& line) { return std::string{MIAOYU_FIXTURES} + "/captures/" + line.name + ".pgm"; }

// A grey picture as a binary PGM, with the line's text width in a comment.
// Black, white and their blends over grey keep every pixel grey.
std::string to_pgm(const Raster& r, int text_width) {
  std::ostringstream out;
  out << "P5\n# text width " << text_width << "\n" << r.width() << " " << r.height() << "\n255\n";
  for (std::size_t i = 0; i < r.pixel_count(); ++i) out.put(static_cast<char>(r.data()[i] & 0xFFu));
  return out.str();
}

bool all_grey(const Raster& r) {
  for (std::size_t i = 0; i < r.pixel_count(); ++i) {
    const Pixel p = r.data()[i];
    const Pixel b = p & 0xFFu;
    if (p != (0xFF000000u | b << 16 | b << 8 | b)) return false;
  }
  return true;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TextCaptures, LinesKeepTheirPixelsAndWidths) {
  const bool write = std::getenv("MIAOYU_WRITE_TEXT_CAPTURES") != nullptr;
  for (const Line& line : lines()) {
    const Raster r = draw_line(line);
    ASSERT_TRUE(all_grey(r)) << line.name;
    const std::string pgm = to_pgm(r, renderer().text_width(line.text, line.font));
    if (write) {
      std::ofstream(capture_path(line), std::ios::binary) << pgm;
      continue;
    }
    const std::string expected = read_all(capture_path(line));
    ASSERT_FALSE(expected.empty()) << capture_path(line);
    Line shaped = line;
    shaped.text += gbk(U"\u200B");
    const std::string shaped_pgm = to_pgm(draw_line(shaped), renderer().text_width(shaped.text, shaped.font));
    // The header holds the width and size; compare it apart so that a
    // change of width is reported as such.
    const auto header = [](const std::string& s) { return s.substr(0, s.find("\n255\n")); };
    EXPECT_EQ(header(pgm), header(expected)) << line.name;
    EXPECT_TRUE(pgm == expected) << line.name << ": the pixels differ from the capture";
    EXPECT_EQ(header(shaped_pgm), header(expected)) << line.name << " shaped";
    EXPECT_TRUE(shaped_pgm == expected) << line.name << " shaped: the pixels differ from the capture";
  }
}

}  // namespace
}  // namespace miaoyu::compose
