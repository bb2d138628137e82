// The formats decode_picture reads, one entry each: a name, a sniff of the
// first bytes and a decode of the whole file. The entries are defined in
// each format's own file.
#pragma once

#include <optional>
#include <string_view>

#include "compose/decode/picture_decoder.hpp"

namespace miaoyu::compose {

struct PictureFormat {
  std::string_view name;
  // Whether the first bytes begin a file of this format. Looks at no byte
  // beyond kSniffBytes, so that a file's first bytes answer as the whole
  // file does; given fewer, the file is that short.
  bool (*sniff)(std::string_view first_bytes);
  // The whole file, or nullopt for anything it cannot decode completely.
  // Checks all it needs itself, the sniff's fields included. Throws nothing
  // but std::bad_alloc, which decode_picture turns into a failed load.
  std::optional<DecodedPixels> (*decode)(std::string_view bytes);
};

extern const PictureFormat kJpegFormat;
extern const PictureFormat kPngFormat;
extern const PictureFormat kGifFormat;
#ifdef MIAOYU_HAVE_WEBP
extern const PictureFormat kWebpFormat;
#endif
extern const PictureFormat kBmpFormat;
extern const PictureFormat kIconFormat;
extern const PictureFormat kCursorFormat;
extern const PictureFormat kPcxFormat;

// The format whose sniff takes the first bytes; nullptr for none.
const PictureFormat* picture_format_of(std::string_view first_bytes);

}  // namespace miaoyu::compose
