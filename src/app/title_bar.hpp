// The title bar the window draws itself where the compositor leaves that to
// it: the window's icon and title, a minimise and a close button, and no
// maximise button, for the window's frame is fixed. Pressing and dragging
// the bar moves the window; a double click does nothing. The title dims
// while another window has the focus, as the desktop's own title bars do.
#pragma once

#include <QToolButton>
#include <QWidget>

namespace miaoyu::app {

class TitleBar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 22;

  // Reads the icon and title of the window it is put in.
  explicit TitleBar(QWidget* parent);

  QToolButton* minimise_button() { return minimise_; }
  QToolButton* close_button() { return close_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QToolButton* minimise_;
  QToolButton* close_;
};

}  // namespace miaoyu::app
