// The program as start-up builds it, over a program folder of its own with
// the given catalogue, with recording stand-ins for the information box and
// the shell; in a frame of the program's own drawing when asked, as where the
// compositor leaves the title bar to the window.
#pragma once

#include <QApplication>
#include <QTest>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/drawn_frame.hpp"
#include "app/event_wiring.hpp"
#include "app/main_window.hpp"
#include "app/start_up.hpp"
#include "support/fake_controls.hpp"
#include "support/temp_folder.hpp"

namespace miaoyu::app {

class ProgramFixture {
 public:
  enum class Frame { kWindowSystems, kOwn };

  explicit ProgramFixture(std::string_view catalogue, Frame frame = Frame::kWindowSystems)
      : window_(folder_.path(), 96, 0xF0F0F0) {
    support::write_bytes(folder_.file("pz.ini"), catalogue);
    window_.set_information_box(box_);
    window_.set_shell(shell_);
    wire_events(window_);
    if (frame == Frame::kOwn) frame_.emplace(window_);
  }

  // Start-up's last steps, then waits until the window is active.
  void open() {
    open_main_window(window_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.window()));
  }

  MainWindow& window() { return window_; }
  DrawnFrame& frame() { return *frame_; }
  const std::vector<std::string>& shell_requests() const { return shell_.requests; }
  const std::vector<Text>& shown() const { return box_.shown; }

  static QString focus_name() {
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus->objectName() : QStringLiteral("(none)");
  }

 private:
  support::TempFolder folder_;
  support::RecordingInformationBox box_;
  support::RecordingShell shell_;
  MainWindow window_;
  std::optional<DrawnFrame> frame_;
};

}  // namespace miaoyu::app
