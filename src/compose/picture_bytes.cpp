/*
 * Builds PictureBytes values, each a handle to one State shared by all its copies: the raw bytes,
 * whether a decode was tried, and the pixels if it worked. decoded() decodes at once, and
 * captured() keeps pixels and encodes them only when bytes() is first called. reusing() hands on
 * another value's decode when the bytes match, and with_decode() decodes on demand.
 */
#include "compose/picture_bytes.hpp"

#include <optional>

#include "compose/bmp_capture.hpp"
#include "compose/decode/picture_decoder.hpp"

namespace miaoyu::compose {
namespace {

// The pixels of the bytes and whether they are all opaque; nullopt for
// bytes that do not decode.
std::optional<BackgroundPicture> decode_pixels(std::string_view bytes) {
  std::optional<DecodedPixels> decoded = decode_picture(bytes);
  if (!decoded) return std::nullopt;
  return BackgroundPicture{std::move(decoded->pixels), decoded->opaque};
}

}  // namespace

PictureBytes::PictureBytes() : state_(std::make_shared<State>()) {}

PictureBytes::PictureBytes(std::string bytes) : PictureBytes() { state_->bytes = std::move(bytes); }

PictureBytes PictureBytes::decoded(std::string bytes) {
  auto state = std::make_shared<State>();
  // Decodes before the bytes are moved into the state; a failed decode leaves pixels null but
  // still sets decode_known, so with_decode() never retries it.
  if (auto pixels = decode_pixels(bytes)) state->pixels = std::make_shared<const BackgroundPicture>(std::move(*pixels));
  state->bytes = std::move(bytes);
  state->decode_known = true;
  return PictureBytes(std::move(state));
}

PictureBytes PictureBytes::captured(BackgroundPicture pixels) {
  auto state = std::make_shared<State>();
  state->pixels = std::make_shared<const BackgroundPicture>(std::move(pixels));
  state->decode_known = true;
  state->captured = true;
  return PictureBytes(std::move(state));
}

PictureBytes PictureBytes::reusing(const PictureBytes& known, std::string bytes) {
  // For a capture this call itself makes known's BMP bytes; a match shares known's decode instead
  // of decoding again.
  if (known.bytes() == bytes) return known;
  return PictureBytes(std::move(bytes));
}

// A capture counts as having bytes even before bytes() has made them.
bool PictureBytes::empty() const { return !state_->captured && state_->bytes.empty(); }

const std::string& PictureBytes::bytes() const {
  State& state = *state_;
  // call_once makes concurrent first calls encode only once and publishes the result to every
  // later reader.
  if (state.captured) std::call_once(state.bytes_made, [&state] { state.bytes = encode_bmp24(*state.pixels); });
  return state.bytes;
}

PictureBytes PictureBytes::with_decode() const {
  if (decode_known()) return *this;
  return decoded(state_->bytes);
}

}  // namespace miaoyu::compose
