// The information box as a Qt message box: no owner window, modal for the
// whole program, titled "信息：", no icon and one OK button. While it is up
// the pointer is the normal one, even within a busy routine.
#pragma once

#include "compose/information_box.hpp"

namespace miaoyu::app {

class QtInformationBox final : public compose::InformationBox {
 public:
  void show_information(std::string_view text) override;
};

}  // namespace miaoyu::app
