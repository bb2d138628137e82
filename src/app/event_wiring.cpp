#include "app/event_wiring.hpp"

#include <iostream>

#include "app/provider_notice.hpp"
#include "catalogue/catalogue_loader.hpp"

namespace miaoyu::app {
namespace {

// The row-focus event of the template list and the clicks of 按钮1 and 按钮2
// run the routines behind them: load the chosen template's picture, preview
// the captions, save the picture. Until those routines are connected here,
// the three events have no handler.
void wire_routines(MainWindow&) {}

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
