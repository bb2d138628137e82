#include "app/notice_label_widget.hpp"

#include <QMouseEvent>

#include "catalogue/gbk.hpp"

namespace miaoyu::app {

NoticeLabelWidget::NoticeLabelWidget(QWidget* parent)
    : ColourLabel(QString::fromStdString(gbk_to_utf8(provider_notice_text())), Qt::AlignCenter, 0xFFFFFF,
                  kNoticeRestColour, parent) {
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
}

void NoticeLabelWidget::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  emit mouseMoved();
}

void NoticeLabelWidget::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton) emit leftButtonPressed();
}

void NoticeLabelWidget::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

}  // namespace miaoyu::app
