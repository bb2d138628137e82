#include "compose/board.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "catalogue/gbk.hpp"
#include "compose/bmp_capture.hpp"
#include "support/picture_fixtures.hpp"

namespace miaoyu::compose {
namespace {

// A picture whose every pixel tells its place: red = x, green = y.
std::string gradient_bmp(int width, int height) {
  Raster raster = *Raster::create(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) raster.row(y)[x] = 0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40;
  return encode_bmp24(raster);
}

// The pixel at (x, y) of a captured picture, as 0xRRGGBB.
std::uint32_t captured_pixel(const std::string& bmp, int x, int y) {
  const int width = static_cast<int>(static_cast<unsigned char>(bmp[18]) | static_cast<unsigned char>(bmp[19]) << 8);
  const int height = static_cast<int>(static_cast<unsigned char>(bmp[22]) | static_cast<unsigned char>(bmp[23]) << 8);
  const std::size_t at =
      54 + bmp_stride(width) * static_cast<std::size_t>(height - 1 - y) + 3 * static_cast<std::size_t>(x);
  const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at + i])); };
  return byte(2) << 16 | byte(1) << 8 | byte(0);
}

std::pair<int, int> captured_size(const std::string& bmp) {
  auto u32 = [&](std::size_t at) {
    return static_cast<int>(static_cast<unsigned char>(bmp[at]) | static_cast<unsigned char>(bmp[at + 1]) << 8 |
                            static_cast<unsigned char>(bmp[at + 2]) << 16);
  };
  return {u32(18), u32(22)};
}

TEST(BoardTest, SidesAreHeldToTheirRange) {
  struct Case {
    int requested, held;
  };
  const Case cases[] = {{-5, 0}, {0, 0}, {1, 1}, {32627, 32627}, {32628, 32627}, {40000, 32627}};
  for (const auto& c : cases) {
    Board board(PictureLayout::kTile, 400, 800);
    board.set_width(c.requested);
    board.set_height(c.requested);
    EXPECT_EQ(board.width(), c.held) << c.requested;
    EXPECT_EQ(board.height(), c.held) << c.requested;
  }
}

TEST(BoardTest, CaptureIsTheDrawingAreaAndNeverBelowOnePixel) {
  struct Case {
    int width, height, captured_width, captured_height;
  };
  const Case cases[] = {{10, 10, 8, 8}, {300, 400, 298, 398}, {3, 3, 1, 1}, {2, 2, 1, 1}, {0, 0, 1, 1}, {0, 50, 1, 48}};
  for (const bool auto_redraw : {false, true}) {
    for (const auto& c : cases) {
      Board board(PictureLayout::kTile, c.width, c.height, 0x112233);
      board.set_auto_redraw(auto_redraw);
      const std::string bmp = board.capture_picture();
      EXPECT_EQ(captured_size(bmp), std::make_pair(c.captured_width, c.captured_height)) << c.width << "x" << c.height;
      EXPECT_EQ(captured_pixel(bmp, 0, 0), 0x332211u);
    }
  }
}

TEST(BoardTest, WorkBoardSizedToItsPictureCapturesTheTopLeftPart) {
  Board board(PictureLayout::kTile, 400, 800);
  board.set_width(30);
  board.set_height(40);
  board.set_background_picture(gradient_bmp(30, 40));
  board.set_auto_redraw(true);
  const std::string bmp = board.capture_picture();
  ASSERT_EQ(captured_size(bmp), std::make_pair(28, 38));
  EXPECT_EQ(captured_pixel(bmp, 0, 0), 0x000040u);
  EXPECT_EQ(captured_pixel(bmp, 27, 37), 0x1B2540u);
}

TEST(BoardTest, BytesThatDoNotDecodeAreDropped) {
  for (const std::string& bytes : {std::string("not a picture"), gradient_bmp(4, 4).substr(0, 60), std::string()}) {
    Board board(PictureLayout::kCentreShrink, 10, 10, 0x0000FF);
    board.set_background_picture(bytes);
    EXPECT_EQ(board.background_picture(), "");
    EXPECT_EQ(captured_pixel(board.capture_picture(), 4, 4), 0xFF0000u);
  }
  Board board(PictureLayout::kTile, 10, 10);
  const std::string good = gradient_bmp(4, 4);
  board.set_background_picture(good);
  EXPECT_EQ(board.background_picture(), good);
}

TEST(BoardTest, CaptureWithAutoRedrawOffIsTheCurrentAppearance) {
  Board board(PictureLayout::kCentreShrink, 12, 12, 0xFFFFFF);
  board.set_background_picture(gradient_bmp(4, 4));
  const std::string bmp = board.capture_picture();
  EXPECT_EQ(captured_pixel(bmp, 0, 0), 0xFFFFFFu);  // background colour around the picture
  EXPECT_EQ(captured_pixel(bmp, 3, 3), 0x000040u);  // the picture's top-left, centred in 10 x 10
  EXPECT_EQ(captured_pixel(bmp, 6, 6), 0x030340u);
}

// A screen with twice the board's pixels: the picture is laid out over the
// device's 8 x 8, shrunk by two instead of by four, and centred there.
TEST(BoardTest, BackgroundAtADeviceSizeIsLaidOutAtThatSize) {
  Board board(PictureLayout::kCentreShrink, 6, 6, 0xFFFFFF);
  board.set_background_picture(gradient_bmp(16, 8));
  const std::optional<Raster> device = board.background_at(8, 8);
  ASSERT_TRUE(device.has_value());
  ASSERT_EQ(device->width(), 8);
  ASSERT_EQ(device->height(), 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Each 2 x 2 block averages x and y to an odd half, rounded to even.
      const Pixel expected = y < 2 || y >= 6 ? 0xFFFFFFFFu : 0xFF000000u | (2 * x) << 16 | (2 * (y - 2)) << 8 | 0x40;
      EXPECT_EQ(device->row(y)[x], expected) << x << "," << y;
    }
  }
  const Raster& screen = board.screen();
  const std::optional<Raster> same_size = board.background_at(4, 4);
  ASSERT_TRUE(same_size.has_value());
  EXPECT_TRUE(std::equal(screen.data(), screen.data() + 16, same_size->data()));
}

// Only the background can be laid out again: a board showing drawing, or
// one that cannot hold its drawing area, leaves its screen as it is.
TEST(BoardTest, BackgroundAtADeviceSizeOnlyWhileTheBoardShowsNothingElse) {
  struct Case {
    const char* state;
    void (*reach)(Board&);
    bool laid_out;
  };
  const Case cases[] = {
      {"picture alone", [](Board&) {}, true},
      {"auto-redraw on", [](Board& b) { b.set_auto_redraw(true); }, false},
      {"text drawn", [](Board& b) { b.draw_text_at(1, 1, "AB"); }, false},
      {"text drawn, then cleared",
       [](Board& b) {
         b.draw_text_at(1, 1, "AB");
         b.clear();
       },
       true},
      {"text drawn, then a new picture",
       [](Board& b) {
         b.draw_text_at(1, 1, "AB");
         b.set_background_picture(gradient_bmp(60, 50));
       },
       true},
      // It would stay at its natural size, smaller than on a plain screen.
      {"a picture the device's area holds whole", [](Board& b) { b.set_background_picture(gradient_bmp(56, 20)); },
       false},
      {"no picture", [](Board& b) { b.set_background_picture(""); }, true},
      {"text drawn, then resized",
       [](Board& b) {
         b.draw_text_at(1, 1, "AB");
         b.set_width(40);
       },
       true},
      {"area over the pixel cap",
       [](Board& b) {
         b.set_width(kMaxBoardSide);
         b.set_height(kMaxBoardSide);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Board board(PictureLayout::kCentreShrink, 30, 30, 0x123456);
    board.set_background_picture(gradient_bmp(80, 80));
    c.reach(board);
    EXPECT_EQ(board.background_at(56, 56).has_value(), c.laid_out);
  }
  Board board(PictureLayout::kCentreShrink, 30, 30, 0x123456);
  EXPECT_FALSE(board.background_at(kMaxBoardSide, kMaxBoardSide).has_value());  // more pixels than can be held
}

TEST(BoardTest, PersistentPictureKeepsDrawingUntilClearOrNewPicture) {
  Board board(PictureLayout::kTile, 60, 40, 0x000000);
  board.set_background_picture(gradient_bmp(60, 40));
  board.set_auto_redraw(true);
  const std::string bare = board.capture_picture();
  board.set_text_colour(0xFFFFFF);
  board.draw_text_at(2, 2, "AB");
  const std::string drawn = board.capture_picture();
  EXPECT_NE(drawn, bare);

  board.set_width(70);  // resizing keeps the drawing
  board.set_width(60);
  EXPECT_EQ(board.capture_picture(), drawn);

  board.clear();
  EXPECT_EQ(board.capture_picture(), bare);
  EXPECT_TRUE(board.auto_redraw());
  EXPECT_EQ(board.text_colour(), 0xFFFFFFu);

  board.draw_text_at(2, 2, "AB");
  board.set_background_picture(gradient_bmp(60, 40));  // starts afresh from the background
  EXPECT_EQ(board.capture_picture(), bare);
}

TEST(BoardTest, ShrinkingThenGrowingShowsTheBackgroundWhereTheDrawingWasCut) {
  Board board(PictureLayout::kTile, 60, 40, 0x000000);
  board.set_background_picture(gradient_bmp(60, 40));
  board.set_auto_redraw(true);
  const std::string bare = board.capture_picture();
  board.set_text_colour(0xFFFFFF);
  board.draw_text_at(30, 2, "AB");
  ASSERT_NE(board.capture_picture(), bare);
  board.set_width(20);
  board.set_width(60);
  EXPECT_EQ(board.capture_picture(), bare);
}

// Clear repaints only the rows drawn on since the picture last showed the
// background. After any run of drawings (cut at the edges, turned,
// underlined), size changes and clears, the picture is what a new board
// shows with only the drawings since the last Clear.
TEST(BoardTest, AfterClearThePictureIsAsNewWhateverWasDrawnBefore) {
  struct Draw {
    int x, y, angle;
    bool underline;
    const char* text = "妙A";  // UTF-8
  };
  struct Round {
    int width, height;
    std::vector<Draw> draws;
  };
  const Round rounds[] = {
      {64, 48, {{2, 2, 0, false}, {5, 30, 0, true}}},
      {64, 48, {{10, 20, 0, false}}},                                   // rows above and below it come back
      {64, 48, {{-6, -9, 0, false}, {40, 44, 0, true}}},                // cut at the top and the bottom
      {64, 48, {{20, 40, 450, true}, {30, 10, 2700, false}}},           // turned up and down the picture
      {64, 48, {{4, 4, 0, true, "    "}, {4, 40, 450, true, "    "}}},  // underlined blanks: only the lines
      {64, 48, {{0, 300, 0, true}}},                                    // wholly below
      {64, 30, {{3, 20, 0, false}}},                                    // shorter: the drawing cut
      {50, 60, {{3, 50, 0, true}}},                                     // taller and narrower
      {50, 60, {}},
      {64, 48, {{8, 8, 900, false}}},
  };
  for (const std::string& picture : {gradient_bmp(23, 17), std::string()}) {
    for (const PictureLayout layout : {PictureLayout::kTile, PictureLayout::kCentreShrink}) {
      SCOPED_TRACE(testing::Message() << (picture.empty() ? "no picture, " : "picture, ")
                                      << (layout == PictureLayout::kTile ? "tiled" : "centred"));
      const auto make_board = [&](int width, int height) {
        auto board = std::make_unique<Board>(layout, width, height, 0x000000);
        board->set_background_picture(picture);
        board->set_auto_redraw(true);
        board->set_text_colour(0xFFFFFF);
        return board;
      };
      const auto board = make_board(64, 48);
      for (const Round& round : rounds) {
        SCOPED_TRACE(testing::Message() << round.width << " x " << round.height);
        board->set_width(round.width);
        board->set_height(round.height);
        board->capture_picture();  // lays the earlier drawing out at the new size
        board->clear();
        const auto fresh = make_board(round.width, round.height);
        for (Board* b : {board.get(), fresh.get()}) {
          for (const Draw& d : round.draws) {
            FontValue font;
            font.size = 14;
            font.angle = d.angle;
            font.underline = d.underline;
            b->set_font(font);
            b->draw_text_at(d.x, d.y, utf8_to_gbk(d.text));
          }
        }
        EXPECT_TRUE(board->capture_picture() == fresh->capture_picture());
      }
    }
  }
}

// Setting the Width before the Height passes through a size whose drawing
// area (30000 x 8998) is over the pixel cap, between two small ones.
TEST(BoardTest, SizeHeldOnlyBetweenWidthAndHeightIsNeverPainted) {
  for (const bool drawn_before : {false, true}) {
    SCOPED_TRACE(drawn_before);
    Board board(PictureLayout::kTile, 10, 9000, 0x0000FF);
    board.set_auto_redraw(true);
    board.set_text_colour(0xFFFFFF);
    if (drawn_before) board.draw_text_at(-4, -4, "\xA1\xF6");  // ■
    const std::string before = board.capture_picture();
    board.set_width(30002);
    board.set_height(12);
    const std::string bmp = board.capture_picture();
    ASSERT_EQ(captured_size(bmp), std::make_pair(30000, 10));
    int inked = 0;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 8; ++x) {  // the old drawing, top-left kept
        EXPECT_EQ(captured_pixel(bmp, x, y), captured_pixel(before, x, y)) << x << "," << y;
        inked += captured_pixel(before, x, y) != 0xFF0000u;
      }
      EXPECT_EQ(captured_pixel(bmp, 8, y), 0xFF0000u);  // newly exposed: the background colour
      EXPECT_EQ(captured_pixel(bmp, 29999, y), 0xFF0000u);
    }
    EXPECT_EQ(inked > 0, drawn_before);
  }
}

TEST(BoardTest, DrawingAreaOverThePixelCapIsOnePixelOfTheBackgroundColour) {
  for (const bool auto_redraw : {false, true}) {
    SCOPED_TRACE(auto_redraw);
    Board board(PictureLayout::kCentreShrink, 30, 30, 0x123456);
    board.set_background_picture(gradient_bmp(4, 4));
    board.set_auto_redraw(auto_redraw);
    board.set_text_colour(0xFFFFFF);
    board.draw_text_at(2, 2, "AB");
    const std::string small = board.capture_picture();
    board.set_width(kMaxBoardSide);
    board.set_height(kMaxBoardSide);
    board.draw_text_at(0, 0, "\xA1\xF6");  // dropped: there is no drawing area to hold it
    EXPECT_EQ(board.screen().width(), 1);
    EXPECT_EQ(board.screen().height(), 1);
    const std::string bmp = board.capture_picture();
    ASSERT_EQ(captured_size(bmp), std::make_pair(1, 1));
    EXPECT_EQ(captured_pixel(bmp, 0, 0), 0x563412u);
    // Back to a size that can be held: the board works as before.
    board.set_width(30);
    board.set_height(30);
    if (auto_redraw) {
      EXPECT_EQ(board.capture_picture(), small);  // the drawing waited
    }
    EXPECT_EQ(captured_size(board.capture_picture()), std::make_pair(28, 28));
  }
}

TEST(BoardTest, EmptyTextIsZeroWideAndDrawsNothing) {
  Board board(PictureLayout::kTile, 20, 20, 0x808080);
  board.set_auto_redraw(true);
  const std::string before = board.capture_picture();
  EXPECT_EQ(board.text_width(""), 0);
  board.draw_text_at(0, 0, "");
  EXPECT_EQ(board.capture_picture(), before);
}

TEST(BoardTest, ChangesAreAnnounced) {
  Board board(PictureLayout::kCentreShrink, 20, 20);
  int changes = 0;
  board.set_on_change([&] { ++changes; });
  board.set_background_picture(gradient_bmp(4, 4));
  board.set_width(30);
  board.set_auto_redraw(true);
  board.clear();
  EXPECT_EQ(changes, 4);
}

// A capture handed on as a value shows on another board exactly as its
// bytes would, and its bytes are those of capture_picture(): over a picture
// the work board's size (whose rows it shares), a smaller or translucent one,
// none, drawn on or not, with auto-redraw on or off.
TEST(BoardTest, ACaptureHandedOnShowsAsItsBytesDo) {
  // 60 x 90, half of it half transparent.
  const std::string translucent = [] {
    support::InfoHeader header{60, 90, 32, 3};
    header.size = 56;
    header.masks = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
    std::string rows;
    for (Pixel i = 0; i < 60 * 90; ++i) {
      const Pixel p = (i % 2 == 0 ? 0xFF000000u : 0x80000000u) | (i * 2654435761u & 0xFFFFFF);
      rows.append(reinterpret_cast<const char*>(&p), sizeof p);
    }
    return support::bmp_file(support::info_header(header), rows);
  }();
  struct Case {
    const char* name;
    std::string picture;
    int width, height;
    bool auto_redraw;
    std::vector<int> tops;  // a line of text at each
  };
  const Case cases[] = {
      {"the board's size, drawn on", gradient_bmp(60, 90), 60, 90, true, {10, 50}},
      {"the board's size, bare", gradient_bmp(60, 90), 60, 90, true, {}},
      {"drawn on above and below the picture", gradient_bmp(60, 90), 60, 90, true, {-10, 80}},
      {"drawn on in three runs apart", gradient_bmp(60, 90), 60, 90, true, {2, 40, 70}},
      {"drawn on in a dozen runs apart",
       gradient_bmp(60, 400),
       60,
       400,
       true,
       {0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 360}},
      {"larger than the board", gradient_bmp(70, 95), 60, 90, true, {30}},
      {"smaller than the board, tiled", gradient_bmp(25, 30), 60, 90, true, {30}},
      {"translucent", translucent, 60, 90, true, {30}},
      {"no picture", "", 60, 90, true, {30}},
      {"auto-redraw off", gradient_bmp(60, 90), 60, 90, false, {30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board work(PictureLayout::kTile, c.width, c.height, 0x00FF00);
    work.set_background_picture(c.picture);
    work.set_auto_redraw(c.auto_redraw);
    work.set_text_colour(0xFFFFFF);
    for (const int top : c.tops)
      work.draw_text_at(3, top,
                        "\xA1\xF6\xA1\xF6"
                        "AB");
    const std::string bytes = work.capture_picture();
    const PictureBytes capture = work.capture();
    EXPECT_TRUE(capture.bytes() == bytes);
    for (const PictureLayout layout : {PictureLayout::kCentreShrink, PictureLayout::kTile}) {
      Board from_value(layout, 41, 67, 0x0000FF);
      Board from_bytes(layout, 41, 67, 0x0000FF);
      from_value.set_background_picture(capture);
      from_bytes.set_background_picture(bytes);
      EXPECT_EQ(support::hex(from_value.screen()), support::hex(from_bytes.screen()));
    }
  }
}

}  // namespace
}  // namespace miaoyu::compose
