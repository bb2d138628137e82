#include "export/folder_url.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>

#include "support/temp_folder.hpp"

namespace miaoyu::exporting {
namespace {

// What a file:// URL names: its path, with every %XX turned back into its
// byte. Empty for anything that is not a well-formed local file URL.
std::string path_of(const std::string& url) {
  const std::string scheme = "file://";
  if (url.compare(0, scheme.size(), scheme) != 0 || url.size() == scheme.size() || url[scheme.size()] != '/') return {};
  std::string path;
  for (std::size_t i = scheme.size(); i < url.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    if (c <= 0x20 || c >= 0x7F) return {};  // a URL is printable ASCII
    if (c != '%') {
      path += static_cast<char>(c);
      continue;
    }
    if (i + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(url[i + 2]))) {
      return {};
    }
    path += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  return path;
}

TEST(FolderUrlTest, SpellsEachByteThatNeedsItAsAPercentCode) {
  struct Case {
    std::string folder, url;
  };
  const Case cases[] = {
      {"/", "file:///"},
      {"/opt/miaoyu-1.0_x~y", "file:///opt/miaoyu-1.0_x~y"},
      {"/opt/妙语", "file:///opt/%E5%A6%99%E8%AF%AD"},
      {"/tmp/\xC3\xEE\xD3\xEF", "file:///tmp/%C3%EE%D3%EF"},  // GBK bytes, no UTF-8
      {"/a b/#?%;=&+:@\"\\'", "file:///a%20b/%23%3F%25%3B%3D%26%2B%3A%40%22%5C%27"},
      {"/\x01\t\n\x7F", "file:///%01%09%0A%7F"},
  };
  for (const auto& c : cases) EXPECT_EQ(folder_url(c.folder), c.url) << c.folder;
}

TEST(FolderUrlTest, DecodesBackToTheFolderByteForByte) {
  std::string every_byte = "/";
  for (int c = 1; c < 256; ++c) {
    if (c != '/') every_byte += static_cast<char>(c);
  }
  std::string deep;
  while (deep.size() <= 5000) deep += "/" + std::string(200, '\xB0');
  for (const std::string& folder : {every_byte, deep, std::string("/\xC3\xEE\xD3\xEF\xBB\xAD\xB7\xBB")}) {
    EXPECT_EQ(path_of(folder_url(folder)), folder);
  }
}

// A program started from a folder too deep to spell out has only "." for
// its folder; the URL still names the folder from the root.
TEST(FolderUrlTest, ARelativeFolderIsTakenFromTheWorkingDirectoryAtAnyDepth) {
  support::TempFolder folder;
  const std::unique_ptr<char, decltype(&std::free)> before(::getcwd(nullptr, 0), &std::free);
  ASSERT_TRUE(before);
  ASSERT_EQ(::chdir(folder.path().c_str()), 0);
  const std::unique_ptr<char, decltype(&std::free)> top(::getcwd(nullptr, 0), &std::free);
  std::string expected = top.get();
  const std::string level(250, '\xC3');  // a GBK lead byte, over and over
  std::size_t made = 0;
  while (expected.size() <= 4096 + 250) {
    ASSERT_EQ(::mkdir(level.c_str(), 0700), 0);
    ASSERT_EQ(::chdir(level.c_str()), 0);
    expected += "/" + level;
    ++made;
  }
  ASSERT_EQ(::mkdir("sub", 0700), 0);
  const std::string at_depth = folder_url("."), below = folder_url("sub");
  // Taken down level by level: the whole path is too long for the system.
  EXPECT_EQ(::rmdir("sub"), 0);
  for (std::size_t i = 0; i < made; ++i) {
    ASSERT_EQ(::chdir(".."), 0);
    EXPECT_EQ(::rmdir(level.c_str()), 0);
  }
  ASSERT_EQ(::chdir(before.get()), 0);
  EXPECT_EQ(path_of(at_depth), expected);
  EXPECT_EQ(path_of(below), expected + "/sub");
}

}  // namespace
}  // namespace miaoyu::exporting
