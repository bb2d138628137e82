// Shrinking a large picture onto the preview board's drawing area (306 x 479):
// a 12-megapixel (4000 x 3000) opaque picture, the same onto the area's
// pixels on a screen scaled by two, the same with translucent
// pixels, which take the premultiplied path, and a capture of the opaque one
// with a band of rows drawn on, as Preview gives it to the preview board.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "compose/bmp_capture.hpp"
#include "compose/picture_layout.hpp"

namespace {

using namespace miaoyu::compose;

BackgroundPicture picture(int width, int height, bool opaque) {
  BackgroundPicture p{*Raster::create(width, height), opaque};
  std::uint32_t seed = 1;
  for (int y = 0; y < height; ++y) {
    Pixel* row = p.pixels.row(y);
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      row[x] = opaque ? seed | 0xFF000000u : seed;
    }
  }
  return p;
}

void shrink(benchmark::State& state, bool opaque, int ratio = 1) {
  const BackgroundPicture source = picture(4000, 3000, opaque);
  Raster area = *Raster::create(306 * ratio, 479 * ratio);
  for (auto _ : state) {
    paint_background(area, 0xF0F0F0, &source, PictureLayout::kCentreShrink);
    benchmark::DoNotOptimize(area.data());
  }
  state.counters["source pixels/s"] =
      benchmark::Counter(static_cast<double>(source.pixels.pixel_count()) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void shrink_capture(benchmark::State& state) {
  const auto below = std::make_shared<const BackgroundPicture>(picture(4000, 3000, true));
  Raster drawn = *Raster::create(4000, 400);
  drawn.fill(0xFFFFFFFFu);
  const BackgroundPicture source{std::move(drawn), true,
                                 std::make_shared<const RowsBelow>(RowsBelow{below, 40, 3998, 2998})};
  Raster area = *Raster::create(306, 479);
  for (auto _ : state) {
    paint_background(area, 0xF0F0F0, &source, PictureLayout::kCentreShrink);
    benchmark::DoNotOptimize(area.data());
  }
  state.counters["source pixels/s"] =
      benchmark::Counter(3998.0 * 2998.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void capture(benchmark::State& state) {
  const Raster pixels = picture(4000, 3000, true).pixels;
  for (auto _ : state) {
    std::string bytes = encode_bmp24(pixels);
    benchmark::DoNotOptimize(bytes.data());
  }
}

BENCHMARK_CAPTURE(shrink, opaque_4000x3000, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(shrink, opaque_4000x3000_at_ratio_2, true, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(shrink_capture)->Name("shrink/capture_over_picture_3998x2998")->Unit(benchmark::kMillisecond);
BENCHMARK(capture)->Name("capture/4000x3000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(shrink, translucent_4000x3000, false)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
