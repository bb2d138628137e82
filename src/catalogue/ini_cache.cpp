#include "catalogue/ini_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "catalogue/file_descriptor.hpp"

namespace miaoyu::catalogue {
namespace {

std::string too_large() { return "larger than " + std::to_string(kMaxIniFileSize) + " bytes"; }

// Reads to the end, however the file changes meanwhile, but never more than
// one byte beyond the size limit.
bool read_all(int fd, std::size_t expected, std::string& bytes, std::string& problem) {
  bytes.resize(std::min(expected, kMaxIniFileSize) + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > kMaxIniFileSize) {
        problem = too_large();
        return false;
      }
      bytes.resize(std::min(bytes.size() * 2, kMaxIniFileSize + 1));
    }
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      problem = std::strerror(errno);
      return false;
    }
    if (got == 0) {
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return true;
}

// Whether any later change must give the file another change time: its last
// change lies further behind the clock's reading than the coarsest step of
// the file systems' time stamps (two seconds, FAT's).
bool settled(const struct stat& st, const timespec& now) {
  constexpr time_t kCoarsestStamp = 2;
  const timespec& changed = st.st_ctim;
  const time_t seconds = now.tv_sec - kCoarsestStamp;
  return changed.tv_sec < seconds || (changed.tv_sec == seconds && changed.tv_nsec < now.tv_nsec);
}

IniCache::Stamp stamp_of(const struct stat& st) {
  return IniCache::Stamp{st.st_dev,          st.st_ino,         st.st_size,        st.st_mtim.tv_sec,
                         st.st_mtim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

}  // namespace

IniCache& IniCache::shared() {
  static IniCache cache;
  return cache;
}

std::uint64_t IniCache::parse_count() const {
  const std::lock_guard lock(mutex_);
  return parses_;
}

IniCache::Lookup IniCache::get(std::string_view path) {
  const std::lock_guard lock(mutex_);
  const auto cached = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == path; });
  const auto forget = [&] {
    if (cached != entries_.end()) {
      entries_.erase(cached);
    }
  };
  // Read before the file is looked at: a change after this reading gets a
  // change time no earlier than this reading's step of the file's stamps.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);

  path_.assign(path);
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    Lookup failed{nullptr, std::strerror(errno)};
    forget();
    return failed;
  }
  if (cached != entries_.end() && !cached->unsettled_hash && cached->stamp == stamp_of(st)) {
    std::rotate(entries_.begin(), cached, cached + 1);
    return Lookup{entries_.front().file, {}};
  }

  // A FIFO or device must not block the open; O_NONBLOCK means nothing for
  // the regular files that are read.
  const FileDescriptor fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  Lookup result;
  std::optional<std::size_t> unsettled;
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
    result.problem = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    result.problem = "not a regular file";
  } else if (static_cast<std::uint64_t>(st.st_size) > kMaxIniFileSize) {
    result.problem = too_large();
  } else if (std::string bytes; read_all(fd.get(), static_cast<std::size_t>(st.st_size), bytes, result.problem)) {
    const bool was_unsettled = cached != entries_.end() && cached->unsettled_hash;
    std::optional<std::size_t> hash;
    if (was_unsettled || !settled(st, now)) {
      hash = std::hash<std::string>{}(bytes);
    }
    if (!settled(st, now)) {
      unsettled = hash;
    }
    if (was_unsettled && cached->unsettled_hash == hash) {
      result.file = cached->file;
    } else {
      result.file = std::make_shared<const IniFile>(std::move(bytes));
      ++parses_;
    }
  }
  if (!result.file) {
    forget();
    return result;
  }
  Entry entry{path_, stamp_of(st), std::move(unsettled), result.file};
  if (cached != entries_.end()) {
    *cached = std::move(entry);
    std::rotate(entries_.begin(), cached, cached + 1);
  } else {
    entries_.insert(entries_.begin(), std::move(entry));
    if (entries_.size() > kMaxEntries) {
      entries_.pop_back();
    }
  }
  return result;
}

}  // namespace miaoyu::catalogue
