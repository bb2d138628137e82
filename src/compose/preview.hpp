// The Preview routine: the three caption lines drawn onto the work board in
// shadowed white lettering, and the result shown on the preview board.
#pragma once

#include "catalogue/template_list.hpp"
#include "compose/board.hpp"
#include "compose/caption_boxes.hpp"
#include "compose/information_box.hpp"

namespace miaoyu::compose {

// With no row selected it says "请选择图片！" and changes nothing. Otherwise
// each line is centred on the work board's width at the top its row's cell
// gives (columns 2 to 4), drawn in black and again in white one pixel up and
// left, over the bare template; the capture becomes the preview board's
// picture. The work board keeps the caption font, white text and auto-redraw.
void preview(const catalogue::TemplateList& list, const CaptionBoxes& captions, Board& work_board, Board& preview_board,
             InformationBox& information);

}  // namespace miaoyu::compose
