#include <gtest/gtest.h>
#include <QTest>
#include <QWindow>

#include "app/main_window.hpp"

namespace miaoyu::app {
namespace {

// However maximising is asked for, from the widget or, as a title bar drawn
// by Qt itself does, from the window underneath, the window stays normal and
// keeps its size; minimising still works.
TEST(FixedFrameTest, TheWindowCannotBeMaximisedButCanBeMinimised) {
  MainWindow window("/nonexistent", 96, 0xF0F0F0);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.showMaximized();
  QTest::qWait(20);
  EXPECT_FALSE(window.isMaximized());
  window.windowHandle()->setWindowStates(window.windowHandle()->windowStates() ^ Qt::WindowMaximized);
  QTest::qWait(20);
  EXPECT_FALSE(window.isMaximized());
  EXPECT_FALSE(window.windowHandle()->windowStates() & Qt::WindowMaximized);
  EXPECT_EQ(window.size(), QSize(MainWindow::kClientWidth, MainWindow::kClientHeight));
  window.showMinimized();
  QTest::qWait(20);
  EXPECT_TRUE(window.isMinimized());
}

}  // namespace
}  // namespace miaoyu::app
