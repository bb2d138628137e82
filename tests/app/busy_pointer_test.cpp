/*
 * Checks that the preview, save and template-choosing routines run under the wait pointer and
 * leave no pointer behind. It also checks that an information box lifts the wait pointer to an
 * arrow only while the box is up, and that both guards release when an exception passes. The
 * pointer is read from the application's override cursor at the moment a box shows text or a
 * widget resizes. Programs built with nullptr keep the window's own modal box, which a zero-delay
 * timer inspects and then closes.
 */
#include "app/busy_pointer.hpp"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/event_wiring.hpp"
#include "app/main_window.hpp"
#include "app/start_up.hpp"
#include "support/fake_controls.hpp"
#include "support/temp_folder.hpp"

namespace miaoyu::app {
namespace {

// The pointer the program imposes now, if any.
std::optional<Qt::CursorShape> imposed_pointer() {
  // Only the topmost override counts, so a box's arrow stacked over the wait pointer reads as the
  // arrow.
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor != nullptr ? std::optional(cursor->shape()) : std::nullopt;
}

// Records the pointer each time the routine shows a text.
class PointerRecordingBox final : public compose::InformationBox {
 public:
  // Records the pointer at the moment of showing and returns at once, so the routine goes on
  // without blocking.
  void show_information(std::string_view) override { seen.push_back(imposed_pointer()); }
  std::vector<std::optional<Qt::CursorShape>> seen;
};

// Calls back on each resize of one widget, while it happens.
class ResizeWatch : public QObject {
 public:
  ResizeWatch(QObject* watched, std::function<void()> seen) : seen_(std::move(seen)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) seen_();
    // Returning false lets the resize still reach the widget; the callback only observes it.
    return false;
  }

 private:
  std::function<void()> seen_;
};

// The program over a catalogue of one template whose picture is missing.
class Program {
 public:
  explicit Program(compose::InformationBox* box) : window_(folder_.path(), 96, 0xF0F0F0) {
    // The first template's picture file is never written, and the second section has no url at
    // all.
    support::write_bytes(folder_.file("pz.ini"), "[1]\nname=first\nurl=missing.png\n[2]\nname=\xBD\xE1\xCA\xF8\n");
    // With nullptr the window keeps its own information box, a real modal message box.
    if (box != nullptr) window_.set_information_box(*box);
    window_.set_shell(shell_);
    wire_events(window_);
    open_main_window(window_);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  MainWindow& window() { return window_; }
  void choose_first_row() {
    TemplateListView* list = window_.template_list_view();
    list->setCurrentIndex(list->model()->index(0, 0));
  }

 private:
  support::TempFolder folder_;
  support::RecordingShell shell_;
  MainWindow window_;
};

TEST(BusyPointerTest, EachRoutineRunsUnderTheBusyPointerAndLeavesNoneBehind) {
  struct Case {
    const char* routine;
    bool row_chosen;
    std::function<void(MainWindow&)> run;
    // What the routine shows, each seen with the busy pointer.
    std::size_t texts;
  };
  const auto preview = [](MainWindow& window) { window.preview_button()->click(); };
  const auto save = [](MainWindow& window) { window.save_button()->click(); };
  const Case cases[] = {
      {"preview without a template", false, preview, 1},
      {"preview", true, preview, 0},
      // Preview's notice that no template is chosen, then the export's result.
      {"save without a template", false, save, 2},
      {"save", true, save, 1},
  };
  // A fresh box and program per case, so seen holds only this routine's texts.
  for (const Case& c : cases) {
    PointerRecordingBox box;
    Program program(&box);
    if (c.row_chosen) program.choose_first_row();
    EXPECT_EQ(imposed_pointer(), std::nullopt) << c.routine;
    c.run(program.window());
    // Exactly texts entries, each the wait pointer; zero texts expects an empty record.
    EXPECT_EQ(box.seen, std::vector<std::optional<Qt::CursorShape>>(c.texts, Qt::WaitCursor)) << c.routine;
    EXPECT_EQ(imposed_pointer(), std::nullopt) << c.routine;
  }
}

TEST(BusyPointerTest, ChoosingATemplateRunsUnderTheBusyPointer) {
  PointerRecordingBox box;
  Program program(&box);
  // Loading the picture sizes the work board to it.
  std::vector<std::optional<Qt::CursorShape>> seen;
  const ResizeWatch watch(program.window().work_board_widget(), [&] { seen.push_back(imposed_pointer()); });
  program.choose_first_row();
  // A non-empty record proves the watch fired, so the loop below has something to check.
  ASSERT_FALSE(seen.empty());
  for (const auto& pointer : seen) EXPECT_EQ(pointer, Qt::WaitCursor);
  EXPECT_EQ(imposed_pointer(), std::nullopt);
}

TEST(BusyPointerTest, TheInformationBoxHasTheNormalPointerAndTheRoutineIsBusyAgainAfterIt) {
  Program program(nullptr);
  // BusyCursor is a value no expectation accepts, so the test fails if the timer never runs.
  std::optional<Qt::CursorShape> in_box = Qt::BusyCursor;
  QString text;
  // Fires inside the modal box's own event loop, because click does not return until the box
  // closes.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    in_box = imposed_pointer();
    text = box->text();
    box->buttons().front()->click();
  });
  program.window().preview_button()->click();
  EXPECT_EQ(text, QStringLiteral("请选择图片！"));
  EXPECT_EQ(in_box, Qt::ArrowCursor);
  EXPECT_EQ(imposed_pointer(), std::nullopt);

  // Within a busy stretch the box lifts the busy pointer only while it is up.
  const BusyPointer busy;
  QTimer::singleShot(0, [&] {
    in_box = imposed_pointer();
    QApplication::activeModalWidget()->close();
  });
  program.window().information_box().show_information("x");
  EXPECT_EQ(in_box, Qt::ArrowCursor);
  // Once the box closes, the wait pointer from the enclosing guard is back on top.
  EXPECT_EQ(imposed_pointer(), Qt::WaitCursor);
}

TEST(BusyPointerTest, ABoxOutsideARoutineImposesNoPointer) {
  Program program(nullptr);
  std::optional<Qt::CursorShape> in_box = Qt::BusyCursor;
  QTimer::singleShot(0, [&] {
    in_box = imposed_pointer();
    QApplication::activeModalWidget()->close();
  });
  program.window().information_box().show_information("x");
  // No guard is held here, so the box stacks nothing and the override stack stays empty.
  EXPECT_EQ(in_box, std::nullopt);
  EXPECT_EQ(imposed_pointer(), std::nullopt);
}

TEST(BusyPointerTest, AnExceptionTakesThePointersAwayOnItsWayOut) {
  EXPECT_THROW(
      {
        const BusyPointer busy;
        const NormalPointerForBox box;
        EXPECT_EQ(imposed_pointer(), Qt::ArrowCursor);
        throw std::runtime_error("the routine failed");
      },
      std::runtime_error);
  // Both guards were destroyed in reverse order as the exception left the block, leaving the stack
  // empty.
  EXPECT_EQ(imposed_pointer(), std::nullopt);
}

}  // namespace
}  // namespace miaoyu::app
