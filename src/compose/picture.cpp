#include "compose/picture.hpp"

#include "compose/decode/picture_decoder.hpp"
#include "compose/read_file.hpp"

namespace miaoyu::compose {

Picture::Picture(PictureBytes decoded) : bytes_(std::move(decoded)) {
  if (const auto& pixels = bytes_.pixels()) {
    width_ = pixels->width();
    height_ = pixels->height();
  }
}

Picture load_picture(const std::string& native_path) {
  // A file in no picture format is turned down on its first bytes.
  std::string bytes = read_file_if_start(native_path, kSniffBytes, starts_like_picture);
  if (bytes.empty()) return {};
  return Picture(PictureBytes::decoded(std::move(bytes)));
}

}  // namespace miaoyu::compose
