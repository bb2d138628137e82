// Connecting to the display. Qt aborts, after several lines about platform
// plugins, when the display it is told to use does not answer (a stale
// DISPLAY, a compositor that has gone); the program says so in one line
// instead and ends with status 1.
#pragma once

#include <QApplication>
#include <memory>

namespace miaoyu::app {

// The application, connected to its display; ends the process if it cannot be.
// What Qt reports while connecting is passed on once the connection stands.
std::unique_ptr<QApplication> connect_to_display(int& argc, char** argv);

}  // namespace miaoyu::app
