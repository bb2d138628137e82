/*
 * Reads the top of a caption line from a template-list cell. fold_full_width first walks the GBK
 * bytes as single bytes or lead-trail pairs and maps the full-width forms a writer may type onto
 * ASCII. caption_top then parses the folded text as a signed decimal and clamps the result to int.
 */
#include "compose/caption_top.hpp"

#include <cstdint>
#include <limits>

namespace miaoyu::compose {
namespace {

unsigned char byte_at(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

// The single byte a double-byte character folds to, or 0 when it stays.
unsigned char folded(unsigned char lead, unsigned char trail) {
  // Masking the trail gives the ASCII byte: 0xA3 0xB1 has trail 0xB1, and 0xB1 & 0x7F is 0x31, the
  // digit '1'.
  if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) return trail & 0x7F;
  if (lead == 0xA1) {
    switch (trail) {
      case 0xA1:
        return ' ';
      case 0xAB:
        return '~';
      case 0xEE:
      case 0xEF:
        return '*';
      default:
        break;
    }
  }
  return 0;
}

bool is_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

}  // namespace

Text fold_full_width(std::string_view gbk) {
  Text out;
  out.reserve(gbk.size());
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    const unsigned char c = byte_at(gbk, i);
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    // A lead byte with no trail after it is dropped, not copied.
    if (i + 1 == gbk.size()) break;
    const unsigned char trail = byte_at(gbk, i + 1);
    if (trail == 0) {
      // Not a double-byte character: the lead byte stands alone.
      out += static_cast<char>(c);
      continue;
    }
    if (const unsigned char single = folded(c, trail)) {
      out += static_cast<char>(single);
    } else {
      out += static_cast<char>(c);
      out += static_cast<char>(trail);
    }
    ++i;
  }
  return out;
}

int caption_top(std::string_view cell) {
  const Text text = fold_full_width(cell);
  std::size_t i = 0;
  while (i < text.size() && is_space(byte_at(text, i))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Growth stops just past the 32-bit range, so no digit string overflows.
  constexpr std::int64_t kCap = std::int64_t{1} << 32;
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Once value reaches 2^32, later digits are ignored, because the result is already past int's
    // range and is clamped below. For "-99999999999", value stops growing at 9999999999, is
    // negated, and returns INT_MIN.
    if (value < kCap) value = value * 10 + (text[i] - '0');
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace miaoyu::compose
