#include "compose/picture.hpp"

#include "compose/read_file.hpp"

namespace miaoyu::compose {

Picture::Picture(PictureBytes decoded) : bytes_(std::move(decoded)) {
  if (const auto& pixels = bytes_.pixels()) {
    width_ = pixels->width();
    height_ = pixels->height();
  }
}

Picture load_picture(const std::string& native_path) {
  std::string bytes = read_file(native_path);
  if (bytes.empty()) return {};
  return Picture(PictureBytes::decoded(std::move(bytes)));
}

}  // namespace miaoyu::compose
