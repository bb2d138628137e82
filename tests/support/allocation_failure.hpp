// Memory running out, on demand: while a FailLargeAllocations lives, every
// operator new of at least the given size throws std::bad_alloc, as when a
// large picture no longer fits. Smaller allocations go on working, so the
// test itself can still run. Linking a test that uses it replaces the
// global operator new and delete of that test executable.
#pragma once

#include <cstddef>

namespace miaoyu::support {

class FailLargeAllocations {
 public:
  explicit FailLargeAllocations(std::size_t from_bytes);
  FailLargeAllocations(const FailLargeAllocations&) = delete;
  FailLargeAllocations& operator=(const FailLargeAllocations&) = delete;
  ~FailLargeAllocations();

  // How many allocations were turned down so far: none means the code under
  // test never asked for that much memory.
  std::size_t refused() const;
};

}  // namespace miaoyu::support
