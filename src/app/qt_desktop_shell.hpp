// The desktop shell through Qt, which hands both requests to the desktop's
// opener (xdg-open): a folder as a file:// address, a web address as it is.
#pragma once

#include "export/desktop_shell.hpp"

namespace miaoyu::app {

class QtDesktopShell final : public exporting::DesktopShell {
 public:
  void explore_folder(const std::string& native_folder) override;
  void open_address(const std::string& address) override;
};

}  // namespace miaoyu::app
