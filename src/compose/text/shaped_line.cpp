#include "compose/text/shaped_line.hpp"

#include <fribidi.h>

#include <array>
#include <memory>
#include <numeric>

namespace miaoyu::compose {
namespace {

struct BufferDeleter {
  void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};

// A stretch of characters [start, end) of one level, script and face.
struct Run {
  std::size_t start = 0;
  std::size_t end = 0;
  FriBidiLevel level = 0;
  hb_script_t script = HB_SCRIPT_COMMON;
  FaceId face = kNoFace;
};

bool is_neutral(hb_script_t s) { return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN; }

// Each character's script, with punctuation, digits and marks taking the
// script of the text before them (or, at the start, after them), so they
// shape with their neighbours.
std::vector<hb_script_t> scripts_of(std::u32string_view text) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  std::vector<hb_script_t> scripts(text.size());
  hb_script_t last = HB_SCRIPT_COMMON;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const hb_script_t s = hb_unicode_script(unicode, text[i]);
    if (!is_neutral(s)) last = s;
    scripts[i] = is_neutral(s) ? last : s;
  }
  hb_script_t next = last;
  for (std::size_t i = text.size(); i-- > 0;) {
    if (is_neutral(scripts[i])) {
      scripts[i] = next;
    } else {
      next = scripts[i];
    }
  }
  return scripts;
}

// The optional features GDI does not apply to plain text, and the language
// forms, which Chinese faces also give Latin text (proportional dashes and
// ellipses where GDI draws the face's own).
constexpr std::array<hb_feature_t, 4> kFeatures{{
    {HB_TAG('l', 'o', 'c', 'l'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
}};

}  // namespace

std::int64_t shape_line(std::u32string_view text, std::span<const FaceId> faces, ShapingFonts& fonts,
                        std::vector<PlacedGlyph>& glyphs) {
  glyphs.clear();
  if (text.empty() || faces.size() != text.size()) return 0;
  const auto length = static_cast<FriBidiStrIndex>(text.size());
  const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());

  // Levels by the bidirectional algorithm, the paragraph's direction taken
  // from its first strong character; then the visual order.
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size(), 0);
  std::vector<FriBidiStrIndex> visual(text.size());
  std::iota(visual.begin(), visual.end(), 0);
  fribidi_get_bidi_types(chars, length, types.data());
  fribidi_get_bracket_types(chars, length, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data()) == 0 ||
      fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), length, 0, direction, levels.data(), nullptr,
                           visual.data()) == 0) {
    // Without memory for the algorithm, the line stays in logical order.
    std::fill(levels.begin(), levels.end(), 0);
    std::iota(visual.begin(), visual.end(), 0);
  }

  const std::vector<hb_script_t> scripts = scripts_of(text);
  std::vector<Run> runs;
  std::vector<std::size_t> run_of(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (runs.empty() || levels[i] != runs.back().level || scripts[i] != runs.back().script ||
        faces[i] != runs.back().face) {
      runs.push_back({i, i, levels[i], scripts[i], faces[i]});
    }
    runs.back().end = i + 1;
    run_of[i] = runs.size() - 1;
  }
  // A run's characters are next to each other in visual order too, so the
  // runs come in the order their first character seen appears.
  std::vector<std::size_t> order;
  for (const FriBidiStrIndex logical : visual) {
    const std::size_t r = run_of[static_cast<std::size_t>(logical)];
    if (order.empty() || order.back() != r) order.push_back(r);
  }

  std::unique_ptr<hb_buffer_t, BufferDeleter> buffer{hb_buffer_create()};
  std::int64_t pen = 0;  // 26.6 pixels
  for (const std::size_t r : order) {
    const Run& run = runs[r];
    hb_font_t* font = fonts.font(run.face);
    if (font == nullptr) continue;
    hb_buffer_t* b = buffer.get();
    hb_buffer_clear_contents(b);
    // The whole text goes in as context, so joining sees across runs.
    hb_buffer_add_utf32(b, reinterpret_cast<const std::uint32_t*>(text.data()), static_cast<int>(text.size()),
                        static_cast<unsigned>(run.start), static_cast<int>(run.end - run.start));
    hb_buffer_set_direction(b, run.level % 2 != 0 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(b, run.script);
    unsigned flags = HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES;
    if (run.start == 0) flags |= HB_BUFFER_FLAG_BOT;
    if (run.end == text.size()) flags |= HB_BUFFER_FLAG_EOT;
    hb_buffer_set_flags(b, static_cast<hb_buffer_flags_t>(flags));
    hb_shape(font, b, kFeatures.data(), kFeatures.size());

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(b, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(b, &count);
    for (unsigned g = 0; g < count; ++g) {
      const auto x = (pen + pos[g].x_offset + 32) >> 6;
      const auto y = -((static_cast<std::int64_t>(pos[g].y_offset) + 32) >> 6);
      glyphs.push_back({run.face, info[g].codepoint, x, y});
      pen += pos[g].x_advance;
    }
  }
  return (pen + 32) >> 6;
}

}  // namespace miaoyu::compose
