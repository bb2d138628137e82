#include "app/board_widget.hpp"

#include <gtest/gtest.h>
#include <QImage>
#include <QPalette>

#include <cmath>
#include <cstdint>
#include <string>

#include "compose/bmp_capture.hpp"

namespace miaoyu::app {
namespace {

using compose::Pixel;
using compose::Raster;

constexpr compose::Colour kBackground = 0x336699;
constexpr QRgb kUnpainted = 0xFFFF00FF;
// Where the window puts the preview board, and its size.
constexpr QPoint kPlace(220, 7);
constexpr int kWidth = 308;
constexpr int kHeight = 481;

// Deterministic noise: a picture whose every 2 x 2 block averages to its own value.
Raster noise_picture(int width, int height) {
  Raster raster = *Raster::create(width, height);
  std::uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      raster.row(y)[x] = 0xFF000000u | (state >> 8 & 0xFFFFFFu);
    }
  }
  return raster;
}

// The average of a k x k block of one channel, halves rounded to even.
int block_average(const Raster& picture, int x0, int y0, int k, int shift) {
  int sum = 0;
  for (int y = y0; y < y0 + k; ++y)
    for (int x = x0; x < x0 + k; ++x) sum += static_cast<int>(picture.row(y)[x] >> shift & 0xFF);
  const int cells = k * k;
  int quotient = sum / cells;
  const int twice_rest = 2 * (sum % cells);
  if (twice_rest > cells || (twice_rest == cells && quotient % 2 == 1)) ++quotient;
  return quotient;
}

// Which device pixels a span of widget pixels covers: the edges rounded.
int device_edge(double at) { return static_cast<int>(std::floor(at + 0.5)); }

// The preview board at its place in a window, painted at a device ratio.
QImage painted_at(compose::Board& board, double ratio) {
  QWidget window;
  window.setFixedSize(531, 521);
  auto* widget = new BoardWidget(board, &window);
  widget->setGeometry(kPlace.x(), kPlace.y(), board.width(), board.height());
  QImage image(static_cast<int>(std::ceil(531 * ratio)), static_cast<int>(std::ceil(521 * ratio)),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(kUnpainted);
  image.setDevicePixelRatio(ratio);
  widget->render(&image, widget->mapTo(&window, QPoint(0, 0)));
  image.setDevicePixelRatio(1);
  return image;
}

TEST(BoardWidgetTest, APictureIsShrunkToTheDevicesPixelsWithAnExactAreaAverage) {
  for (const double ratio : {1.0, 1.25, 1.5, 2.0}) {
    SCOPED_TRACE(testing::Message() << "ratio " << ratio);
    // The drawing area inside the frame, in device pixels.
    const int left = device_edge((kPlace.x() + 1) * ratio);
    const int top = device_edge((kPlace.y() + 1) * ratio);
    const int width = device_edge((kPlace.x() + kWidth - 1) * ratio) - left;
    const int height = device_edge((kPlace.y() + kHeight - 1) * ratio) - top;
    // Twice the area's width and somewhat less tall: the width's ratio is
    // the smaller, the picture shrinks by exactly two and is centred
    // between bands of the background colour.
    const int margin = 17;
    const Raster picture = noise_picture(2 * width, 2 * (height - 2 * margin));
    compose::Board board(compose::PictureLayout::kCentreShrink, kWidth, kHeight, kBackground);
    board.set_background_picture(compose::encode_bmp24(picture));

    const QImage image = painted_at(board, ratio);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        QRgb expected = 0xFF000000u | (kBackground & 0xFF) << 16 | (kBackground & 0xFF00) | kBackground >> 16;
        if (y >= margin && y < height - margin) {
          expected = qRgb(block_average(picture, 2 * x, 2 * (y - margin), 2, 16),
                          block_average(picture, 2 * x, 2 * (y - margin), 2, 8),
                          block_average(picture, 2 * x, 2 * (y - margin), 2, 0));
        }
        const QRgb seen = image.pixel(left + x, top + y);
        if (seen != expected && ++wrong <= 5) {
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << seen << " not " << expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0);

    // Nothing of the board's box is left unpainted: the frame meets the area.
    const int box_left = device_edge(kPlace.x() * ratio);
    const int box_top = device_edge(kPlace.y() * ratio);
    const int box_right = device_edge((kPlace.x() + kWidth) * ratio);
    const int box_bottom = device_edge((kPlace.y() + kHeight) * ratio);
    int unpainted = 0;
    for (int y = box_top; y < box_bottom; ++y)
      for (int x = box_left; x < box_right; ++x) unpainted += image.pixel(x, y) == kUnpainted;
    EXPECT_EQ(unpainted, 0);
  }
}

}  // namespace
}  // namespace miaoyu::app
