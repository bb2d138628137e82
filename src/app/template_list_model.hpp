// The template list's rows as a Qt item model over the program's own compact
// row storage. Of a row's five cells the model shows only the first, the
// display name: the four hidden cells live in the storage alone, so neither
// the view nor a screen reader ever meets them. A cell is decoded from GBK
// only when a view asks for it, so filling the list costs no text conversion
// at all.
#pragma once

#include <QAbstractTableModel>
#include <string_view>

#include "app/template_rows.hpp"

namespace miaoyu::app {

class TemplateListModel final : public QAbstractTableModel {
 public:
  explicit TemplateListModel(QObject* parent) : QAbstractTableModel(parent) {}

  const TemplateRows& rows() const { return rows_; }
  int append_row();
  void set_cell(int row, int column, std::string_view text);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  TemplateRows rows_;
};

}  // namespace miaoyu::app
