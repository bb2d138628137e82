#include "compose/decode/picture_decoder.hpp"

#include <array>
#include <exception>

#include "compose/decode/picture_format.hpp"

namespace miaoyu::compose {

namespace {

// The signatures do not overlap, so the order only puts the common formats first.
constexpr std::array kFormats = {
    &kJpegFormat, &kPngFormat,  &kGifFormat,
#ifdef MIAOYU_HAVE_WEBP
    &kWebpFormat,
#endif
    &kBmpFormat,  &kIconFormat, &kCursorFormat, &kPcxFormat,
};

}  // namespace

const PictureFormat* picture_format_of(std::string_view first_bytes) {
  for (const PictureFormat* format : kFormats) {
    if (format->sniff(first_bytes)) return format;
  }
  return nullptr;
}

bool starts_like_picture(std::string_view first_bytes) { return picture_format_of(first_bytes) != nullptr; }

std::optional<DecodedPixels> decode_picture(std::string_view bytes) {
  const PictureFormat* format = picture_format_of(bytes);
  if (format == nullptr) return std::nullopt;
  try {
    return format->decode(bytes);
  } catch (const std::exception&) {
    // A picture that passed the size checks but still does not fit in memory.
  }
  return std::nullopt;
}

}  // namespace miaoyu::compose
