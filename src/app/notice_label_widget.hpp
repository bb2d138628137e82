// The provider notice `标签4` on screen: white text on its background colour,
// centred, with the hand pointer. It reports mouse moves and left presses;
// what they do is wired elsewhere.
#pragma once

#include "app/colour_label.hpp"
#include "app/provider_notice.hpp"

namespace miaoyu::app {

class NoticeLabelWidget final : public ColourLabel, public NoticeLabel {
  Q_OBJECT

 public:
  explicit NoticeLabelWidget(QWidget* parent);

  void set_background_colour(compose::Colour colour) override { ColourLabel::set_background_colour(colour); }

  // A screen reader's press on the notice: the same event as a left press.
  void press() { emit leftButtonPressed(); }

 signals:
  void mouseMoved();
  void leftButtonPressed();

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // The second press of a double click is no press of its own.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace miaoyu::app
