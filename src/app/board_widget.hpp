// Shows a drawing board: a 1-pixel sunken frame around the board's screen.
// On a screen with more pixels than the board has (a scaled desktop), the
// board's background is laid out again at the screen's own resolution, so a
// shrunk picture shows every device pixel instead of enlarged board pixels.
#pragma once

#include <QWidget>
#include <optional>

#include "compose/board.hpp"

namespace miaoyu::app {

class BoardWidget final : public QWidget {
 public:
  BoardWidget(compose::Board& board, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  compose::Board& board_;
  // The last device-sized layout, kept until the board changes: repainting
  // an exposed part would otherwise shrink the whole picture again.
  std::optional<compose::Raster> device_screen_;
};

}  // namespace miaoyu::app
