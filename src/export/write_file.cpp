#include "export/write_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <memory>

#include "catalogue/file_descriptor.hpp"

namespace miaoyu::exporting {
namespace {

constexpr int kTemporaryNameAttempts = 100;
constexpr std::string_view kTemporaryEnding = ".tmp";

// The file already at the path may be replaced: none is there, or it is a
// file we could open for writing and nobody else has locked. The returned
// descriptor keeps our lock until the replacement is in place; an invalid
// one with `allowed` set means there was no file.
struct Existing {
  bool allowed = false;
  FileDescriptor locked;
};

Existing check_existing(const std::string& path) {
  // O_NONBLOCK: a FIFO without a reader fails instead of waiting.
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file.valid()) return {errno == ENOENT, {}};
  struct stat st {};
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return {};
  return {true, std::move(file)};
}

std::size_t name_start(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A hidden name beside the file, unused until our open or link claims it:
// "." name "." pid "-" counter "-" attempt ".tmp".
std::string temporary_name(const std::string& path, int attempt) {
  static std::atomic<unsigned> counter{0};
  const std::size_t name_at = name_start(path);
  return path.substr(0, name_at) + "." + path.substr(name_at) + "." + std::to_string(::getpid()) + "-" +
         std::to_string(counter++) + "-" + std::to_string(attempt) + std::string(kTemporaryEnding);
}

// A number as std::to_string writes it: digits, no sign, no leading zero,
// and within the type; false otherwise.
template <typename Number>
bool take_number(std::string_view& text, Number& number) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || (text.front() == '0' && end - text.data() > 1)) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

bool take(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// The writer's pid when the name is exactly one temporary_name gives for
// `file_name`; 0 when it is not.
pid_t temporary_writer(std::string_view name, std::string_view file_name) {
  pid_t pid = 0;
  unsigned counter = 0, attempt = 0;
  if (!take(name, ".") || !take(name, file_name) || !take(name, ".") || !take_number(name, pid) || pid <= 0 ||
      !take(name, "-") || !take_number(name, counter) || !take(name, "-") || !take_number(name, attempt) ||
      name != kTemporaryEnding) {
    return 0;
  }
  return pid;
}

// Whether the process that wrote a temporary file is gone. A live process
// with that pid, or one we may not signal, counts as the writer: its file is
// kept. Our own pid, though, can only come from an earlier process that had
// it, since our own temporaries are locked while we write them.
bool writer_gone(pid_t pid) {
  if (pid == ::getpid()) return true;
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes what earlier writers of this path left when they were killed:
// regular files of exactly our naming pattern, whose writer is gone and that
// nobody holds a lock on (a writer in another pid namespace locks its file
// as we lock ours), and nothing else. Best effort: a failure leaves a file.
void remove_left_temporaries(const std::string& path) {
  const std::string file_name = path.substr(name_start(path));
  const int folder = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(folder), ::closedir);
  if (!listing) {
    ::close(folder);
    return;
  }
  while (const dirent* entry = ::readdir(listing.get())) {
    const pid_t writer = temporary_writer(entry->d_name, file_name);
    if (writer == 0 || !writer_gone(writer)) continue;
    const FileDescriptor file(
        ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat opened {
    }, named{};
    if (!file.valid() || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
      continue;
    }
    // Still the very file we locked under that name.
    if (::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino) {
      ::unlinkat(folder, entry->d_name, 0);
    }
  }
}

bool write_all(FileCalls& calls, int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = calls.write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The file the bytes go to, locked so that no other writer takes it for a
// left-over; `name` is empty while it has none.
struct Temporary {
  FileDescriptor file;
  std::string name;
};

// An unnamed file where the file system has them, otherwise a named one.
Temporary open_temporary(const std::string& path, FileCalls& calls) {
  Temporary temporary{FileDescriptor(calls.open_unnamed(folder_of(path).c_str())), {}};
  // The errors of a file system without unnamed files, or of a kernel
  // without the flag (it then reads as O_DIRECTORY).
  if (!temporary.file.valid() && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    for (int attempt = 0; attempt < kTemporaryNameAttempts && !temporary.file.valid(); ++attempt) {
      temporary.name = temporary_name(path, attempt);
      temporary.file =
          FileDescriptor(::open(temporary.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
      if (!temporary.file.valid() && errno != EEXIST) break;
    }
    if (!temporary.file.valid()) temporary.name.clear();
  }
  if (temporary.file.valid()) ::flock(temporary.file.get(), LOCK_EX | LOCK_NB);
  return temporary;
}

// Names the unnamed file beside the export, at a name nobody has.
bool give_name(const std::string& path, Temporary& temporary, FileCalls& calls) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::string name = temporary_name(path, attempt);
    if (calls.link(temporary.file.get(), name.c_str()) == 0) {
      temporary.name = std::move(name);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Makes the rename itself durable. The new file is already in place, so a
// failure here changes nothing we could still undo.
void flush_folder_of(const std::string& path) {
  const FileDescriptor dir(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

}  // namespace

int FileCalls::open_unnamed(const char* folder) { return ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666); }
ssize_t FileCalls::write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int FileCalls::fsync(int fd) { return ::fsync(fd); }
int FileCalls::link(int fd, const char* to) {
  // Through /proc, which needs no privilege, unlike linkat's AT_EMPTY_PATH.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to, AT_SYMLINK_FOLLOW);
}
int FileCalls::rename(const char* from, const char* to) { return ::rename(from, to); }

FileCalls& system_file_calls() {
  static FileCalls calls;
  return calls;
}

bool write_file(const std::string& native_path, std::string_view bytes, FileCalls& calls) {
  if (native_path.empty() || native_path.back() == '/') return false;
  const Existing existing = check_existing(native_path);
  if (!existing.allowed) return false;
  remove_left_temporaries(native_path);

  Temporary temporary = open_temporary(native_path, calls);
  if (!temporary.file.valid()) return false;
  // Holds the temporary file's lock past the close below, up to the rename.
  const FileDescriptor lock(::dup(temporary.file.get()));
  const bool unnamed = temporary.name.empty();
  const bool replaced = write_all(calls, temporary.file.get(), bytes) && calls.fsync(temporary.file.get()) == 0 &&
                        (!unnamed || give_name(native_path, temporary, calls)) && temporary.file.close() &&
                        calls.rename(temporary.name.c_str(), native_path.c_str()) == 0;
  if (!replaced) {
    // An unnamed file that never got a name goes with its descriptor.
    if (!temporary.name.empty()) ::unlink(temporary.name.c_str());
    return false;
  }
  flush_folder_of(native_path);
  return true;
}

}  // namespace miaoyu::exporting
