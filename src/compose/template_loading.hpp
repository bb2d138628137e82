// Load template picture: what choosing a row of the template list does.
#pragma once

#include <string>

#include "catalogue/template_list.hpp"
#include "compose/board.hpp"

namespace miaoyu::compose {

// The picture file of a `url` cell: the program folder, "/img/" and the
// cell decoded from GBK with every backslash turned into a slash, so that
// catalogues written on Windows (sub\a.jpg) name the same file. Empty, so
// that nothing is opened, when the cell holds a zero byte.
std::string template_picture_path(const std::string& program_folder, std::string_view url);

// Sizes the work board to the selected row's picture, gives it the
// picture's bytes, and gives the preview board what the work board kept.
// A missing or undecodable picture leaves a 0 x 0 work board and neither
// board with a picture. Reports nothing.
void load_template_picture(const catalogue::TemplateList& list, const std::string& program_folder, Board& work_board,
                           Board& preview_board);

}  // namespace miaoyu::compose
