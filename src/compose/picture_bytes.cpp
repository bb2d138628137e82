#include "compose/picture_bytes.hpp"

#include <cstdint>
#include <cstring>
#include <optional>

#include "compose/bmp_capture.hpp"
#include "compose/decode/picture_decoder.hpp"

namespace miaoyu::compose {
namespace {

// Every alpha 255: the pixels ANDed together keep a full alpha byte. One
// pass without a branch per pixel, two pixels a step.
bool all_opaque(const Raster& raster) {
  const Pixel* p = raster.data();
  const std::size_t count = raster.pixel_count();
  std::uint64_t all = ~std::uint64_t{0};
  std::size_t i = 0;
  for (; i + 2 <= count; i += 2) {
    std::uint64_t two;
    std::memcpy(&two, p + i, sizeof two);
    all &= two;
  }
  if (i < count) all &= 0xFFFFFFFF00000000u | p[i];
  constexpr std::uint64_t kAlphas = 0xFF000000FF000000u;
  return (all & kAlphas) == kAlphas;
}

// The pixels of the bytes and whether they are all opaque; nullopt for
// bytes that do not decode.
std::optional<BackgroundPicture> decode_pixels(std::string_view bytes) {
  std::optional<Raster> raster = decode_picture(bytes);
  if (!raster) return std::nullopt;
  const bool opaque = decodes_opaque(bytes) || all_opaque(*raster);
  return BackgroundPicture{std::move(*raster), opaque};
}

}  // namespace

PictureBytes::PictureBytes() : state_(std::make_shared<State>()) {}

PictureBytes::PictureBytes(std::string bytes) : PictureBytes() { state_->bytes = std::move(bytes); }

PictureBytes PictureBytes::decoded(std::string bytes) {
  auto state = std::make_shared<State>();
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
  if (known.bytes() == bytes) return known;
  return PictureBytes(std::move(bytes));
}

bool PictureBytes::empty() const { return !state_->captured && state_->bytes.empty(); }

const std::string& PictureBytes::bytes() const {
  State& state = *state_;
  if (state.captured) std::call_once(state.bytes_made, [&state] { state.bytes = encode_bmp24(*state.pixels); });
  return state.bytes;
}

PictureBytes PictureBytes::with_decode() const {
  if (decode_known()) return *this;
  return decoded(state_->bytes);
}

}  // namespace miaoyu::compose
