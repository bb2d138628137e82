// A push button whose caption is centred and wrapped onto several lines when
// it does not fit on one. Never a default button, so Enter does not click it.
#pragma once

#include <QPushButton>

namespace miaoyu::app {

class WrappingButton final : public QPushButton {
 public:
  WrappingButton(const QString& caption, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace miaoyu::app
