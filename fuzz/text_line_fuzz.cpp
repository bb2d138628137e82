// Arbitrary caption lines through Text width and Draw text at on a small
// work board, in the caption's two passes, with fonts varied by the input.
// Every line must measure the same each time, never below zero, and drawing
// must keep the board's picture opaque.
//
// The first byte chooses the font and how the rest is read: as the GBK and
// GB18030 bytes a caption box gives, as UTF-8, or byte by byte from an
// alphabet of the characters that shaping treats specially (joiners,
// selectors, skin tones, flags, keycaps, marks, right-to-left letters and
// bidirectional controls), so that the fuzzer meets their sequences often.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/gbk.hpp"
#include "compose/board.hpp"
#include "compose/text/font_value.hpp"

namespace {

using namespace miaoyu;
using namespace miaoyu::compose;

void check(bool holds) {
  if (!holds) __builtin_trap();
}

constexpr std::array<char32_t, 48> kAlphabet = {
    U'a',          U' ',          U'1',          U'#',          U'\u5999',     U'\u3002',     U'\u00E9',
    U'e',          U'\u0301',     U'\u0308',     U'\u200D',     U'\u200C',     U'\u200B',     U'\uFE0F',
    U'\uFE0E',     U'\u20E3',     U'\u0628',     U'\u0644',     U'\u0627',     U'\u0645',     U'\u064E',
    U'\u05D0',     U'\u05D1',     U'\u05B8',     U'\u202E',     U'\u202C',     U'\u2067',     U'\u2069',
    U'(',          U']',          U'\u0661',     U'\u2764',     U'\U0001F602', U'\U0001F468', U'\U0001F469',
    U'\U0001F467', U'\U0001F44D', U'\U0001F3FD', U'\U0001F3FB', U'\U0001F1E8', U'\U0001F1F3', U'\U0001F3F4',
    U'\U000E0067', U'\U000E007F', U'\U0001F3F3', U'\U0001F308', U'\t',         U'\uFFFD',
};

FontValue font_of(std::uint8_t b) {
  FontValue f = caption_font();
  constexpr std::array<int, 4> kAngles = {0, 900, 450, 1234};
  f.angle = kAngles[b & 3u];
  f.italic = (b & 4u) != 0;
  f.underline = (b & 8u) != 0;
  f.strike_out = (b & 8u) != 0;
  if ((b & 16u) != 0) f.name = kSongTi;
  if ((b & 32u) != 0) f.size = 40;
  return f;
}

std::string line_of(std::uint8_t mode, std::string_view rest) {
  switch (mode % 3) {
    case 0:
      return std::string{rest};
    case 1:
      return utf8_to_gbk(rest);
    default: {
      std::u32string text;
      for (char c : rest) text.push_back(kAlphabet[static_cast<std::uint8_t>(c) % kAlphabet.size()]);
      return encode_gbk(text);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 512) return 0;
  const std::string line = line_of(static_cast<std::uint8_t>(data[0] >> 6),
                                   std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  Board board(PictureLayout::kTile, 96, 40);
  board.set_font(font_of(data[0]));
  board.set_auto_redraw(true);
  const int width = board.text_width(line);
  check(width >= 0);
  check(board.text_width(line) == width);

  const int x = static_cast<int>((board.width() - static_cast<double>(width)) / 2);
  board.set_text_colour(0x000000);
  board.draw_text_at(x, 12, line);
  board.set_text_colour(0xFFFFFF);
  board.draw_text_at(x - 1, 11, line);

  check(!board.capture_picture().empty());
  const Raster& shown = board.screen();
  for (std::size_t i = 0; i < shown.pixel_count(); ++i) check(shown.data()[i] >> 24 == 0xFFu);
  return 0;
}
