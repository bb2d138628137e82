#include "app/template_rows.hpp"

namespace miaoyu::app {

int TemplateRows::append_row() {
  rows_.emplace_back();
  return row_count() - 1;
}

std::string_view TemplateRows::cell(int row, int column) const {
  if (!contains(row, column)) return {};
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void TemplateRows::set_cell(int row, int column, std::string_view text) {
  if (!contains(row, column)) return;
  rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
}

}  // namespace miaoyu::app
