/*
 * Checks that folder_of cuts a path at its last '/', and that program_folder() gives the canonical
 * parent of /proc/self/exe as the same object on every call. It also checks that a probe program
 * reports its own folder whether it is started directly or through the dynamic loader named in
 * this test executable's PT_INTERP header. run() forks a child, may change its directory step by
 * step, and execs the command with its standard output on a pipe; it returns the collected output
 * and wait status. The deep-folder test builds its tree in a separate forked child, then starts a
 * copy of the probe from inside it through relative steps.
 */
#include "catalogue/program_folder.hpp"

#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.hpp"

namespace miaoyu::catalogue {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFolderTest, FolderIsThePathBeforeItsLastSeparator) {
  // A trailing separator counts as the last one, so "/a/b/" gives "/a/b", while a bare name or a
  // file directly under the root gives "".
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {
      {"/opt/miaoyu/miaoyu", "/opt/miaoyu"},
      {"/miaoyu", ""},
      {"miaoyu", ""},
      {"", ""},
      {"/a b/\xC3\xEE\xD3\xEF/miaoyu", "/a b/\xC3\xEE\xD3\xEF"},
      {"/a/b/", "/a/b"},
      {"./miaoyu", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(folder_of(c.path), c.folder) << c.path;
}

TEST(ProgramFolderTest, IsTheFolderOfTheRunningExecutable) {
  const Text& folder = program_folder();
  EXPECT_EQ(fs::path(folder), fs::canonical("/proc/self/exe").parent_path());
  EXPECT_FALSE(folder.ends_with('/'));
  // A second call must hand back the very object the first returned, not an equal copy.
  EXPECT_EQ(&program_folder(), &folder);
}

// What a started program printed on standard output.
struct ChildRun {
  int status = -1;
  std::string out;
};

// Runs argv in a child that first changes into each of `steps` in turn, so
// the child's working directory may be deeper than any path can spell.
ChildRun run(const std::vector<std::string>& argv, const std::vector<std::string>& steps = {}) {
  // Index 0 is the read end and 1 the write end; if the pipe cannot be made, the result keeps
  // status -1 and empty output.
  std::array<int, 2> pipe_fds{};
  if (::pipe(pipe_fds.data()) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::close(pipe_fds[0]);
    for (const std::string& step : steps) {
      // Exit code 126 tells the caller a step could not be entered, as distinct from 127 when exec
      // fails.
      if (::chdir(step.c_str()) != 0) ::_exit(126);
    }
    std::vector<char*> args;
    // execv takes non-const char pointers; the strings in argv stay alive until exec replaces the
    // process.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  ChildRun result;
  char buffer[4096];
  // Reads until end of file, which arrives only once the parent has closed its write end and the
  // child's standard output is closed.
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    result.out.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  ::waitpid(child, &result.status, 0);
  return result;
}

// The dynamic loader this test executable was linked for.
std::string interpreter() {
  std::string path;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        // The program header of type PT_INTERP locates the interpreter's path string; its address
        // is the load base plus p_vaddr.
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          if (info->dlpi_phdr[i].p_type == PT_INTERP) {
            *static_cast<std::string*>(data) =
                reinterpret_cast<const char*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
          }
        }
        return 1;  // the first object is the executable itself
      },
      &path);
  return path;
}

TEST(ProgramFolderTest, StartedThroughTheDynamicLoaderIsStillTheProgramsFolder) {
  const std::string loader = interpreter();
  // With no PT_INTERP the path stays empty, and there is then nothing to start the probe through.
  if (loader.empty() || ::access(loader.c_str(), X_OK) != 0) GTEST_SKIP() << "no dynamic loader to start";
  const std::string probe = fs::canonical(MIAOYU_PROGRAM_FOLDER_PROBE).string();
  const std::string folder = fs::path(probe).parent_path().string();
  EXPECT_EQ(run({probe}).out, folder + "\n");
  // Started through the loader, /proc/self/exe names the loader rather than the probe, yet the
  // probe must still print its own folder.
  EXPECT_EQ(run({loader, probe}).out, folder + "\n");
}

TEST(ProgramFolderTest, AFolderTooDeepToSpellOutStillFindsItsFiles) {
  support::TempFolder temp;
  // 60 levels of 100 bytes: over 6000 bytes, more than readlink can give.
  // Only relative steps reach that deep.
  const std::string level(100, 'd');
  // The absolute temp path comes first, then 60 relative names, each one level deeper.
  std::vector<std::string> steps{temp.path()};
  steps.insert(steps.end(), 60, level);
  const pid_t child = ::fork();
  // Builds the tree in a forked child so this test process keeps its own working directory.
  if (child == 0) {
    if (::chdir(temp.path().c_str()) != 0) ::_exit(1);
    for (int i = 0; i < 60; ++i) {
      if (::mkdir(level.c_str(), 0755) != 0 || ::chdir(level.c_str()) != 0) ::_exit(2);
    }
    std::error_code error;
    fs::copy_file(MIAOYU_PROGRAM_FOLDER_PROBE, "probe", error);
    if (error || ::chmod("probe", 0755) != 0) ::_exit(3);
    // The probe is expected to print "." as its folder, then "opens" for this pz.ini beside it.
    std::ofstream("pz.ini") << "[1]\n";
    ::_exit(0);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const ChildRun probe = run({"./probe", "pz.ini"}, steps);
  EXPECT_TRUE(WIFEXITED(probe.status) && WEXITSTATUS(probe.status) == 0);
  EXPECT_EQ(probe.out, ".\nopens\n");
  // remove_all cannot spell these paths either.
  ASSERT_EQ(run({"/bin/rm", "-rf", temp.path()}).status, 0);
}

}  // namespace
}  // namespace miaoyu::catalogue
