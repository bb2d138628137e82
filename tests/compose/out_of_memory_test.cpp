// Choosing a template and previewing it when memory runs out part way: the
// program goes on, with a failed load or the preview as it was.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "compose/preview.hpp"
#include "support/allocation_failure.hpp"
#include "support/road_fixture.hpp"

namespace miaoyu::compose {
namespace {

using support::plain_bmp;

class OutOfMemoryTest : public support::RoadFixture {};

// Every step of a choice needs less than the largest block, so some limits
// fail the read, some the decode, some a board, and the largest none.
constexpr std::size_t kLimits[] = {std::size_t{16} << 10, std::size_t{128} << 10, std::size_t{400} << 10,
                                   std::size_t{600} << 10, std::size_t{4} << 20};

TEST_F(OutOfMemoryTest, AChoiceLoadsWholeOrFailsAsAMissingFileWould) {
  const std::string bytes = plain_bmp(300, 400, 0x4080C0);  // 360 kB, decoded to 480 kB
  const int big = add_template("big.bmp", "big.bmp", bytes);
  const int small = add_template("small.bmp", "small.bmp", plain_bmp(30, 20, 0x4080C0));
  bool failed_some = false;
  for (const std::size_t limit : kLimits) {
    SCOPED_TRACE(limit);
    choose(small);
    {
      const support::FailLargeAllocations no_memory(limit);
      ASSERT_NO_THROW(choose(big));
    }
    if (work_.width() == 0) {
      failed_some = true;
      EXPECT_EQ(work_.height(), 0);
      EXPECT_EQ(work_.background_picture(), "");
      EXPECT_EQ(preview_board_.background_picture(), "");
    } else {
      EXPECT_EQ(work_.width(), 300);
      EXPECT_EQ(work_.height(), 400);
      EXPECT_TRUE(work_.background_picture() == bytes);
      EXPECT_TRUE(preview_board_.background_picture() == bytes);
    }
    choose(small);
    EXPECT_EQ(work_.width(), 30) << "the next choice works again";
  }
  EXPECT_TRUE(failed_some);
  EXPECT_EQ(work_.width(), 30);
}

TEST_F(OutOfMemoryTest, APreviewWithoutMemoryLeavesTheProgramRunning) {
  choose(add_template("big.bmp", "big.bmp", plain_bmp(300, 400, 0x4080C0)));
  captions_.lines = {"one", "two", "three"};
  for (const std::size_t limit : kLimits) {
    const support::FailLargeAllocations no_memory(limit);
    EXPECT_NO_THROW(preview(list_, captions_, work_, preview_board_, information_)) << limit;
  }
  preview(list_, captions_, work_, preview_board_, information_);
  EXPECT_EQ(work_.capture_picture(), preview_board_.background_picture()) << "a later preview works";
  EXPECT_TRUE(information_.shown.empty());
}

}  // namespace
}  // namespace miaoyu::compose
