// The provider notice `标签4`: who provides the tool and where, shown as a
// simple link. It lights up while the pointer moves over it, goes dark again
// over the bare window, and a left press opens the provider's page.
#pragma once

#include <string_view>

#include "catalogue/text.hpp"

#include "compose/raster/raster.hpp"
#include "export/desktop_shell.hpp"

namespace miaoyu::app {

// The provider's host, shown in the notice; the address adds the scheme.
inline constexpr std::string_view kProviderHost = "yunduowu.example";
inline constexpr std::string_view kProviderAddress = "http://yunduowu.example";

inline constexpr compose::Colour kNoticeRestColour = 0x000000;   // black
inline constexpr compose::Colour kNoticeHoverColour = 0x808000;  // teal: red 0, green 128, blue 128

// The notice's text, GBK.
Text provider_notice_text();

// What the handlers need of the label: setting its background colour stores
// it and repaints the whole label, also when the colour is the one it has.
class NoticeLabel {
 public:
  virtual ~NoticeLabel() = default;
  virtual void set_background_colour(compose::Colour colour) = 0;
};

// Mouse moved over the notice.
void set_hover_colour(NoticeLabel& notice);
// Mouse moved over the main window's bare client area.
void reset_notice_colour(NoticeLabel& notice);
// Left button pressed over the notice.
void open_provider_page(exporting::DesktopShell& shell);

}  // namespace miaoyu::app
