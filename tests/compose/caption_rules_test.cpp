#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "compose/caption_top.hpp"
#include "compose/centring.hpp"

namespace miaoyu::compose {
namespace {

TEST(CentringTest, HalvesTheDifferenceAndTruncatesTowardZero) {
  struct Case {
    int board_width, text_width, x;
  };
  const Case cases[] = {
      {300, 120, 90},
      {301, 120, 90},
      {300, 305, -2},
      {300, 307, -3},
      {300, 0, 150},
      {301, 0, 150},
      {0, 0, 0},
      {0, INT_MAX, -1073741823},
      {32627, INT_MAX, -1073725510},
  };
  for (const auto& c : cases)
    EXPECT_EQ(centred_x(c.board_width, c.text_width), c.x) << c.board_width << " " << c.text_width;
}

TEST(CaptionTopTest, ReadsTheFoldedTextAsADecimal) {
  struct Case {
    std::string cell;
    int top;
  };
  const Case cases[] = {
      {"100", 100},
      {"\xA3\xB1\xA3\xB2\xA3\xB0", 120},  // "１２０"
      {"  +45px", 45},
      {"-7", -7},
      {"px", 0},
      {"", 0},
      {"3.9", 3},
      {"\xA3\xAD\xA3\xB5", -5},         // "－５"
      {"\xA1\xA1\xA3\xAB\xA3\xB8", 8},  // "　＋８": the ideographic space is a blank
      {"\t\n\v\f\r 12", 12},
      {"+-3", 0},
      {"- 3", 0},
      {"1\xA3\xB2"
       "3",
       123},  // full-width and ASCII digits mixed
      {"\xB0\xA1"
       "5",
       0},  // a Chinese character is no blank
      {"5\xB0\xA1"
       "5",
       5},
      {std::string("4\0"
                   "5",
                   3),
       4},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN},
      {"99999999999999999999999999", INT_MAX},
      {"-00000000000000000000000042", -42},
  };
  for (const auto& c : cases) EXPECT_EQ(caption_top(c.cell), c.top) << c.cell;
}

TEST(CaptionTopTest, FoldsOnlyTheFullWidthForms) {
  struct Case {
    std::string gbk, folded;
  };
  const Case cases[] = {
      {"\xA3\xB0\xA3\xB9", "09"},
      {"\xA3\xAB\xA3\xAD", "+-"},
      {"\xA3\xC1\xA3\xE1", "Aa"},
      {"\xA3\xA1\xA3\xFE", "!~"},
      {"\xA3\xA0", "\xA3\xA0"},  // below the full-width range: stays
      {"\xA1\xA1", " "},
      {"\xA1\xAB", "~"},
      {"\xA1\xEE\xA1\xEF", "**"},
      {"\xA1\xA2", "\xA1\xA2"},
      {"\xB0\xA1", "\xB0\xA1"},
      {"12\xA3", "12"},  // a lead byte at the end is dropped
      {"\xA3"
       "0",
       "\xA3"
       "0"},                       // a lead byte keeps its ASCII trail
      {"\xA3\xA3\xA3\xB1", "#1"},  // pairs are taken from the left
  };
  for (const auto& c : cases) EXPECT_EQ(fold_full_width(c.gbk), c.folded) << c.gbk;
}

}  // namespace
}  // namespace miaoyu::compose
