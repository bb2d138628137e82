// A label that paints its whole area itself: first its background colour,
// then its text on one line, cut off at its edges. Ampersands show as they
// are; it never takes the keyboard focus.
#pragma once

#include <QColor>
#include <QWidget>

#include "compose/raster/raster.hpp"

namespace miaoyu::app {

QColor to_qcolor(compose::Colour colour);

class ColourLabel : public QWidget {
 public:
  ColourLabel(const QString& text, Qt::Alignment alignment, compose::Colour text_colour,
              compose::Colour background, QWidget* parent);

  const QString& text() const { return text_; }
  Qt::Alignment alignment() const { return alignment_; }
  compose::Colour text_colour() const { return text_colour_; }
  compose::Colour background_colour() const { return background_; }

  // Stores the colour and repaints the whole label, even when it is unchanged.
  void set_background_colour(compose::Colour colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  Qt::Alignment alignment_;
  compose::Colour text_colour_;
  compose::Colour background_;
};

}  // namespace miaoyu::app
