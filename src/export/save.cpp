/*
 * Refreshes the preview, writes the work board's captured picture to the export file, then reports
 * the outcome in the information box. On success it also asks the shell to explore the program
 * folder; on any failure, including running out of memory, only the failure message is shown. The
 * short overload uses the process-wide system file calls.
 */
#include "export/save.hpp"

#include <new>

#include "compose/preview.hpp"

namespace miaoyu::exporting {
namespace {

// "导出成功，为您打开文件夹查看！"
constexpr char kExported[] =
    "\xB5\xBC\xB3\xF6\xB3\xC9\xB9\xA6\xA3\xAC\xCE\xAA\xC4\xFA\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE\xBC\xD0\xB2\xE9\xBF\xB4"
    "\xA3\xA1";
// "失败了，我也不知道为毛啊！"
constexpr char kFailed[] =
    "\xCA\xA7\xB0\xDC\xC1\xCB\xA3\xAC\xCE\xD2\xD2\xB2\xB2\xBB\xD6\xAA\xB5\xC0\xCE\xAA\xC3\xAB\xB0\xA1\xA3\xA1";

}  // namespace

std::string export_path(const std::string& program_folder) { return program_folder + "/这是导出图片.jpg"; }

void save(const catalogue::TemplateList& list, const compose::CaptionBoxes& captions, compose::Board& work_board,
          compose::Board& preview_board, compose::InformationBox& information, DesktopShell& shell,
          const std::string& program_folder) {
  save(list, captions, work_board, preview_board, information, shell, program_folder, system_file_calls());
}

void save(const catalogue::TemplateList& list, const compose::CaptionBoxes& captions, compose::Board& work_board,
          compose::Board& preview_board, compose::InformationBox& information, DesktopShell& shell,
          const std::string& program_folder, FileCalls& calls) {
  // The preview fills the work board first, so the capture below holds the current template and
  // captions.
  compose::preview(list, captions, work_board, preview_board, information);
  bool written = false;
  try {
    // An out-of-memory failure here, from the capture or the write, leaves `written` false.
    written = write_file(export_path(program_folder), work_board.capture_picture(), calls);
  } catch (const std::bad_alloc&) {
    // A capture too large for the memory left fails like a write.
  }
  if (written) {
    information.show_information(kExported);
    shell.explore_folder(program_folder);
  } else {
    information.show_information(kFailed);
  }
}

}  // namespace miaoyu::exporting
