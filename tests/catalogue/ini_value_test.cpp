/*
 * Tests read_ini_value, which looks up one value in an INI file by path, and the shared IniCache
 * behind it, which decides when a file must be parsed again. The first test covers how the path,
 * section and key arguments are trimmed, and which cases give an empty string. The rest change the
 * file on disk in ways that keep some of its stamps, such as size, mtime or the file itself, as
 * they were. They check that the next lookup still sees the new text, and that an unchanged file
 * is not parsed again, as counted by parse_count.
 */
#include "catalogue/ini_value.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "catalogue/ini_cache.hpp"
#include "support/temp_folder.hpp"

namespace miaoyu::catalogue {
namespace {

using namespace std::string_literals;
using support::TempFolder;
using support::write_bytes;

TEST(ReadIniValueTest, TrimsTheLookupArgumentsAsTheCatalogueReaderDoes) {
  const TempFolder folder;
  const std::string path = folder.file("pz.ini");
  write_bytes(path, "[1]\nname=a\nkey\t=tab\n");
  // In these cases, leading control bytes and blanks are skipped in the path, section and key, and
  // trailing spaces are dropped only from the section and key. A trailing tab is kept everywhere.
  // Every failure, whether an empty name, a missing file or a folder, gives an empty string rather
  // than an error.
  const struct {
    const char* rule;
    std::string path, section, key, value;
  } cases[] = {
      {"plain", path, "1", "name", "a"},
      {"leading control bytes and blanks skipped", " \t\x01" + path, "\n 1", "\x1f name", "a"},
      {"trailing spaces dropped from names", path, "1   ", "name  ", "a"},
      {"path keeps trailing spaces", path + " ", "1", "name", ""},
      {"a trailing tab is kept in a name", path, "1", "name\t", ""},
      {"key trimmed in the file, not in the lookup", path, "1", "key", "tab"},
      {"empty section reads nothing", path, " ", "name", ""},
      {"empty key reads nothing", path, "1", "", ""},
      {"empty path reads nothing", "  ", "1", "name", ""},
      {"names end at NUL", path, "1\0x"s, "name\0y"s, "a"},
      {"a name that is empty up to its NUL reads nothing", path, "\0001"s, "name", ""},
      {"missing section", path, "2", "name", ""},
      {"missing key", path, "1", "url", ""},
      {"missing file", folder.file("none.ini"), "1", "name", ""},
      {"folder instead of a file", folder.path(), "1", "name", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(read_ini_value(c.path, c.section, c.key), c.value) << c.rule;
}

TEST(ReadIniValueTest, FifoInPlaceOfTheFileReadsNothingAndDoesNotBlock) {
  const TempFolder folder;
  const std::string path = folder.file("pz.ini");
  // A FIFO stands where the file should be; an open for reading on it would wait for a writer, and
  // the cache must instead report it as not a regular file.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(read_ini_value(path, "1", "name"), "");
  EXPECT_EQ(IniCache::shared().get(path).problem, "not a regular file");
}

void set_mtime(const std::string& path, timespec when) {
  // Sets the access and modification times to the same value.
  const timespec times[2] = {when, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A non-zero nanosecond part lets a change of one nanosecond be set without touching the seconds.
constexpr timespec kFirstTime{1700000000, 500};

// The cache looks at a file at most once per tick of the coarse clock.
void wait_for_clock_tick() {
  timespec start{}, now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &start);
  do {
    // Polls every 0.2 ms until CLOCK_REALTIME_COARSE moves past the starting reading.
    const timespec pause{0, 200000};
    ::nanosleep(&pause, nullptr);
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  } while (now.tv_sec == start.tv_sec && now.tv_nsec == start.tv_nsec);
}

// Each change leaves the file's other stamps as they were, so only the
// change named can make the cache notice it.
struct Change {
  const char* what;
  std::function<void(const TempFolder&, const std::string&)> apply;
  std::string expected;
};

void PrintTo(const Change& c, std::ostream* out) { *out << c.what; }

class IniCacheChange : public ::testing::TestWithParam<Change> {};

TEST_P(IniCacheChange, LookupAnswersForTheFileOnDisk) {
  const TempFolder folder;
  const std::string path = folder.file("pz.ini");
  write_bytes(path, "[1]\nname=old\n");
  set_mtime(path, kFirstTime);
  ASSERT_EQ(read_ini_value(path, "1", "name"), "old");

  // Taken after the first lookup, so the second lookup on the same unchanged file must leave the
  // count as it is.
  const std::uint64_t parses = IniCache::shared().parse_count();
  EXPECT_EQ(read_ini_value(path, "1", "name"), "old");
  EXPECT_EQ(IniCache::shared().parse_count(), parses) << "an unchanged file is parsed again";

  GetParam().apply(folder, path);
  // Waiting one tick lets the cache look at the file again, so a stale answer here means the
  // change went unnoticed rather than unchecked.
  wait_for_clock_tick();
  EXPECT_EQ(read_ini_value(path, "1", "name"), GetParam().expected) << GetParam().what;
}

// The kernel stamps changes with the coarse clock, so a change made at once
// after the file was first read may leave every stamp as it was; the lookup
// must see it all the same.
TEST_P(IniCacheChange, LookupSeesAChangeAtOnce) {
  const TempFolder folder;
  const std::string path = folder.file("pz.ini");
  write_bytes(path, "[1]\nname=old\n");
  set_mtime(path, kFirstTime);
  ASSERT_EQ(read_ini_value(path, "1", "name"), "old");

  GetParam().apply(folder, path);
  EXPECT_EQ(read_ini_value(path, "1", "name"), GetParam().expected) << GetParam().what;
}

// The changes are: the same size with mtime 1 ns later, the same size with mtime restored, another
// size with the same mtime, another file renamed over it, and removal. After removal, the lookup
// must give an empty string.
INSTANTIATE_TEST_SUITE_P(Changes, IniCacheChange,
                         ::testing::Values(Change{"same size, mtime one nanosecond later",
                                                  [](const TempFolder&, const std::string& path) {
                                                    write_bytes(path, "[1]\nname=new\n");
                                                    // kFirstTime.tv_nsec + 1 is 501, so only the
                                                    // sub-second part of mtime moves.
                                                    set_mtime(path, {kFirstTime.tv_sec, kFirstTime.tv_nsec + 1});
                                                  },
                                                  "new"},
                                           Change{"same size, mtime restored afterwards (cp -p, touch -r)",
                                                  [](const TempFolder&, const std::string& path) {
                                                    write_bytes(path, "[1]\nname=new\n");
                                                    set_mtime(path, kFirstTime);
                                                  },
                                                  "new"},
                                           Change{"other size, same mtime",
                                                  [](const TempFolder&, const std::string& path) {
                                                    write_bytes(path, "[1]\nname=newer\n");
                                                    set_mtime(path, kFirstTime);
                                                  },
                                                  "newer"},
                                           Change{"replaced by rename, same size and mtime",
                                                  [](const TempFolder& folder, const std::string& path) {
                                                    const std::string other = folder.file("pz.ini.new");
                                                    write_bytes(other, "[1]\nname=new\n");
                                                    set_mtime(other, kFirstTime);
                                                    // rename puts a different file at the path, one with
                                                    // the same size and mtime as the old one.
                                                    ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
                                                  },
                                                  "new"},
                                           Change{"removed",
                                                  [](const TempFolder&, const std::string& path) {
                                                    ASSERT_EQ(std::remove(path.c_str()), 0);
                                                  },
                                                  ""}));

// Timestamps come from the coarse clock, so a file changed twice within one
// tick keeps its time; a file whose time is not older than its reading is
// therefore read again, here one whose time lies just ahead.
TEST(IniCacheTest, FileWithTimeNotOlderThanItsReadingIsReadAgain) {
  const TempFolder folder;
  const std::string path = folder.file("pz.ini");
  timespec ahead{};
  ::clock_gettime(CLOCK_REALTIME, &ahead);
  ahead.tv_nsec += 500000000;
  if (ahead.tv_nsec >= 1000000000) {
    ahead.tv_sec += 1;
    ahead.tv_nsec -= 1000000000;
  }
  write_bytes(path, "[1]\nname=old\n");
  set_mtime(path, ahead);
  ASSERT_EQ(read_ini_value(path, "1", "name"), "old");

  write_bytes(path, "[1]\nname=new\n");
  // The rewrite keeps both the size and the mtime, so only the rule about times not older than the
  // reading can force a new parse.
  set_mtime(path, ahead);
  wait_for_clock_tick();
  EXPECT_EQ(read_ini_value(path, "1", "name"), "new");
}

// A time set far ahead changes with every write, so it needs no reading
// again; reading it at every check would make each lookup parse the file.
TEST(IniCacheTest, FileWithTimeFarAheadIsNotReadAgainWhileUnchanged) {
  const TempFolder folder;
  const std::string path = folder.file("pz.ini");
  timespec ahead{};
  ::clock_gettime(CLOCK_REALTIME, &ahead);
  // An hour ahead lies far past any tick the coarse clock could give during the test.
  ahead.tv_sec += 3600;
  write_bytes(path, "[1]\nname=old\n");
  set_mtime(path, ahead);
  ASSERT_EQ(read_ini_value(path, "1", "name"), "old");
  const std::uint64_t parses = IniCache::shared().parse_count();
  wait_for_clock_tick();
  EXPECT_EQ(read_ini_value(path, "1", "name"), "old");
  EXPECT_EQ(IniCache::shared().parse_count(), parses);

  // A plain write without set_mtime moves mtime back to the present, and the next lookup must see
  // the new text.
  write_bytes(path, "[1]\nname=new\n");
  wait_for_clock_tick();
  EXPECT_EQ(read_ini_value(path, "1", "name"), "new");
}

}  // namespace
}  // namespace miaoyu::catalogue
