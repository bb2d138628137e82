#include "app/drawn_frame.hpp"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <memory>

#include "app/compositor_decorations.hpp"
#include "app/main_window.hpp"
#include "app/start_up.hpp"
#include "program_fixture.hpp"

namespace miaoyu::app {
namespace {

constexpr std::string_view kCatalogue = "[1]\nname=first\nurl=a.png\n[2]\nname=\xBD\xE1\xCA\xF8\n";  // 结束

// The program as start-up builds it where the compositor leaves the title
// bar to the window: the window, wired, in a frame of its own drawing.
class FramedProgram : public ProgramFixture {
 public:
  FramedProgram() : ProgramFixture(kCatalogue, Frame::kOwn) {}

  // A click as the platform delivers it: to the frame's window, at a point
  // of `control`.
  void click(QWidget* control) {
    QTest::mouseClick(frame().windowHandle(), Qt::LeftButton, {}, control->mapTo(&frame(), control->rect().center()));
  }
};

QString focus_name() { return ProgramFixture::focus_name(); }

QStringList child_names(QAccessibleInterface* node) {
  QStringList names;
  for (int i = 0; i < node->childCount(); ++i) names << node->child(i)->text(QAccessible::Name);
  return names;
}

TEST(DrawnFrameTest, TheFrameHasTheFormBelowATitleBarWithoutMaximise) {
  FramedProgram program;
  program.open();
  DrawnFrame& frame = program.frame();
  MainWindow& window = program.window();

  EXPECT_TRUE(frame.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(frame.windowTitle(), window.windowTitle());
  EXPECT_EQ(frame.minimumSize(), QSize(533, 545));
  EXPECT_EQ(frame.maximumSize(), QSize(533, 545));
  EXPECT_EQ(window.window(), &frame);
  EXPECT_EQ(frame.title_bar()->geometry(), QRect(1, 1, 531, 22));
  EXPECT_EQ(window.geometry(), QRect(1, 23, 531, 521));

  // The form's controls where a window of their own has them.
  MainWindow alone("/nonexistent", 96, 0xF0F0F0);
  const auto controls = window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  int named = 0;
  for (const QWidget* control : controls) {
    if (control->objectName().isEmpty()) continue;
    ++named;
    const auto* same = alone.findChild<QWidget*>(control->objectName());
    ASSERT_NE(same, nullptr) << control->objectName().toStdString();
    EXPECT_EQ(control->geometry(), same->geometry()) << control->objectName().toStdString();
  }
  EXPECT_EQ(named, 12);
  EXPECT_TRUE(window.work_board_widget()->visibleRegion().isEmpty());

  // The caret in 编辑框1, and the tab order the window's alone.
  EXPECT_EQ(focus_name(), QStringLiteral("编辑框1"));
  QStringList visited;
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << focus_name();
  }
  EXPECT_EQ(visited, (QStringList{"编辑框2", "编辑框3", "按钮1", "按钮2", "编辑框1"}));

  // Screen readers meet the window by its title, its title bar with two
  // buttons, then the form with its controls, the work board left out.
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&frame);
  EXPECT_EQ(root->role(), QAccessible::Window);
  EXPECT_EQ(root->text(QAccessible::Name), window.windowTitle());
  ASSERT_EQ(root->childCount(), 2);
  QAccessibleInterface* bar = root->child(0);
  EXPECT_EQ(bar->role(), QAccessible::TitleBar);
  EXPECT_EQ(child_names(bar), (QStringList{"Minimize", "Close"}));
  for (int i = 0; i < bar->childCount(); ++i) EXPECT_EQ(bar->child(i)->role(), QAccessible::Button);
  QAccessibleInterface* form = root->child(1);
  EXPECT_EQ(form->object(), &window);
  EXPECT_EQ(form->role(), QAccessible::Client);
  EXPECT_EQ(form->childCount(), 11);
}

TEST(DrawnFrameTest, TheTitleBarClosesAndMinimisesTheWindowAndNeverMaximisesIt) {
  {
    FramedProgram program;
    program.open();
    program.click(program.frame().title_bar()->close_button());
    EXPECT_FALSE(program.frame().isVisible());
  }
  {
    // Esc closes the frame too, not the form alone.
    FramedProgram program;
    program.open();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(program.frame().isVisible());
  }
  {
    FramedProgram program;
    program.open();
    DrawnFrame& frame = program.frame();
    QTest::mouseDClick(frame.windowHandle(), Qt::LeftButton, {}, QPoint(200, 10));
    QTest::qWait(20);
    EXPECT_EQ(frame.windowState(), Qt::WindowNoState);
    program.click(frame.title_bar()->minimise_button());
    QTest::qWait(20);
    EXPECT_TRUE(frame.isMinimized());
    EXPECT_EQ(frame.size(), QSize(533, 545));
  }
}

TEST(DrawnFrameTest, TheTitleBarsButtonsAreNamedInTheDesktopsLanguage) {
  struct Case {
    QLocale locale;
    QString minimise;
    QString close;
  };
  const Case cases[] = {
      {QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("最小化"), QStringLiteral("关闭")},
      {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("Minimize"), QStringLiteral("Close")},
  };
  for (const Case& c : cases) {
    const auto translations = install_qt_translations(c.locale);
    FramedProgram program;
    EXPECT_EQ(program.frame().title_bar()->minimise_button()->accessibleName(), c.minimise);
    EXPECT_EQ(program.frame().title_bar()->close_button()->accessibleName(), c.close);
  }
}

// The darkest grey of the title's text, as the bar paints it now.
int title_ink(TitleBar* bar) {
  const QImage painted = bar->grab().toImage();
  int darkest = 255;
  // Right of the icon, left of the buttons: the title alone.
  for (int y = 0; y < painted.height(); ++y) {
    for (int x = 30; x < bar->minimise_button()->x(); ++x) darkest = std::min(darkest, qGray(painted.pixel(x, y)));
  }
  return darkest;
}

TEST(DrawnFrameTest, TheTitleDimsWhileAnotherWindowHasTheFocus) {
  FramedProgram program;
  program.open();
  TitleBar* bar = program.frame().title_bar();
  const int active = title_ink(bar);

  QWidget other;
  other.setGeometry(0, 0, 50, 50);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_GT(title_ink(bar), active + 40);

  program.frame().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&program.frame()));
  EXPECT_EQ(title_ink(bar), active);
}

// Only a Wayland compositor can leave the title bar to the window.
TEST(DrawnFrameTest, OffWaylandTheWindowIsLeftToTheWindowSystem) {
  ASSERT_FALSE(QGuiApplication::platformName().startsWith(QStringLiteral("wayland")));
  EXPECT_TRUE(compositor_decorates_windows());
}

}  // namespace
}  // namespace miaoyu::app
