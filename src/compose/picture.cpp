#include "compose/picture.hpp"

#include "compose/decode/picture_decoder.hpp"
#include "compose/read_file.hpp"

namespace miaoyu::compose {

Picture::Picture(std::shared_ptr<const OfferedDecode> decoded) : decoded_(std::move(decoded)) {
  if (decoded_ && decoded_->decode->picture) {
    width_ = decoded_->decode->picture->width();
    height_ = decoded_->decode->picture->height();
  }
}

Picture load_picture(const std::string& native_path) {
  // A file in no picture format is turned down on its first bytes.
  std::string bytes = read_file_if_start(native_path, kSniffBytes, starts_like_picture);
  if (bytes.empty()) return {};
  return Picture(decode_and_offer(std::move(bytes)));
}

}  // namespace miaoyu::compose
