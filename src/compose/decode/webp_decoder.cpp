// WebP through libwebp, decoded straight into the raster as BGRA (not
// premultiplied). An animation's picture is its first frame at its offset on
// a transparent canvas of the animation's size, as libwebp's animation
// decoder shows it; the frame is found with libwebp's demuxer and decoded in
// place, so that no second canvas is ever held, and later frames are never
// decoded.
#ifdef MIAOYU_HAVE_WEBP

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "compose/decode/opacity.hpp"
#include "compose/decode/picture_format.hpp"

namespace miaoyu::compose {

namespace {

// Lossless WebP can spend no bits at all on a run of equal pixels, and the
// lossy coder very few on an empty macroblock, so no ratio is exact. This
// one admits 65536 pixels for every byte, far beyond any picture that is
// not nearly blank, and keeps a short file from claiming a gigabyte.
constexpr std::uint64_t kMaxPixelsPerByte = 65536;

bool plausible(int width, int height, std::size_t byte_count) {
  return std::uint64_t(width) * std::uint64_t(height) <= kMaxPixelsPerByte * byte_count;
}

// Decodes one still bitstream (VP8 or VP8L, with its ALPH chunk if any) of
// exactly width x height into the raster with its top left corner at
// (left, top), which the caller has checked lies inside it.
bool decode_into(const std::uint8_t* data, std::size_t size, Raster& raster, int left, int top, int width, int height) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return false;
  if (WebPGetFeatures(data, size, &config.input) != VP8_STATUS_OK) return false;
  if (config.input.width != width || config.input.height != height) return false;
  const std::size_t stride = static_cast<std::size_t>(raster.width()) * sizeof(Pixel);
  config.output.colorspace = MODE_BGRA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(raster.row(top) + left);
  config.output.u.RGBA.stride = static_cast<int>(stride);
  config.output.u.RGBA.size = stride * static_cast<std::size_t>(height - 1) + std::size_t(width) * sizeof(Pixel);
  const bool decoded = WebPDecode(data, size, &config) == VP8_STATUS_OK;
  WebPFreeDecBuffer(&config.output);
  return decoded;
}

struct DemuxerDeleter {
  void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};

class FirstFrame {
 public:
  explicit FirstFrame(const WebPDemuxer* demuxer) : found_(WebPDemuxGetFrame(demuxer, 1, &frame_) != 0) {}
  ~FirstFrame() {
    if (found_) WebPDemuxReleaseIterator(&frame_);
  }
  FirstFrame(const FirstFrame&) = delete;
  FirstFrame& operator=(const FirstFrame&) = delete;

  bool found() const { return found_; }
  const WebPIterator& operator*() const { return frame_; }
  const WebPIterator* operator->() const { return &frame_; }

 private:
  WebPIterator frame_{};
  bool found_;
};

std::optional<DecodedPixels> decode_first_frame(std::string_view bytes) {
  const WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  const std::unique_ptr<WebPDemuxer, DemuxerDeleter> demuxer(WebPDemux(&data));
  if (!demuxer) return std::nullopt;
  const auto width = static_cast<int>(WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_WIDTH));
  const auto height = static_cast<int>(WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_HEIGHT));
  if (!plausible(width, height, bytes.size())) return std::nullopt;
  const FirstFrame frame(demuxer.get());
  if (!frame.found() || frame->x_offset < 0 || frame->y_offset < 0 || frame->width > width - frame->x_offset ||
      frame->height > height - frame->y_offset) {
    return std::nullopt;
  }
  auto picture = Raster::create(width, height);
  if (!picture) return std::nullopt;
  // The first frame is drawn on a transparent canvas, where blending it
  // changes nothing.
  picture->fill(0);
  if (!decode_into(frame->fragment.bytes, frame->fragment.size, *picture, frame->x_offset, frame->y_offset,
                   frame->width, frame->height)) {
    return std::nullopt;
  }
  // The canvas around the frame is clear, and the frame may hold alpha.
  return with_opacity_found(std::move(*picture));
}

bool sniff_webp(std::string_view first_bytes) {
  return first_bytes.size() >= 12 && first_bytes.substr(0, 4) == "RIFF" && first_bytes.substr(8, 4) == "WEBP";
}

std::optional<DecodedPixels> decode_webp(std::string_view bytes) {
  if (!sniff_webp(bytes)) return std::nullopt;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK) return std::nullopt;
  if (features.has_animation) return decode_first_frame(bytes);
  if (!plausible(features.width, features.height, bytes.size())) return std::nullopt;
  auto raster = Raster::create(features.width, features.height);
  if (!raster) return std::nullopt;
  if (!decode_into(data, bytes.size(), *raster, 0, 0, features.width, features.height)) return std::nullopt;
  if (!features.has_alpha) return DecodedPixels{std::move(*raster), true};
  return with_opacity_found(std::move(*raster));
}

}  // namespace

const PictureFormat kWebpFormat{"WebP", sniff_webp, decode_webp};

}  // namespace miaoyu::compose

#endif
