// Where a caption line starts across the work board.
#pragma once

namespace miaoyu::compose {

// x = (W − tw) / 2 as a real number, truncated toward zero: (300 − 305) / 2
// gives −2, not −3. W is the board's outer width, so every line sits one
// pixel right of the drawing area's centre. The result always fits an int.
constexpr int centred_x(int board_width, int text_width) {
  return static_cast<int>((static_cast<double>(board_width) - static_cast<double>(text_width)) / 2.0);
}

}  // namespace miaoyu::compose
