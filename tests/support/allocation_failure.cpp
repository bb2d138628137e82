/*
 * Replaces the global operator new and delete of the test executable with malloc and free, with a
 * size threshold held in an atomic. A FailLargeAllocations sets that threshold and clears the
 * refusal count when it is built, and lifts the threshold when it is destroyed. Requests at or
 * above the threshold get null, or std::bad_alloc from the throwing forms, and each one is counted
 * for refused().
 */
#include "support/allocation_failure.hpp"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace miaoyu::support {
namespace {

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
std::atomic<std::size_t> fail_from{kNoLimit};
std::atomic<std::size_t> refusals{0};

void* allocate(std::size_t size) noexcept {
  // Relaxed ordering is enough: the threshold and the count are single values, with no other data
  // published alongside them.
  if (size >= fail_from.load(std::memory_order_relaxed)) {
    refusals.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
  }
  // Asking for 1 byte when 0 is requested keeps malloc from returning null, which would look like
  // a refusal.
  return std::malloc(size == 0 ? 1 : size);
}

void* allocate_or_throw(std::size_t size) {
  void* p = allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

FailLargeAllocations::FailLargeAllocations(std::size_t from_bytes) {
  refusals = 0;
  fail_from = from_bytes;
}

FailLargeAllocations::~FailLargeAllocations() { fail_from = kNoLimit; }

std::size_t FailLargeAllocations::refused() const { return refusals; }

}  // namespace miaoyu::support

// Every form the program uses, so that each block is freed by the allocator
// that made it (the sanitizers check that pairing).
void* operator new(std::size_t size) { return miaoyu::support::allocate_or_throw(size); }
void* operator new[](std::size_t size) { return miaoyu::support::allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return miaoyu::support::allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return miaoyu::support::allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
