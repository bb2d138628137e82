#include "app/template_list_view.hpp"

#include <utility>

#include <QHeaderView>

namespace miaoyu::app {

TemplateListView::TemplateListView(QWidget* parent) : QTreeView(parent), model_(new TemplateListModel(this)) {
  setModel(model_);
  // Screen readers name the list after its column's title.
  setAccessibleName(model_->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString());
  // One column of 200 pixels; the hidden cells are not the view's.
  header()->setMinimumSectionSize(0);
  header()->setStretchLastSection(false);
  setColumnWidth(0, 200);
  header()->setSectionsClickable(false);
  header()->setSectionsMovable(false);
  header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  // Every row the same height: the view never measures rows it does not show.
  setUniformRowHeights(true);
  setSortingEnabled(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(false);
  setFocusPolicy(Qt::ClickFocus);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);

  QFont list_font = font();
  list_font.setPixelSize(16);
  list_font.setWeight(QFont::Normal);
  list_font.setItalic(false);
  list_font.setUnderline(false);
  list_font.setStrikeOut(false);
  setFont(list_font);

  // Black on white, and the selection stays highlighted without the focus.
  QPalette colours = palette();
  colours.setColor(QPalette::Base, Qt::white);
  colours.setColor(QPalette::Text, Qt::black);
  for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
    colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
  }
  setPalette(colours);

  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) { current_changed(current); });
}

void TemplateListView::focusInEvent(QFocusEvent* event) {
  // Qt's item views make the first row current when they gain the focus
  // without a current row. The user did not choose that row: undo it, so the
  // event stays unraised and a later click on that row still raises it.
  const bool had_current = currentIndex().isValid();
  gaining_focus_ = true;
  QTreeView::focusInEvent(event);
  if (!had_current && currentIndex().isValid()) {
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }
  gaining_focus_ = false;
}

void TemplateListView::mousePressEvent(QMouseEvent* event) {
  pressing_ = true;
  QTreeView::mousePressEvent(event);
  pressing_ = false;
  if (std::exchange(focus_pending_, false)) emit rowFocused();
}

void TemplateListView::current_changed(const QModelIndex& current) {
  if (gaining_focus_) return;
  const int row = current.isValid() ? current.row() : -1;
  if (row == focused_row_) return;
  focused_row_ = row;
  if (row < 0) return;
  if (pressing_) {
    focus_pending_ = true;
  } else {
    emit rowFocused();
  }
}

int TemplateListView::append_row() { return model_->append_row(); }

void TemplateListView::set_cell_text(int row, int column, std::string_view text) {
  model_->set_cell(row, column, text);
}

Text TemplateListView::cell_text(int row, int column) const { return Text(model_->rows().cell(row, column)); }

int TemplateListView::selected_row() const {
  int first = -1;
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    if (first < 0 || range.top() < first) first = range.top();
  }
  return first;
}

int TemplateListView::row_count() const { return model_->rows().row_count(); }

}  // namespace miaoyu::app
