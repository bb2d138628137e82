// The Save routine: a fresh Preview, written to the export file beside the
// program, and the folder shown in the file browser.
#pragma once

#include <string>

#include "catalogue/template_list.hpp"
#include "compose/board.hpp"
#include "compose/caption_boxes.hpp"
#include "compose/information_box.hpp"
#include "export/desktop_shell.hpp"
#include "export/write_file.hpp"

namespace miaoyu::exporting {

// The export file in the program folder; its name is UTF-8 on disk.
std::string export_path(const std::string& program_folder);

// Runs Preview (and goes on after its "请选择图片！"), writes the work
// board's capture to the export file, then says "导出成功，为您打开文件夹查看！"
// and explores the program folder, or says "失败了，我也不知道为毛啊！" and
// opens nothing.
void save(const catalogue::TemplateList& list, const compose::CaptionBoxes& captions, compose::Board& work_board,
          compose::Board& preview_board, compose::InformationBox& information, DesktopShell& shell,
          const std::string& program_folder);

// The same, with the file's system calls made through `calls`.
void save(const catalogue::TemplateList& list, const compose::CaptionBoxes& captions, compose::Board& work_board,
          compose::Board& preview_board, compose::InformationBox& information, DesktopShell& shell,
          const std::string& program_folder, FileCalls& calls);

}  // namespace miaoyu::exporting
