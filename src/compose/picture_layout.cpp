#include "compose/picture_layout.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "compose/raster/row_bands.hpp"
#include "compose/rounded_division.hpp"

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

void paint_tiled(Raster& target, RowSpan rows, const BackgroundPicture& picture, Pixel background) {
  const int width = picture.width();
  const int height = picture.height();
  for (int y = rows.first; y < rows.end; ++y) {
    const Pixel* in = picture.row(y % height);
    Pixel* out = target.row(y);
    for (int x = 0; x < target.width(); x += width) {
      copy_row(out + x, in, std::min(width, target.width() - x), picture.opaque, background);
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

// Sums over a target pixel's source area, one per channel (blue, green, red
// and, for translucent pictures, alpha), laid over the background; `full`
// divides the sums of a fully covered, fully opaque area.
[[gnu::always_inline]] inline Pixel averaged(const std::uint64_t* sum, const RoundedDivision& full, bool with_alpha,
                                             Pixel background) {
  const std::uint64_t cover = with_alpha ? sum[3] : full.divisor();
  const auto channel = [&](int k, int shift) {
    const std::uint64_t b = background >> shift & 0xFF;
    return static_cast<Pixel>(full(sum[k] + b * (full.divisor() - cover))) << shift;
  };
  return 0xFF000000u | channel(2, 16) | channel(1, 8) | channel(0, 0);
}

// Each target pixel is the average of the source area it covers, every
// source pixel weighted by the part of it inside, alpha premultiplied; the
// average is then laid over the background colour.
void paint_shrunk_translucent(Raster& target, const BackgroundPicture& picture, const Placement& at, Pixel background) {
  constexpr std::size_t n = 4;
  const std::vector<Span> columns = spans(picture.width(), at.width);
  const std::vector<Span> rows = spans(picture.height(), at.height);
  const auto width = static_cast<std::size_t>(at.width);
  std::vector<std::uint64_t> line(width * n);  // one source row, shrunk across
  std::vector<std::uint64_t> sums(width * n);  // one target row
  const RoundedDivision full(static_cast<std::uint64_t>(picture.width()) *
                             static_cast<std::uint64_t>(picture.height()) * 255);
  const auto add = [](std::uint64_t* sum, Pixel p, std::uint64_t weight) {
    const std::uint64_t a = p >> 24;
    sum[0] += (p & 0xFF) * a * weight;
    sum[1] += (p >> 8 & 0xFF) * a * weight;
    sum[2] += (p >> 16 & 0xFF) * a * weight;
    sum[3] += a * weight;
  };

  int shrunk = -1;  // the source row `line` holds: rows on a boundary serve two target rows
  const auto shrink_row = [&](int sy) {
    if (sy == shrunk) return;
    shrunk = sy;
    const Pixel* in = picture.row(sy);
    const auto inner_weight = static_cast<std::uint64_t>(at.width);
    for (std::size_t c = 0; c < width; ++c) {
      const Span& s = columns[c];
      std::uint64_t* out = &line[c * n];
      std::uint64_t inner[n] = {};
      const Pixel* p = in + s.first;
      for (int i = 1; i <= s.inner; ++i) add(inner, p[i], 1);
      for (std::size_t k = 0; k < n; ++k) out[k] = inner[k] * inner_weight;
      add(out, p[0], s.first_weight);
      if (s.last_weight != 0) add(out, p[s.inner + 1], s.last_weight);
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
    for (std::size_t dx = 0; dx < width; ++dx) out[dx] = averaged(&sums[dx * n], full, true, background);
  }
}

// The sums down the source columns for one target row of an opaque
// picture, one per byte of a row (blue, green, red and the unused alpha of
// each pixel), each source row weighted by the part of it inside: the span's
// first_weight for its first row, `inner_weight` for every one after it up to
// the last, and last_weight for that one. Rows that weigh the same are
// summed unweighted first in 16-bit lanes, a strip of columns at a time down
// all of them, held in registers; everything goes sixteen bytes at a time in
// the compiler's portable vectors, which become SIMD where the target has it.
template <typename Sum>
class ColumnSums {
 public:
  explicit ColumnSums(const BackgroundPicture& source)
      : source_(source), bytes_(4 * static_cast<std::size_t>(source.width())), sums_(bytes_), rows_(kRowsPerRun) {}

  // The target row's sums, valid until the next call.
  [[gnu::always_inline]] const Sum* sum_down(const Span& rows, std::uint64_t inner_weight) {
    std::fill(sums_.begin(), sums_.end(), 0);
    add_rows(rows.first, 1, rows.first_weight);
    for (int i = 0; i < rows.inner; i += kRowsPerRun) {
      add_rows(rows.first + 1 + i, std::min(rows.inner - i, kRowsPerRun), inner_weight);
    }
    if (rows.last_weight != 0) add_rows(rows.first + rows.inner + 1, 1, rows.last_weight);
    return sums_.data();
  }

 private:
  using Words8 = std::uint16_t __attribute__((vector_size(16)));
  using Longs4 = std::uint32_t __attribute__((vector_size(16)));
  // Bytes of a strip of columns summed down at once.
  static constexpr std::size_t kStrip = 32;
  // 16-bit lanes hold the sum of 257 rows of 8-bit values.
  static constexpr int kRowsPerRun = 256;

  // sums += weight * (the sum of `count` rows from `first` on), count <= kRowsPerRun.
  [[gnu::always_inline]] void add_rows(int first, int count, std::uint64_t weight) {
    // Each row's own pointer: a picture's rows need not follow one another.
    for (int r = 0; r < count; ++r) {
      rows_[static_cast<std::size_t>(r)] = reinterpret_cast<const std::uint8_t*>(source_.row(first + r));
    }
    const std::uint8_t* const* rows = rows_.data();
    const auto w = static_cast<Sum>(weight);
    const Words8 low_bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    Sum* sum = sums_.data();
    std::size_t i = 0;
    for (; i + kStrip <= bytes_; i += kStrip) {
      // Sixteen bytes a load, taken as eight 16-bit words: the even bytes
      // are the words' low halves, the odd ones their high halves. Named,
      // so that they stay in registers down the rows.
      Words8 even0 = {}, odd0 = {}, even1 = {}, odd1 = {};
      for (int r = 0; r < count; ++r) {
        const std::uint8_t* p = rows[r] + i;
        Words8 words0, words1;
        std::memcpy(&words0, p, sizeof words0);
        std::memcpy(&words1, p + 16, sizeof words1);
        even0 += words0 & low_bytes;
        odd0 += words0 >> 8;
        even1 += words1 & low_bytes;
        odd1 += words1 >> 8;
      }
      add_weighted(even0, odd0, sum + i, w);
      add_weighted(even1, odd1, sum + i + 16, w);
    }
    for (; i < bytes_; ++i) {
      Sum column = 0;
      for (int r = 0; r < count; ++r) column += rows[r][i];
      sum[i] += column * w;
    }
  }

  // sum[0..15] += weight * the sums of sixteen bytes, split by add_rows
  // into those of the even and of the odd ones.
  [[gnu::always_inline]] static void add_weighted(Words8 even, Words8 odd, Sum* sum, Sum weight) {
    if constexpr (sizeof(Sum) == 8) {
      std::uint16_t e[8], o[8];
      std::memcpy(e, &even, sizeof e);
      std::memcpy(o, &odd, sizeof o);
      for (int k = 0; k < 8; ++k) {
        sum[2 * k] += e[k] * weight;
        sum[2 * k + 1] += o[k] * weight;
      }
    } else {
      const Longs4 weights = {weight, weight, weight, weight};
      const Words8 zero = {};
      const Words8 in_order[2] = {__builtin_shufflevector(even, odd, 0, 8, 1, 9, 2, 10, 3, 11),
                                  __builtin_shufflevector(even, odd, 4, 12, 5, 13, 6, 14, 7, 15)};
      for (int half = 0; half < 2; ++half) {
        const Words8 words = in_order[half];
        const Longs4 longs[2] = {
            reinterpret_cast<Longs4>(__builtin_shufflevector(words, zero, 0, 8, 1, 9, 2, 10, 3, 11)),
            reinterpret_cast<Longs4>(__builtin_shufflevector(words, zero, 4, 12, 5, 13, 6, 14, 7, 15))};
        for (int quarter = 0; quarter < 2; ++quarter) {
          Sum* at = sum + 8 * half + 4 * quarter;
          Longs4 out;
          std::memcpy(&out, at, sizeof out);
          out += longs[quarter] * weights;
          std::memcpy(at, &out, sizeof out);
        }
      }
    }
  }

  const BackgroundPicture& source_;
  std::size_t bytes_;
  std::vector<Sum> sums_;
  std::vector<const std::uint8_t*> rows_;
};

// The same averages for a picture without translucent pixels, summed in the
// other order: down the columns first, where a target row's inner source
// rows all weigh the same, so they are added unweighted in packed lanes that
// the compiler can do several at a time; across afterwards, on one row of
// column sums per target row. The integer sums, and so the pixels, are those
// of the translucent path with every alpha 255. This is one band of target
// rows, [first_row, end_row).
template <typename Sum>
[[gnu::always_inline]] inline void shrink_opaque_rows(Raster& target, const BackgroundPicture& picture,
                                                      const Placement& at, const std::vector<Span>& columns,
                                                      const std::vector<Span>& rows, const RoundedDivision& full,
                                                      int first_row, int end_row) {
  ColumnSums<Sum> columns_down(picture);
  const auto inner_weight_across = static_cast<std::uint64_t>(at.width);
  for (int dy = first_row; dy < end_row; ++dy) {
    Pixel* out = target.row(at.y + dy) + at.x;
    // The weighted sums down each source column: blue, green, red, alpha.
    const Sum* down = columns_down.sum_down(rows[static_cast<std::size_t>(dy)], static_cast<std::uint64_t>(at.height));
    for (std::size_t dx = 0; dx < static_cast<std::size_t>(at.width); ++dx) {
      const Span& c = columns[dx];
      const Sum* first = &down[4 * static_cast<std::size_t>(c.first)];
      // Summed in locals, which stay in registers, rather than in the array.
      std::uint64_t blue = 0, green = 0, red = 0;
      const Sum* inner = first + 4;
      for (int i = 0; i < c.inner; ++i, inner += 4) {
        blue += inner[0];
        green += inner[1];
        red += inner[2];
      }
      std::uint64_t sum[3] = {blue * inner_weight_across + first[0] * c.first_weight,
                              green * inner_weight_across + first[1] * c.first_weight,
                              red * inner_weight_across + first[2] * c.first_weight};
      if (c.last_weight != 0) {
        for (std::size_t k = 0; k < 3; ++k) sum[k] += inner[k] * c.last_weight;
      }
      // An opaque picture covers its whole area: no background shows.
      out[dx] = averaged(sum, full, false, 0);
    }
  }
}

// The opaque shrink is built twice on x86-64: for any such processor, and for
// one with AVX2, where its vectors go twice as wide and 32-bit lanes multiply
// in one instruction; a quarter less time for a 12-megapixel picture
// (bench/preview_shrink). The loader picks the one the processor runs. A
// build without the clone (the sanitizer one) tests the plain one.
#if defined(__x86_64__) && defined(MIAOYU_AVX2_CLONES)
#define MIAOYU_WITH_AVX2_CLONE __attribute__((target_clones("avx2", "default")))
#else
#define MIAOYU_WITH_AVX2_CLONE
#endif

MIAOYU_WITH_AVX2_CLONE void shrink_opaque_rows_32(Raster& target, const BackgroundPicture& picture, const Placement& at,
                                                  const std::vector<Span>& columns, const std::vector<Span>& rows,
                                                  const RoundedDivision& full, int first_row, int end_row) {
  shrink_opaque_rows<std::uint32_t>(target, picture, at, columns, rows, full, first_row, end_row);
}

MIAOYU_WITH_AVX2_CLONE void shrink_opaque_rows_64(Raster& target, const BackgroundPicture& picture, const Placement& at,
                                                  const std::vector<Span>& columns, const std::vector<Span>& rows,
                                                  const RoundedDivision& full, int first_row, int end_row) {
  shrink_opaque_rows<std::uint64_t>(target, picture, at, columns, rows, full, first_row, end_row);
}

#undef MIAOYU_WITH_AVX2_CLONE

// Sums are 32 bits wide when those of every target row fit (255 times the
// picture's height does), 64 otherwise.
void paint_shrunk_opaque(Raster& target, const BackgroundPicture& picture, const Placement& at) {
  const std::vector<Span> columns = spans(picture.width(), at.width);
  const std::vector<Span> rows = spans(picture.height(), at.height);
  const RoundedDivision full(static_cast<std::uint64_t>(picture.width()) *
                             static_cast<std::uint64_t>(picture.height()));
  const bool narrow = 255 * static_cast<std::uint64_t>(picture.height()) <= UINT32_MAX;
  // Target rows in bands, each band summing down with sums of its own.
  for_row_bands(at.height, full.divisor(), [&](int first_row, int end_row) {
    if (narrow) {
      shrink_opaque_rows_32(target, picture, at, columns, rows, full, first_row, end_row);
    } else {
      shrink_opaque_rows_64(target, picture, at, columns, rows, full, first_row, end_row);
    }
  });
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

void paint_tiled_rows(Raster& target, RowSpan rows, Colour background, const BackgroundPicture* picture) {
  const Pixel back = pixel_from_colour(background);
  rows = {std::max(rows.first, 0), std::min(rows.end, target.height())};
  if (rows.empty()) return;
  if (picture == nullptr || picture->empty()) {
    std::fill(target.row(rows.first), target.row(rows.end - 1) + target.width(), back);
    return;
  }
  paint_tiled(target, rows, *picture, back);
}

void paint_background(Raster& target, Colour background, const BackgroundPicture* picture, PictureLayout layout) {
  if (layout == PictureLayout::kTile) {
    paint_tiled_rows(target, {0, target.height()}, background, picture);
    return;
  }
  const Pixel back = pixel_from_colour(background);
  target.fill(back);
  if (picture == nullptr || picture->empty()) return;
  const Placement at = centre_shrink_placement(target.width(), target.height(), picture->width(), picture->height());
  if (at.width <= 0 || at.height <= 0) return;
  if (at.width == picture->width() && at.height == picture->height()) {
    for (int y = 0; y < at.height; ++y) {
      copy_row(target.row(at.y + y) + at.x, picture->row(y), at.width, picture->opaque, back);
    }
  } else if (picture->opaque) {
    paint_shrunk_opaque(target, *picture, at);
  } else {
    paint_shrunk_translucent(target, *picture, at, back);
  }
}

}  // namespace miaoyu::compose
