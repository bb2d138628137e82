#include "compose/template_loading.hpp"

#include <algorithm>
#include <new>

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
                           Board& preview_board) try {
  const std::string path = template_picture_path(program_folder, list.cell_text(list.selected_row(), kUrlColumn));
  const Picture picture = load_picture(path);
  work_board.set_width(picture.width());
  work_board.set_height(picture.height());
  // When the file still holds the bytes Load picture decoded, the work board
  // takes that decode, and the preview board what the work board holds: one
  // decode serves all three. Bytes that did not load as a picture the board
  // would drop undecoded; not reading them again spares reading a large file
  // for nothing.
  work_board.set_background_picture(picture.loaded() ? PictureBytes::reusing(picture.bytes(), read_file(path))
                                                     : PictureBytes());
  preview_board.set_background_picture(work_board.background_value());
} catch (const std::bad_alloc&) {
  // A picture too large for the memory left at some step is a failed load.
  work_board.set_width(0);
  work_board.set_height(0);
  work_board.set_background_picture(PictureBytes());
  preview_board.set_background_picture(PictureBytes());
}

}  // namespace miaoyu::compose
