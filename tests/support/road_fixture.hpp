// The pieces a choice, a Preview and a Save work on: a program folder with
// img/, a template list, both boards as the window builds them, and the
// recording controls. Pictures are BMP files the fixture writes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/gbk.hpp"
#include "compose/bmp_capture.hpp"
#include "compose/board.hpp"
#include "compose/template_loading.hpp"
#include "compose/text/font_value.hpp"
#include "support/fake_controls.hpp"
#include "support/memory_template_list.hpp"
#include "support/temp_folder.hpp"

namespace miaoyu::support {

// A w x h picture of one colour (0x00BBGGRR), with a darker left column so
// a shifted copy would show.
inline std::string plain_bmp(int width, int height, compose::Colour colour) {
  compose::Raster raster = *compose::Raster::create(width, height);
  raster.fill(compose::pixel_from_colour(colour));
  for (int y = 0; y < height; ++y) raster.row(y)[0] = 0xFF202020u;
  return compose::encode_bmp24(raster);
}

class RoadFixture : public ::testing::Test {
 protected:
  RoadFixture() {
    std::filesystem::create_directories(folder_.file("img"));
    list_.on_row_focus([this] { compose::load_template_picture(list_, folder_.path(), work_, preview_board_); });
  }

  // Writes the picture under img/ (the UTF-8 name; subfolders made) and
  // adds a row whose url is the GBK cell text.
  int add_template(std::string_view url_gbk, std::string_view file_under_img, std::string_view bytes,
                   std::vector<std::string> tops = {"10", "60", "110"}) {
    if (!file_under_img.empty()) {
      const std::filesystem::path path = std::filesystem::path(folder_.file("img")) / file_under_img;
      std::filesystem::create_directories(path.parent_path());
      write_bytes(path.string(), bytes);
    }
    const int row = list_.append_row();
    list_.set_cell_text(row, 0, "name");
    list_.set_cell_text(row, 1, url_gbk);
    for (std::size_t i = 0; i < tops.size() && i < 3; ++i) list_.set_cell_text(row, 2 + static_cast<int>(i), tops[i]);
    return row;
  }

  void choose(int row) { list_.click_row(row); }

  // What the work board shows for this picture with nothing drawn: a board
  // of the same kind given the picture, captured with auto-redraw on.
  static std::string bare_capture(const std::string& picture_bytes, int width, int height) {
    compose::Board board(compose::PictureLayout::kTile, width, height);
    board.set_background_picture(picture_bytes);
    board.set_auto_redraw(true);
    return board.capture_picture();
  }

  TempFolder folder_;
  MemoryTemplateList list_;
  // As the window builds them: the work board 400 x 800, the preview board
  // with a 306 x 479 drawing area.
  compose::Board work_{compose::PictureLayout::kTile, 400, 800};
  compose::Board preview_board_{compose::PictureLayout::kCentreShrink, 308, 481};
  FakeCaptionBoxes captions_;
  RecordingInformationBox information_;
};

}  // namespace miaoyu::support
