// The complete wiring of the main window's events to the program's handlers.
#pragma once

#include "app/main_window.hpp"

namespace miaoyu::app {

void wire_events(MainWindow& window);

}  // namespace miaoyu::app
