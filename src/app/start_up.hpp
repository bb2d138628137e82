// The window's part of start-up: raise the window-created event while the
// window is still hidden (the template list fills), then show it centred on
// the primary screen and activate it, the caret in 编辑框1.
#pragma once

#include <QLocale>
#include <QTranslator>
#include <memory>

#include "app/main_window.hpp"

namespace miaoyu::app {

void open_main_window(MainWindow& window);

// Qt's own texts (the information box's button, the caption boxes' context
// menu) in the language of `locale`: installs Qt's translations for it in the
// running application and returns them, to be kept while they are used;
// nullptr when Qt has none. The window keeps its left-to-right layout in
// every language.
std::unique_ptr<QTranslator> install_qt_translations(const QLocale& locale);

}  // namespace miaoyu::app
