#include "app/event_wiring.hpp"

#include <iostream>

#include "app/busy_pointer.hpp"
#include "app/provider_notice.hpp"
#include "catalogue/catalogue_loader.hpp"
#include "compose/preview.hpp"
#include "compose/template_loading.hpp"
#include "export/save.hpp"

namespace miaoyu::app {
namespace {

// The row-focus event of the template list and the clicks of 按钮1 and 按钮2
// run the routines behind them; nothing is kept between the events but what
// the controls themselves hold. Each runs under the busy pointer, and then
// the preview board tells screen readers what it now shows.
void wire_routines(MainWindow& w) {
  QObject::connect(w.template_list_view(), &TemplateListView::rowFocused, &w, [&w] {
    const BusyPointer busy;
    compose::load_template_picture(w.template_list(), w.program_folder(), w.work_board(), w.preview_board());
    w.describe_preview_board(PreviewBoardShows::kTemplate);
  });
  QObject::connect(w.preview_button(), &QPushButton::clicked, &w, [&w] {
    const BusyPointer busy;
    compose::preview(w.template_list(), w.caption_boxes(), w.work_board(), w.preview_board(), w.information_box());
    w.describe_preview_board(PreviewBoardShows::kPreview);
  });
  QObject::connect(w.save_button(), &QPushButton::clicked, &w, [&w] {
    const BusyPointer busy;
    exporting::save(w.template_list(), w.caption_boxes(), w.work_board(), w.preview_board(), w.information_box(),
                    w.shell(), w.program_folder());
    w.describe_preview_board(PreviewBoardShows::kPreview);
  });
}

}  // namespace

void wire_events(MainWindow& window) {
  QObject::connect(&window, &MainWindow::created, &window, [&window] {
    catalogue::load_catalogue(window.template_list(), window.program_folder(), std::cerr);
  });

  NoticeLabelWidget* notice = window.notice_widget();
  QObject::connect(notice, &NoticeLabelWidget::mouseMoved, notice, [notice] { set_hover_colour(*notice); });
  QObject::connect(&window, &MainWindow::bareAreaMouseMoved, notice, [notice] { reset_notice_colour(*notice); });
  QObject::connect(notice, &NoticeLabelWidget::leftButtonPressed, &window,
                   [&window] { open_provider_page(window.shell()); });

  wire_routines(window);
}

}  // namespace miaoyu::app
