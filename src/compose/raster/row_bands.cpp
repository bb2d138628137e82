#include "compose/raster/row_bands.hpp"

#include <algorithm>
#include <exception>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

namespace miaoyu::compose {
namespace {

// Starting a thread costs tens of microseconds; a band this large takes
// milliseconds.
constexpr std::uint64_t kPixelsPerBand = std::uint64_t{1} << 20;
// Memory bandwidth is shared: more bands than this gain nothing.
constexpr unsigned kMaxBands = 4;

}  // namespace

void for_row_bands(int rows, std::uint64_t pixels, const std::function<void(int first, int end)>& work) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const auto by_size = static_cast<unsigned>(std::min<std::uint64_t>(pixels / kPixelsPerBand, kMaxBands));
  const auto most = static_cast<unsigned>(std::max(rows, 1));
  const int bands = static_cast<int>(std::clamp(std::min(cores, by_size), 1u, most));
  const auto band_start = [&](int band) { return static_cast<int>(static_cast<std::int64_t>(rows) * band / bands); };

  std::vector<std::future<void>> others;
  others.reserve(static_cast<std::size_t>(bands - 1));
  std::exception_ptr failure;
  for (int band = 1; band < bands; ++band) {
    const int first = band_start(band);
    const int end = band_start(band + 1);
    try {
      others.push_back(std::async(std::launch::async, [&work, first, end] { work(first, end); }));
    } catch (const std::system_error&) {
      // No thread to be had: the band runs here instead.
      try {
        work(first, end);
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
    }
  }
  try {
    work(0, band_start(1));
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  for (auto& other : others) {
    try {
      other.get();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace miaoyu::compose
