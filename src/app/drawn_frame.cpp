#include "app/drawn_frame.hpp"

#include <QPainter>

namespace miaoyu::app {

DrawnFrame::DrawnFrame(QWidget& form) : form_(&form) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setWindowTitle(form.windowTitle());
  setWindowIcon(form.windowIcon());
  setFixedSize(form.width() + 2 * kBorder, form.height() + TitleBar::kHeight + 2 * kBorder);

  // Before the form, so screen readers meet it first.
  title_bar_ = new TitleBar(this);
  title_bar_->setGeometry(kBorder, kBorder, form.width(), TitleBar::kHeight);

  form.setParent(this);
  form.move(kBorder, kBorder + TitleBar::kHeight);
  form.show();
}

DrawnFrame::~DrawnFrame() {
  if (form_ != nullptr) form_->setParent(nullptr);
}

void DrawnFrame::paintEvent(QPaintEvent*) {
  // Without a compositor's shadow the border is all that marks the window's
  // edge.
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace miaoyu::app
