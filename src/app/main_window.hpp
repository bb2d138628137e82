// The main window and its twelve controls. It holds all the program's state
// between events: the template list's rows, the caption boxes' texts, the two
// boards' pictures and the notice's colour. What its events do is wired in
// event_wiring.cpp; the window only raises them.
#pragma once

#include <QPushButton>
#include <QWidget>
#include <array>
#include <string>

#include "app/colour_label.hpp"
#include "app/notice_label_widget.hpp"
#include "app/qt_caption_boxes.hpp"
#include "app/qt_desktop_shell.hpp"
#include "app/qt_information_box.hpp"
#include "app/template_list_view.hpp"
#include "compose/board.hpp"

class QLineEdit;

namespace miaoyu::app {

enum class PreviewBoardShows { kTemplate, kPreview };

class MainWindow final : public QWidget {
  Q_OBJECT

 public:
  // The client area: the 537 x 549 window the layout was drawn for, less a
  // 3-pixel frame at each side and a 22-pixel title bar.
  static constexpr int kClientWidth = 531;
  static constexpr int kClientHeight = 521;
  static constexpr int kOuterWidth = 537;
  static constexpr int kOuterHeight = 549;

  // Builds the window hidden, with all twelve controls and their settings.
  MainWindow(std::string program_folder, int dpi, compose::Colour control_face);

  // Raises the window-created event; start-up calls it once, before showing.
  void raise_created() { emit created(); }

  // What the routines work on.
  const std::string& program_folder() const { return program_folder_; }
  catalogue::TemplateList& template_list() { return *template_list_; }
  compose::CaptionBoxes& caption_boxes() { return caption_boxes_; }
  compose::Board& work_board() { return work_board_; }
  compose::Board& preview_board() { return preview_board_; }
  compose::InformationBox& information_box() { return *information_box_; }
  exporting::DesktopShell& shell() { return *shell_; }
  NoticeLabel& notice() { return *notice_; }

  // The controls whose events are wired.
  TemplateListView* template_list_view() { return template_list_; }  // 超级列表框1
  QPushButton* preview_button() { return preview_button_; }          // 按钮1
  QPushButton* save_button() { return save_button_; }                // 按钮2
  NoticeLabelWidget* notice_widget() { return notice_; }             // 标签4
  QWidget* preview_board_widget() { return preview_board_widget_; }  // 画板2
  QWidget* work_board_widget() { return work_board_widget_; }        // 画板1

  // Tells screen readers what the preview board shows after a routine has
  // run: the chosen row's template, or the preview of the captions over it.
  void describe_preview_board(PreviewBoardShows shows);

  // For tests: where the window's information and shell requests go.
  void set_information_box(compose::InformationBox& box) { information_box_ = &box; }
  void set_shell(exporting::DesktopShell& shell) { shell_ = &shell; }

 signals:
  // The window-created event.
  void created();
  // The pointer moved over the window's bare client area, where no control lies.
  void bareAreaMouseMoved();

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  std::string program_folder_;
  compose::Board work_board_;                  // 画板1
  compose::Board preview_board_;               // 画板2
  TemplateListView* template_list_;            // 超级列表框1
  std::array<QLineEdit*, 3> caption_edits_{};  // 编辑框1 to 编辑框3
  QPushButton* preview_button_;                // 按钮1
  QPushButton* save_button_;                   // 按钮2
  NoticeLabelWidget* notice_;                  // 标签4
  QWidget* preview_board_widget_;              // 画板2
  QWidget* work_board_widget_;                 // 画板1
  QtCaptionBoxes caption_boxes_;
  QtInformationBox qt_information_box_;
  compose::InformationBox* information_box_ = &qt_information_box_;
  QtDesktopShell desktop_shell_;
  exporting::DesktopShell* shell_ = &desktop_shell_;
};

}  // namespace miaoyu::app
