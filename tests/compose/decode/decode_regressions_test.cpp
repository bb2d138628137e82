#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "compose/decode/picture_decoder.hpp"
#include "support/picture_fixtures.hpp"

namespace miaoyu::compose {
namespace {

struct Size {
  int width;
  int height;
};

// Inputs that once crashed a decoder, stalled it or made it allocate
// gigabytes under the fuzzer or bench/hostile_pictures.py, with what each
// must now give: its picture's size, or a failed load.
std::map<std::string, std::optional<Size>> expected_results() {
  return {
      {"bmp-rle8-16384-square-ending-after-one-run", std::nullopt},
      // A few bytes of run-length data may legally stand for a picture at the pixel cap.
      {"bmp-rle8-allocated-before-size-check", Size{67108864, 4}},
      {"gif-65535-square-screen-one-pixel-frame", std::nullopt},
      {"jpeg-arithmetic-1000-empty-scans-each-decoded.jpg", std::nullopt},
      {"jpeg-progressive-100-extra-scans-each-decoded.jpg", std::nullopt},
      {"pcx-65535-square-4-kb-of-runs", std::nullopt},
      {"png-itxt-length-past-end-allocated-2gb.png", std::nullopt},
      {"png-ztxt-length-past-end-allocated-1.5gb.png", std::nullopt},
      {"webp-animation-16383-square-canvas-one-pixel-frame", std::nullopt},
      {"webp-lossless-16383-square-header-only", std::nullopt},
      {"webp-lossy-16383-square-header-only", std::nullopt},
  };
}

TEST(DecodeRegressions, EveryFileGivesItsExpectedResult) {
  const std::filesystem::path folder = std::filesystem::path(MIAOYU_FIXTURES) / "regressions";
  const auto expected = expected_results();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    const auto it = expected.find(name);
    EXPECT_NE(it, expected.end()) << name << " has no expected result here";
    const auto decoded = decode_picture(support::read_fixture("regressions/" + name));
    if (it == expected.end()) continue;
    EXPECT_EQ(decoded.has_value(), it->second.has_value()) << name;
    if (decoded && it->second) {
      EXPECT_EQ(decoded->pixels.width(), it->second->width) << name;
      EXPECT_EQ(decoded->pixels.height(), it->second->height) << name;
    }
  }
  for (const auto& [name, result] : expected) {
    EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
  }
}

}  // namespace
}  // namespace miaoyu::compose
