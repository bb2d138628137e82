#include "export/folder_url.hpp"

#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace miaoyu::exporting {
namespace {

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// The folder from the root. getcwd with no buffer names working directories
// of any depth, walking up the tree where the kernel's answer is too long.
std::string absolute(const std::string& folder) {
  if (!folder.empty() && folder.front() == '/') return folder;
  const std::unique_ptr<char, decltype(&std::free)> working(::getcwd(nullptr, 0), &std::free);
  if (!working || working.get()[0] != '/') return {};
  std::string path = working.get();
  if (folder.empty() || folder == ".") return path;
  if (path.back() != '/') path += '/';
  return path + folder;
}

}  // namespace

std::string folder_url(const std::string& native_folder) {
  const std::string path = absolute(native_folder);
  if (path.empty()) return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  url.reserve(url.size() + path.size() * 3);
  for (const char byte : path) {
    const auto c = static_cast<unsigned char>(byte);
    if (unreserved(c) || c == '/') {
      url += byte;
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    }
  }
  return url;
}

}  // namespace miaoyu::exporting
