// The address the desktop shell is asked to explore a folder by.
#pragma once

#include <string>

namespace miaoyu::exporting {

// A file:// URL of the folder's absolute path, byte for byte: every byte but
// the unreserved ASCII ones and '/' is percent-encoded, so a name in any
// encoding (GBK bytes unpacked from a Windows archive, say) and a path of any
// depth survive as they are. A relative folder is taken from the working
// directory. Empty when that directory cannot be named.
std::string folder_url(const std::string& native_folder);

}  // namespace miaoyu::exporting
