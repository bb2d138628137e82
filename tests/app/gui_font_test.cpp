#include "app/gui_font.hpp"

#include <gtest/gtest.h>
#include <QFontMetricsF>
#include <QImage>

#include <cmath>

#include "app/colour_label.hpp"
#include "app/main_window.hpp"

namespace miaoyu::app {
namespace {

// The label painted on its own at a device pixel ratio.
QImage painted_at(QWidget& label, double ratio) {
  QImage image(static_cast<int>(std::ceil(label.width() * ratio)), static_cast<int>(std::ceil(label.height() * ratio)),
               QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  label.render(&image);
  image.setDevicePixelRatio(1);
  return image;
}

// How many columns (or rows) of the picture hold any pixel other than the background.
int inked_lines(const QImage& image, QRgb background, bool columns) {
  int inked = 0;
  const int lines = columns ? image.width() : image.height();
  const int along = columns ? image.height() : image.width();
  for (int i = 0; i < lines; ++i) {
    bool any = false;
    for (int j = 0; j < along && !any; ++j) any = image.pixel(columns ? i : j, columns ? j : i) != background;
    inked += any;
  }
  return inked;
}

TEST(GuiFontTest, TheNoticeAndTheHeadingsHoldTheirWholeTextAtEveryScale) {
  MainWindow window("/nonexistent", 96, 0xF0F0F0);
  auto* notice = window.findChild<ColourLabel*>(QStringLiteral("标签4"));
  auto* heading = window.findChild<ColourLabel*>(QStringLiteral("标签1"));
  ASSERT_NE(notice, nullptr);
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(notice->font().pixelSize(), kGuiFontPixels);
  EXPECT_EQ(heading->font().pixelSize(), kGuiFontPixels);

  // Measured: the notice within its width, a heading's characters within its height.
  const QFontMetricsF notice_metrics(notice->font());
  EXPECT_LE(notice_metrics.horizontalAdvance(notice->text()), notice->width());
  const QFontMetricsF heading_metrics(heading->font());
  const QRectF ink = heading_metrics.tightBoundingRect(heading->text());
  EXPECT_LE(ink.height(), heading->height());

  // Drawn: as much ink in the label as in one with room to spare around the
  // text, at the scales of the usual desktops. The larger labels are wider
  // or taller by an even number of pixels, so the text lands on the same
  // device pixels.
  ColourLabel wide_notice(notice->text(), notice->alignment(), 0xFFFFFF, 0x000000, nullptr);
  wide_notice.setFont(notice->font());
  wide_notice.resize(notice->width() + 272, notice->height());
  ColourLabel tall_heading(heading->text(), heading->alignment(), 0xFFFFFF, 0x262626, nullptr);
  tall_heading.setFont(heading->font());
  tall_heading.resize(heading->width(), heading->height() + 32);
  for (const double ratio : {1.0, 1.25, 1.5, 2.0}) {
    SCOPED_TRACE(testing::Message() << "ratio " << ratio);
    const int notice_columns = inked_lines(painted_at(*notice, ratio), qRgb(0, 0, 0), true);
    EXPECT_GT(notice_columns, notice->width() * ratio / 2);  // there is text
    EXPECT_EQ(notice_columns, inked_lines(painted_at(wide_notice, ratio), qRgb(0, 0, 0), true));
    const QRgb window_colour = qRgb(0x26, 0x26, 0x26);
    EXPECT_EQ(inked_lines(painted_at(*heading, ratio), window_colour, false),
              inked_lines(painted_at(tall_heading, ratio), window_colour, false));
  }
}

}  // namespace
}  // namespace miaoyu::app
