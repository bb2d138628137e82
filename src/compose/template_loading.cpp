#include "compose/template_loading.hpp"

#include <algorithm>

#include "catalogue/gbk.hpp"
#include "compose/picture.hpp"
#include "compose/read_file.hpp"

namespace miaoyu::compose {

namespace {
constexpr int kUrlColumn = 1;
}  // namespace

std::string template_picture_path(const std::string& program_folder, std::string_view url) {
  // A zero byte would cut the path short where the system reads it.
  if (url.find('\0') != std::string_view::npos) return {};
  std::string name = gbk_to_utf8(url);
  std::replace(name.begin(), name.end(), '\\', '/');
  return program_folder + "/img/" + name;
}

void load_template_picture(const catalogue::TemplateList& list, const std::string& program_folder, Board& work_board,
                           Board& preview_board) {
  const std::string path = template_picture_path(program_folder, list.cell_text(list.selected_row(), kUrlColumn));
  const Picture picture = load_picture(path);
  work_board.set_width(picture.width());
  work_board.set_height(picture.height());
  // When the file still holds the bytes Load picture decoded, the work board
  // takes that decode, and the preview board what the work board holds: one
  // decode serves all three.
  work_board.set_background_picture(PictureBytes::reusing(picture.bytes(), read_file(path)));
  preview_board.set_background_picture(work_board.background_value());
}

}  // namespace miaoyu::compose
