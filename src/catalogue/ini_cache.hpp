// Parsed INI files by path. Every lookup looks at the file on disk, and the
// file is parsed again only when its size, modification or change time, or
// identity (device and inode) has changed: the change time also catches a
// rewrite that restored the modification time (cp -p, touch -r).
//
// A change is stamped with a coarse clock (a kernel tick; up to two seconds
// on some file systems), so a file changed again within the same step may
// keep every stamp. A file whose change time is not older than such a step
// before the clock's reading is therefore read again at every lookup until it
// is, and parsed again only when a 64-bit hash of its bytes differs from that
// of the bytes read before.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/ini_file.hpp"

namespace miaoyu::catalogue {

class IniCache {
 public:
  struct Lookup {
    // Null when the path names no readable regular file of at most
    // kMaxIniFileSize bytes; problem then says why.
    std::shared_ptr<const IniFile> file;
    std::string problem;
  };

  // What tells one version of a file from another.
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t mtime_seconds = 0;
    std::int64_t mtime_nanoseconds = 0;
    std::int64_t ctime_seconds = 0;
    std::int64_t ctime_nanoseconds = 0;
    bool operator==(const Stamp&) const = default;
  };

  // The cache that read_ini_value uses.
  static IniCache& shared();

  Lookup get(std::string_view path);

  // How many times a file has been parsed, for tests.
  std::uint64_t parse_count() const;

 private:
  struct Entry {
    std::string path;
    Stamp stamp;
    // The hash of the bytes read, kept only while a change may yet leave the
    // stamp as it is (see above).
    std::optional<std::size_t> unsettled_hash;
    std::shared_ptr<const IniFile> file;
  };

  // Few files are ever read; the least recently used is dropped beyond this.
  static constexpr std::size_t kMaxEntries = 4;

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;  // most recently used first
  std::string path_;            // NUL-terminated copy for the system calls
  std::uint64_t parses_ = 0;
};

}  // namespace miaoyu::catalogue
