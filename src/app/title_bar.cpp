#include "app/title_bar.hpp"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QWindow>

namespace miaoyu::app {
namespace {

constexpr int kIconSize = 16;
constexpr int kMargin = 3;
constexpr int kButtonWidth = 28;

// Named in the user's language with the words Qt's translations give the
// same buttons of an MDI window. Out of the tab chain: the window's tab
// order is its controls' alone.
QToolButton* title_button(QStyle::StandardPixmap icon, const char* name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setIcon(parent->style()->standardIcon(icon, nullptr, button));
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setFixedSize(kButtonWidth, TitleBar::kHeight);
  const QString words = QCoreApplication::translate("QMdiSubWindow", name);
  button->setAccessibleName(words);
  button->setToolTip(words);
  return button;
}

}  // namespace

TitleBar::TitleBar(QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  minimise_ = title_button(QStyle::SP_TitleBarMinButton, "Minimize", this);
  close_ = title_button(QStyle::SP_TitleBarCloseButton, "Close", this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addStretch();
  row->addWidget(minimise_);
  row->addWidget(close_);
  connect(minimise_, &QToolButton::clicked, this, [this] { window()->showMinimized(); });
  // Closes the window as a title bar of the desktop's would.
  connect(close_, &QToolButton::clicked, this, [this] { window()->close(); });
}

void TitleBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  const QRect icon(kMargin, (height() - kIconSize) / 2, kIconSize, kIconSize);
  window()->windowIcon().paint(&painter, icon);
  const QRect text(icon.right() + 1 + 2 * kMargin, 0, minimise_->x() - icon.right() - 1 - 3 * kMargin, height());
  painter.setPen(palette().color(isActiveWindow() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, text.width()));
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
  // The compositor moves the window from here on, until the button is let go.
  if (event->button() == Qt::LeftButton) {
    window()->windowHandle()->startSystemMove();
  } else {
    QWidget::mousePressEvent(event);
  }
}

void TitleBar::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) update();
  QWidget::changeEvent(event);
}

}  // namespace miaoyu::app
