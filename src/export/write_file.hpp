// Write file: puts the export's bytes on disk, all or nothing.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace miaoyu::exporting {

// The system calls that carry the bytes to disk, as virtual functions so a
// test can make one of them fail, or the process die, part way. The base
// class makes the calls.
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  // A new file without a name in the folder (O_TMPFILE), open for writing.
  virtual int open_unnamed(const char* folder);
  virtual ssize_t write(int fd, const void* data, std::size_t size);
  virtual int fsync(int fd);
  // Gives the unnamed file open as `fd` the name `to`.
  virtual int link(int fd, const char* to);
  virtual int rename(const char* from, const char* to);
};

FileCalls& system_file_calls();

// Replaces the file at the native path by exactly the bytes. They go to a
// new file without a name in the same folder, are flushed to disk, and that
// file is named and renamed over the old one, so readers see the old file or
// the new one, never a part, and a process killed before the rename leaves at
// most a named temporary file, which the next call removes. Where the file
// system has no unnamed files, a named temporary file takes its place.
// Temporary files of this same path left by an earlier, killed writer are
// removed first; nothing else is.
// False, with nothing on disk changed and no temporary file left, for an
// empty path, a folder or other non-file in the file's place, an existing
// file this process may not write, one another opener holds a lock on
// (share mode none: we take an exclusive flock), and any failed write,
// flush, link or rename.
bool write_file(const std::string& native_path, std::string_view bytes, FileCalls& calls = system_file_calls());

}  // namespace miaoyu::exporting
