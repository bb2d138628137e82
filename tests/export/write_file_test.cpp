/*
 * Tests write_file, which replaces a file's bytes so that the file holds either the old bytes or
 * the new ones in full. The cases show it writing to an unnamed temporary file, or to a named one
 * where unnamed files are refused, then flushing it and then linking or renaming it over the
 * target. FileCalls subclasses each override one system call so that it fails, hands out one byte
 * at a time, or kills the process at a chosen step. The tests then check the target's bytes, that
 * no temporary file is left, and that the next write removes the files left by writers that died.
 */
#include "export/write_file.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "catalogue/file_descriptor.hpp"
#include "support/temp_folder.hpp"

namespace miaoyu::exporting {
namespace {

namespace fs = std::filesystem;
using support::names_in;
using support::read_bytes;
using support::TempFolder;
using support::write_bytes;

// Passes `before` bytes through, then every write fails as a full disk would.
class FailingWrites : public FileCalls {
 public:
  // `before` is how many bytes get through; 0 fails the very first write.
  explicit FailingWrites(std::size_t before) : left_(before) {}
  ssize_t write(int fd, const void* data, std::size_t size) override {
    if (left_ == 0) {
      errno = ENOSPC;
      return -1;
    }
    // std::min caps each write at what is left: with 150000 of 300000 allowed, the first call
    // writes 150000 and the next one fails.
    const ssize_t n = FileCalls::write(fd, data, std::min(size, left_));
    if (n > 0) left_ -= static_cast<std::size_t>(n);
    return n;
  }

 private:
  std::size_t left_;
};

// Every fsync fails with EIO, after all the bytes have been written.
class FailingFlush : public FileCalls {
 public:
  int fsync(int) override {
    errno = EIO;
    return -1;
  }
};

// As on a file system without unnamed files.
class NoUnnamedFiles : public FailingWrites {
 public:
  // open_unnamed fails with the given errno, so write_file falls back to a named temporary file.
  // The inherited limit then fails that file's writes after writes_before_failing bytes; with
  // SIZE_MAX they never fail.
  NoUnnamedFiles(int error, std::size_t writes_before_failing) : FailingWrites(writes_before_failing), error_(error) {}
  int open_unnamed(const char*) override {
    errno = error_;
    return -1;
  }

 private:
  int error_;
};

// Putting the temporary file in place by link fails.
class FailingLink : public FileCalls {
 public:
  int link(int, const char*) override {
    errno = EIO;
    return -1;
  }
};

// EXDEV is what rename reports across file systems.
class FailingRename : public FileCalls {
 public:
  int rename(const char*, const char*) override {
    errno = EXDEV;
    return -1;
  }
};

// Hands out one byte per call and is interrupted every other call.
class ChoppyWrites : public FileCalls {
 public:
  // interrupt_ flips before each test, so odd calls fail with EINTR and even calls write one byte.
  // The 12-byte picture takes 24 calls, and write_file must retry on EINTR and keep going after
  // short writes.
  ssize_t write(int fd, const void* data, std::size_t) override {
    if (interrupt_ = !interrupt_; interrupt_) {
      errno = EINTR;
      return -1;
    }
    return FileCalls::write(fd, data, 1);
  }

 private:
  bool interrupt_ = false;
};

TEST(WriteFileTest, ReplacesTheFileByExactlyTheBytes) {
  TempFolder folder;
  const std::string path = folder.file("这是导出图片.jpg");
  // The length is given, because the bytes hold a NUL: B, M, NUL, 0x01 and " picture" make 12.
  const std::string bytes("BM\0\x01 picture", 12);
  // The old file is far longer than the new bytes, so the read-back checks that the file was
  // truncated.
  write_bytes(path, std::string(100000, 'x'));
  ASSERT_TRUE(write_file(path, bytes));
  EXPECT_EQ(read_bytes(path), bytes);
  ASSERT_TRUE(write_file(path, ""));
  EXPECT_EQ(fs::file_size(path), 0u);
  ChoppyWrites choppy;
  ASSERT_TRUE(write_file(path, bytes, choppy));
  EXPECT_EQ(read_bytes(path), bytes);
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"这是导出图片.jpg"});
}

TEST(WriteFileTest, CreatesTheFileWithTheUsualPermissions) {
  TempFolder folder;
  const std::string path = folder.file("new.jpg");
  // Under umask 022 the new file must come out 0644. The old mask is restored before any ASSERT
  // can leave the process with a changed umask.
  const mode_t mask = ::umask(022);
  const bool written = write_file(path, "BM");
  ::umask(mask);
  ASSERT_TRUE(written);
  EXPECT_EQ(read_bytes(path), "BM");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(WriteFileTest, AFailureChangesNothingAndLeavesNoTemporaryFile) {
  const std::string old_export = "the previous export, byte for byte";
  const std::string bytes(300000, 'n');
  // at_once fails the first write; midway fails after 150000 of the 300000 bytes.
  FailingWrites at_once(0), midway(150000);
  // Both fall back to a named temporary file: named_midway fails it midway, no_temporary fails its
  // first write.
  NoUnnamedFiles named_midway(EOPNOTSUPP, 150000), no_temporary(EACCES, 0);
  FailingFlush flush;
  FailingLink link;
  FailingRename rename;
  struct Case {
    const char* name;
    FileCalls* calls;
  };
  const Case cases[] = {{"first write", &at_once},
                        {"write midway", &midway},
                        {"write midway to a named temporary file", &named_midway},
                        {"no temporary file", &no_temporary},
                        {"flush", &flush},
                        {"link", &link},
                        {"rename", &rename}};
  for (const auto& c : cases) {
    // A fresh folder for each case, so a file left by one case cannot spoil another case's name
    // check.
    TempFolder folder;
    const std::string path = folder.file("export.jpg");
    write_bytes(path, old_export);
    EXPECT_FALSE(write_file(path, bytes, *c.calls)) << c.name;
    EXPECT_EQ(read_bytes(path), old_export) << c.name;
    EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"export.jpg"}) << c.name;
  }
}

TEST(WriteFileTest, AnotherOpenersLockOrANonFileInThePlaceGivesFalse) {
  TempFolder folder;
  const std::string path = folder.file("export.jpg");
  write_bytes(path, "old");
  for (const int lock : {LOCK_EX, LOCK_SH}) {
    // A second open file description conflicts as another process would.
    const FileDescriptor other(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // LOCK_NB makes the test fail instead of hanging if the lock cannot be taken.
    ASSERT_EQ(::flock(other.get(), lock | LOCK_NB), 0);
    EXPECT_FALSE(write_file(path, "new")) << lock;
    EXPECT_EQ(read_bytes(path), "old");
  }
  // Each FileDescriptor closes at the end of its loop pass, and its lock goes with it.
  EXPECT_TRUE(write_file(path, "new")) << "the locks went with their descriptors";

  const std::string folder_path = folder.file("folder.jpg");
  fs::create_directories(folder_path + "/inside");
  const std::string fifo = folder.file("fifo.jpg");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string& p :
       {folder_path, fifo, std::string(), folder.file("no/such/folder.jpg"), folder.path() + "/"}) {
    EXPECT_FALSE(write_file(p, "new")) << p;
  }
  EXPECT_TRUE(fs::is_directory(folder_path + "/inside"));
  // The failed writes created nothing and removed nothing.
  EXPECT_EQ(names_in(folder.path()), (std::set<std::string>{"export.jpg", "fifo.jpg", "folder.jpg"}));
}

// Root writes through permission bits; the immutable flag stops even root.
TEST(WriteFileTest, AFileThisProcessMayNotWriteGivesFalse) {
  TempFolder folder;
  const std::string path = folder.file("export.jpg");
  write_bytes(path, "old");
  // Read-only for everyone but root.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  bool immutable = false;
  if (::geteuid() == 0) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    int flags = 0;
    immutable = ::ioctl(file.get(), FS_IOC_GETFLAGS, &flags) == 0 &&
                (flags |= FS_IMMUTABLE_FL, ::ioctl(file.get(), FS_IOC_SETFLAGS, &flags) == 0);
    if (!immutable) GTEST_SKIP() << "running as root on a file system without the immutable flag";
  }
  EXPECT_FALSE(write_file(path, "new"));
  if (immutable) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    int flags = 0;
    ASSERT_EQ(::ioctl(file.get(), FS_IOC_GETFLAGS, &flags), 0);
    // Clearing the flag again lets the read-back and the folder's removal work.
    flags &= ~FS_IMMUTABLE_FL;
    ASSERT_EQ(::ioctl(file.get(), FS_IOC_SETFLAGS, &flags), 0);
  }
  EXPECT_EQ(read_bytes(path), "old");
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"export.jpg"});
}

// A file system without unnamed files still gets the export written.
TEST(WriteFileTest, WithoutUnnamedFilesANamedTemporaryFileServes) {
  for (const int error : {EOPNOTSUPP, EISDIR, EINVAL}) {
    TempFolder folder;
    const std::string path = folder.file("export.jpg");
    write_bytes(path, "old");
    // SIZE_MAX lets every write through, so only the fallback is tested.
    NoUnnamedFiles calls(error, SIZE_MAX);
    EXPECT_TRUE(write_file(path, "new", calls)) << error;
    EXPECT_EQ(read_bytes(path), "new");
    EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"export.jpg"});
  }
}

// The steps of write_file at which KilledAt can end the process.
enum class Step { kWrite, kFlush, kLink, kRename };

// The process dies as a power cut or a force-quit would end it: midway
// through the write, during the flush, just after the link or the rename.
class KilledAt : public FileCalls {
 public:
  KilledAt(Step step, bool unnamed) : step_(step), unnamed_(unnamed) {}
  // With unnamed_ false, open_unnamed refuses, as the file system's own refusal would, so the
  // named fallback runs.
  int open_unnamed(const char* folder) override {
    if (unnamed_) return FileCalls::open_unnamed(folder);
    errno = EOPNOTSUPP;
    return -1;
  }
  ssize_t write(int fd, const void* data, std::size_t size) override {
    if (step_ != Step::kWrite) return FileCalls::write(fd, data, size);
    // Half the bytes reach the temporary file before the kill.
    FileCalls::write(fd, data, size / 2);
    die();
  }
  int fsync(int fd) override {
    if (step_ == Step::kFlush) die();
    return FileCalls::fsync(fd);
  }
  int link(int fd, const char* to) override {
    // The real call runs first, so the kill comes just after it took effect.
    const int result = FileCalls::link(fd, to);
    if (step_ == Step::kLink) die();
    return result;
  }
  int rename(const char* from, const char* to) override {
    const int result = FileCalls::rename(from, to);
    if (step_ == Step::kRename) die();
    return result;
  }

 private:
  // SIGKILL cannot be caught; abort runs only if raise returns, so the function never returns,
  // which lets write end without a return value.
  [[noreturn]] static void die() {
    std::raise(SIGKILL);
    std::abort();
  }

  Step step_;
  bool unnamed_;
};

// Opens an O_TMPFILE file in the folder; success means its file system supports unnamed files.
bool has_unnamed_files(const std::string& folder) {
  return FileDescriptor(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)).valid();
}

TEST(WriteFileTest, AKilledSaveLeavesTheOldOrTheNewExportAndTheNextSaveTidiesUp) {
  const std::string old_export = "the previous export";
  const std::string bytes(300000, 'n');
  struct Case {
    const char* name;
    Step step;
    bool unnamed;
    bool new_export;   // whether the export holds the new bytes after the kill
    bool left_a_file;  // whether the kill left a temporary file
  };
  // For example, "link" kills just after the unnamed file got a name: the export still has the old
  // bytes, and that name is a second file in the folder. An unnamed file killed during its write
  // or its flush leaves nothing, because it vanishes with the process.
  const Case cases[] = {
      {"write", Step::kWrite, true, false, false},
      {"flush", Step::kFlush, true, false, false},
      {"link", Step::kLink, true, false, true},
      {"rename", Step::kRename, true, true, false},
      {"write to a named file", Step::kWrite, false, false, true},
      {"flush of a named file", Step::kFlush, false, false, true},
      {"rename of a named file", Step::kRename, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    // GTEST_SKIP ends the whole test, including the cases that do not need unnamed files.
    if (c.unnamed && !has_unnamed_files(folder.path())) GTEST_SKIP() << "no unnamed files on " << folder.path();
    const std::string path = folder.file("这是导出图片.jpg");
    write_bytes(path, old_export);
    // The death test runs the write in a child process, so SIGKILL ends only the child; this
    // process then inspects the folder.
    EXPECT_EXIT(
        {
          KilledAt calls(c.step, c.unnamed);
          write_file(path, bytes, calls);
        },
        testing::KilledBySignal(SIGKILL), "");
    EXPECT_TRUE(read_bytes(path) == (c.new_export ? bytes : old_export));
    EXPECT_EQ(names_in(folder.path()).size(), c.left_a_file ? 2u : 1u);

    // The next save must succeed and leave only the export, removing any temporary file the kill
    // left.
    EXPECT_TRUE(write_file(path, "newer"));
    EXPECT_EQ(read_bytes(path), "newer");
    EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"这是导出图片.jpg"});
  }
}

// The pid of a process that has ended.
pid_t ended_process() {
  // The child exits at once and waitpid reaps it, so the returned pid names no running process
  // unless the system hands it out again.
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST(WriteFileTest, OnlyItsOwnTemporaryFilesOfEndedWritersAreRemoved) {
  TempFolder folder;
  const std::string path = folder.file("export.jpg");
  write_bytes(path, "old");
  const std::string dead = std::to_string(ended_process());
  // A name of the form .<target>.<pid>-<n>-<n>.tmp with an ended writer's pid: write_file must
  // remove it.
  const std::string left = ".export.jpg." + dead + "-3-0.tmp";
  write_bytes(folder.file(left), "left by a killed save");
  // Names of the pattern that are no file, or whose writer may still run.
  const std::string live = ".export.jpg." + std::to_string(::getppid()) + "-0-0.tmp";
  const std::string locked = ".export.jpg." + dead + "-0-1.tmp";  // a writer in another pid namespace
  const std::string folder_name = ".export.jpg." + dead + "-0-2.tmp";
  const std::string link = ".export.jpg." + dead + "-0-3.tmp";
  // Names that differ from the pattern, however slightly.
  const std::string others[] = {
      ".export.jpg." + dead + ".tmp",
      ".export.jpg." + dead + "-0-0.tmp~",
      "export.jpg." + dead + "-0-0.tmp",
      ".other.jpg." + dead + "-0-0.tmp",
      ".export.jpg.0" + dead + "-0-0.tmp",
      ".export.jpg.+" + dead + "-0-0.tmp",
      ".export.jpg.-" + dead + "-0-0.tmp",
      ".export.jpg." + dead + "-00-0.tmp",
      ".export.jpg." + dead + "-0-0.TMP",
      ".export.jpg.0-0-0.tmp",
      ".export.jpg.99999999999999999999-0-0.tmp",
      ".export.jpg..tmp",
  };
  // The names that must still be there after the write, next to the export.
  std::set<std::string> kept{"export.jpg", live, locked, folder_name, link};
  write_bytes(folder.file(live), "another copy of the program is saving");
  write_bytes(folder.file(locked), "locked");
  fs::create_directory(folder.file(folder_name));
  fs::create_symlink("export.jpg", folder.file(link));
  for (const std::string& name : others) {
    write_bytes(folder.file(name), "not ours");
    kept.insert(name);
  }
  const FileDescriptor holder(::open(folder.file(locked).c_str(), O_RDONLY | O_CLOEXEC));
  // This test holds the exclusive lock throughout the write, which is how a writer whose pid
  // cannot be seen here shows that it is still running.
  ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);

  ASSERT_TRUE(write_file(path, "new"));
  EXPECT_EQ(names_in(folder.path()), kept);
  EXPECT_EQ(read_bytes(path), "new");
  // The non-matching files keep their contents, not just their names.
  for (const std::string& name : others) EXPECT_EQ(read_bytes(folder.file(name)), "not ours") << name;
}

}  // namespace
}  // namespace miaoyu::exporting
