// Shrinking a large picture onto the preview board's drawing area (306 x 479):
// a 12-megapixel (4000 x 3000) opaque picture and the same with translucent
// pixels, which take the premultiplied path.
#include <benchmark/benchmark.h>

#include <cstdint>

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

void shrink(benchmark::State& state, bool opaque) {
  const BackgroundPicture source = picture(4000, 3000, opaque);
  Raster area = *Raster::create(306, 479);
  for (auto _ : state) {
    paint_background(area, 0xF0F0F0, &source, PictureLayout::kCentreShrink);
    benchmark::DoNotOptimize(area.data());
  }
  state.counters["source pixels/s"] = benchmark::Counter(
      static_cast<double>(source.pixels.pixel_count()) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(shrink, opaque_4000x3000, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(shrink, translucent_4000x3000, false)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
