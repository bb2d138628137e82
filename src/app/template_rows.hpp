// The rows of the template list, five cells each. Cells keep exactly the
// bytes set.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace miaoyu::app {

class TemplateRows {
 public:
  static constexpr int kColumns = 5;

  int row_count() const { return static_cast<int>(rows_.size()); }

  // A row of five empty cells after all others; returns its index.
  int append_row();

  // Rows and columns outside the list are ignored, and read as empty.
  void set_cell(int row, int column, std::string_view text);
  std::string_view cell(int row, int column) const;

 private:
  // A row's cells end to end in one string of just their size, and where
  // each cell ends: a catalogue of 100 000 templates then takes 7 MB less at
  // start-up than with a string for each cell (startup_time.py, peak RSS).
  struct Row {
    std::string cells;
    std::array<std::size_t, kColumns> ends{};
  };

  bool contains(int row, int column) const { return row >= 0 && row < row_count() && column >= 0 && column < kColumns; }

  // A deque grows without moving the rows already there.
  std::deque<Row> rows_;
};

}  // namespace miaoyu::app
