#include "export/write_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "catalogue/file_descriptor.hpp"

namespace miaoyu::exporting {
namespace {

constexpr int kTemporaryNameAttempts = 100;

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

// A hidden name beside the file, unused until our O_EXCL open claims it.
std::string temporary_name(const std::string& path, int attempt) {
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = path.rfind('/');
  const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, name_at) + "." + path.substr(name_at) + "." + std::to_string(::getpid()) + "-" +
         std::to_string(counter++) + "-" + std::to_string(attempt) + ".tmp";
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

// Makes the rename itself durable. The new file is already in place, so a
// failure here changes nothing we could still undo.
void flush_folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

}  // namespace

ssize_t FileCalls::write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int FileCalls::fsync(int fd) { return ::fsync(fd); }
int FileCalls::rename(const char* from, const char* to) { return ::rename(from, to); }

FileCalls& system_file_calls() {
  static FileCalls calls;
  return calls;
}

bool write_file(const std::string& native_path, std::string_view bytes, FileCalls& calls) {
  if (native_path.empty() || native_path.back() == '/') return false;
  const Existing existing = check_existing(native_path);
  if (!existing.allowed) return false;

  std::string temporary;
  FileDescriptor out;
  for (int attempt = 0; attempt < kTemporaryNameAttempts && !out.valid(); ++attempt) {
    temporary = temporary_name(native_path, attempt);
    out = FileDescriptor(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (!out.valid() && errno != EEXIST) return false;
  }
  if (!out.valid()) return false;

  const bool replaced = write_all(calls, out.get(), bytes) && calls.fsync(out.get()) == 0 && out.close() &&
                        calls.rename(temporary.c_str(), native_path.c_str()) == 0;
  if (!replaced) {
    ::unlink(temporary.c_str());
    return false;
  }
  flush_folder_of(native_path);
  return true;
}

}  // namespace miaoyu::exporting
