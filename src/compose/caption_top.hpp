// A caption line's top, read from a cell of the template list.
#pragma once

#include <string_view>

#include "catalogue/text.hpp"

namespace miaoyu::compose {

// The cell's text with the full-width forms a catalogue writer may type
// folded to ASCII: lead byte 0xA3 with a trail of 0xA1 to 0xFE becomes
// trail & 0x7F, the ideographic space a space, 0xA1 0xAB a tilde, 0xA1 0xEE
// and 0xA1 0xEF an asterisk. Other double-byte characters stay; a lead
// byte at the very end is dropped.
Text fold_full_width(std::string_view gbk);

// The folded text read as a decimal integer, whatever the locale: leading
// white space skipped, one optional sign, the digits up to the first
// non-digit; no digits give 0. Values beyond 32 bits are held at the
// 32-bit limits.
int caption_top(std::string_view cell);

}  // namespace miaoyu::compose
