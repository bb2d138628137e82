#include "app/board_widget.hpp"

#include <QImage>
#include <QPainter>
#include <cmath>

namespace miaoyu::app {
namespace {

// The pixels are BGRA bytes, which is QImage's 32-bit word 0xAARRGGBB on this machine.
QImage image_of(const compose::Raster& raster) {
  return QImage(reinterpret_cast<const uchar*>(raster.data()), raster.width(), raster.height(),
                static_cast<qsizetype>(raster.width()) * 4, QImage::Format_RGB32);
}

// A device pixel belongs to the area when its left or top edge is at or past
// the area's edge rounded, as Qt rounds the edges of the rectangles it fills.
int device_edge(double at) { return static_cast<int>(std::floor(at + 0.5)); }

}  // namespace

BoardWidget::BoardWidget(compose::Board& board, QWidget* parent) : QWidget(parent), board_(board) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  board_.set_on_change([this] {
    device_screen_.reset();
    resize(board_.width(), board_.height());
    update();
  });
}

void BoardWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int w = board_.width();
  const int h = board_.height();
  if (w <= 0 || h <= 0) return;
  // Filled rather than stroked, so that at a fractional device ratio the
  // frame meets the area's device pixels without a gap.
  const QColor dark = palette().color(QPalette::Dark);
  const QColor light = palette().color(QPalette::Light);
  painter.fillRect(QRect(0, 0, w, 1), dark);
  painter.fillRect(QRect(0, 0, 1, h), dark);
  painter.fillRect(QRect(w - 1, 0, 1, h), light);
  painter.fillRect(QRect(0, h - 1, w, 1), light);
  if (w <= 2 || h <= 2) return;

  // The drawing area in the device's pixels. The widget's own coordinates
  // stay board pixels; only what fills the area follows the device.
  const QTransform to_device = painter.deviceTransform();
  const double ratio = to_device.m11();
  if (to_device.type() == QTransform::TxScale && ratio == to_device.m22() && ratio != 1.0) {
    const QPointF top_left = to_device.map(QPointF(1, 1));
    const QPointF bottom_right = to_device.map(QPointF(w - 1, h - 1));
    const int left = device_edge(top_left.x());
    const int top = device_edge(top_left.y());
    const int device_width = device_edge(bottom_right.x()) - left;
    const int device_height = device_edge(bottom_right.y()) - top;
    if (!device_screen_ || device_screen_->width() != device_width || device_screen_->height() != device_height) {
      device_screen_ = board_.background_at(device_width, device_height);
    }
    if (device_screen_) {
      QImage image = image_of(*device_screen_);
      image.setDevicePixelRatio(ratio);
      const QPointF at = to_device.inverted().map(QPointF(left, top));
      painter.drawImage(QRectF(at, QSizeF(device_width / ratio, device_height / ratio)), image);
      return;
    }
  }
  painter.drawImage(QPoint(1, 1), image_of(board_.screen()), QRect(0, 0, w - 2, h - 2));
}

}  // namespace miaoyu::app
