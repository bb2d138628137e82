// What screen readers see of the window beyond what Qt gives its widgets:
// the notice as a link that can be pressed, the boards as pictures, a
// window whose off-screen work board is not among its children, and the
// frame and title bar the window may draw itself.
#pragma once

namespace miaoyu::app {

// Installs the accessible interfaces of the window's own controls; once per
// program, later calls do nothing. Needs the QApplication.
void install_accessible_interfaces();

}  // namespace miaoyu::app
