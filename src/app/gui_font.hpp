// The window's GUI font. The layout was drawn for a 12-pixel font whose
// Chinese characters are 12 pixels wide and whose Latin letters and digits
// are half that: the notice's whole text then fills its 528 pixels exactly
// and a heading's characters sit inside its 16. A desktop's own font (often
// larger, with wider Latin letters) would cut the notice off at both ends,
// so the window names faces with those proportions, in order of preference,
// and its controls inherit them. The size is in pixels: a scaled desktop
// scales it with the layout.
#pragma once

#include <QFont>

namespace miaoyu::app {

inline constexpr int kGuiFontPixels = 12;

QFont gui_font();

}  // namespace miaoyu::app
