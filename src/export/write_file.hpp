// Write file: puts the export's bytes on disk, all or nothing.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace miaoyu::exporting {

// The system calls that carry the bytes to disk, as virtual functions so a
// test can make one of them fail part way. The base class makes the calls.
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual ssize_t write(int fd, const void* data, std::size_t size);
  virtual int fsync(int fd);
  virtual int rename(const char* from, const char* to);
};

FileCalls& system_file_calls();

// Replaces the file at the native path by exactly the bytes. They go to a
// new file beside it, are flushed to disk, and that file is renamed over
// the old one, so readers see the old file or the new one, never a part.
// False, with nothing on disk changed and no temporary file left, for an
// empty path, a folder or other non-file in the file's place, an existing
// file this process may not write, one another opener holds a lock on
// (share mode none: we take an exclusive flock), and any failed write,
// flush or rename.
bool write_file(const std::string& native_path, std::string_view bytes, FileCalls& calls = system_file_calls());

}  // namespace miaoyu::exporting
