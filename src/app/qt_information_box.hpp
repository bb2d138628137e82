// The information box as a Qt message box: no owner window, modal for the
// whole program, titled "信息：", no icon and one OK button.
#pragma once

#include "compose/information_box.hpp"

namespace miaoyu::app {

class QtInformationBox final : public compose::InformationBox {
 public:
  void show_information(std::string_view text) override;
};

}  // namespace miaoyu::app
