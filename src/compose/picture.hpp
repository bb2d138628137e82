// Load picture: the picture a file holds, for its size, and its decode for
// whoever is given the same bytes next.
#pragma once

#include <string>

#include "compose/picture_bytes.hpp"

namespace miaoyu::compose {

class Picture {
 public:
  Picture() = default;  // the failed load
  explicit Picture(PictureBytes decoded);

  bool loaded() const { return width_ > 0; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The bytes loaded and their decode.
  const PictureBytes& bytes() const { return bytes_; }

 private:
  PictureBytes bytes_;
  int width_ = 0;
  int height_ = 0;
};

// The format comes from the file's first bytes. A failed load for an empty
// path, a folder, a missing or unreadable file, and bytes that do not decode.
Picture load_picture(const std::string& native_path);

}  // namespace miaoyu::compose
