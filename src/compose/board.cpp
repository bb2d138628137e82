#include "compose/board.hpp"

#include <algorithm>
#include <cstdint>

#include "compose/bmp_capture.hpp"
#include "compose/text/text_renderer.hpp"

namespace miaoyu::compose {
namespace {

int clamp_side(int side) { return std::clamp(side, 0, kMaxBoardSide); }

// Adds `rows` to spans in order and apart, joining those it meets or touches.
void add_rows(std::vector<RowSpan>& spans, RowSpan rows) {
  if (rows.empty()) return;
  auto at = std::find_if(spans.begin(), spans.end(), [&](const RowSpan& s) { return s.end >= rows.first; });
  while (at != spans.end() && at->first <= rows.end) {
    rows = rows.joined(*at);
    at = spans.erase(at);
  }
  spans.insert(at, rows);
}

}  // namespace

Board::Board(PictureLayout layout, int width, int height, Colour background, int dpi)
    : layout_(layout), width_(clamp_side(width)), height_(clamp_side(height)), dpi_(dpi), background_(background) {}

int Board::area_width() const { return std::max(1, width_ - 2); }
int Board::area_height() const { return std::max(1, height_ - 2); }

bool Board::area_over_cap() const {
  return static_cast<std::uint64_t>(area_width()) * static_cast<std::uint64_t>(area_height()) > kMaxPixels;
}

// Only for a drawing area within the cap.
Raster Board::painted_background() const {
  Raster raster = *Raster::create(area_width(), area_height());
  paint_background(raster, background_, picture_.pixels().get(), layout_);
  return raster;
}

void Board::set_width(int width) { resize(clamp_side(width), height_); }
void Board::set_height(int height) { resize(width_, clamp_side(height)); }

void Board::resize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  screen_.reset();
  kept_width_ = std::min(kept_width_, area_width());
  kept_height_ = std::min(kept_height_, area_height());
  changed();
}

Raster& Board::persistent_picture() {
  const int w = area_width();
  const int h = area_height();
  if (persistent_ && repaint_persistent_ && persistent_->width() == w && persistent_->height() == h) {
    // A cleared picture of the same size is painted over in place: a large
    // picture in fresh memory costs more to fault in than to paint. Tiled,
    // only the rows drawn on need it.
    if (layout_ == PictureLayout::kTile) {
      for (const RowSpan rows : drawn_) paint_tiled_rows(*persistent_, rows, background_, picture_.pixels().get());
    } else {
      paint_background(*persistent_, background_, picture_.pixels().get(), layout_);
    }
    drawn_.clear();
  } else if (!persistent_ || repaint_persistent_) {
    persistent_ = painted_background();
    drawn_.clear();
  } else if (persistent_->width() != w || persistent_->height() != h || kept_width_ < w || kept_height_ < h) {
    // The drawing so far is kept; only newly exposed parts show the background.
    Raster laid_out = painted_background();
    const int keep_w = std::min(kept_width_, w);
    const int keep_h = std::min(kept_height_, h);
    for (int y = 0; y < keep_h; ++y) std::copy_n(persistent_->row(y), keep_w, laid_out.row(y));
    persistent_ = std::move(laid_out);
    // The kept part may differ from this size's background anywhere.
    drawn_.clear();
    add_rows(drawn_, keep_w > 0 ? RowSpan{0, keep_h} : RowSpan{});
  }
  repaint_persistent_ = false;
  kept_width_ = w;
  kept_height_ = h;
  return *persistent_;
}

void Board::set_background_colour(Colour colour) {
  background_ = colour;
  restart_from_background();
}

void Board::set_background_picture(std::string bytes) {
  set_background_picture(PictureBytes::decoded(std::move(bytes)));
}

void Board::set_background_picture(PictureBytes picture) {
  if (!picture.decode_known()) picture = picture.with_decode();
  picture_ = picture.pixels() ? std::move(picture) : PictureBytes();
  restart_from_background();
}

void Board::restart_from_background() {
  screen_.reset();
  persistent_.reset();
  changed();
}

void Board::set_auto_redraw(bool on) {
  if (on == auto_redraw_) return;
  auto_redraw_ = on;
  persistent_.reset();
  screen_.reset();
  changed();
}

void Board::clear() {
  screen_.reset();
  repaint_persistent_ = persistent_.has_value();
  changed();
}

int Board::text_width(std::string_view text) const {
  if (text.empty()) return 0;
  return TextRenderer::instance().text_width(text, font_, dpi_);
}

Raster& Board::drawing_target() {
  if (area_over_cap()) {
    if (!screen_) {
      screen_ = *Raster::create(1, 1);
      screen_->fill(pixel_from_colour(background_));
    }
    return *screen_;
  }
  if (auto_redraw_) return persistent_picture();
  if (!screen_) {
    screen_ = painted_background();
    screen_drawn_on_ = false;
  }
  return *screen_;
}

void Board::draw_text_at(int x, int y, std::string_view text) {
  if (text.empty() || area_over_cap()) return;
  const RowSpan changed = TextRenderer::instance().draw_text(drawing_target(), x, y, text, font_, text_colour_, dpi_);
  if (auto_redraw_) {
    add_rows(drawn_, changed);
  } else {
    screen_drawn_on_ = true;
  }
}

std::string Board::capture_picture() { return encode_bmp24(drawing_target()); }

PictureBytes Board::capture() {
  const Raster& target = drawing_target();
  const std::shared_ptr<const BackgroundPicture>& picture = picture_.pixels();
  // The persistent picture of a board tiled with an opaque picture at least
  // its size shows the start of that picture's rows wherever it was not drawn
  // on: the capture shares those and copies only the rows drawn on, each run
  // of them laid over the picture made of the runs before it. Every row of
  // the capture is then looked for through its runs, so a board drawn on in
  // more runs than a few (Preview makes at most three) is copied whole.
  constexpr std::size_t kMostRuns = 8;
  const bool over_picture = auto_redraw_ && !area_over_cap() && layout_ == PictureLayout::kTile && picture &&
                            picture->opaque && !picture->below && picture->width() >= target.width() &&
                            picture->height() >= target.height() && drawn_.size() <= kMostRuns;
  if (!over_picture) return PictureBytes::captured(BackgroundPicture{target.clone(), true});
  const int width = target.width();
  const int height = target.height();
  BackgroundPicture capture{Raster(), true, std::make_shared<const RowsBelow>(RowsBelow{picture, 0, width, height})};
  for (const RowSpan drawn : drawn_) {
    const RowSpan own{std::max(drawn.first, 0), std::min(drawn.end, height)};
    if (own.empty()) continue;
    Raster rows = *Raster::create(width, own.end - own.first);
    std::copy_n(target.row(own.first), rows.pixel_count(), rows.data());
    std::shared_ptr<const BackgroundPicture> below = picture;
    if (!capture.pixels.empty()) below = std::make_shared<const BackgroundPicture>(std::move(capture));
    capture =
        BackgroundPicture{std::move(rows), true,
                          std::make_shared<const RowsBelow>(RowsBelow{std::move(below), own.first, width, height})};
  }
  return PictureBytes::captured(std::move(capture));
}

const Raster& Board::screen() { return drawing_target(); }

std::optional<Raster> Board::background_at(int device_width, int device_height) const {
  if (auto_redraw_ || (screen_ && screen_drawn_on_) || area_over_cap()) return std::nullopt;
  // Only a picture shrunk to fit looks the same at every ratio when laid out
  // in device pixels. One the device's area holds whole would stay at its
  // natural size there and so fill fewer board pixels than on a plain
  // screen; a tiled picture likewise. Those are shown enlarged instead.
  const BackgroundPicture* picture = picture_.pixels().get();
  if (picture && (layout_ != PictureLayout::kCentreShrink ||
                  (picture->width() <= device_width && picture->height() <= device_height))) {
    return std::nullopt;
  }
  std::optional<Raster> raster = Raster::create(device_width, device_height);
  if (raster) paint_background(*raster, background_, picture, layout_);
  return raster;
}

void Board::changed() {
  if (on_change_) on_change_();
}

}  // namespace miaoyu::compose
