#include "app/gui_font.hpp"

#include <QStringList>

namespace miaoyu::app {

QFont gui_font() {
  QFont font;
  // Half-width Latin first, as the layout has it; then the proportional
  // faces of the same families; then whatever the platform offers, which
  // fontconfig completes per character.
  QStringList families = {QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("WenQuanYi Zen Hei Mono"),
                          QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")};
  families.append(font.families());
  font.setFamilies(families);
  font.setPixelSize(kGuiFontPixels);
  font.setWeight(QFont::Normal);
  font.setStyle(QFont::StyleNormal);
  return font;
}

}  // namespace miaoyu::app
