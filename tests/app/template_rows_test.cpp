/*
 * Checks that TemplateRows keeps every cell apart from its neighbours. A list of set_cell steps on
 * three appended rows mixes long, short and empty text, an embedded NUL and a 20000-byte string.
 * Each step is also copied into a plain vector-of-vectors model, and after every step all cells of
 * all three rows must equal the model.
 */
#include "app/template_rows.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace miaoyu::app {
namespace {

using namespace std::string_literals;

// Cells set in any order, again and again, longer and shorter, read back as
// set, and never disturb their neighbours.
TEST(TemplateRowsTest, CellsSetInAnyOrderReadBackAsSet) {
  struct Step {
    int row, column;
    std::string text;
  };
  const std::vector<Step> steps = {
      {0, 4, "480"},
      {0, 0, "\xC4\xA3\xB0\xE5 long enough to need the heap"},
      {0, 2, "8"},
      {1, 1, "b.png"},
      {0, 2, "a much longer middle cell than before, growing the row"},
      {0, 0, ""},
      {0, 2, "x"},
      {0, 3, "a\0b"s},
      {2, 0, std::string(20000, 'n')},
      {2, 0, "short"},
      {0, 4, ""},
      {1, 1, "c.png"},
  };
  TemplateRows rows;
  // append_row must return consecutive indices from 0, so rows 0 to 2 exist before any step names
  // them; ASSERT ends the test at once if not.
  for (int r = 0; r < 3; ++r) ASSERT_EQ(rows.append_row(), r);
  std::vector<std::vector<std::string>> expected(3, std::vector<std::string>(TemplateRows::kColumns));
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    rows.set_cell(step.row, step.column, step.text);
    expected[static_cast<std::size_t>(step.row)][static_cast<std::size_t>(step.column)] = step.text;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < TemplateRows::kColumns; ++c) {
        EXPECT_EQ(rows.cell(r, c), expected[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])
            << "after step " << i << ", cell " << r << "," << c;
      }
    }
  }
}

}  // namespace
}  // namespace miaoyu::app
