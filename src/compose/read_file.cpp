#include "compose/read_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "catalogue/file_descriptor.hpp"

namespace miaoyu::compose {
namespace {

// Reads until `bytes` holds `want` bytes or the file ends; false on a read
// error. Bytes already held stay.
bool read_into(int fd, std::string& bytes, std::size_t want) {
  std::size_t got = bytes.size();
  bytes.resize(want);
  while (got < want) {
    const ssize_t n = ::read(fd, bytes.data() + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return true;
}

std::string read_opened(int fd, std::size_t first_count, bool (*starts_well)(std::string_view)) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      static_cast<std::uint64_t>(st.st_size) > kMaxPictureFileBytes || ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    return {};
  }
  std::string bytes;
  if (starts_well != nullptr && (!read_into(fd, bytes, first_count) || !starts_well(bytes))) return {};
  // Reads to the end, so a file that grew since fstat still comes whole, as
  // long as it stays within the limit. One spare byte lets the read that
  // sees the end happen without growing.
  constexpr std::size_t kMax = kMaxPictureFileBytes;
  std::size_t want = std::max(static_cast<std::size_t>(st.st_size), bytes.size()) + 1;
  for (;;) {
    if (!read_into(fd, bytes, want)) return {};
    if (bytes.size() < want) return bytes;
    if (bytes.size() > kMax) return {};
    want = std::min(want * 2, kMax + 1);
  }
}

std::string read_checked(const std::string& native_path, std::size_t first_count,
                         bool (*starts_well)(std::string_view)) {
  if (native_path.empty()) return {};
  const FileDescriptor file(::open(native_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.valid()) return {};
  try {
    return read_opened(file.get(), first_count, starts_well);
  } catch (const std::bad_alloc&) {
    // The file fits the limit but not in the memory left: the same as an
    // unreadable file, never the end of the program.
    return {};
  }
}

}  // namespace

std::string read_file(const std::string& native_path) { return read_checked(native_path, 0, nullptr); }

std::string read_file_if_start(const std::string& native_path, std::size_t first_count,
                               bool (*starts_well)(std::string_view first_bytes)) {
  return read_checked(native_path, first_count, starts_well);
}

}  // namespace miaoyu::compose
