// The frame the window draws itself where the compositor leaves decorations
// to it: a frameless window with a 1-pixel border, the program's title bar
// across its top and the form below it, whose controls keep their places in
// the form.
#pragma once

#include <QPointer>
#include <QWidget>

#include "app/title_bar.hpp"

namespace miaoyu::app {

class DrawnFrame final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBorder = 1;

  // Takes the form, still hidden, out of its own window and into this one,
  // which gets its title, its icon and a fixed size. The focus stays on the
  // form's control that had it.
  explicit DrawnFrame(QWidget& form);
  // Gives the form back, as a window of its own again, to its owner.
  ~DrawnFrame() override;

  TitleBar* title_bar() { return title_bar_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<QWidget> form_;
  TitleBar* title_bar_;
};

}  // namespace miaoyu::app
