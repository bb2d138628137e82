#include "compose/text/colour_bitmap.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace miaoyu::compose {
namespace {

// What one pixel of the result takes from a line of source pixels: weights
// for the source pixels from `first` on.
struct Footprint {
  int first = 0;
  std::vector<double> weights;
};

// Result pixels begin at `out_first`; source pixels [0, count) lie at
// [offset, offset + count) before scaling. Each result pixel k covers
// [(out_first + k) / scale, (out_first + k + 1) / scale) of the source line,
// and its weights are the parts of source pixels inside it, times `scale`
// so that they average over the whole footprint.
std::vector<Footprint> footprints(int out_first, int out_count, int offset, int count, double scale) {
  std::vector<Footprint> out(static_cast<std::size_t>(out_count));
  for (int k = 0; k < out_count; ++k) {
    const double a = (out_first + k) / scale - offset;
    const double b = (out_first + k + 1) / scale - offset;
    const int i0 = std::max(0, static_cast<int>(std::floor(a)));
    const int i1 = std::min(count, static_cast<int>(std::ceil(b)));
    Footprint& f = out[static_cast<std::size_t>(k)];
    f.first = i0;
    for (int i = i0; i < i1; ++i)
      f.weights.push_back((std::min(b, i + 1.0) - std::max(a, static_cast<double>(i))) * scale);
  }
  return out;
}

using Channels = std::array<double, 4>;

Channels channels(Pixel p) {
  return {static_cast<double>(p & 0xFFu), static_cast<double>(p >> 8 & 0xFFu), static_cast<double>(p >> 16 & 0xFFu),
          static_cast<double>(p >> 24)};
}

// Rounded, and kept premultiplied: no colour above its alpha.
Pixel pixel_of(const Channels& c) {
  const auto byte = [](double v) { return static_cast<Pixel>(std::clamp(std::lround(v), 0L, 255L)); };
  const Pixel a = byte(c[3]);
  return std::min(byte(c[0]), a) | std::min(byte(c[1]), a) << 8 | std::min(byte(c[2]), a) << 16 | a << 24;
}

}  // namespace

ColourBitmap scale_by_area_average(const ColourBitmap& source, double scale) {
  ColourBitmap out;
  if (source.width <= 0 || source.rows <= 0 || !(scale > 0)) return out;
  // Board rows grow downward: the source's first row lies at -top.
  const int x0 = static_cast<int>(std::floor(source.left * scale));
  const int x1 = static_cast<int>(std::ceil((source.left + source.width) * scale));
  const int y0 = static_cast<int>(std::floor(-source.top * scale));
  const int y1 = static_cast<int>(std::ceil((-source.top + source.rows) * scale));
  out.left = x0;
  out.top = -y0;
  out.width = x1 - x0;
  out.rows = y1 - y0;
  if (out.width <= 0 || out.rows <= 0) return {};
  const std::vector<Footprint> across = footprints(x0, out.width, source.left, source.width, scale);
  const std::vector<Footprint> down = footprints(y0, out.rows, -source.top, source.rows, scale);

  // Across each source row first, then down the columns.
  std::vector<Channels> rows(static_cast<std::size_t>(source.rows) * static_cast<std::size_t>(out.width));
  for (int y = 0; y < source.rows; ++y) {
    const Pixel* src = source.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(source.width);
    for (int x = 0; x < out.width; ++x) {
      const Footprint& f = across[static_cast<std::size_t>(x)];
      Channels sum{};
      for (std::size_t i = 0; i < f.weights.size(); ++i) {
        const Channels c = channels(src[static_cast<std::size_t>(f.first) + i]);
        for (std::size_t n = 0; n < 4; ++n) sum[n] += c[n] * f.weights[i];
      }
      rows[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)] = sum;
    }
  }
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.rows));
  for (int y = 0; y < out.rows; ++y) {
    const Footprint& f = down[static_cast<std::size_t>(y)];
    for (int x = 0; x < out.width; ++x) {
      Channels sum{};
      for (std::size_t i = 0; i < f.weights.size(); ++i) {
        const Channels& c = rows[(static_cast<std::size_t>(f.first) + i) * static_cast<std::size_t>(out.width) +
                                 static_cast<std::size_t>(x)];
        for (std::size_t n = 0; n < 4; ++n) sum[n] += c[n] * f.weights[i];
      }
      out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)] =
          pixel_of(sum);
    }
  }
  return out;
}

ColourBitmap turn(const ColourBitmap& source, const TextDirection& d) {
  if (d.tenths == 0 || source.width <= 0 || source.rows <= 0) return source;
  // The unturned glyph's box, with u along the text and v down it.
  const double u0 = source.left;
  const double v0 = -source.top;
  double left = INFINITY;
  double right = -INFINITY;
  double top = INFINITY;
  double bottom = -INFINITY;
  for (double u : {u0, u0 + source.width}) {
    for (double v : {v0, v0 + source.rows}) {
      const double x = u * d.along_x() + v * d.down_x();
      const double y = u * d.along_y() + v * d.down_y();
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  ColourBitmap out;
  const int x0 = static_cast<int>(std::floor(left));
  const int y0 = static_cast<int>(std::floor(top));
  out.left = x0;
  out.top = -y0;
  out.width = static_cast<int>(std::ceil(right)) - x0;
  out.rows = static_cast<int>(std::ceil(bottom)) - y0;
  out.pixels.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.rows), 0);

  const auto at = [&](int i, int j) {
    if (i < 0 || j < 0 || i >= source.width || j >= source.rows) return Channels{};
    return channels(source.pixels[static_cast<std::size_t>(j) * static_cast<std::size_t>(source.width) +
                                  static_cast<std::size_t>(i)]);
  };
  for (int y = 0; y < out.rows; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // The pixel's centre, back in the unturned glyph, in source pixels.
      const double px = x0 + x + 0.5;
      const double py = y0 + y + 0.5;
      const double u = px * d.along_x() + py * d.along_y() - u0 - 0.5;
      const double v = px * d.down_x() + py * d.down_y() - v0 - 0.5;
      const double fu = std::floor(u);
      const double fv = std::floor(v);
      const double tu = u - fu;
      const double tv = v - fv;
      const int i = static_cast<int>(fu);
      const int j = static_cast<int>(fv);
      const Channels a = at(i, j);
      const Channels b = at(i + 1, j);
      const Channels c = at(i, j + 1);
      const Channels e = at(i + 1, j + 1);
      Channels sum{};
      for (std::size_t n = 0; n < 4; ++n) {
        sum[n] = (a[n] * (1 - tu) + b[n] * tu) * (1 - tv) + (c[n] * (1 - tu) + e[n] * tu) * tv;
      }
      out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)] =
          pixel_of(sum);
    }
  }
  return out;
}

}  // namespace miaoyu::compose
