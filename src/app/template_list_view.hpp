// The template list `超级列表框1`: a report-style list over the program's row
// storage. It raises the row-focus event only when the user makes another row
// the focused one (a click, an arrow key), never when rows are appended or the
// list merely gains the keyboard focus.
#pragma once

#include <QTreeView>

#include "app/template_list_model.hpp"
#include "catalogue/template_list.hpp"

namespace miaoyu::app {

class TemplateListView final : public QTreeView, public catalogue::TemplateList {
  Q_OBJECT

 public:
  explicit TemplateListView(QWidget* parent);

  int append_row() override;
  void set_cell_text(int row, int column, std::string_view text) override;
  Text cell_text(int row, int column) const override;
  int selected_row() const override;
  int row_count() const override;

  // The focused row, -1 when none.
  int focused_row() const { return focused_row_; }

 signals:
  // The row-focus event.
  void rowFocused();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void current_changed(const QModelIndex& current);

  TemplateListModel* model_;
  int focused_row_ = -1;
  bool gaining_focus_ = false;
  // A click makes its row current before it selects it; the event waits
  // until the press is handled, so its handler sees the clicked row selected.
  bool pressing_ = false;
  bool focus_pending_ = false;
};

}  // namespace miaoyu::app
