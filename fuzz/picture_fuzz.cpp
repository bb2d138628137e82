// Arbitrary bytes as template pictures, through the routines a user drives:
// choose a template, Preview, choose another on the same boards, Preview,
// and back to the first. Every input must load or fail cleanly, and every
// capture must be a whole BMP of the drawing area.
//
// The input is one picture, or two joined by kNextPicture, so that the
// fuzzer can pair sizes: a wide picture after a tall one passes through a
// board as wide as the one and as tall as the other.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "compose/bmp_capture.hpp"
#include "compose/board.hpp"
#include "compose/picture.hpp"
#include "compose/preview.hpp"
#include "compose/template_loading.hpp"
#include "support/fake_controls.hpp"
#include "support/memory_template_list.hpp"

namespace {

using namespace miaoyu;
using namespace miaoyu::compose;

constexpr std::string_view kNextPicture = "MIAOYU-NEXT-PICTURE";

// Two templates, "a" and "b", with tops at the top, middle and bottom edges.
void add_templates(support::MemoryTemplateList& list) {
  static constexpr std::array<std::array<const char*, catalogue::TemplateList::kColumnCount>, 2> kCells{{
      {"a", "a", "-12", "100", "  +2147483647px"},
      {"b", "b", "0", "\xA3\xB1\xA3\xB2", "-2147483648"},
  }};
  for (const auto& cells : kCells) {
    const int row = list.append_row();
    for (int column = 0; column < catalogue::TemplateList::kColumnCount; ++column) {
      list.set_cell_text(row, column, cells[static_cast<std::size_t>(column)]);
    }
  }
}

void check_capture(Board& board) {
  const std::string bmp = board.capture_picture();
  const int width = std::max(1, board.width() - 2);
  const int height = std::max(1, board.height() - 2);
  if (bmp.size() != 54 + bmp_stride(width) * static_cast<std::size_t>(height) || bmp.compare(0, 2, "BM") != 0) {
    __builtin_trap();
  }
}

void write_picture(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) __builtin_trap();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) __builtin_trap();
  std::fclose(file);
}

constexpr std::string_view kFolderPrefix = "miaoyu-fuzz-";
constexpr char kFolderParent[] = "/dev/shm";

// Folders of earlier processes that ended without removing theirs: a crash,
// a timeout or a kill ends a process without running its exit handlers.
void remove_folders_of_ended_processes() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(kFolderParent, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, kFolderPrefix.size(), kFolderPrefix) != 0) continue;
    const std::string digits = name.substr(kFolderPrefix.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    if (::kill(static_cast<pid_t>(std::stol(digits)), 0) != 0 && errno == ESRCH) {
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }
}

// A program folder in memory-backed storage, made once per process and
// removed when the process exits.
const std::string& program_folder() {
  static const std::string folder = [] {
    remove_folders_of_ended_processes();
    std::string path = std::string(kFolderParent) + "/" + std::string(kFolderPrefix) + std::to_string(::getpid());
    ::mkdir(path.c_str(), 0700);
    ::mkdir((path + "/img").c_str(), 0700);
    return path;
  }();
  // Registered after the folder's name is made, so it runs before the name
  // itself is destroyed.
  static const bool removed_at_exit = std::atexit([] {
                                        std::error_code ignored;
                                        std::filesystem::remove_all(program_folder(), ignored);
                                      }) == 0;
  static_cast<void>(removed_at_exit);
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find(kNextPicture);
  const std::string_view first = input.substr(0, split);
  const std::string_view second = split == std::string_view::npos ? input : input.substr(split + kNextPicture.size());
  const std::string& folder = program_folder();
  write_picture(folder + "/img/a", first);
  write_picture(folder + "/img/b", second);

  // Larger pictures are only decoded: the whole road over them takes seconds
  // under the sanitizers, and boards of every size have tests of their own.
  constexpr std::int64_t kRoadPixels = std::int64_t{1} << 22;
  const std::array<Picture, 2> pictures{load_picture(folder + "/img/a"), load_picture(folder + "/img/b")};
  for (const Picture& picture : pictures) {
    if (std::int64_t{picture.width()} * picture.height() > kRoadPixels) return 0;
  }

  support::MemoryTemplateList list;
  add_templates(list);
  // "妙语画坊 Ab", a long Latin line, and nothing.
  support::FakeCaptionBoxes captions;
  captions.lines = {"\xC3\xEE\xD3\xEF\xBB\xAD\xB7\xBB Ab", std::string(200, 'W'), ""};
  support::RecordingInformationBox information;
  Board work(PictureLayout::kTile, 400, 800);
  Board preview_board(PictureLayout::kCentreShrink, 308, 481);
  for (const int row : {0, 1, 0}) {
    list.click_row(row);
    load_template_picture(list, folder, work, preview_board);
    const Picture& picture = pictures[static_cast<std::size_t>(row)];
    if (work.width() != std::min(picture.width(), kMaxBoardSide) ||
        work.height() != std::min(picture.height(), kMaxBoardSide)) {
      __builtin_trap();
    }
    if (picture.loaded() == work.background_picture().empty()) __builtin_trap();
    check_capture(work);
    check_capture(preview_board);
    preview(list, captions, work, preview_board, information);
    check_capture(work);
    check_capture(preview_board);
  }
  return 0;
}
