#include "app/colour_label.hpp"

#include <QPainter>

namespace miaoyu::app {

QColor to_qcolor(compose::Colour colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>(colour >> 8 & 0xFF),
                static_cast<int>(colour >> 16 & 0xFF));
}

ColourLabel::ColourLabel(const QString& text, Qt::Alignment alignment, compose::Colour text_colour,
                         compose::Colour background, QWidget* parent)
    : QLabel(parent), text_colour_(text_colour), background_(background) {
  setTextFormat(Qt::PlainText);
  setTextInteractionFlags(Qt::NoTextInteraction);
  setText(text);
  setAlignment(alignment);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ColourLabel::set_background_colour(compose::Colour colour) {
  background_ = colour;
  update();
}

void ColourLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), to_qcolor(background_));
  painter.setPen(to_qcolor(text_colour_));
  // Clipped to the label: text wider than it is cut off where the
  // alignment puts it, at both sides when centred.
  painter.setClipRect(rect());
  painter.drawText(rect(), static_cast<int>(alignment()) | Qt::TextSingleLine, text());
}

}  // namespace miaoyu::app
