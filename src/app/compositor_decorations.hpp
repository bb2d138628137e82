// Who draws the window's title bar. X11 window managers and the Wayland
// compositors that offer the xdg-decoration protocol (KWin, sway) draw it,
// and leave out maximise for a window of fixed size. Compositors without it
// (GNOME's mutter, weston) leave it to the window, and Qt's own title bar
// would offer maximise all the same.
#pragma once

#include <optional>

namespace miaoyu::app {

// False only when the application runs on the Wayland platform and the
// compositor does not offer to decorate windows. True on every other
// platform, and when the compositor cannot be asked: the window is then
// left as it always was. Needs the QGuiApplication.
bool compositor_decorates_windows();

// Whether the Wayland compositor that WAYLAND_DISPLAY names offers to
// decorate windows; nothing when it cannot be reached. Asks over a
// connection of its own, closed before it returns.
std::optional<bool> compositor_offers_decorations();

}  // namespace miaoyu::app
