// Start-up: fix the program folder, build the window hidden, raise its
// window-created event (the template list fills), show it and run until it
// is closed.
#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QScreen>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string_view>

#include "app/compositor_decorations.hpp"
#include "app/display_connection.hpp"
#include "app/drawn_frame.hpp"
#include "app/event_wiring.hpp"
#include "app/main_window.hpp"
#include "app/start_up.hpp"
#include "catalogue/program_folder.hpp"

namespace {

bool is_set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Qt aborts when the platform it is told to use has no display to connect
// to; the program says so and ends instead. A platform named in
// QT_QPA_PLATFORM other than X11 or Wayland (offscreen, vnc) needs none.
bool has_display() {
  const std::string_view platform = is_set("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
  const std::string_view first = platform.substr(0, platform.find_first_of(";:"));
  if (first == "xcb") return is_set("DISPLAY");
  if (first.starts_with("wayland")) return is_set("WAYLAND_DISPLAY");
  return !first.empty() || is_set("DISPLAY") || is_set("WAYLAND_DISPLAY");
}

QIcon program_icon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/miaoyu-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  if (!has_display()) {
    std::cerr << "miaoyu: there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                 "Start it from a desktop session, or under a virtual one: xvfb-run -a "
              << argv[0] << "\n";
    return 1;
  }
  const std::string folder = miaoyu::catalogue::program_folder();
  const auto application = miaoyu::app::connect_to_display(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral(MIAOYU_APP_ID));
  QApplication::setWindowIcon(program_icon());
  const auto qt_translations = miaoyu::app::install_qt_translations(QLocale::system());

  // The boards measure text in the screen's logical dpi, so a scaled desktop
  // draws the same captions.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int dpi = screen != nullptr ? static_cast<int>(screen->logicalDotsPerInchY() + 0.5) : 96;
  const QColor face = QGuiApplication::palette().color(QPalette::Button);
  const auto control_face = static_cast<miaoyu::compose::Colour>(face.blue() << 16 | face.green() << 8 | face.red());

  miaoyu::app::MainWindow window(folder, dpi, control_face);
  miaoyu::app::wire_events(window);
  // Qt's own title bar, where the compositor leaves it to the window, offers
  // maximising a window of fixed size; the program draws one without.
  std::unique_ptr<miaoyu::app::DrawnFrame> frame;
  if (!miaoyu::app::compositor_decorates_windows()) frame = std::make_unique<miaoyu::app::DrawnFrame>(window);
  miaoyu::app::open_main_window(window);
  QApplication::exec();
  return 0;
}
