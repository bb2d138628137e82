// Measuring and drawing one 12-character caption line in the caption font,
// with the renderer's caches warm: once, and as the preview does it (a
// black pass and a white one). Then a whole three-line caption on a 640 x 480
// work board, Text width and the six draws, Chinese only and with emoji, and
// the whole Preview of such a template with emoji captions.
// bench/text_vs_base.py runs this beside a build of another checkout.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "catalogue/gbk.hpp"
#include "compose/bmp_capture.hpp"
#include "compose/board.hpp"
#include "compose/preview.hpp"
#include "compose/raster/raster.hpp"
#include "compose/text/font_value.hpp"
#include "compose/text/text_renderer.hpp"
#include "support/fake_controls.hpp"
#include "support/memory_template_list.hpp"

namespace {

using miaoyu::compose::caption_font;
using miaoyu::compose::FontValue;
using miaoyu::compose::Raster;
using miaoyu::compose::TextRenderer;

const std::string& line() {
  static const std::string text = miaoyu::utf8_to_gbk("妙语画坊把图片配上文字了");
  return text;
}

void BM_MeasureAndDraw(benchmark::State& state) {
  const FontValue font = caption_font();
  Raster board = *Raster::create(1000, 300);
  board.fill(0xFF808080u);
  TextRenderer& renderer = TextRenderer::instance();
  renderer.draw_text(board, 0, 0, line(), font, 0x000000);
  for (auto _ : state) {
    const int width = renderer.text_width(line(), font);
    renderer.draw_text(board, (board.width() - width) / 2, 100, line(), font, 0xFFFFFF);
    benchmark::DoNotOptimize(board.data());
  }
}
BENCHMARK(BM_MeasureAndDraw);

void BM_ShadowedLine(benchmark::State& state) {
  const FontValue font = caption_font();
  Raster board = *Raster::create(1000, 300);
  board.fill(0xFF808080u);
  TextRenderer& renderer = TextRenderer::instance();
  renderer.draw_text(board, 0, 0, line(), font, 0x000000);
  for (auto _ : state) {
    const int width = renderer.text_width(line(), font);
    const int x = (board.width() - width) / 2;
    renderer.draw_text(board, x, 100, line(), font, 0x000000);
    renderer.draw_text(board, x - 1, 99, line(), font, 0xFFFFFF);
    benchmark::DoNotOptimize(board.data());
  }
}
BENCHMARK(BM_ShadowedLine);

void BM_MeasureOnly(benchmark::State& state) {
  const FontValue font = caption_font();
  TextRenderer& renderer = TextRenderer::instance();
  benchmark::DoNotOptimize(renderer.text_width(line(), font));
  for (auto _ : state) benchmark::DoNotOptimize(renderer.text_width(line(), font));
}
BENCHMARK(BM_MeasureOnly);

using Caption = std::array<std::string, 3>;

Caption chinese_caption() {
  return {miaoyu::utf8_to_gbk("当你以为今天是周五"), miaoyu::utf8_to_gbk("其实才周三"),
          miaoyu::utf8_to_gbk("妙语画坊把图片配上文字了")};
}

Caption emoji_caption() {
  return {miaoyu::utf8_to_gbk("当你以为今天是周五😂"), miaoyu::utf8_to_gbk("其实才周三👨‍👩‍👧🇨🇳"),
          miaoyu::utf8_to_gbk("妙语画坊👍🏽把图片配上文字了❤️")};
}

// A work board as Load template picture leaves it for a 640 x 480 picture.
miaoyu::compose::Board template_board() {
  using namespace miaoyu::compose;
  Raster picture = *Raster::create(640, 480);
  picture.fill(0xFF406080u);
  Board board(PictureLayout::kTile, 400, 800);
  board.set_width(640);
  board.set_height(480);
  board.set_background_picture(encode_bmp24(picture));
  return board;
}

// Text width and the six draws of a three-line caption, as Preview runs them.
void caption(benchmark::State& state, const Caption& lines) {
  miaoyu::compose::Board board = template_board();
  board.set_font(caption_font());
  board.set_auto_redraw(true);
  for (auto _ : state) {
    int top = 40;
    for (const std::string& line : lines) {
      const int x = static_cast<int>((board.width() - board.text_width(line)) / 2.0);
      board.set_text_colour(0x000000);
      board.draw_text_at(x, top, line);
      board.set_text_colour(0xFFFFFF);
      board.draw_text_at(x - 1, top - 1, line);
      top += 150;
    }
  }
}
BENCHMARK_CAPTURE(caption, chinese_640x480, chinese_caption())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(caption, emoji_640x480, emoji_caption())->Unit(benchmark::kMicrosecond);

// The whole Preview: Clear, the three lines, the capture, and the preview
// board's new background with its repaint.
void preview(benchmark::State& state, const Caption& lines) {
  miaoyu::support::MemoryTemplateList list;
  const int row = list.append_row();
  list.set_cell_text(row, 1, "t.bmp");
  list.set_cell_text(row, 2, "40");
  list.set_cell_text(row, 3, "200");
  list.set_cell_text(row, 4, "400");
  list.click_row(row);
  miaoyu::support::FakeCaptionBoxes captions;
  for (std::size_t i = 0; i < lines.size(); ++i) captions.lines[i] = lines[i];
  miaoyu::support::RecordingInformationBox information;
  miaoyu::compose::Board work = template_board();
  miaoyu::compose::Board shown(miaoyu::compose::PictureLayout::kCentreShrink, 308, 481);
  for (auto _ : state) {
    miaoyu::compose::preview(list, captions, work, shown, information);
    benchmark::DoNotOptimize(shown.screen());
  }
}
BENCHMARK_CAPTURE(preview, chinese_640x480, chinese_caption())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(preview, emoji_640x480, emoji_caption())->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
