// The caption boxes 编辑框1 to 编辑框3 as the routines read them: each box's
// text, encoded to GBK at the moment it is read.
#pragma once

#include <QLineEdit>
#include <array>

#include "compose/caption_boxes.hpp"

namespace miaoyu::app {

class QtCaptionBoxes final : public compose::CaptionBoxes {
 public:
  // The boxes may be created after this object; they are looked up when read.
  explicit QtCaptionBoxes(const std::array<QLineEdit*, kLines>& boxes) : boxes_(boxes) {}

  Text caption(int line) const override;

 private:
  const std::array<QLineEdit*, kLines>& boxes_;
};

}  // namespace miaoyu::app
