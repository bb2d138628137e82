#include "compose/picture_layout.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace miaoyu::compose {
namespace {

constexpr Pixel blend_over(Pixel p, Pixel background) {
  const std::uint32_t a = p >> 24;
  if (a == 255) return p;
  Pixel out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t s = p >> shift & 0xFF;
    const std::uint32_t b = background >> shift & 0xFF;
    out |= ((s * a + b * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

void copy_row(Pixel* out, const Pixel* in, int count, bool opaque, Pixel background) {
  if (opaque) {
    std::memcpy(out, in, static_cast<std::size_t>(count) * sizeof(Pixel));
    return;
  }
  for (int i = 0; i < count; ++i) out[i] = blend_over(in[i], background);
}

void paint_tiled(Raster& target, const BackgroundPicture& picture, Pixel background) {
  const Raster& source = picture.pixels;
  for (int y = 0; y < target.height(); ++y) {
    const Pixel* in = source.row(y % source.height());
    Pixel* out = target.row(y);
    for (int x = 0; x < target.width(); x += source.width()) {
      copy_row(out + x, in, std::min(source.width(), target.width() - x), picture.opaque, background);
    }
  }
}

// Area averaging along one axis, from `from` source pixels to `to` target
// pixels (to <= from). Lengths count in 1/to of a source pixel, so a source
// pixel is `to` long, a target pixel `from` long, and every overlap is whole:
// a target pixel takes `first_weight` of its first source pixel, all of the
// `inner` ones after it, and `last_weight` of the one after those.
struct Span {
  int first = 0;
  int inner = 0;
  std::uint64_t first_weight = 0;
  std::uint64_t last_weight = 0;
};

std::vector<Span> spans(int from, int to) {
  std::vector<Span> out(static_cast<std::size_t>(to));
  const auto f = static_cast<std::uint64_t>(from);
  const auto t = static_cast<std::uint64_t>(to);
  for (std::uint64_t c = 0; c < t; ++c) {
    const std::uint64_t begin = c * f;
    const std::uint64_t end = begin + f;
    const std::uint64_t first = begin / t;
    const std::uint64_t last = (end - 1) / t;
    Span& s = out[c];
    s.first = static_cast<int>(first);
    if (first == last) {
      s.first_weight = f;
      continue;
    }
    s.first_weight = (first + 1) * t - begin;
    s.inner = static_cast<int>(last - first - 1);
    s.last_weight = end - last * t;
  }
  return out;
}

// A pixel's channels as summed: blue, green, red, each premultiplied by
// alpha, then alpha. Opaque pictures skip alpha, which is 255 throughout.
template <bool kOpaque>
struct Channels {
  static constexpr int kCount = kOpaque ? 3 : 4;
  static void add(std::uint64_t* sum, Pixel p, std::uint64_t weight) {
    const std::uint64_t a = kOpaque ? 1 : p >> 24;
    sum[0] += (p & 0xFF) * a * weight;
    sum[1] += (p >> 8 & 0xFF) * a * weight;
    sum[2] += (p >> 16 & 0xFF) * a * weight;
    if constexpr (!kOpaque) sum[3] += a * weight;
  }
};

// Rounds n / d to the nearest whole number, halves to even.
std::uint64_t rounded_quotient(std::uint64_t n, std::uint64_t d) {
  const std::uint64_t q = n / d;
  const std::uint64_t r2 = 2 * (n % d);
  return q + (r2 > d || (r2 == d && (q & 1) != 0) ? 1 : 0);
}

// Each target pixel is the average of the source area it covers, every
// source pixel weighted by the part of it inside, alpha premultiplied; the
// average is then laid over the background colour.
template <bool kOpaque>
void paint_shrunk(Raster& target, const Raster& source, const Placement& at, Pixel background) {
  using C = Channels<kOpaque>;
  constexpr auto n = static_cast<std::size_t>(C::kCount);
  const std::vector<Span> columns = spans(source.width(), at.width);
  const std::vector<Span> rows = spans(source.height(), at.height);
  const auto width = static_cast<std::size_t>(at.width);
  std::vector<std::uint64_t> line(width * n);  // one source row, shrunk across
  std::vector<std::uint64_t> sums(width * n);  // one target row
  // Every target pixel's weights add up to this.
  const std::uint64_t whole = static_cast<std::uint64_t>(source.width()) * static_cast<std::uint64_t>(source.height());
  const std::uint64_t full = kOpaque ? whole : whole * 255;

  int shrunk = -1;  // the source row `line` holds: rows on a boundary serve two target rows
  const auto shrink_row = [&](int sy) {
    if (sy == shrunk) return;
    shrunk = sy;
    const Pixel* in = source.row(sy);
    const auto inner_weight = static_cast<std::uint64_t>(at.width);
    for (std::size_t c = 0; c < width; ++c) {
      const Span& s = columns[c];
      std::uint64_t* out = &line[c * n];
      std::uint64_t inner[4] = {};
      const Pixel* p = in + s.first;
      for (int i = 1; i <= s.inner; ++i) C::add(inner, p[i], 1);
      for (std::size_t k = 0; k < n; ++k) out[k] = inner[k] * inner_weight;
      C::add(out, p[0], s.first_weight);
      if (s.last_weight != 0) C::add(out, p[s.inner + 1], s.last_weight);
    }
  };
  const auto add_line = [&](std::uint64_t weight) {
    for (std::size_t i = 0; i < width * n; ++i) sums[i] += line[i] * weight;
  };

  for (int dy = 0; dy < at.height; ++dy) {
    const Span& s = rows[static_cast<std::size_t>(dy)];
    std::fill(sums.begin(), sums.end(), 0);
    shrink_row(s.first);
    add_line(s.first_weight);
    for (int i = 1; i <= s.inner; ++i) {
      shrink_row(s.first + i);
      add_line(static_cast<std::uint64_t>(at.height));
    }
    if (s.last_weight != 0) {
      shrink_row(s.first + s.inner + 1);
      add_line(s.last_weight);
    }
    Pixel* out = target.row(at.y + dy) + at.x;
    for (std::size_t dx = 0; dx < width; ++dx) {
      const std::uint64_t* sum = &sums[dx * n];
      const std::uint64_t cover = kOpaque ? full : sum[3];
      const auto channel = [&](int k, int shift) {
        const std::uint64_t b = background >> shift & 0xFF;
        return static_cast<Pixel>(rounded_quotient(sum[k] + b * (full - cover), full)) << shift;
      };
      out[dx] = 0xFF000000u | channel(2, 16) | channel(1, 8) | channel(0, 0);
    }
  }
}

}  // namespace

Placement centre_shrink_placement(int area_width, int area_height, int picture_width, int picture_height) {
  Placement p{0, 0, picture_width, picture_height};
  if (picture_width > area_width || picture_height > area_height) {
    const auto aw = static_cast<std::int64_t>(area_width);
    const auto ah = static_cast<std::int64_t>(area_height);
    if (aw * picture_height <= ah * picture_width) {
      p.width = area_width;
      p.height = static_cast<int>(static_cast<std::int64_t>(picture_height) * aw / picture_width);
    } else {
      p.height = area_height;
      p.width = static_cast<int>(static_cast<std::int64_t>(picture_width) * ah / picture_height);
    }
  }
  p.x = (area_width - p.width) / 2;
  p.y = (area_height - p.height) / 2;
  return p;
}

void paint_background(Raster& target, Colour background, const BackgroundPicture* picture, PictureLayout layout) {
  const Pixel back = pixel_from_colour(background);
  if (picture == nullptr || picture->pixels.empty()) {
    target.fill(back);
    return;
  }
  const Raster& source = picture->pixels;
  if (layout == PictureLayout::kTile) {
    paint_tiled(target, *picture, back);
    return;
  }
  target.fill(back);
  const Placement at = centre_shrink_placement(target.width(), target.height(), source.width(), source.height());
  if (at.width <= 0 || at.height <= 0) return;
  if (at.width == source.width() && at.height == source.height()) {
    for (int y = 0; y < at.height; ++y) copy_row(target.row(at.y + y) + at.x, source.row(y), at.width, picture->opaque, back);
  } else {
    if (picture->opaque) {
      paint_shrunk<true>(target, source, at, back);
    } else {
      paint_shrunk<false>(target, source, at, back);
    }
  }
}

}  // namespace miaoyu::compose
