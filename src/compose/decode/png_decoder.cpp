// PNG through libpng's simplified reading API, which handles every colour
// type and depth, tRNS and gamma, into 8-bit straight BGRA. It keeps its
// warnings and errors in the png_image instead of printing them.
//
// The simplified API offers no say over what libpng allocates for a chunk,
// so the chunks are walked here first: a length that runs past the bytes
// is a truncated file, failed before libpng sees it, and libpng is handed
// the file through a stream that leaves out the ancillary chunks it does not
// use for the pixels (see ChunkFilter).
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "compose/decode/opacity.hpp"
#include "compose/decode/picture_format.hpp"

namespace miaoyu::compose {

namespace {

// zlib's deflate cannot do better than 1032 to 1 (a 258-byte match in two
// bits), and the smallest filtered PNG row is a filter byte and one bit a
// pixel, so a picture whose rows need more than 1032 times the file is not
// in the file.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

constexpr std::size_t kSignatureSize = 8;
constexpr std::size_t kChunkOverhead = 12;  // length, type and CRC

std::uint64_t smallest_filtered_size(std::uint64_t width, std::uint64_t height) {
  return height * (1 + (width + 7) / 8);
}

std::uint64_t chunk_length(std::string_view bytes, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
  return (std::uint64_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

std::string_view chunk_type(std::string_view bytes, std::size_t at) { return bytes.substr(at + 4, 4); }

// The length of the file up to the end of its IEND chunk, or 0 when a chunk
// before it runs past the bytes: the file is truncated or its lengths lie.
std::size_t whole_length(std::string_view bytes) {
  std::size_t at = kSignatureSize;
  while (bytes.size() >= at + kChunkOverhead) {
    const std::uint64_t length = chunk_length(bytes, at);
    if (length > bytes.size() - at - kChunkOverhead) return 0;
    const std::string_view type = chunk_type(bytes, at);
    at += kChunkOverhead + length;
    if (type == "IEND") return at;
  }
  return 0;
}

// The ancillary chunks libpng's simplified reading uses for the pixels, as
// it lists them itself for the chunks after the image data starts.
bool is_used_for_pixels(std::string_view type) {
  for (const std::string_view used : {"tRNS", "gAMA", "cHRM", "sRGB", "iCCP", "sBIT", "bKGD"}) {
    if (type == used) return true;
  }
  return false;
}

bool is_ancillary(std::string_view type) { return (type[0] & 0x20) != 0; }

// The file as libpng gets it. Until the image data libpng reads every chunk
// and keeps every text it finds, up to a thousand zTXt or iTXt chunks that
// inflate to 8 MB each: gigabytes from a small file. So until the first IDAT,
// ancillary chunks not used for the pixels are left out; from it on every
// chunk passes, so libpng still fails a chunk among the image data. The
// bytes must be whole_length long, so that every chunk is whole.
class ChunkFilter {
 public:
  explicit ChunkFilter(std::string_view bytes) : bytes_(bytes) {}

  std::size_t read(char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size && at_ < bytes_.size()) {
      if (at_ == chunk_end_) {
        const std::string_view type = chunk_type(bytes_, at_);
        chunk_end_ = at_ + kChunkOverhead + chunk_length(bytes_, at_);
        if (type == "IDAT") image_data_reached_ = true;
        if (!image_data_reached_ && is_ancillary(type) && !is_used_for_pixels(type)) {
          at_ = chunk_end_;
          continue;
        }
      }
      const std::size_t count = std::min(size - done, chunk_end_ - at_);
      std::memcpy(out + done, bytes_.data() + at_, count);
      at_ += count;
      done += count;
    }
    return done;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  std::size_t chunk_end_ = kSignatureSize;  // the signature passes as a chunk would
  bool image_data_reached_ = false;
};

ssize_t read_filtered(void* filter, char* out, std::size_t size) {
  return static_cast<ssize_t>(static_cast<ChunkFilter*>(filter)->read(out, size));
}

struct ImageReader {
  png_image image{};
  std::FILE* stream;
  explicit ImageReader(ChunkFilter* filter)
      : stream(fopencookie(filter, "rb", cookie_io_functions_t{read_filtered, nullptr, nullptr, nullptr})) {
    image.version = PNG_IMAGE_VERSION;
  }
  ~ImageReader() {
    png_image_free(&image);
    if (stream) std::fclose(stream);
  }
  ImageReader(const ImageReader&) = delete;
  ImageReader& operator=(const ImageReader&) = delete;
};

bool sniff_png(std::string_view first_bytes) { return first_bytes.substr(0, kSignatureSize) == "\x89PNG\r\n\x1A\n"; }

std::optional<DecodedPixels> decode_png(std::string_view bytes) {
  if (!sniff_png(bytes)) return std::nullopt;
  const std::size_t length = whole_length(bytes);
  if (length == 0) return std::nullopt;
  ChunkFilter filter(bytes.substr(0, length));
  ImageReader reader(&filter);
  png_image& image = reader.image;
  if (!reader.stream || !png_image_begin_read_from_stdio(&image, reader.stream)) return std::nullopt;
  if (smallest_filtered_size(image.width, image.height) > kMaxDeflateRatio * bytes.size()) return std::nullopt;
  auto raster = Raster::create(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!raster) return std::nullopt;
  // libpng sets the alpha flag for an alpha channel and for tRNS.
  const bool alpha_possible = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_BGRA;
  // A 16-bit file without gAMA, sRGB or iCCP is taken as sRGB, as viewers
  // show it, instead of libpng's linear reading that would brighten it.
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  if (!png_image_finish_read(&image, nullptr, raster->data(), 0, nullptr)) return std::nullopt;
  if (!alpha_possible) return DecodedPixels{std::move(*raster), true};
  return with_opacity_found(std::move(*raster));
}

}  // namespace

const PictureFormat kPngFormat{"PNG", sniff_png, decode_png};

}  // namespace miaoyu::compose
