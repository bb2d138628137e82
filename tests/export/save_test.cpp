/*
 * Exercises the Save action on a RoadFixture: save() writes the work board's capture to the fixed
 * export name in the program folder, shows a message and asks the shell to explore that folder.
 * Each test arranges the template list, captions and boards, calls run_save, then checks the
 * file's bytes, the messages recorded in information_ and the requests recorded in shell_. Failure
 * cases swap in a FileCalls double, a child process holding a lock, or an allocation limit, and
 * expect the failure message, no shell request, the old export untouched and no leftover file.
 */
#include "export/save.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "catalogue/gbk.hpp"
#include "compose/preview.hpp"
#include "support/allocation_failure.hpp"
#include "support/road_fixture.hpp"

namespace miaoyu::exporting {
namespace {

namespace fs = std::filesystem;
using support::names_in;
using support::plain_bmp;
using support::read_bytes;

const Text kChoosePicture = utf8_to_gbk("请选择图片！");
const Text kExported = utf8_to_gbk("导出成功，为您打开文件夹查看！");
const Text kFailed = utf8_to_gbk("失败了，我也不知道为毛啊！");
constexpr char kExportName[] = "这是导出图片.jpg";

// Reads four bytes at `at` as a little-endian number: the loop starts at the highest byte and
// shifts each lower one in below it, so bytes 2B 01 00 00 give 0x12B = 299. The caller must make
// sure at + 4 does not pass the end.
std::uint32_t le32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

// Lets the first half of the bytes through, then fails as a full disk would.
class HalfWrittenThenFull : public FileCalls {
 public:
  // The first call writes only half of what is asked, so save sees a short write and must call
  // again. Once anything has been written, every later call fails with ENOSPC. If the first call
  // writes nothing, the next one again writes half.
  ssize_t write(int fd, const void* data, std::size_t size) override {
    if (written_ > 0) {
      errno = ENOSPC;
      return -1;
    }
    const ssize_t n = FileCalls::write(fd, data, size / 2);
    if (n > 0) written_ += static_cast<std::size_t>(n);
    return n;
  }

 private:
  // Bytes let through so far; any nonzero value switches write to failing.
  std::size_t written_ = 0;
};

// A child process that holds an exclusive lock on the file until destroyed.
class LockingProcess {
 public:
  // Two pipes keep the processes in step. The child reports on `locked` whether it got the lock,
  // then blocks reading `release` until the parent closes its write end. The constructor waits for
  // that report, so the lock is held before it returns.
  explicit LockingProcess(const std::string& path) {
    int locked[2], release[2];
    if (::pipe(locked) != 0 || ::pipe(release) != 0) {
      ADD_FAILURE() << "pipe";
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(locked[0]);
      ::close(release[1]);
      const int fd = ::open(path.c_str(), O_RDONLY);
      // LOCK_NB makes a conflicting lock fail at once with 'n', which shows up as a test failure
      // instead of a hung child.
      const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
      if (::write(locked[1], &ok, 1) != 1) ::_exit(1);
      char ignored;
      // read returns 0 once the parent closes its end of `release`, which ends the loop; the child
      // then exits, and its lock goes with its descriptor.
      while (::read(release[0], &ignored, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(locked[1]);
    ::close(release[0]);
    release_ = release[1];
    char ok = 'n';
    EXPECT_EQ(::read(locked[0], &ok, 1), 1);
    ::close(locked[0]);
    EXPECT_EQ(ok, 'y') << "the other process could not lock " << path;
  }
  LockingProcess(const LockingProcess&) = delete;
  LockingProcess& operator=(const LockingProcess&) = delete;
  // Closing the release end lets the child leave its read loop, and waitpid then reaps it, so the
  // lock is gone when the destructor returns. If pipe or fork failed, pid_ is not positive and
  // nothing is waited for.
  ~LockingProcess() {
    if (release_ >= 0) ::close(release_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
};

class SaveTest : public support::RoadFixture {
 protected:
  // Defaults to the real file calls; a test passes a FileCalls double to make one system call
  // misbehave.
  void run_save(FileCalls& calls = system_file_calls()) {
    save(list_, captions_, work_, preview_board_, information_, shell_, folder_.path(), calls);
  }
  std::string export_file() const { return folder_.file(kExportName); }

  // Records each request instead of acting on it, so tests compare shell_.requests.
  support::RecordingShell shell_;
};

TEST(ExportPathTest, IsTheFixedNameInTheProgramFolder) {
  EXPECT_EQ(export_path("/opt/妙语"), "/opt/妙语/这是导出图片.jpg");
}

TEST_F(SaveTest, WritesExactlyTheCaptureOverALargerOldExportAndOpensTheFolder) {
  // The capture is two pixels narrower and shorter than the picture: 301 x 120 gives 299 x 118,
  // just as the fresh 400 x 800 board in a later test gives 398 x 798.
  choose(add_template("a.bmp", "a.bmp", plain_bmp(301, 120, 0x808080), {"10", "50", "90"}));
  captions_.lines = {utf8_to_gbk("当你以为今天是周五"), utf8_to_gbk("其实才周三"), "OK"};
  // A 1 MiB old export, far larger than the new one: the exact size check below fails if the new
  // bytes overwrite it in place and leave the old tail behind.
  support::write_bytes(export_file(), std::string(1 << 20, 'o'));

  run_save();
  const std::string first = read_bytes(export_file());
  EXPECT_TRUE(first == work_.capture_picture());
  EXPECT_TRUE(first == preview_board_.background_picture()) << "the export is what Preview showed";
  // 299 x 118 pixels: rows of 897 bytes padded to 900.
  ASSERT_GE(first.size(), 54u);
  EXPECT_EQ(first.substr(0, 2), "BM");
  EXPECT_EQ(le32(first, 18), 299u);
  EXPECT_EQ(le32(first, 22), 118u);
  // A 54-byte header and 118 rows of 900 bytes: 54 + 106200 = 106254.
  EXPECT_EQ(first.size(), 54u + 900u * 118u);
  EXPECT_EQ(information_.shown, std::vector<Text>{kExported});
  EXPECT_EQ(shell_.requests, std::vector<std::string>{"explore " + folder_.path()});

  run_save();
  EXPECT_TRUE(read_bytes(export_file()) == first) << "two exports with nothing changed are identical";
  EXPECT_EQ(information_.shown, (std::vector<Text>{kExported, kExported}));
  EXPECT_EQ(shell_.requests.size(), 2u);
  // Nothing but img and the export is in the folder, so a successful save leaves no temporary file
  // behind.
  EXPECT_EQ(names_in(folder_.path()), (std::set<std::string>{"img", kExportName}));
}

TEST_F(SaveTest, AFailedWriteSaysSoOpensNothingAndKeepsTheOldExport) {
  choose(add_template("a.bmp", "a.bmp", plain_bmp(64, 48, 0x808080)));
  captions_.lines = {"one", "two", "three"};
  const std::string old_export = "the previous export";
  HalfWrittenThenFull half_written;
  struct Case {
    const char* name;
    std::function<void()> arrange;
    FileCalls* calls;
  };
  // Holds its lock until its case's Save has run.
  std::unique_ptr<LockingProcess> holder;
  // Makes the capture fail until its case's Save has run.
  std::optional<support::FailLargeAllocations> no_memory;
  const Case cases[] = {
      {"a folder in the export's place",
       [&] {
         fs::remove(export_file());
         // A folder with something in it takes the export's place, so a save that removed it would
         // be caught by the check for "kept".
         fs::create_directories(export_file() + "/kept");
       },
       &system_file_calls()},
      {"an exclusive lock held by another process", [&] { holder = std::make_unique<LockingProcess>(export_file()); },
       &system_file_calls()},
      {"a write failing midway", [] {}, &half_written},
      {"no memory for the capture", [&] { no_memory.emplace(4096); }, &system_file_calls()},
  };
  // Each case first restores the old export and then runs its arrange step, so the folder case
  // removes that file again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all, because an earlier case may have left a folder with contents there.
    fs::remove_all(export_file());
    support::write_bytes(export_file(), old_export);
    c.arrange();
    information_.shown.clear();
    shell_.requests.clear();
    run_save(*c.calls);
    // Releasing the lock and the allocation limit right after save lets the checks below, and the
    // next case, run normally.
    holder.reset();
    no_memory.reset();
    EXPECT_EQ(information_.shown, std::vector<Text>{kFailed});
    EXPECT_TRUE(shell_.requests.empty());
    // In the folder case, the folder and its contents must survive; in every other case, the old
    // bytes must.
    if (fs::is_directory(export_file())) {
      EXPECT_TRUE(fs::is_directory(export_file() + "/kept"));
    } else {
      EXPECT_EQ(read_bytes(export_file()), old_export);
    }
    EXPECT_EQ(names_in(folder_.path()), (std::set<std::string>{"img", kExportName})) << "no temporary file is left";
  }
}

TEST_F(SaveTest, WithNoRowSelectedItStillExportsTheWorkBoardAsItIs) {
  // A composed picture on the work board, then a list where nothing is selected.
  choose(add_template("a.bmp", "a.bmp", plain_bmp(80, 60, 0x808080)));
  captions_.lines = {"one", "", ""};
  // Preview composes onto work_ first, so the board holds a picture; its messages are cleared
  // because only Save's messages are checked.
  compose::preview(list_, captions_, work_, preview_board_, information_);
  const std::string composed = work_.capture_picture();
  information_.shown.clear();
  // A row with a file name but never clicked, so no row is selected: save shows kChoosePicture,
  // yet still exports the board as it is.
  support::MemoryTemplateList unselected;
  unselected.set_cell_text(unselected.append_row(), 1, "a.bmp");

  save(unselected, captions_, work_, preview_board_, information_, shell_, folder_.path());
  EXPECT_EQ(information_.shown, (std::vector<Text>{kChoosePicture, kExported}));
  EXPECT_EQ(shell_.requests, std::vector<std::string>{"explore " + folder_.path()});
  EXPECT_TRUE(read_bytes(export_file()) == composed);

  // Before any choice or Preview: the untouched 400 x 800 work board.
  compose::Board fresh_work(compose::PictureLayout::kTile, 400, 800);
  information_.shown.clear();
  save(unselected, captions_, fresh_work, preview_board_, information_, shell_, folder_.path());
  EXPECT_EQ(information_.shown, (std::vector<Text>{kChoosePicture, kExported}));
  const std::string untouched = read_bytes(export_file());
  ASSERT_GE(untouched.size(), 26u);
  EXPECT_EQ(le32(untouched, 18), 398u);
  EXPECT_EQ(le32(untouched, 22), 798u);
}

}  // namespace
}  // namespace miaoyu::exporting
