#include "app/start_up.hpp"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>

namespace miaoyu::app {

void open_main_window(MainWindow& window) {
  window.raise_created();
  // The window itself, or the frame it is drawn in.
  QWidget* shown = window.window();
  if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
    // The outer box centred on the whole primary screen, not its work area.
    const QRect full = screen->geometry();
    shown->move(full.x() + (full.width() - MainWindow::kOuterWidth) / 2,
                full.y() + (full.height() - MainWindow::kOuterHeight) / 2);
  }
  shown->show();
  shown->activateWindow();
}

std::unique_ptr<QTranslator> install_qt_translations(const QLocale& locale) {
  // Qt turns the layout right to left when a right-to-left language's
  // translation comes in; the window's controls have fixed places.
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  auto translations = std::make_unique<QTranslator>();
  if (!translations->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return nullptr;
  }
  QCoreApplication::installTranslator(translations.get());
  return translations;
}

}  // namespace miaoyu::app
