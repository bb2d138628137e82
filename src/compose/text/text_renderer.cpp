#include "compose/text/text_renderer.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "catalogue/gbk.hpp"
#include "compose/text/face_library.hpp"
#include "compose/text/font_resolver.hpp"
#include "compose/text/glyph_cache.hpp"
#include "compose/text/shaped_line.hpp"
#include "compose/text/text_direction.hpp"
#include "compose/text/text_paint.hpp"

namespace miaoyu::compose {
namespace {

// Size 0 asks for the default font height, which on Windows comes out near
// 12 points.
constexpr int kDefaultPoints = 12;

// A glyph's bitmap grows with the square of the height; beyond this height
// (far past any board) sizes are held here.
constexpr int kMaxEm = 2048;

int em_of(int size, int dpi) {
  const double points = size == 0 ? kDefaultPoints : std::abs(static_cast<double>(size));
  const double per_inch = dpi > 0 ? dpi : kDefaultDpi;
  const double em = std::round(points * per_inch / 72.0);
  return static_cast<int>(std::clamp(em, 1.0, static_cast<double>(kMaxEm)));
}

// Control characters draw nothing and take no room.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Ranges of characters that each draw as their own glyph whatever stands
// beside them: no joining, no marks, no right-to-left text, no emoji. A line
// of these alone is laid out glyph by glyph without shaping, which gives the
// same glyphs and advances at a fraction of the cost.
constexpr std::pair<char32_t, char32_t> kPlainRanges[] = {
    {0x20, 0x7E},     {0xA0, 0x2FF},    {0x370, 0x482},   {0x48A, 0x52F},   {0x2010, 0x2027},
    {0x2030, 0x205E}, {0x2100, 0x22FF}, {0x2460, 0x25FC}, {0x2E80, 0x2FFF}, {0x3000, 0x3029},
    {0x3030, 0x303F}, {0x3040, 0x3098}, {0x309B, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
    {0xE000, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF01, 0xFFEF}, {0xFFFD, 0xFFFD},
};

bool in_ranges(std::span<const std::pair<char32_t, char32_t>> ranges, char32_t c) {
  auto it = std::upper_bound(ranges.begin(), ranges.end(), c, [](char32_t v, const auto& r) { return v < r.first; });
  return it != ranges.begin() && c <= std::prev(it)->second;
}

bool is_plain(std::u32string_view text) {
  return std::all_of(text.begin(), text.end(), [](char32_t c) {
    // ASCII and the common ideographs, most of every caption, without a search.
    return c < 0x7F || (c >= 0x4E00 && c <= 0x9FFF) || is_control(c) || in_ranges(kPlainRanges, c);
  });
}

// Characters shown as emoji unless a text variation selector follows them:
// the emoji blocks and the older symbols that default to emoji presentation.
constexpr std::pair<char32_t, char32_t> kEmojiRanges[] = {
    {0x231A, 0x231B},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},
    {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},   {0x26D4, 0x26D4},
    {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},   {0x26FD, 0x26FD},
    {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},
    {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F1E6, 0x1F1FF}, {0x1F201, 0x1F201}, {0x1F21A, 0x1F21A},
    {0x1F22F, 0x1F22F}, {0x1F232, 0x1F236}, {0x1F238, 0x1F23A}, {0x1F250, 0x1F251}, {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7FF}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
};

constexpr char32_t kTextSelector = 0xFE0E;
constexpr char32_t kEmojiSelector = 0xFE0F;

// Characters that belong to the one before them and are drawn from its face
// where it can: joiners, variation selectors, tags, the keycap and skin-tone
// modifiers of emoji sequences.
bool extends_previous(char32_t c) {
  return c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x20E3 || (c >= 0x1F3FB && c <= 0x1F3FF) ||
         (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool is_mark(char32_t c) {
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
      return true;
    default:
      return false;
  }
}

int clamp_to_int(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

// Which glyph of which face draws a character; no face: nothing to draw.
struct GlyphChoice {
  FaceId face = kNoFace;
  unsigned glyph = 0;
  bool embolden = false;
  bool oblique = false;
};

// A font value at one dpi, ready for layout.
struct ResolvedFont {
  FontFamily* family = nullptr;
  FaceId primary = kNoFace;
  int em = 0;
  TextDirection direction;
  FaceMetrics metrics;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  std::unordered_map<char32_t, GlyphChoice> choices;
};

// The HarfBuzz font of a face at one size, angle and synthetic style,
// whose advances are the drawn glyphs' own.
struct ShapingFont {
  GlyphCache* glyphs = nullptr;
  GlyphKey key;  // all but the glyph
  hb_font_t* font = nullptr;

  ShapingFont() = default;
  ShapingFont(const ShapingFont&) = delete;
  ShapingFont& operator=(const ShapingFont&) = delete;
  ~ShapingFont() { hb_font_destroy(font); }
};

hb_position_t shaped_advance(hb_font_t*, void* font_data, hb_codepoint_t glyph, void*) {
  auto* f = static_cast<ShapingFont*>(font_data);
  GlyphKey key = f->key;
  key.glyph = glyph;
  return static_cast<hb_position_t>(f->glyphs->get(key).advance) * 64;
}

}  // namespace

struct TextRenderer::Impl {
  FontResolver resolver;
  FaceLibrary faces;
  GlyphCache glyphs{faces};
  std::map<std::tuple<Text, bool, bool, bool, bool, int, int>, ResolvedFont> fonts;
  std::map<GlyphKey, ShapingFont, bool (*)(const GlyphKey&, const GlyphKey&)> shaping_fonts{
      [](const GlyphKey& a, const GlyphKey& b) {
        return std::tie(a.face, a.em, a.tenths, a.embolden, a.oblique) <
               std::tie(b.face, b.em, b.tenths, b.embolden, b.oblique);
      }};
  hb_font_funcs_t* advance_funcs;

  Impl() : advance_funcs(hb_font_funcs_create()) {
    hb_font_funcs_set_glyph_h_advance_func(advance_funcs, shaped_advance, nullptr, nullptr);
    hb_font_funcs_make_immutable(advance_funcs);
  }
  ~Impl() {
    shaping_fonts.clear();
    hb_font_funcs_destroy(advance_funcs);
  }

  ResolvedFont& font(const FontValue& value, int dpi);
  GlyphChoice choose(ResolvedFont& font, char32_t c);
  FaceId shaped_face(ResolvedFont& font, char32_t c, char32_t next, FaceId previous);
  GlyphKey key_of(const ResolvedFont& font, FaceId face, unsigned glyph) const;
  hb_font_t* shaping_font(const ResolvedFont& font, FaceId face);

  // Calls each(glyph, along, down) for every glyph with its pen's place:
  // `along` the line from its start and `down` from the baseline. Gives the
  // pen's distance at the end.
  template <class Each>
  std::int64_t walk(ResolvedFont& font, std::u32string_view text, Each&& each) {
    if (is_plain(text)) {
      std::int64_t pen = 0;
      for (char32_t c : text) {
        const GlyphChoice choice = choose(font, c);
        if (choice.face == kNoFace) continue;
        const Glyph& glyph =
            glyphs.get({choice.face, font.em, choice.glyph, font.direction.tenths, choice.embolden, choice.oblique});
        each(glyph, pen, std::int64_t{0});
        pen += glyph.advance;
      }
      return pen;
    }
    return walk_shaped(font, text, each);
  }

  template <class Each>
  std::int64_t walk_shaped(ResolvedFont& font, std::u32string_view text, Each&& each) {
    std::u32string kept;
    kept.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(kept), [](char32_t c) { return !is_control(c); });
    std::vector<FaceId> faces_of(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
      faces_of[i] =
          shaped_face(font, kept[i], i + 1 < kept.size() ? kept[i + 1] : 0, i > 0 ? faces_of[i - 1] : kNoFace);
    }
    struct Fonts final : ShapingFonts {
      Impl& impl;
      const ResolvedFont& resolved;
      Fonts(Impl& i, const ResolvedFont& f) : impl(i), resolved(f) {}
      hb_font_t* font(FaceId face) override { return impl.shaping_font(resolved, face); }
    };
    Fonts fonts_of(*this, font);
    std::vector<PlacedGlyph> placed;
    const std::int64_t width = shape_line(kept, faces_of, fonts_of, placed);
    for (const PlacedGlyph& p : placed) each(glyphs.get(key_of(font, p.face, p.glyph)), p.x, p.y);
    return width;
  }
};

ResolvedFont& TextRenderer::Impl::font(const FontValue& value, int dpi) {
  const int em = em_of(value.size, dpi);
  const TextDirection direction = text_direction(value.angle);
  auto key =
      std::make_tuple(value.name, value.bold, value.italic, value.underline, value.strike_out, direction.tenths, em);
  auto [it, inserted] = fonts.try_emplace(std::move(key));
  ResolvedFont& f = it->second;
  if (inserted) {
    f.family = resolver.resolve(value.name, value.bold, value.italic);
    if (f.family != nullptr) f.primary = faces.open(f.family->primary().file, f.family->primary().index);
    f.em = em;
    f.direction = direction;
    f.bold = value.bold;
    f.italic = value.italic;
    f.underline = value.underline;
    f.strike_out = value.strike_out;
    if (f.primary != kNoFace) {
      f.metrics = faces.metrics(f.primary, em);
    } else {
      f.metrics.ascent = em;
    }
  }
  return f;
}

GlyphKey TextRenderer::Impl::key_of(const ResolvedFont& f, FaceId face, unsigned glyph) const {
  const FaceStyle style = faces.style(face);
  return {face, f.em, glyph, f.direction.tenths, f.bold && !style.bold, f.italic && !style.italic};
}

hb_font_t* TextRenderer::Impl::shaping_font(const ResolvedFont& f, FaceId face) {
  const GlyphKey key = key_of(f, face, 0);
  auto [it, inserted] = shaping_fonts.try_emplace(key);
  ShapingFont& s = it->second;
  if (inserted) {
    s.glyphs = &glyphs;
    s.key = key;
    if (hb_face_t* shaping_face = faces.shaping_face(face)) {
      hb_font_t* parent = hb_font_create(shaping_face);
      // Positions in 26.6 pixels at the line's size; the sub-font takes
      // everything but the advances from its parent's tables.
      hb_font_set_scale(parent, f.em * 64, f.em * 64);
      s.font = hb_font_create_sub_font(parent);
      hb_font_destroy(parent);
      hb_font_set_funcs(s.font, advance_funcs, &s, nullptr);
    }
  }
  return s.font;
}

FaceId TextRenderer::Impl::shaped_face(ResolvedFont& f, char32_t c, char32_t next, FaceId previous) {
  if (previous != kNoFace && (extends_previous(c) || (is_mark(c) && faces.glyph_index(previous, c) != 0))) {
    return previous;
  }
  const bool emoji = next == kEmojiSelector || (next != kTextSelector && in_ranges(kEmojiRanges, c));
  if (emoji && f.family != nullptr) {
    if (const FaceSource* colour = f.family->colour_fallback_for(c)) {
      const FaceId id = faces.open(colour->file, colour->index);
      if (faces.glyph_index(id, c) != 0) return id;
    }
  }
  return choose(f, c).face;
}

GlyphChoice TextRenderer::Impl::choose(ResolvedFont& f, char32_t c) {
  auto [it, inserted] = f.choices.try_emplace(c);
  if (!inserted || is_control(c)) return it->second;
  FaceId face = f.primary;
  unsigned glyph = faces.glyph_index(face, c);
  if (glyph == 0 && f.family != nullptr) {
    if (const FaceSource* other = f.family->fallback_for(c)) {
      const FaceId id = faces.open(other->file, other->index);
      if (const unsigned g = faces.glyph_index(id, c); g != 0) {
        face = id;
        glyph = g;
      }
    }
  }
  // When no font has the character, glyph 0 of the face, its missing-glyph
  // shape, stands in.
  if (face != kNoFace) {
    const FaceStyle style = faces.style(face);
    it->second = {face, glyph, f.bold && !style.bold, f.italic && !style.italic};
  }
  return it->second;
}

TextRenderer& TextRenderer::instance() {
  static TextRenderer renderer;
  return renderer;
}

TextRenderer::TextRenderer() : impl_(std::make_unique<Impl>()) {}

TextRenderer::~TextRenderer() = default;

int TextRenderer::text_width(std::string_view gbk, const FontValue& font, int dpi) {
  if (gbk.empty()) return 0;
  ResolvedFont& f = impl_->font(font, dpi);
  return clamp_to_int(impl_->walk(f, decode_gbk(gbk), [](const Glyph&, std::int64_t, std::int64_t) {}));
}

int TextRenderer::cell_height(const FontValue& font, int dpi) {
  const FaceMetrics& m = impl_->font(font, dpi).metrics;
  return m.ascent + m.descent;
}

RowSpan TextRenderer::draw_text(Raster& target, int x, int y, std::string_view gbk, const FontValue& font,
                                Colour colour, int dpi) {
  if (gbk.empty() || target.empty()) return {};
  ResolvedFont& f = impl_->font(font, dpi);
  const TextDirection& d = f.direction;
  const Pixel pixel = pixel_from_colour(colour);
  // The baseline starts the ascent below the cell's top-left, turned with the text.
  const double origin_x = x + f.metrics.ascent * d.down_x();
  const double origin_y = y + f.metrics.ascent * d.down_y();
  RowSpan changed;

  const auto paint = [&](const Glyph& glyph, std::int64_t along, std::int64_t down) {
    const auto a = static_cast<double>(along);
    const auto b = static_cast<double>(down);
    const auto pen_x = std::llround(origin_x + a * d.along_x() + b * d.down_x());
    const auto pen_y = std::llround(origin_y + a * d.along_y() + b * d.down_y());
    const RowSpan rows = glyph.colour.empty()
                             ? paint_glyph(target, glyph, pen_x + glyph.left, pen_y - glyph.top, pixel)
                             : paint_colour_glyph(target, glyph, pen_x + glyph.left, pen_y - glyph.top, pixel);
    changed = changed.joined(rows);
  };
  const std::int64_t width = impl_->walk(f, decode_gbk(gbk), paint);

  const FaceMetrics& m = f.metrics;
  if (f.underline) {
    changed = changed.joined(paint_band(target, impl_->faces.library(),
                                        {origin_x, origin_y, width, m.underline_top, m.underline_thickness}, d, pixel));
  }
  if (f.strike_out) {
    changed = changed.joined(paint_band(target, impl_->faces.library(),
                                        {origin_x, origin_y, width, m.strike_top, m.strike_thickness}, d, pixel));
  }
  return changed;
}

}  // namespace miaoyu::compose
