#include "compose/raster/row_bands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace miaoyu::compose {
namespace {

struct Bands {
  std::vector<std::pair<int, int>> spans;
  std::set<std::thread::id> threads;
};

Bands run(int rows, std::uint64_t pixels) {
  Bands bands;
  std::mutex mutex;
  for_row_bands(rows, pixels, [&](int first, int end) {
    const std::lock_guard lock(mutex);
    bands.spans.emplace_back(first, end);
    bands.threads.insert(std::this_thread::get_id());
  });
  return bands;
}

// The bands cover every row once, in order when sorted; small passes stay
// on the calling thread, large ones use at most one thread a band.
TEST(RowBandsTest, BandsCoverEveryRowOnce) {
  struct Case {
    int rows;
    std::uint64_t pixels;
  };
  const Case cases[] = {
      {0, 0},
      {1, 1},
      {3000, 1000},
      {3000, std::uint64_t{12} << 20},
      {1, std::uint64_t{12} << 20},
      {229, 12000000},
      {7, std::uint64_t{1} << 28},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.pixels << " pixels");
    Bands bands = run(c.rows, c.pixels);
    std::sort(bands.spans.begin(), bands.spans.end());
    int next = 0;
    for (const auto& [first, end] : bands.spans) {
      EXPECT_EQ(first, next);
      EXPECT_LE(first, end);
      next = end;
    }
    EXPECT_EQ(next, c.rows);
    EXPECT_EQ(bands.threads.size(), bands.spans.size());
    if (c.pixels < (std::uint64_t{1} << 21)) {
      EXPECT_EQ(bands.spans.size(), 1u);
      EXPECT_EQ(*bands.threads.begin(), std::this_thread::get_id());
    }
  }
}

// A band's exception comes out of the call, and only after every other band
// has run to its end: none is left writing into memory the caller may free.
TEST(RowBandsTest, AFailingBandIsRethrownAfterAllBandsEnd) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned failing = 0; failing < std::min(cores, 4u); ++failing) {
    SCOPED_TRACE(failing);
    std::atomic<int> finished{0};
    std::atomic<unsigned> band{0};
    const auto pass = [&] {
      for_row_bands(400, std::uint64_t{400} << 20, [&](int, int) {
        if (band.fetch_add(1) == failing) throw std::runtime_error("band failed");
        std::this_thread::yield();
        ++finished;
      });
    };
    EXPECT_THROW(pass(), std::runtime_error);
    EXPECT_EQ(finished.load() + 1, static_cast<int>(band.load()));
  }
}

}  // namespace
}  // namespace miaoyu::compose
