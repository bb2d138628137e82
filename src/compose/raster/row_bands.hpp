// Whole-picture passes over large pictures (a capture's encoding, the
// preview's shrink) are bound by memory bandwidth, which one core alone does
// not use up; split into bands of rows, they run on a few threads at once.
#pragma once

#include <cstdint>
#include <functional>

namespace miaoyu::compose {

// Runs work(first, end) over bands of rows that together make [0, rows),
// each band once, and returns when all are done. Every band has at least
// 2^20 pixels, so a pass over fewer than 2^21 stays on the calling thread, as
// does any band no thread could be started for. An exception from any band is rethrown here,
// after every band has ended.
void for_row_bands(int rows, std::uint64_t pixels, const std::function<void(int first, int end)>& work);

}  // namespace miaoyu::compose
