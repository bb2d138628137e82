// Measuring and drawing GBK texts: lines shaped with HarfBuzz and ordered
// with FriBidi, glyphs from FreeType faces that fontconfig finds.
#pragma once

#include <memory>
#include <string_view>

#include "compose/raster/raster.hpp"
#include "compose/text/font_value.hpp"

namespace miaoyu::compose {

inline constexpr int kDefaultDpi = 96;

class TextRenderer {
 public:
  // One renderer for the process. Opening a face means reading and parsing
  // its font file (tens of megabytes for the Chinese faces) and fontconfig's
  // configuration takes a scan of every installed font, so faces, their
  // shaping data and rendered glyphs are loaded once and kept; they depend
  // only on the font value and the text, never on a board.
  static TextRenderer& instance();

  // Sizes give a character height of round(|size| * dpi / 72) pixels, held
  // to 1..2048; size 0 means 12 points, and a dpi of 0 or less means 96.
  // Control characters (below U+0020, U+007F to U+009F) take no room and
  // draw nothing.

  // The line's width as drawn: the sum of its shaped glyphs' advances
  // (whole pixels from hinted metrics, no kerning); 0 for "". A line is
  // split into runs by direction, script and the face that has each
  // character, shaped (joining, marks, emoji sequences), and its runs put
  // in visual order for right-to-left text.
  int text_width(std::string_view gbk, const FontValue& font, int dpi = kDefaultDpi);

  // The face's height: ascent plus descent, in pixels.
  int cell_height(const FontValue& font, int dpi = kDefaultDpi);

  // Draws the text with its cell's top-left at (x, y): the baseline lies the
  // face's ascent below y. Grey anti-aliased coverage is blended in `colour`
  // (0x00BBGGRR) over the pixels, alpha included, so an opaque raster stays
  // opaque; nothing else changes. A glyph its font gives in colour (emoji)
  // is drawn in its own colours multiplied by `colour`: in white as it is,
  // in black as its shape, which makes the caption's shadow. Clipped to the raster at every edge,
  // negative coordinates included. "" draws nothing. A nonzero angle turns
  // the cell counter-clockwise about (x, y). Gives the rows it may have
  // changed.
  RowSpan draw_text(Raster& target, int x, int y, std::string_view gbk, const FontValue& font, Colour colour,
                    int dpi = kDefaultDpi);

  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

 private:
  TextRenderer();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace miaoyu::compose
