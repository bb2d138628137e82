// A label that paints its whole area itself: first its background colour,
// then its text on one line, cut off at its edges. Ampersands show as they
// are; it never takes the keyboard focus. It is a QLabel so that screen
// readers read its text, and a heading names the box it is the buddy of.
#pragma once

#include <QColor>
#include <QLabel>

#include "compose/raster/raster.hpp"

namespace miaoyu::app {

QColor to_qcolor(compose::Colour colour);

class ColourLabel : public QLabel {
 public:
  ColourLabel(const QString& text, Qt::Alignment alignment, compose::Colour text_colour, compose::Colour background,
              QWidget* parent);

  compose::Colour text_colour() const { return text_colour_; }
  compose::Colour background_colour() const { return background_; }

  // Stores the colour and repaints the whole label, even when it is unchanged.
  void set_background_colour(compose::Colour colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  compose::Colour text_colour_;
  compose::Colour background_;
};

}  // namespace miaoyu::app
