/*
 * Exercises TemplateListView on its own, with no parent window. It checks that cells keep their
 * exact bytes in five columns and that reads and writes outside the rows or columns are harmless.
 * It also checks that the rowFocused signal is raised only on a real change of the current row,
 * whether by setCurrentIndex, click, arrow key or drag. In every case the selected row already
 * matches when the signal is seen.
 */
#include "app/template_list_view.hpp"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <utility>
#include <vector>

namespace miaoyu::app {
namespace {

// Row 0's five cells take awkward bytes: an embedded NUL, undecodable bytes, a very long string
// and an empty one. Column 0 is also shown in the model, decoded to text.
TEST(TemplateListViewTest, CellsKeepTheirBytesExactly) {
  TemplateListView list(nullptr);
  const std::string cells[] = {
      "\xC3\xEE\xD3\xEF",       // 妙语
      std::string("a\0b", 3),   // a NUL inside
      "\xFF\x80\xB0",           // bytes GBK does not decode whole
      std::string(20000, 'x'),  // long
      "",
  };
  // append_row returns the new row's index, 0 for the first row.
  const int row = list.append_row();
  EXPECT_EQ(row, 0);
  for (int column = 0; column < 5; ++column) list.set_cell_text(row, column, cells[column]);
  for (int column = 0; column < 5; ++column) EXPECT_EQ(list.cell_text(row, column), cells[column]) << column;
  EXPECT_EQ(list.model()->index(0, 0).data().toString(), QStringLiteral("妙语"));
}

// Only row 0 and columns 0 to 4 exist. Writing to row 1 or column 5 is dropped, and reading row
// -1, row 1, column 5 or column -1 gives an empty string.
TEST(TemplateListViewTest, OutsideTheListIsEmptyAndChangesNothing) {
  TemplateListView list(nullptr);
  list.append_row();
  list.set_cell_text(0, 4, "120");
  list.set_cell_text(1, 0, "lost");
  list.set_cell_text(0, 5, "lost");
  struct Case {
    int row, column;
    std::string expected;
  };
  const Case cases[] = {{0, 4, "120"}, {-1, 0, ""}, {1, 0, ""}, {0, 5, ""}, {0, -1, ""}};
  for (const auto& c : cases) EXPECT_EQ(list.cell_text(c.row, c.column), c.expected) << c.row << "," << c.column;
  // The write to row 1 did not add a row.
  EXPECT_EQ(list.row_count(), 1);
}

TEST(TemplateListViewTest, SelectionAndRowFocus) {
  TemplateListView list(nullptr);
  QSignalSpy focused(&list, &TemplateListView::rowFocused);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.append_row(), i);
  EXPECT_EQ(focused.count(), 0);  // appending raises no row-focus event
  EXPECT_EQ(list.selected_row(), -1);

  // Making row 2 current raises the signal once. Making it current again raises nothing, and
  // moving to row 0 raises it a second time.
  list.setCurrentIndex(list.model()->index(2, 0));
  EXPECT_EQ(focused.count(), 1);
  EXPECT_EQ(list.selected_row(), 2);
  list.setCurrentIndex(list.model()->index(2, 0));  // already the focused row
  EXPECT_EQ(focused.count(), 1);
  list.setCurrentIndex(list.model()->index(0, 0));
  EXPECT_EQ(focused.count(), 2);
  EXPECT_EQ(list.selected_row(), 0);
}

// What the routine behind the event would see: the selected row when it runs.
TEST(TemplateListViewTest, ClicksAndArrowsRaiseTheEventWithTheirRowAlreadySelected) {
  TemplateListView list(nullptr);
  // The size the list has in the main window.
  list.resize(208, 216);
  for (int i = 0; i < 3; ++i) list.set_cell_text(list.append_row(), 0, "row");
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  std::vector<int> seen;
  QObject::connect(&list, &TemplateListView::rowFocused, [&] { seen.push_back(list.selected_row()); });
  QWidget* area = list.viewport();
  const auto click = [&](QPoint at) { QTest::mouseClick(area, Qt::LeftButton, {}, at); };
  const auto centre_of = [&](int row) { return list.visualRect(list.model()->index(row, 0)).center(); };

  // Two pixels above the viewport's bottom lies below the three rows, so no row becomes current.
  click(QPoint(10, area->height() - 2));  // below the rows
  EXPECT_EQ(seen, std::vector<int>{});
  click(centre_of(1));
  EXPECT_EQ(seen, std::vector<int>{1});
  click(centre_of(1));  // the focused row again
  EXPECT_EQ(seen, std::vector<int>{1});
  QTest::keyClick(&list, Qt::Key_Down);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  click(centre_of(0));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
}

// Dragging with the button held moves the focused row along; each event
// still finds its own row selected.
TEST(TemplateListViewTest, ADragRaisesTheEventWithTheRowUnderThePointerSelected) {
  TemplateListView list(nullptr);
  list.resize(208, 216);
  for (int i = 0; i < 3; ++i) list.set_cell_text(list.append_row(), 0, "row");
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  std::vector<std::pair<int, int>> seen;  // selected, focused
  QObject::connect(&list, &TemplateListView::rowFocused,
                   [&] { seen.emplace_back(list.selected_row(), list.focused_row()); });
  QWidget* area = list.viewport();
  const auto centre_of = [&](int row) { return list.visualRect(list.model()->index(row, 0)).center(); };

  QTest::mousePress(area, Qt::LeftButton, {}, centre_of(0));
  // Built by hand so that the move carries the held left button, which makes it a drag from row 0
  // to row 2.
  QMouseEvent drag(QEvent::MouseMove, centre_of(2), area->mapToGlobal(centre_of(2)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(area, &drag);
  QTest::mouseRelease(area, Qt::LeftButton, {}, centre_of(2));

  ASSERT_FALSE(seen.empty());
  // Every raise sees the selected row equal to the current row, and the last one lands on row 2,
  // under the pointer.
  for (const auto& [selected, focused] : seen) EXPECT_EQ(selected, focused);
  EXPECT_EQ(seen.back().second, 2);
}

}  // namespace
}  // namespace miaoyu::app
