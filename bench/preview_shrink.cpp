// Shrinking a large picture onto the preview board's drawing area (306 x 479):
// a 12-megapixel (4000 x 3000) opaque picture, the same with translucent
// pixels, which take the premultiplied path, and the opaque one as a capture
// read in place, as Preview gives it to the preview board.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>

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

void shrink_capture(benchmark::State& state) {
  const std::string capture = encode_bmp24(picture(4000, 3000, true).pixels);
  const BackgroundPicture source{Raster(), true, bgr_rows_in_place(capture)};
  Raster area = *Raster::create(306, 479);
  for (auto _ : state) {
    paint_background(area, 0xF0F0F0, &source, PictureLayout::kCentreShrink);
    benchmark::DoNotOptimize(area.data());
  }
  state.counters["source pixels/s"] =
      benchmark::Counter(4000.0 * 3000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void capture(benchmark::State& state) {
  const Raster pixels = picture(4000, 3000, true).pixels;
  for (auto _ : state) {
    std::string bytes = encode_bmp24(pixels);
    benchmark::DoNotOptimize(bytes.data());
    recycle_capture(std::move(bytes));
  }
}

BENCHMARK_CAPTURE(shrink, opaque_4000x3000, true)->Unit(benchmark::kMillisecond);
BENCHMARK(shrink_capture)->Name("shrink/capture_in_place_4000x3000")->Unit(benchmark::kMillisecond);
BENCHMARK(capture)->Name("capture/4000x3000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(shrink, translucent_4000x3000, false)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
