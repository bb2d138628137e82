#include "compose/preview.hpp"

#include <climits>
#include <new>

#include "compose/caption_top.hpp"
#include "compose/centring.hpp"
#include "compose/text/font_value.hpp"

namespace miaoyu::compose {
namespace {

// "请选择图片！"
constexpr char kChoosePicture[] = "\xC7\xEB\xD1\xA1\xD4\xF1\xCD\xBC\xC6\xAC\xA3\xA1";

constexpr Colour kShadow = 0x000000;
constexpr Colour kFace = 0xFFFFFF;
// Line n's top is in this column plus n.
constexpr int kTopColumnBeforeLine1 = 1;

// One up or left of a coordinate, held at the 32-bit limit.
int before(int v) { return v == INT_MIN ? v : v - 1; }

}  // namespace

void preview(const catalogue::TemplateList& list, const CaptionBoxes& captions, Board& work_board, Board& preview_board,
             InformationBox& information) try {
  const int row = list.selected_row();
  if (row < 0) {
    information.show_information(kChoosePicture);
    return;
  }
  work_board.clear();
  work_board.set_font(caption_font());
  work_board.set_auto_redraw(true);
  for (int line = 1; line <= CaptionBoxes::kLines; ++line) {
    const Text text = captions.caption(line);
    const int x = centred_x(work_board.width(), work_board.text_width(text));
    work_board.set_text_colour(kShadow);
    const int y = caption_top(list.cell_text(row, kTopColumnBeforeLine1 + line));
    work_board.draw_text_at(x, y, text);
    work_board.set_text_colour(kFace);
    work_board.draw_text_at(x - 1, before(y), text);
  }
  preview_board.set_background_picture(work_board.capture());
} catch (const std::bad_alloc&) {
  // A board too large for the memory left: the preview board keeps what it
  // showed, and the program goes on.
}

}  // namespace miaoyu::compose
