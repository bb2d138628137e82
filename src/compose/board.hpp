// A drawing board: a raster canvas with a 1-pixel frame, a background colour
// and picture, and a persistent picture that receives drawing while
// auto-redraw is on. The widget that shows a board only paints screen().
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compose/picture_bytes.hpp"
#include "compose/picture_layout.hpp"
#include "compose/raster/raster.hpp"
#include "compose/text/font_value.hpp"

namespace miaoyu::compose {

// The classic control-face colour; a desktop palette may give another.
inline constexpr Colour kControlFace = 0xF0F0F0;
// Width and Height are held to this range.
inline constexpr int kMaxBoardSide = 32627;

class Board {
 public:
  Board(PictureLayout layout, int width, int height, Colour background = kControlFace, int dpi = 96);

  // Outer size, frame included; the drawing area is 2 pixels smaller each way.
  int width() const { return width_; }
  int height() const { return height_; }
  void set_width(int width);
  void set_height(int height);

  Colour background_colour() const { return background_; }
  void set_background_colour(Colour colour);

  // Keeps a copy of the bytes and repaints. Bytes that do not decode are
  // dropped by that paint, so reading back gives "". With auto-redraw on,
  // the persistent picture starts afresh from the background.
  const std::string& background_picture() const { return picture_.bytes(); }
  void set_background_picture(std::string bytes);
  // The same for bytes handed on as a value: their pixels are used when
  // known, and the bytes decoded otherwise.
  void set_background_picture(PictureBytes picture);
  // What the board keeps: empty, or bytes with their pixels.
  const PictureBytes& background_value() const { return picture_; }

  bool auto_redraw() const { return auto_redraw_; }
  void set_auto_redraw(bool on);

  Colour text_colour() const { return text_colour_; }
  void set_text_colour(Colour colour) { text_colour_ = colour; }
  const FontValue& font() const { return font_; }
  void set_font(FontValue font) { font_ = std::move(font); }

  // Repaints the drawing area with the background; font, colours and
  // auto-redraw stay.
  void clear();

  int text_width(std::string_view text) const;
  // The text's cell top-left at (x, y) of the drawing area, in the text colour.
  void draw_text_at(int x, int y, std::string_view text);

  // The persistent picture as BMP bytes, or with auto-redraw off the board's
  // current appearance.
  std::string capture_picture();
  // The same picture as a value whose bytes are made when asked for.
  PictureBytes capture();

  // What the board's widget paints inside the frame: at least 1 x 1, of the
  // drawing area's size otherwise.
  //
  // A drawing area of more than kMaxPixels cannot be held: such a board
  // shows, and captures, a single pixel of the background colour, and drawing
  // on it is dropped, as on a board whose picture failed to load. Its
  // persistent picture waits, untouched, for a size that can be held.
  const Raster& screen();

  // The drawing area laid out afresh over device_width x device_height
  // pixels, for a screen with more pixels than the board has: the background
  // colour and picture at the screen's own resolution. Nothing while the board
  // shows more than its background (auto-redraw on, or text drawn since the
  // background was painted), while its area is over the cap, for a size that
  // cannot be held, and for a picture that is not shrunk to fit the device's
  // pixels; the widget then shows screen() enlarged.
  std::optional<Raster> background_at(int device_width, int device_height) const;

  // Called after every change of what screen() shows.
  void set_on_change(std::function<void()> callback) { on_change_ = std::move(callback); }

 private:
  int area_width() const;
  int area_height() const;
  bool area_over_cap() const;
  Raster painted_background() const;
  void resize(int width, int height);
  // After a change of the background: the screen and any drawing start afresh.
  void restart_from_background();
  // The persistent picture at the drawing area's size, laid out anew if the
  // board was resized since it was last used.
  Raster& persistent_picture();
  Raster& drawing_target();
  void changed();

  PictureLayout layout_;
  int width_ = 0;
  int height_ = 0;
  int dpi_;
  Colour background_;
  Colour text_colour_ = 0x000000;
  FontValue font_;
  // Empty, or bytes whose pixels are known: shared with whoever handed
  // them on, or is handed them.
  PictureBytes picture_;
  bool auto_redraw_ = false;
  // Made when first needed, so that a size held only between setting the
  // Width and the Height never costs a raster. Empty while auto-redraw is off
  // or when the drawing starts afresh from the background.
  std::optional<Raster> persistent_;
  // Cleared: persistent_ shows the background again when next used.
  bool repaint_persistent_ = false;
  // The top-left part of persistent_ that every size since it was laid out
  // has kept; the rest shows the background at the next layout.
  int kept_width_ = 0;
  int kept_height_ = 0;
  // The rows of persistent_ that may differ from the background at its size,
  // in order and apart; the others show it exactly. Kept apart, so that
  // captions at the top and the bottom of a tall picture do not take in
  // every row between them.
  std::vector<RowSpan> drawn_;
  // Painted on demand: a board nobody looks at never pays for its screen.
  std::optional<Raster> screen_;
  // Text was drawn on screen_ with auto-redraw off.
  bool screen_drawn_on_ = false;
  std::function<void()> on_change_;
};

}  // namespace miaoyu::compose
