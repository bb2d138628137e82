// Picture bytes as they travel between the routines and the boards, with
// what has been learnt about them: the pixels once someone decoded them, or
// the pixels a capture was made from. Never changed once made and shared by
// every copy, so handing one on costs nothing.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "compose/picture_layout.hpp"

namespace miaoyu::compose {

class PictureBytes {
 public:
  // No bytes.
  PictureBytes();
  // Bytes nobody has decoded yet.
  explicit PictureBytes(std::string bytes);

  // The bytes, decoded now: with their pixels, or known not to decode.
  static PictureBytes decoded(std::string bytes);
  // A capture of opaque pixels: its bytes, a 24-bit BMP file of them, are
  // made when first asked for.
  static PictureBytes captured(BackgroundPicture pixels);
  // `bytes` with what `known` has learnt when they are the very same bytes,
  // compared byte for byte; bytes nobody has decoded otherwise.
  static PictureBytes reusing(const PictureBytes& known, std::string bytes);

  // Whether there are no bytes; a capture always has some.
  bool empty() const;
  const std::string& bytes() const;
  // Whether someone has tried to decode the bytes (a capture's pixels count).
  bool decode_known() const { return state_->decode_known; }
  // The pixels: null before a decode was tried, and for bytes that do not decode.
  const std::shared_ptr<const BackgroundPicture>& pixels() const { return state_->pixels; }
  // This value when its decode is known, otherwise a copy of the bytes
  // decoded now.
  PictureBytes with_decode() const;

 private:
  struct State {
    // A capture's are made from its pixels once, when first asked for.
    std::string bytes;
    bool captured = false;
    std::once_flag bytes_made;
    bool decode_known = false;
    std::shared_ptr<const BackgroundPicture> pixels;
  };

  explicit PictureBytes(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

}  // namespace miaoyu::compose
