// Every format the decoder reads, one row a picture: the format its first
// bytes name, its exact pixels (lossy formats: its colours within a
// tolerance), whether it is opaque, and that every truncated copy of it is a
// failed load.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "compose/decode/picture_decoder.hpp"
#include "compose/decode/picture_format.hpp"
#include "support/picture_fixtures.hpp"

namespace miaoyu::compose {
namespace {

using namespace support;

// Compression values written into the info header: 1 and 2 are the run-length codings, 3 is bit
// fields, and 6 is the alpha form that puts a fourth mask after a 40-byte header. Under a 64-byte
// header the reader takes 3 as Huffman instead, as BmpOs2Huffman checks.
constexpr std::uint32_t kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
// Masks in the order info_header takes them, red, green, blue and then alpha. Alpha takes the top
// byte, so a 32-bit word 0xAARRGGBB reads back as the same pixel.
constexpr std::array<std::uint32_t, 4> kArgbMasks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
// A VGA palette is one marker byte plus 256 three-byte colours, 1 + 768. A file's size minus this
// is the length that stops right before its palette.
constexpr std::size_t kVgaPaletteSize = 769;

// The lossy fixtures are 16 x 8: two 8 x 8 blocks of one colour each.
struct Blocks {
  // Expected colour at the centre of the left 8 x 8 block; right is the same for the block at
  // columns 8 to 15.
  Pixel left;
  Pixel right;
  // The largest channel_distance allowed between a block centre and its expected colour. It grows
  // with the loss of the format, from 3 for grey JPEG to 8 for lossy WebP.
  int tolerance;
};

// One parameter of the DecodeFormats suite: a whole file, what it must decode to, and which of its
// prefixes must decode too.
struct Row {
  std::string name;
  std::string file;
  // Compared with PictureFormat::name from picture_format_of.
  std::string_view format;
  // Pixels per row. With pixels it also gives the height, so pixels.size() must be a multiple of
  // it.
  int width;
  std::vector<Pixel> pixels;  // top row first; empty for lossy pictures
  // Set only by lossy(), whose rows leave pixels empty. It then fixes the height at 8 and switches
  // the pixel check to block centres.
  std::optional<Blocks> blocks = std::nullopt;
  // Prefixes at least this long are whole pictures too: a BMP without its
  // last row's padding, a GIF without what follows its first image; 0 when
  // only the whole file is.
  std::size_t whole_from = 0;
  // Shorter prefixes that are whole pictures: an 8-bit PCX cut right before
  // its palette is one in grey.
  std::vector<std::size_t> also_whole = {};

  // A lossless row's height follows from its pixel list: six pixels at width 3 give 2 rows.
  int height() const { return blocks ? 8 : static_cast<int>(pixels.size()) / width; }
  // A prefix counts as whole when it reaches whole_from, or the full size while whole_from is 0,
  // or when it is listed in also_whole. For BmpRgb24BottomUp of size S, whole_from is S - 3, so
  // lengths S - 3 to S - 1 must decode and every shorter one must fail.
  bool whole(std::size_t length) const {
    return length >= (whole_from ? whole_from : file.size()) ||
           std::find(also_whole.begin(), also_whole.end(), length) != also_whole.end();
  }
};

// gtest prints a parameter through PrintTo. This shows the row's name in failures instead of its
// file bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// A lossless fixture with blocks unset and whole_from 0, so only the complete file may decode.
Row fixture(std::string name, const char* file, std::string_view format, int width, std::vector<Pixel> pixels) {
  return {std::move(name), read_fixture(file), format, width, std::move(pixels)};
}

// Lossy rows are always 16 wide with no pixel list; height() then takes 8 from the blocks.
Row lossy(std::string name, const char* file, std::string_view format, Blocks blocks) {
  return {std::move(name), read_fixture(file), format, 16, {}, blocks};
}

// Each value goes through Bytes::u16, and the zeros fill the row out to a multiple of four bytes.
// Three 16-bit pixels are 6 bytes, so the BMP rows here pass 2.
std::string words16(std::initializer_list<unsigned> values, std::size_t padding) {
  Bytes b;
  for (unsigned v : values) b.u16(v);
  return b.zeros(padding).str();
}

// One 32-bit word a pixel; a 32-bit row is always a multiple of four bytes, so no padding is
// added.
std::string words32(const std::vector<Pixel>& values) {
  Bytes b;
  for (Pixel v : values) b.u32(v);
  return b.str();
}

std::vector<Row> bmp_rows() {
  // Index data refers to this palette by position: 0 red up to 5 cyan.
  const std::string six_palette = palette({kRed, kGreen, kBlue, kYellow, kMagenta, kCyan});
  // Indices 0 1 2 over 3 4 5, stored bottom row first, rows of four bytes.
  const std::string six_indices = Bytes().bytes({3, 4, 5, 0, 0, 1, 2, 0}).str();
  // Nine bytes of colour a row: three pixels of three bytes. Reaching the row's four-byte boundary
  // takes 3 more, which is why the rows built on this pass 3 as their optional tail.
  const std::string six_bottom_up = Bytes().bgr_row({kYellow, kMagenta, kCyan}).bgr_row({kRed, kGreen, kBlue}).str();
  // Builds a BMP row whose whole_from is the file size minus optional_tail. Because whole_from is
  // never 0 here, a tail of 0 still means that only the full file decodes.
  auto bmp = [](std::string name, std::string file, int width, std::vector<Pixel> pixels,
                std::size_t optional_tail = 0) {
    // The size is read before the braces. Aggregate initialisation moves file into the row before
    // later clauses are evaluated, so measuring file there would read a moved-from string.
    const std::size_t size = file.size();
    return Row{std::move(name), std::move(file), "BMP", width, std::move(pixels), std::nullopt, size - optional_tail};
  };
  // The number after each picture is how many bytes at its end a file may
  // leave out: the last row's padding, or an end of bitmap after the last
  // row's end of line.
  return {
      bmp("BmpRgb24BottomUp", bmp_file(info_header({.width = 3, .height = 2}), six_bottom_up), 3, kSixColours, 3),
      bmp("BmpRgb24TopDown",
          bmp_file(info_header({.width = 3, .height = -2}),
                   Bytes().bgr_row({kRed, kGreen, kBlue}).bgr_row({kYellow, kMagenta, kCyan})),
          3, kSixColours, 3),
      bmp("BmpPalette1",
          bmp_file(info_header({.width = 3, .height = 2, .bits = 1}) + palette({kRed, kBlue}),
                   Bytes().bytes({0xC0, 0, 0, 0, 0x40, 0, 0, 0})),
          3, {kRed, kBlue, kRed, kBlue, kBlue, kRed}, 3),
      // Three colours declared and stored; index 5 lies beyond them.
      bmp("BmpPalette4ShortPalette",
          bmp_file(
              info_header({.width = 3, .height = 2, .bits = 4, .colours_used = 3}) + palette({kRed, kGreen, kBlue}),
              Bytes().bytes({0x25, 0x00, 0, 0, 0x01, 0x20, 0, 0})),
          3, {kRed, kGreen, kBlue, kBlue, kBlack, kRed}, 2),
      // 256 colours declared, but the pixels start after four of them.
      bmp("BmpPalette8CutByPixelOffset",
          bmp_file(info_header({.width = 3, .height = 2, .bits = 8}) + palette({kRed, kGreen, kBlue, kYellow}),
                   Bytes().bytes({3, 200, 4, 0, 0, 1, 2, 0})),
          3, {kRed, kGreen, kBlue, kYellow, kBlack, kBlack}, 1),
      bmp("BmpPalette8PixelOffsetAfterGap",
          bmp_file(info_header({.width = 3, .height = 2, .bits = 8, .colours_used = 6}) + six_palette, six_indices, 6),
          3, kSixColours, 1),
      bmp("BmpRgb16Is555",
          bmp_file(info_header({.width = 3, .height = 2, .bits = 16}),
                   words16({0x7FFF, 0x4210, 0x8000}, 2) + words16({0x7C00, 0x03E0, 0x001F}, 2)),
          3, {kRed, kGreen, kBlue, kWhite, 0xFF848484u, kBlack}, 2),
      bmp("BmpBitFields565",
          bmp_file(info_header({.width = 3, .height = 2, .bits = 16, .compression = kBitFields}) +
                       Bytes().u32(0xF800).u32(0x07E0).u32(0x001F).str(),
                   words16({0x8410, 0xFFFF, 0x0000}, 2) + words16({0xF800, 0x07E0, 0x001F}, 2)),
          3, {kRed, kGreen, kBlue, 0xFF848284u, kWhite, kBlack}, 2),
      bmp("BmpRgb32IgnoresFourthByte",
          bmp_file(info_header({.width = 3, .height = -1, .bits = 32}), words32({0x00FF0000, 0x7F00FF00, 0xFF0000FF})),
          3, {kRed, kGreen, kBlue}),
      bmp("BmpV5Rgb32IgnoresAlphaMask",
          bmp_file(info_header({.width = 3, .height = -2, .bits = 32, .size = 124, .masks = kArgbMasks}),
                   words32(kAlphaPicture)),
          3, {0xFFFF0000u, 0xFFC86432u, 0xFF0000FFu, 0xFF0A141Eu, 0xFF00FF00u, 0xFFFFFFFFu}),
      bmp("BmpV5AlphaBitFields",
          bmp_file(
              info_header(
                  {.width = 3, .height = -2, .bits = 32, .compression = kBitFields, .size = 124, .masks = kArgbMasks}),
              words32(kAlphaPicture)),
          3, kAlphaPicture),
      // An alpha channel in use, but full everywhere.
      bmp("BmpV5AlphaBitFieldsAllFull",
          bmp_file(
              info_header(
                  {.width = 3, .height = -1, .bits = 32, .compression = kBitFields, .size = 124, .masks = kArgbMasks}),
              words32({kRed, kGreen, kBlue})),
          3, {kRed, kGreen, kBlue}),
      bmp("BmpV4AlphaZeroEverywhereIsOpaque",
          bmp_file(
              info_header(
                  {.width = 3, .height = -2, .bits = 32, .compression = kBitFields, .size = 108, .masks = kArgbMasks}),
              words32({0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFF00, 0x00FF00FF, 0x0000FFFF})),
          3, kSixColours),
      // A2R10G10B10: ten-bit colours and two-bit alpha scaled to eight bits.
      bmp("BmpTenBitMasks",
          bmp_file(info_header({.width = 3,
                                .height = -2,
                                .bits = 32,
                                .compression = kBitFields,
                                .size = 124,
                                .masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}}),
                   words32({0xFFF80000, 0x40000155, 0x9FFFFFFF, 0x00000000, 0xFFFFFFFF, 0xFFF00000})),
          3, {0xFFFF8000u, 0x55000055u, 0xAA7FFFFFu, 0x00000000u, 0xFFFFFFFFu, 0xFFFF0000u}),
      // BI_ALPHABITFIELDS after a 40-byte header: four masks, here A4R4G4B4.
      bmp("BmpAlphaBitFields4444",
          bmp_file(info_header({.width = 3, .height = -1, .bits = 16, .compression = kAlphaBitFields}) +
                       Bytes().u32(0x0F00).u32(0x00F0).u32(0x000F).u32(0xF000).str(),
                   words16({0xF800, 0x7FFF, 0x0000}, 2)),
          3, {0xFF880000u, 0x77FFFFFFu, 0x00000000u}, 2),
      bmp("BmpOs2CoreHeader24", bmp_file(core_header(3, 2, 24), six_bottom_up), 3, kSixColours, 3),
      bmp("BmpOs2CoreHeaderPaletteOfTriples",
          bmp_file(core_header(3, 2, 8) + palette({kRed, kGreen, kBlue, kYellow, kMagenta, kCyan}, true), six_indices),
          3, kSixColours, 1),
      bmp("BmpOs2Version2Header",
          bmp_file(info_header({.width = 3, .height = 2, .bits = 8, .colours_used = 6, .size = 64}) + six_palette,
                   six_indices),
          3, kSixColours, 1),
      // Encoded runs (one clipped at the row's end), an absolute run with its
      // padding byte, end of line, a delta and end of bitmap; skipped pixels
      // stay transparent.
      bmp("BmpRle8",
          bmp_file(info_header({.width = 4, .height = 4, .bits = 8, .compression = kRle8, .colours_used = 4}) +
                       palette({kRed, kGreen, kBlue, kWhite}),
                   Bytes()
                       .bytes({3, 1, 0, 0})
                       .bytes({0, 3, 0, 1, 2, 0, 3, 3, 0, 0})
                       .bytes({1, 0, 0, 2, 1, 1})
                       .bytes({2, 2, 0, 1})),
          4,
          {kClear, kClear, kBlue, kBlue, kRed, kClear, kClear, kClear, kRed, kGreen, kBlue, kWhite, kGreen, kGreen,
           kGreen, kClear}),
      bmp("BmpRle4",
          bmp_file(info_header({.width = 5, .height = 2, .bits = 4, .compression = kRle4, .colours_used = 4}) +
                       palette({kRed, kGreen, kBlue, kWhite}),
                   Bytes().bytes({5, 0x12, 0, 0}).bytes({0, 5, 0x30, 0x12, 0x30, 0}).bytes({0, 1})),
          5, {kWhite, kRed, kGreen, kBlue, kWhite, kGreen, kBlue, kGreen, kBlue, kGreen}),
      // The data ends with its last row's end of line, without end of bitmap.
      bmp("BmpRleEndingAfterItsLastRow",
          bmp_file(info_header({.width = 2, .height = 1, .bits = 8, .compression = kRle8, .colours_used = 2}) +
                       palette({kRed, kGreen}),
                   Bytes().bytes({2, 1, 0, 0})),
          2, {kGreen, kGreen}),
      bmp("BmpImageMagick24", read_fixture("bmp_imagemagick_24.bmp"), 3, kSixColours, 3),
      // Ends its last row with end of line before end of bitmap.
      bmp("BmpImageMagickRle8", read_fixture("bmp_imagemagick_rle8.bmp"), 3, kSixColours, 2),
      bmp("BmpImageMagickV5Alpha", read_fixture("bmp_imagemagick_v5_alpha.bmp"), 3, kAlphaPicture),
  };
}

// An icon entry: the header's height counts the colour rows and the mask
// rows, both stored bottom row first.
std::string dib_entry(int width, int height, int bits, std::string_view colours, std::string_view rows,
                      std::string_view mask, std::uint32_t compression = 0) {
  // An icon entry's header height is twice the picture's: a 3 x 2 entry declares 4 rows, the
  // colour rows followed by as many AND-mask rows.
  return info_header({.width = width, .height = 2 * height, .bits = bits, .compression = compression}) +
         std::string(colours) + std::string(rows) + std::string(mask);
}

// The rows of kAlphaPicture as 32-bit words, bottom row first as icon entries store them, with
// alpha bytes from 0x00 to 0xFF.
const std::string kAlphaRows = words32({0xFF0A141Eu, 0x4000FF00u, 0x01FFFFFFu, 0xFFFF0000u, 0x80C86432u, 0x000000FFu});
// kSixColours as 24-bit rows, bottom row first.
const std::string kSixRows = Bytes().bgr_row({kYellow, kMagenta, kCyan}).bgr_row({kRed, kGreen, kBlue}).str();
// Two mask rows of zero bits, so the mask hides no pixel.
const std::string kClearMask = mask_row({0, 0, 0}) + mask_row({0, 0, 0});

std::vector<Row> icon_rows() {
  // A 2 x 2 entry of palette index 0, all red. It is smaller than the 3 x 2 entry beside it, so
  // choosing it would fail the size check.
  const std::string small_red =
      dib_entry(2, 2, 8, palette({kRed}), std::string(8, '\0'), mask_row({0, 0}) + mask_row({0, 0}));
  // A 3 x 2 entry at 4 bits, every index 1 (white): each 0x11 byte holds two pixels, and 8 bytes
  // make two four-byte rows. It matches the 24-bit entry in size, so only depth can decide between
  // them.
  const std::string four_bit = dib_entry(3, 2, 4, palette({kBlack, kWhite}), std::string(8, '\x11'), kClearMask);
  return {
      {"IconPicksTheLargestEntry", icon_file(1, {small_red, dib_entry(3, 2, 32, "", kAlphaRows, kClearMask)}), "icon",
       3, kAlphaPicture},
      // AND bits of 1 make pixels transparent.
      {"IconPicksTheDeepestOfEqualSize",
       icon_file(1, {four_bit, dib_entry(3, 2, 24, "", kSixRows, mask_row({0, 0, 1}) + mask_row({0, 1, 0}))}),
       "icon",
       3,
       {kRed, kClear, kBlue, kYellow, kMagenta, kClear}},
      {"IconWithAClearMaskIsOpaque", icon_file(1, {dib_entry(3, 2, 24, "", kSixRows, kClearMask)}), "icon", 3,
       kSixColours},
      {"IconAlphaChannelOverridesMask",
       icon_file(1, {dib_entry(3, 2, 32, "", kAlphaRows, mask_row({1, 1, 1}) + mask_row({1, 1, 1}))}), "icon", 3,
       kAlphaPicture},
      {"IconAlphaZeroEverywhereUsesMask",
       icon_file(1, {dib_entry(3, 2, 32, "",
                               words32({0x00FFFF00u, 0x00FF00FFu, 0x0000FFFFu, 0x00FF0000u, 0x0000FF00u, 0x000000FFu}),
                               mask_row({0, 0, 0}) + mask_row({1, 0, 0}))}),
       "icon",
       3,
       {kClear, kGreen, kBlue, kYellow, kMagenta, kCyan}},
      {"IconPngEntry",
       icon_file(1, {dib_entry(1, 1, 24, "", Bytes().bgr_row({kRed}), mask_row({0})), read_fixture("png_rgba.png")}),
       "icon", 3, kAlphaPicture},
      {"IconPngEntryOpaque", icon_file(1, {read_fixture("png_rgb.png")}), "icon", 3, kSixColours},
      {"CursorWithOneBitEntry",
       icon_file(2, {dib_entry(3, 2, 1, palette({kBlack, kWhite}), Bytes().bytes({0x40, 0, 0, 0, 0xA0, 0, 0, 0}),
                               mask_row({1, 0, 0}) + mask_row({0, 0, 1}))}),
       "cursor",
       3,
       {kWhite, kBlack, kClear, kClear, kWhite, kBlack}},
      {"IconImageMagick", read_fixture("ico_imagemagick.ico"), "icon", 3, kAlphaPicture},
  };
}

// Codes each row with its own pcx_rle call, so no run crosses from one line into the next;
// rgb_planes below is built so that one does.
std::string pcx_lines(std::initializer_list<std::initializer_list<unsigned>> rows) {
  std::string data;
  for (const auto& row : rows) data += pcx_rle(Bytes().bytes(row));
  return data;
}

std::vector<Row> pcx_rows() {
  // Every picture from this header is 3 x 2, since the window bounds are inclusive: x from 0 to 2
  // and y from 0 to 1.
  auto header = [](int bits, int planes, unsigned bytes_per_line, std::vector<Pixel> colours = {}) {
    return pcx_header({.bits = bits,
                       .planes = planes,
                       .x_max = 2,
                       .y_max = 1,
                       .bytes_per_line = bytes_per_line,
                       .palette = std::move(colours)});
  };
  // Only entries 0 to 3, 9 and 15 are reached. PcxPacked4Bits reads nibbles 0 1 2 in its first row
  // and 15 9 3 in its second, giving red green blue over cyan magenta yellow.
  const std::vector<Pixel> sixteen = {kRed,   kGreen,   kBlue,  kYellow, kBlack, kBlack, kBlack, kBlack,
                                      kBlack, kMagenta, kBlack, kBlack,  kBlack, kBlack, kBlack, kCyan};
  // A window from (10, 5) to (12, 6), still 3 x 2: the decoded picture does not depend on where
  // the window starts. Four bytes a line hold three indices and one pad.
  const PcxHeader window{.bits = 8, .planes = 1, .x_min = 10, .y_min = 5, .x_max = 12, .y_max = 6, .bytes_per_line = 4};
  // Indices 0 1 2 over 2 2 255, each line padded to four bytes; index 255 must come from the end
  // of a 256-colour table.
  const std::string vga_pixels = pcx_lines({{0, 1, 2, 0}, {2, 2, 255, 0}});
  // The last bytes of the first line and the first of the second make one run.
  const std::string rgb_planes = pcx_rle(Bytes()
                                             .bytes({255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0})
                                             .bytes({0, 255, 255, 0, 255, 0, 255, 0, 255, 255, 0, 0}));
  std::vector<Row> rows = {
      {"PcxMono",
       header(1, 1, 2) + pcx_lines({{0xA0, 0}, {0x20, 0}}),
       "PCX",
       3,
       {kWhite, kBlack, kWhite, kBlack, kBlack, kWhite}},
      {"PcxPacked2Bits",
       header(2, 1, 2, {kRed, kGreen, kBlue, kWhite}) + pcx_lines({{0x18, 0}, {0xF4, 0}}),
       "PCX",
       3,
       {kRed, kGreen, kBlue, kWhite, kWhite, kGreen}},
      {"PcxPacked4Bits",
       header(4, 1, 2, sixteen) + pcx_lines({{0x01, 0x20}, {0xF9, 0x30}}),
       "PCX",
       3,
       {kRed, kGreen, kBlue, kCyan, kMagenta, kYellow}},
      {"PcxFourPlanesOfOneBit",
       header(1, 4, 2,
              {kMagenta, kRed, kGreen, kBlack, kBlack, kCyan, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlue,
               kBlack, kBlack, kYellow}) +
           pcx_lines({{0x80, 0, 0x40, 0, 0x20, 0, 0x20, 0}, {0xA0, 0, 0x80, 0, 0xA0, 0, 0x80, 0}}),
       "PCX", 3, kSixColours},
      {"PcxPalette256InWindow",
       pcx_header(window) + vga_pixels + pcx_vga_palette({{0, kRed}, {1, kGreen}, {2, kBlue}, {255, kWhite}}),
       "PCX",
       3,
       {kRed, kGreen, kBlue, kBlue, kBlue, kWhite}},
      {"PcxPalette256MissingIsGrey",
       pcx_header(window) + vga_pixels,
       "PCX",
       3,
       {0xFF000000u, 0xFF010101u, 0xFF020202u, 0xFF020202u, 0xFF020202u, 0xFFFFFFFFu}},
      {"PcxThreePlanesOf8Bits",
       header(8, 3, 4) + rgb_planes,
       "PCX",
       3,
       {kRed, kGreen, kBlue, kCyan, kMagenta, kYellow}},
      {"PcxImageMagick24", read_fixture("pcx_imagemagick_24.pcx"), "PCX", 3, kSixColours},
      {"PcxImageMagick8", read_fixture("pcx_imagemagick_8.pcx"), "PCX", 3, kSixColours},
      {"PcxImageMagickFourPlanesWithAlpha", read_fixture("pcx_imagemagick_rgba.pcx"), "PCX", 3, kAlphaPicture},
  };
  // Cut right before its palette, an 8-bit picture is a whole one in grey.
  for (Row& row : rows) {
    // The 8-bit one-plane rows, whose 256-colour palette ends the file.
    if (row.name == "PcxPalette256InWindow" || row.name == "PcxImageMagick8") {
      // Marks as whole the prefix that stops right before the palette's marker byte;
      // PcxPalette256MissingIsGrey shows that this prefix decodes in grey.
      row.also_whole = {row.file.size() - kVgaPaletteSize};
    }
  }
  return rows;
}

// Nine rows of two pixels, each row a single colour, so a row written by the wrong interlace pass
// shows up in the wrong place.
std::vector<Pixel> two_by_nine_rows() {
  std::vector<Pixel> pixels;
  for (Pixel row : {kBlack, kRed, kGreen, kBlue, kYellow, kMagenta, kCyan, 0xFF808080u, kWhite}) {
    pixels.push_back(row);
    pixels.push_back(row);
  }
  return pixels;
}

// A 9 x 9 one-bit pattern, black where (x + 2y) % 3 is 0: row 1 is black at x = 1, 4 and 7.
std::vector<Pixel> grey1_pattern() {
  std::vector<Pixel> pixels;
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) pixels.push_back((x + 2 * y) % 3 == 0 ? kBlack : kWhite);
  }
  return pixels;
}

std::vector<Row> gif_and_png_rows() {
  // The reader stops at its first image's data: only the trailer may be
  // missing, and all of an animation after its first image.
  auto gif = [](std::string name, const char* file, int width, std::vector<Pixel> pixels, bool animation = false) {
    // For a still GIF, whole_from is the size minus one, so only the trailer byte may be missing.
    // For an animation it is the offset of the last graphic control extension introducer the file
    // holds.
    Row row{std::move(name), read_fixture(file), "GIF", width, std::move(pixels)};
    // An animation's second frame starts with its graphic control extension.
    row.whole_from = animation ? row.file.rfind("\x21\xF9\x04") : row.file.size() - 1;
    return row;
  };
  return {
      gif("GifStatic", "gif_static.gif", 3, kSixColours),
      gif("GifTransparentIndex", "gif_transparent.gif", 3, {kRed, kClear, kBlue, kYellow, kMagenta, kCyan}),
      gif("GifInterlaced", "gif_interlaced.gif", 2, two_by_nine_rows()),
      // A 2 x 1 frame at (1, 1) of a 4 x 3 screen; the rest is uncovered.
      gif("GifFrameAtItsOffset", "gif_offset.gif", 4,
          {kClear, kClear, kClear, kClear, kClear, kRed, kBlue, kClear, kClear, kClear, kClear, kClear}),
      gif("GifAnimationGivesItsFirstFrame", "gif_animated.gif", 3, kSixColours, true),
      fixture("PngPalette", "png_palette.png", "PNG", 3, kSixColours),
      fixture("PngRgb", "png_rgb.png", "PNG", 3, kSixColours),
      // Recognised by its bytes, whatever its name.
      fixture("PngNamedAsJpeg", "png_named_as_jpeg.jpg", "PNG", 3, kSixColours),
      fixture("PngGrey", "png_grey.png", "PNG", 3,
              {0xFF000000u, 0xFF333333u, 0xFF666666u, 0xFF999999u, 0xFFCCCCCCu, 0xFFFFFFFFu}),
      fixture("PngGreyAlpha", "png_grey_alpha.png", "PNG", 3,
              {0xFF000000u, 0x00333333u, 0x80666666u, 0xFF999999u, 0x0ACCCCCCu, 0xFFFFFFFFu}),
      fixture("PngRgbaStraightAlpha", "png_rgba.png", "PNG", 3, kAlphaPicture),
      // 16 bits a channel without gAMA are sRGB: 0x8080 becomes 0x80.
      fixture("PngRgb16Bits", "png_rgb16.png", "PNG", 3, {0xFF8000FFu, 0xFF008000u, kWhite, kBlack, 0xFF204060u, kRed}),
      fixture("PngRgbWithTransparentColour", "png_rgb_trns.png", "PNG", 3,
              {kRed, 0x0000FF00u, kBlue, kYellow, kMagenta, kCyan}),
      fixture("PngPaletteWithAlpha", "png_palette_trns.png", "PNG", 3, kAlphaPicture),
      fixture("PngGrey1BitInterlaced", "png_grey1_interlaced.png", "PNG", 9, grey1_pattern()),
  };
}

// The left and right block colours of the lossy colour fixtures, as opaque ARGB.
constexpr Pixel kBrick = 0xFFC83214u;
constexpr Pixel kSteel = 0xFF1E64B4u;
// Ink 0, 255, 255, 0 and 128, 0, 0, 64 of the CMYK and YCCK fixtures.
constexpr Pixel kInkRed = 0xFFFF0000u;
constexpr Pixel kInkTeal = 0xFF5FBFBFu;

// The chroma-subsampled and converted-CMYK files get a tolerance of 6 instead of 4.
std::vector<Row> jpeg_rows() {
  return {
      lossy("JpegBaseline", "jpeg_baseline.jpg", "JPEG", {kBrick, kSteel, 4}),
      lossy("JpegProgressive", "jpeg_progressive.jpg", "JPEG", {kBrick, kSteel, 4}),
      lossy("JpegChromaSubsampled", "jpeg_subsampled.jpg", "JPEG", {kBrick, kSteel, 6}),
      lossy("JpegGrey", "jpeg_grey.jpg", "JPEG", {0xFF5B5B5Bu, 0xFF585858u, 3}),
      lossy("JpegAdobeCmyk", "jpeg_cmyk.jpg", "JPEG", {kInkRed, kInkTeal, 4}),
      lossy("JpegAdobeYcck", "jpeg_ycck.jpg", "JPEG", {kInkRed, kInkTeal, 4}),
      lossy("JpegImageMagickCmyk", "jpeg_cmyk_imagemagick.jpg", "JPEG", {kBrick, kSteel, 6}),
  };
}

// Three bytes, lowest first, the width of WebP's 24-bit fields.
void u24(Bytes& b, unsigned value) { b.u8(value).u8(value >> 8).u8(value >> 16); }

// An animation on a canvas of canvas_width x canvas_height whose one frame,
// said to be frame_width x frame_height at (left, top), holds the lossless
// fixture's 3 x 2 bitstream.
std::string webp_animation(unsigned canvas_width, unsigned canvas_height, unsigned left, unsigned top,
                           unsigned frame_width, unsigned frame_height) {
  // The lossless fixture without its 12-byte RIFF header: "RIFF", the size, and "WEBP". Its image
  // chunk, header included, is what the frame carries.
  const std::string bitstream = read_fixture("webp_lossless.webp").substr(12);
  Bytes body;
  // A VP8X chunk of 10 bytes: a flags byte, three zero bytes, then the two canvas sides.
  body.raw("WEBP").raw("VP8X").u32(10).u8(0x12).zeros(3);
  // Sides are stored minus one, so a canvas width of 5 is written as 4.
  u24(body, canvas_width - 1);
  u24(body, canvas_height - 1);
  // An ANIM chunk of six zero bytes.
  body.raw("ANIM").u32(6).u32(0).u16(0);
  // The frame chunk's length is 16 bytes of its own fields, five 24-bit values and one byte, plus
  // the embedded image chunk.
  body.raw("ANMF").u32(static_cast<std::uint32_t>(16 + bitstream.size()));
  // Offsets are stored halved, so a left of 2 is written as 1, and an odd offset cannot be
  // expressed.
  u24(body, left / 2);
  u24(body, top / 2);
  u24(body, frame_width - 1);
  u24(body, frame_height - 1);
  // The duration field.
  u24(body, 100);
  body.u8(0x02).raw(bitstream);
  // The RIFF size counts everything after its own eight bytes, starting at "WEBP".
  return Bytes().raw("RIFF").u32(static_cast<std::uint32_t>(body.size())).raw(body).str();
}

std::vector<Row> webp_rows() {
#ifdef MIAOYU_HAVE_WEBP
  // The encoder drops the colour of the one fully transparent pixel.
  std::vector<Pixel> lossless = kAlphaPicture;
  // Index 2 is the top row's right pixel.
  lossless[2] = kClear;
  // A 5 x 4 canvas starts clear everywhere.
  std::vector<Pixel> frame_at_offset(20, kClear);
  // Pixel i of the 3 x 2 frame lands at column 2 + i % 3 and row 2 + i / 3: i = 4 goes to row 3,
  // column 3, index 18.
  for (std::size_t i = 0; i < 6; ++i) frame_at_offset[(2 + i / 3) * 5 + 2 + i % 3] = lossless[i];
  // The picture is the RIFF chunk; ImageMagick writes a few bytes after an
  // animation's, which are not part of it.
  auto riff = [](std::string name, std::string file, int width, std::vector<Pixel> pixels) {
    Row row{std::move(name), std::move(file), "WebP", width, std::move(pixels)};
    // Only the low two bytes of the RIFF size are read. A size of 100 gives 108: the 8-byte RIFF
    // header plus what it counts.
    row.whole_from = 8 + (static_cast<std::uint8_t>(row.file[4]) | static_cast<std::uint8_t>(row.file[5]) << 8);
    return row;
  };
  return {
      riff("WebpLosslessKeepsStraightAlpha", read_fixture("webp_lossless.webp"), 3, lossless),
      riff("WebpAnimationGivesItsFirstFrame", read_fixture("webp_animated.webp"), 3, kSixColours),
      riff("WebpFirstFrameLiesAtItsOffsetOnAClearCanvas", webp_animation(5, 4, 2, 2, 3, 2), 5, frame_at_offset),
      lossy("WebpLossy", "webp_lossy.webp", "WebP", {kBrick, kSteel, 8}),
  };
#else
  // Without libwebp there are no WebP rows; rejected_others expects a WebP file to fail instead.
  return {};
#endif
}

std::vector<Row> rows() {
  std::vector<Row> all;
  // The six builders run in this order, and their rows are moved into one list for a single
  // instantiation.
  for (auto part : {bmp_rows, icon_rows, pcx_rows, gif_and_png_rows, jpeg_rows, webp_rows}) {
    for (Row& row : part()) all.push_back(std::move(row));
  }
  return all;
}

class DecodeFormats : public ::testing::TestWithParam<Row> {};

TEST_P(DecodeFormats, FirstBytesNameTheFormat) {
  const Row& row = GetParam();
  // substr clamps to the view's size, so a file shorter than kSniffBytes is sniffed whole twice.
  for (const std::string_view bytes : {std::string_view(row.file), std::string_view(row.file).substr(0, kSniffBytes)}) {
    const PictureFormat* format = picture_format_of(bytes);
    ASSERT_NE(format, nullptr) << bytes.size() << " bytes";
    EXPECT_EQ(format->name, row.format) << bytes.size() << " bytes";
    EXPECT_TRUE(starts_like_picture(bytes));
  }
}

TEST_P(DecodeFormats, GivesThePixelsAndWhetherTheyAreOpaque) {
  const Row& row = GetParam();
  const auto decoded = decode_picture(row.file);
  ASSERT_TRUE(decoded.has_value());
  const Raster& pixels = decoded->pixels;
  ASSERT_EQ(pixels.width(), row.width);
  ASSERT_EQ(pixels.height(), row.height());
  if (row.blocks) {
    // Lossy formats here carry no alpha, so every pixel's top byte must be 0xFF.
    for (Pixel p : pixels_of(pixels)) ASSERT_EQ(p >> 24, 0xFFu);
    // Block centres, away from the edge between the blocks.
    EXPECT_LE(channel_distance(pixels.row(3)[3], row.blocks->left), row.blocks->tolerance) << hex(pixels);
    // Row 4, column 12 is the centre of the right block, which covers columns 8 to 15.
    EXPECT_LE(channel_distance(pixels.row(4)[12], row.blocks->right), row.blocks->tolerance) << hex(pixels);
    EXPECT_TRUE(decoded->opaque);
  } else {
    EXPECT_EQ(hex(pixels), hex(row.pixels, row.width));
    // The decoder must report opaque exactly when every expected pixel has alpha 0xFF.
    // BmpV4AlphaZeroEverywhereIsOpaque expects full alpha, so it must report opaque even though
    // its stored alpha bytes are 0.
    const bool opaque = std::all_of(row.pixels.begin(), row.pixels.end(), [](Pixel p) { return p >> 24 == 0xFF; });
    EXPECT_EQ(decoded->opaque, opaque);
  }
}

// Every prefix from 0 bytes up to one short of the full file must decode exactly when whole() says
// it is a whole picture.
TEST_P(DecodeFormats, EveryTruncatedCopyFails) {
  const Row& row = GetParam();
  for (std::size_t length = 0; length < row.file.size(); ++length) {
    EXPECT_EQ(decode_picture(std::string_view(row.file).substr(0, length)).has_value(), row.whole(length))
        << "length " << length;
  }
}

// Test names come from the rows' names.
INSTANTIATE_TEST_SUITE_P(Rows, DecodeFormats, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return info.param.name; });

// A file that must fail to decode, and the name it is reported under.
struct Rejected {
  std::string name;
  std::string file;
};

void PrintTo(const Rejected& c, std::ostream* out) { *out << c.name; }

std::vector<Rejected> rejected_bmps() {
  // One 24-bit row of three pixels with its padding. Every file below stores it twice, whatever
  // sides its header claims.
  const std::string row = Bytes().bgr_row({kRed, kGreen, kBlue}).str();
  // Only the header's sides change; the data stays two rows of three, so larger sides claim more
  // pixels than the file holds.
  auto rgb24 = [&](std::int32_t width, std::int32_t height) {
    return bmp_file(info_header({.width = width, .height = height}), row + row);
  };
  std::string offset_beyond_end = rgb24(3, 2);
  // Byte 10 is the lowest byte of the pixel-data offset. In this 78-byte file (14 + 40 + 24), 127
  // points past the end.
  offset_beyond_end[10] = '\x7F';
  std::string offset_inside_file_header = rgb24(3, 2);
  // An offset of 4 falls inside the 14-byte file header.
  offset_inside_file_header[10] = 4;
  return {
      {"BmpZeroWidth", rgb24(0, 2)},
      {"BmpZeroHeight", rgb24(3, 0)},
      {"BmpNegativeWidth", rgb24(-3, 2)},
      {"BmpMostNegativeHeight", rgb24(3, INT32_MIN)},
      {"BmpMorePixelsThanAnyRaster", rgb24(16385, 16385)},
      {"BmpSidesWhoseProductWrapsIn32Bits", rgb24(65536, 65536)},
      {"BmpPixelDataShorterThanClaimed", rgb24(1000, 1000)},
      // A huge claim whose data ends after one run, without end of bitmap.
      {"BmpRleClaimingMoreThanItsDataCanDraw",
       bmp_file(info_header({.width = 16000, .height = 16000, .bits = 8, .compression = kRle8}) + palette({kRed}),
                Bytes().bytes({255, 0}))},
      {"BmpUnknownHeaderSize", bmp_file(info_header({.width = 3, .height = 2, .size = 20}), row + row)},
      {"BmpUnknownDepth", bmp_file(info_header({.width = 3, .height = 2, .bits = 3}), row + row)},
      {"BmpBitFieldsAt24Bits", bmp_file(info_header({.width = 3, .height = 2, .compression = kBitFields}) +
                                            Bytes().u32(0xFF0000).u32(0xFF00).u32(0xFF).str(),
                                        row + row)},
      {"BmpRle8At4Bits",
       bmp_file(info_header({.width = 3, .height = 2, .bits = 4, .compression = kRle8}), Bytes().bytes({0, 1}))},
      {"BmpEmbeddedJpeg", bmp_file(info_header({.width = 3, .height = 2, .compression = 4}), row + row)},
      // Number 3 is Huffman 1D in OS/2 2.x headers, not bit fields.
      {"BmpOs2Huffman",
       bmp_file(info_header({.width = 3, .height = 2, .bits = 16, .compression = 3, .size = 64}), row + row)},
      {"BmpPixelOffsetBeyondEnd", offset_beyond_end},
      {"BmpPixelOffsetInsideFileHeader", offset_inside_file_header},
  };
}

std::vector<Rejected> rejected_icons_and_pcx_files() {
  const std::string entry = dib_entry(3, 2, 24, "", kSixRows, kClearMask);
  const std::string good = icon_file(1, {entry});
  std::string inside_directory = good;
  // The directory is 6 bytes and an entry 16. The first entry's size starts at byte 14 and its
  // offset at byte 18.
  inside_directory[18] = 4;  // the entry's offset, now inside the directory
  std::string beyond_end = good;
  beyond_end[14] = '\x7F';  // the entry's size, now past the end
  std::string second_beyond_end = icon_file(1, {entry, entry});
  // The second entry starts at byte 22, so its size field starts at byte 30.
  second_beyond_end[30] = '\x7F';  // the second entry's size, which a file's first bytes do not show
  // 64 zero bytes, more than the 3 x 2 windows below need.
  const std::string pcx_data = pcx_rle(std::string(64, '\0'));
  auto pcx = [&](PcxHeader h) { return pcx_header(h) + pcx_data; };
  std::string uncoded = pcx({.x_max = 2, .y_max = 1, .bytes_per_line = 4});
  // Byte 2 is the header's encoding byte; 0 leaves it not run-length coded.
  uncoded[2] = 0;
  return {
      {"IconNoEntries", Bytes().u16(0).u16(1).u16(0).str()},
      {"IconEntryInsideDirectory", inside_directory},
      {"IconEntryBeyondEnd", beyond_end},
      {"IconSecondEntryBeyondEnd", second_beyond_end},
      {"IconEntryNeitherPngNorDib", icon_file(1, {std::string(64, 'x')})},
      {"IconMissingAndMask", icon_file(1, {dib_entry(3, 2, 24, "", kSixRows, "")})},
      {"IconRunLengthCodedEntry",
       icon_file(1, {dib_entry(3, 2, 8, palette({kRed}), Bytes().bytes({3, 0, 0, 0, 3, 0, 0, 1}), kClearMask, 1)})},
      {"IconBestEntryIsCorrupt", icon_file(1, {entry, dib_entry(4, 4, 24, "", kSixRows, "")})},
      {"PcxWindowEndsBeforeItStarts", pcx({.x_min = 3, .x_max = 2, .y_max = 1, .bytes_per_line = 4})},
      {"PcxEightBitsInTwoPlanes", pcx({.planes = 2, .x_max = 2, .y_max = 1, .bytes_per_line = 4})},
      {"PcxFourBitsInFourPlanes", pcx({.bits = 4, .planes = 4, .x_max = 2, .y_max = 1, .bytes_per_line = 2})},
      {"PcxLinesShorterThanTheWindow", pcx({.x_max = 7, .y_max = 1, .bytes_per_line = 4})},
      {"PcxWindowLargerThanItsDataCanFill", pcx({.x_max = 65535, .y_max = 65535, .bytes_per_line = 65535})},
      {"PcxNotRunLengthCoded", uncoded},
      {"PcxPaletteCutShort",
       pcx({.x_max = 2, .y_max = 1, .bytes_per_line = 4}).substr(0, 128 + 2) + pcx_vga_palette({}).substr(0, 100)},
  };
}

std::vector<Rejected> rejected_others() {
  using namespace std::string_literals;
  std::string noise;
  std::uint32_t state = 99;
  // The same linear congruential step as the other tests, keeping the top byte of each state, for
  // 4096 fixed bytes.
  for (int i = 0; i < 4096; ++i) {
    state = state * 1664525u + 1013904223u;
    noise.push_back(static_cast<char>(state >> 24));
  }
  // The table starts at byte 13, after the 6-byte signature and the 7-byte screen descriptor; 8
  // colours of three bytes make the 24 erased bytes.
  std::string gif_without_colours = read_fixture("gif_static.gif");
  // Drop the global table of 8 colours and its flag; the frame has none of its own.
  gif_without_colours.erase(13, 24);
  // Byte 10 is the screen descriptor's packed byte; clearing its high bit drops the flag so the
  // header no longer claims a table.
  gif_without_colours[10] = static_cast<char>(gif_without_colours[10] & 0x7F);
  std::vector<Rejected> files = {
      {"Empty", ""},
      {"Text", "This is no picture at all, only a line of text.\n"},
      {"Noise", noise},
      {"JpegSignatureOnly", "\xFF\xD8\xFF"},
      {"JpegSignatureThenNoise", "\xFF\xD8\xFF" + noise},
      {"PngSignatureOnly", "\x89PNG\r\n\x1A\n"},
      {"PngSignatureThenNoise", "\x89PNG\r\n\x1A\n" + noise},
      {"GifSignatureOnly", "GIF89a"},
      {"GifSignatureThenNoise", "GIF89a" + noise},
      {"GifWithoutAnyColourTable", gif_without_colours},
      {"BmpSignatureOnly", "BM"},
      {"BmpSignatureThenNoise", "BM" + noise},
      {"WebpSignatureOnly", "RIFF\x04\0\0\0WEBP"s},
      {"WebpSignatureThenNoise", "RIFF\xF8\x0F\0\0WEBP"s + noise},
      {"IconHeaderOnly", "\0\0\1\0\1\0"s},
      {"IconSignatureThenNoise", "\0\0\1\0"s + noise},
      {"PcxHeaderOnly", "\x0A\x05\x01\x08"s + std::string(124, '\0')},
      {"PcxHeaderThenNoise", "\x0A\x05\x01\x08"s + std::string(124, '\0') + noise},
  };
#ifdef MIAOYU_HAVE_WEBP
  // The frame spans columns 2 to 4 on a canvas 4 wide.
  files.push_back({"WebpFrameReachingPastTheCanvasSide", webp_animation(4, 4, 2, 2, 3, 2)});
  // A top of 4 with a height of 2 reaches row 5 on a canvas 4 high.
  files.push_back({"WebpFrameReachingPastTheCanvasFoot", webp_animation(5, 4, 2, 4, 3, 2)});
#else
  // Without libwebp, WebP is no known format.
  files.push_back({"Webp", read_fixture("webp_lossy.webp")});
#endif
  return files;
}

std::vector<Rejected> rejected() {
  std::vector<Rejected> all;
  for (auto part : {rejected_bmps, rejected_icons_and_pcx_files, rejected_others}) {
    for (Rejected& file : part()) all.push_back(std::move(file));
  }
  return all;
}

class DecodeRejects : public ::testing::TestWithParam<Rejected> {};

// Each rejected file must give an empty result, never a partial picture.
TEST_P(DecodeRejects, IsAFailedLoad) { EXPECT_FALSE(decode_picture(GetParam().file).has_value()); }

INSTANTIATE_TEST_SUITE_P(Files, DecodeRejects, ::testing::ValuesIn(rejected()),
                         [](const auto& info) { return info.param.name; });

// What a file's first bytes cannot be: no sniff takes them, so a reader may
// stop there. (That every picture's first bytes start like one is a row
// check above.)
TEST(StartsLikePicture, TurnsDownFirstBytesNoFormatBegins) {
  using namespace std::string_literals;
  // An icon that decodes, which the cases below alter at single fields.
  const std::string icon = icon_file(1, {dib_entry(3, 2, 24, "", kSixRows, kClearMask)});
  std::string icon_entry_empty = icon;
  // Bytes 14 to 17 are the first entry's size, now zero.
  icon_entry_empty.replace(14, 4, 4, '\0');
  std::string icon_entry_inside_directory = icon;
  // An offset of 21 lies inside the 22-byte directory: 6 bytes of header and one 16-byte entry.
  icon_entry_inside_directory[18] = 21;
  std::string icon_of_another_type = icon;
  // Byte 2 is the low byte of the directory type: 1 is an icon, 2 a cursor, and 3 neither.
  icon_of_another_type[2] = 3;
  const struct {
    const char* name;
    std::string first_bytes;
  } cases[] = {
      {"nothing", ""},
      {"text", "Dear reader, th"},
      {"a JPEG signature cut short", "\xFF\xD8"},
      {"a GIF of an unknown version", "GIF88a\x03\x00\x02\x00"},
      {"a RIFF file of another kind", "RIFF\x04\0\0\0AVI LIST"s},
      {"a PCX header of 3 bits a pixel", "\x0A\x05\x01\x03"s + std::string(18, '\0')},
      {"a PCX header of version 1", "\x0A\x01\x01\x08"s + std::string(18, '\0')},
      {"an icon directory without entries", "\0\0\1\0\0\0"s + std::string(16, '\x10')},
      {"an icon directory cut before its first entry ends", icon.substr(0, kSniffBytes - 1)},
      {"an icon entry of no bytes", icon_entry_empty.substr(0, kSniffBytes)},
      {"an icon entry inside the directory", icon_entry_inside_directory.substr(0, kSniffBytes)},
      {"an icon directory of type 3", icon_of_another_type.substr(0, kSniffBytes)},
  };
  // None of these first bytes may pass, since no format's sniff accepts them.
  for (const auto& c : cases) EXPECT_FALSE(starts_like_picture(c.first_bytes)) << c.name;
  // The unaltered icon's first bytes must pass, so each rejection above comes from the one field
  // that case altered.
  EXPECT_TRUE(starts_like_picture(icon.substr(0, kSniffBytes)));
}

}  // namespace
}  // namespace miaoyu::compose
