/*
 * Tests load_catalogue, which reads pz.ini from a folder into a TemplateList as one row per
 * numbered section, with five cells taken from the keys name, url, one, two and three. Helpers
 * build section text and the matching expected Row, write the text into a TempFolder, load it into
 * a MemoryTemplateList, and compare the rows and the diagnostics stream. A parameterised table
 * covers the terminator, gaps between section numbers, absent keys, value cutting and NUL bytes.
 * Separate tests cover a missing or oversized file, list operations after loading, a file
 * rewritten during loading, random binary noise, very long lines and the sample data folder.
 */
#include "catalogue/catalogue_loader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "catalogue/ini_file.hpp"
#include "support/memory_template_list.hpp"
#include "support/temp_folder.hpp"

namespace miaoyu::catalogue {
namespace {

using namespace std::string_literals;
using support::MemoryTemplateList;
using support::TempFolder;
using support::write_bytes;
using Row = std::array<std::string, TemplateList::kColumnCount>;

const std::string kEnd = "\xBD\xE1\xCA\xF8";  // 结束

// Uses CR LF line ends and writes the five keys in Row order; section(3, templ(3)) gives "[3]",
// then name, url=p3.png, one=13, two=103, three=203.
std::string section(std::int64_t n, const Row& row) {
  return "[" + std::to_string(n) + "]\r\nname=" + row[0] + "\r\nurl=" + row[1] + "\r\none=" + row[2] +
         "\r\ntwo=" + row[3] + "\r\nthree=" + row[4] + "\r\n";
}

// A section whose only key is name set to kEnd; the cases expect loading to stop there, with no
// row made for it.
std::string terminator(std::int64_t n) { return "[" + std::to_string(n) + "]\r\nname=" + kEnd + "\r\n"; }

// The three number cells rise as 10+i, 100+i, 200+i, so templ(2) gives 12, 102 and 202.
Row templ(int i) {
  // 模板 i
  return {"\xC4\xA3\xB0\xE5" + std::to_string(i), "p" + std::to_string(i) + ".png", std::to_string(10 + i),
          std::to_string(100 + i), std::to_string(200 + i)};
}

// Reads every cell back through the TemplateList interface, so one comparison with expected Rows
// checks row count, order and all five columns.
std::vector<Row> rows_of(const TemplateList& list) {
  std::vector<Row> rows;
  for (int r = 0; r < list.row_count(); ++r) {
    Row row;
    for (int c = 0; c < TemplateList::kColumnCount; ++c) row[c] = list.cell_text(r, c);
    rows.push_back(row);
  }
  return rows;
}

// Pairs the filled list with all text load_catalogue wrote to its diagnostics stream.
struct Loaded {
  MemoryTemplateList list;
  std::string diagnostics;
};

// load_catalogue is given the folder, not the file; the tests always write the catalogue under the
// name pz.ini inside it.
void load(const TempFolder& folder, Loaded& loaded) {
  std::ostringstream diagnostics;
  load_catalogue(loaded.list, folder.path(), diagnostics);
  loaded.diagnostics = diagnostics.str();
}

struct CatalogueCase {
  const char* what;
  std::string file;
  std::vector<Row> rows;
  // Empty when the terminator ends loading and nothing is said; otherwise a
  // part of the one line that says why loading stopped.
  std::string stop_reason;
};

// Lets gtest name a failing parameter by its description rather than printing the struct's bytes.
void PrintTo(const CatalogueCase& c, std::ostream* out) { *out << c.what; }

class CatalogueLoad : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(CatalogueLoad, FillsTheListAndEnds) {
  const CatalogueCase& c = GetParam();
  const TempFolder folder;
  write_bytes(folder.file("pz.ini"), c.file);
  Loaded loaded;
  load(folder, loaded);

  EXPECT_EQ(rows_of(loaded.list), c.rows) << c.what;
  // Loading must leave no row selected and must not raise the row-focus event, which click_row
  // does raise in the list-operations test.
  EXPECT_EQ(loaded.list.selected_row(), -1);
  EXPECT_EQ(loaded.list.row_focus_events(), 0) << "appending rows raised the row-focus event";
  if (c.stop_reason.empty()) {
    EXPECT_EQ(loaded.diagnostics, "") << c.what;
  } else {
    // A stop must be reported as exactly one newline-terminated line; the case gives only a part
    // of that line, so only that part is searched for.
    EXPECT_EQ(std::count(loaded.diagnostics.begin(), loaded.diagnostics.end(), '\n'), 1) << loaded.diagnostics;
    EXPECT_TRUE(loaded.diagnostics.ends_with("\n")) << loaded.diagnostics;
    EXPECT_NE(loaded.diagnostics.find(c.stop_reason), std::string::npos) << loaded.diagnostics;
  }
}

// Takes the same inclusive range as templates, so loading repeat_sections(1, 3) must give
// templates(1, 3).
std::string repeat_sections(std::int64_t first, std::int64_t last) {
  std::string text;
  for (std::int64_t n = first; n <= last; ++n) text += section(n, templ(static_cast<int>(n)));
  return text;
}

std::vector<Row> templates(std::int64_t first, std::int64_t last) {
  std::vector<Row> rows;
  for (std::int64_t n = first; n <= last; ++n) rows.push_back(templ(static_cast<int>(n)));
  return rows;
}

// Joins expected row lists, so a case can read as templates, then empty rows, then templates.
std::vector<Row> operator+(std::vector<Row> a, const std::vector<Row>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A number missing inside a gap loads as a row of five empty strings.
std::vector<Row> empty_rows(std::size_t count) { return std::vector<Row>(count); }

// Longer than the 10239-byte cut, so the expected name is its first 10239 bytes.
const std::string kLongName(20000, 'n');

// The gap cases set the rules: up to 1000 missing numbers in a row become empty rows, 1001 stop
// loading before the gap, and the total may not pass 1000. With sections 1, 601 and 1202, the
// first gap leaves 599 empty rows, and the 600-number gap to 1202 would make 1199 in all, so
// loading stops after section 601. Names such as [x], [+3], [ 4x], [-5] and [2147483648] do not
// count as numbered sections, while [ 2 ] does.
INSTANTIATE_TEST_SUITE_P(
    Catalogues, CatalogueLoad,
    ::testing::Values(
        CatalogueCase{"terminator in section 1", terminator(1) + section(2, templ(2)), {}, ""},
        CatalogueCase{"three templates and the terminator",
                      section(1, templ(1)) + section(2, templ(2)) + section(3, templ(3)) + terminator(4),
                      templates(1, 3), ""},
        CatalogueCase{"order of sections in the file plays no part",
                      terminator(3) + section(2, templ(2)) + section(1, templ(1)), templates(1, 2), ""},
        CatalogueCase{"absent section 2 gives a row of empty cells",
                      section(1, templ(1)) + section(3, templ(3)) + terminator(4),
                      templates(1, 1) + empty_rows(1) + templates(3, 3), ""},
        CatalogueCase{
            "absent keys give empty cells", "[1]\nurl=a.png\n" + terminator(2), {Row{"", "a.png", "", "", ""}}, ""},
        CatalogueCase{
            "terminator in section 3 hides later sections",
            section(1, templ(1)) + section(2, templ(2)) + terminator(3) + section(4, templ(4)) + terminator(5),
            templates(1, 2), ""},
        CatalogueCase{"the terminator's other keys are not read", "[1]\nname=" + kEnd + "\nurl=x.png\n", {}, ""},
        CatalogueCase{"names that only begin with 结束 or are 结束 in UTF-8 are templates",
                      "[1]\nname=" + kEnd + "!\n[2]\nname=\xE7\xBB\x93\xE6\x9D\x9F\n[3]\nname=\"" + kEnd + "\"\n",
                      {Row{kEnd + "!", "", "", "", ""}, Row{"\xE7\xBB\x93\xE6\x9D\x9F", "", "", "", ""}},
                      ""},
        CatalogueCase{
            "terminator matched after the reader's trimming and case rules", "[1]\nNAME = " + kEnd + " \n", {}, ""},
        CatalogueCase{"section 01 is not section 1", "[01]\nname=zero one\n" + section(2, templ(2)) + terminator(3),
                      empty_rows(1) + templates(2, 2), ""},
        CatalogueCase{"a value beyond 10239 bytes is cut",
                      section(1, Row{kLongName, "u", "1", "2", "3"}) + terminator(2),
                      {Row{kLongName.substr(0, 10239), "u", "1", "2", "3"}},
                      ""},
        CatalogueCase{"no terminator: stops after the highest numbered section",
                      section(1, templ(1)) + section(2, templ(2)) + "[x]\nname=x\n[+3]\n[ 4x]\n[-5]\n[2147483648]\n",
                      templates(1, 2), "highest numbered section, 2"},
        CatalogueCase{"blanks inside the brackets still make a numbered section",
                      section(1, templ(1)) + "[ 2 ]\nname=b\n", templates(1, 1) + std::vector<Row>{Row{"b"}},
                      "highest numbered section, 2"},
        CatalogueCase{"no numbered section at all", "[a]\nname=a\n", {}, "no numbered sections"},
        CatalogueCase{"a gap of 1000 numbers gives its empty rows",
                      section(1, templ(1)) + section(1002, templ(1002)) + terminator(1003),
                      templates(1, 1) + empty_rows(1000) + templates(1002, 1002), ""},
        CatalogueCase{"a gap of 1001 numbers ends the catalogue before it",
                      section(1, templ(1)) + section(1003, templ(1003)) + terminator(1004), templates(1, 1),
                      "lacks sections 2 to 1002 (1001 numbers, more than 1000 in a row); loading stopped after "
                      "section 1"},
        CatalogueCase{"gaps may not add up to more than 1000 numbers",
                      section(1, templ(1)) + section(601, templ(601)) + section(1202, templ(1202)) + terminator(1203),
                      templates(1, 1) + empty_rows(599) + templates(601, 601),
                      "lacks sections 602 to 1201 (600 numbers, which would make more than 1000 missing in all)"},
        CatalogueCase{"section 2147483647 alone", "[2147483647]\nname=far\n", {}, "lacks sections 1 to 2147483646"},
        CatalogueCase{"section 1 and section 2147483647", section(1, templ(1)) + "[2147483647]\nname=far\n",
                      templates(1, 1), "lacks sections 2 to 2147483646"},
        CatalogueCase{"NUL bytes in the catalogue",
                      "[1]\nname=a\0b\nurl=\0\n[2\0]\nname=x\n[3]\nname=c\n"s + terminator(4),
                      {Row{"a"}, Row{}, Row{"c"}},
                      ""},
        CatalogueCase{"empty file", "", {}, "no numbered sections"}));

// With no pz.ini, the list stays empty and exactly one line names the full path and the system
// error text.
TEST(CatalogueLoaderTest, MissingFileGivesAnEmptyListAndOneLine) {
  const TempFolder folder;
  Loaded loaded;
  load(folder, loaded);
  EXPECT_EQ(loaded.list.row_count(), 0);
  EXPECT_EQ(loaded.diagnostics, "miaoyu: cannot read the catalogue " + folder.file("pz.ini") +
                                    " (No such file or directory); the template list is empty\n");
}

TEST(CatalogueLoaderTest, FileBeyondTheSizeLimitIsNotReadAndSaysSo) {
  const TempFolder folder;
  write_bytes(folder.file("pz.ini"), section(1, templ(1)));
  // Sparse, so the test needs no disk space for it.
  std::filesystem::resize_file(folder.file("pz.ini"), kMaxIniFileSize + 1);
  Loaded loaded;
  load(folder, loaded);
  // A file one byte over kMaxIniFileSize is refused whole, although its first bytes hold a valid
  // section 1.
  EXPECT_EQ(loaded.list.row_count(), 0);
  EXPECT_EQ(loaded.diagnostics, "miaoyu: cannot read the catalogue " + folder.file("pz.ini") + " (larger than " +
                                    std::to_string(kMaxIniFileSize) + " bytes); the template list is empty\n");
}

TEST(CatalogueLoaderTest, LoadedRowsReadBackThroughTheListOperations) {
  const TempFolder folder;
  write_bytes(folder.file("pz.ini"), repeat_sections(1, 3) + terminator(4));
  Loaded loaded;
  load(folder, loaded);
  MemoryTemplateList& list = loaded.list;
  ASSERT_EQ(list.row_count(), 3);

  EXPECT_EQ(list.cell_text(2, 0), templ(3)[0]);
  EXPECT_EQ(list.cell_text(2, 4), templ(3)[4]);
  // Reads outside the three rows or the five columns, including both indices negative, give an
  // empty string.
  const struct { int row, column; } outside[] = {{-1, 0}, {3, 0}, {0, -1}, {0, 5}, {-1, -1}};
  for (const auto& o : outside) EXPECT_EQ(list.cell_text(o.row, o.column), "") << o.row << "," << o.column;

  // Writes outside the rows or columns change nothing, and append_row then returns the next index,
  // 3.
  list.set_cell_text(3, 0, "x");
  list.set_cell_text(-1, 0, "x");
  list.set_cell_text(0, 5, "x");
  EXPECT_EQ(rows_of(list), templates(1, 3));
  EXPECT_EQ(list.append_row(), 3);

  int handled = 0;
  list.on_row_focus([&] { ++handled; });
  // The handler runs once: the second click on the already selected row raises nothing, and row 7
  // lies past the four rows, so it leaves the selection at 1.
  list.click_row(1);
  list.click_row(1);
  list.click_row(7);
  EXPECT_EQ(list.selected_row(), 1);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(list.row_focus_events(), 1);
}

// A template list that runs a step when its first row is appended.
class ListWithStep final : public TemplateList {
 public:
  explicit ListWithStep(std::function<void()> step) : step_(std::move(step)) {}
  // The step runs only when the first row is appended. The test expects the rows of the first
  // version, so this rewrite must not reach the load already under way.
  int append_row() override {
    if (list_.row_count() == 0) step_();
    return list_.append_row();
  }
  void set_cell_text(int row, int column, std::string_view text) override { list_.set_cell_text(row, column, text); }
  Text cell_text(int row, int column) const override { return list_.cell_text(row, column); }
  int selected_row() const override { return list_.selected_row(); }
  int row_count() const override { return list_.row_count(); }

 private:
  std::function<void()> step_;
  MemoryTemplateList list_;
};

TEST(CatalogueLoaderTest, CatalogueRewrittenWhileLoadingGivesTheRowsOfOneVersion) {
  const TempFolder folder;
  const std::string path = folder.file("pz.ini");
  write_bytes(path, repeat_sections(1, 3) + terminator(4));
  Row changed = templ(2);
  changed[1] = "changed.png";
  ListWithStep list([&] {
    write_bytes(path, section(1, templ(1)) + section(2, changed) + terminator(3));
    // Past any tick of the clocks that stamp files, so that a later look at
    // the file would see the change.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
  std::ostringstream diagnostics;
  load_catalogue(list, folder.path(), diagnostics);
  EXPECT_EQ(rows_of(list), templates(1, 3));
  EXPECT_EQ(diagnostics.str(), "");

  // A fresh load must read the rewritten file, where section 3 is now the terminator, giving two
  // rows with the changed url.
  MemoryTemplateList again;
  load_catalogue(again, folder.path(), diagnostics);
  EXPECT_EQ(rows_of(again), (std::vector<Row>{templ(1), changed})) << "the next load reads the file anew";
}

TEST(CatalogueLoaderTest, BinaryFileEndsWithOneLine) {
  // A fixed seed makes the noise the same on every run.
  std::mt19937 random(20261211);
  std::string bytes(1 << 20, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  // Sections scattered through the noise make the loader walk its rules.
  for (int n : {1, 2, 5, 700, 1500})
    bytes.replace(static_cast<std::size_t>(n) * 500, 8, "\n[" + std::to_string(n) + "]\n");
  const TempFolder folder;
  write_bytes(folder.file("pz.ini"), bytes);
  Loaded loaded;
  load(folder, loaded);
  EXPECT_EQ(loaded.list.row_count(), 700);
  EXPECT_NE(loaded.diagnostics.find("lacks sections 701 to 1499"), std::string::npos) << loaded.diagnostics;
}

TEST(CatalogueLoaderTest, HugeFileWithLongLinesLoadsItsTemplates) {
  // Holds a 1 MiB name value, a 1 MiB line without '=', a 1 MiB section name and a 1 MiB key, then
  // a url of 100 MiB. All of this must still leave sections 1 to 3 loaded, so kMaxIniFileSize must
  // exceed this file's size.
  const std::string long_line(1 << 20, 'w');
  std::string bytes = "[1]\nname=" + long_line + "\n" + long_line + "\n[" + long_line + "]\n" + long_line + "=x\n" +
                      section(2, templ(2)) + "[3]\nurl=";
  const std::size_t huge = 100u << 20;
  bytes.resize(bytes.size() + huge, 'u');
  bytes += "\n" + terminator(4);
  const TempFolder folder;
  write_bytes(folder.file("pz.ini"), bytes);
  Loaded loaded;
  load(folder, loaded);
  EXPECT_EQ(rows_of(loaded.list),
            (std::vector<Row>{Row{long_line.substr(0, 10239)}, templ(2), Row{"", std::string(10239, 'u')}}));
  EXPECT_EQ(loaded.diagnostics, "");
}

TEST(CatalogueLoaderTest, SampleCatalogueNamesItsPictures) {
  // Reaches the repository's data folder from MIAOYU_FIXTURES and expects five templates, each
  // with a non-empty name.
  const auto data = (std::filesystem::path(MIAOYU_FIXTURES) / "../../../data").lexically_normal();
  Loaded loaded;
  std::ostringstream diagnostics;
  load_catalogue(loaded.list, data.string(), diagnostics);
  EXPECT_EQ(diagnostics.str(), "");
  ASSERT_EQ(loaded.list.row_count(), 5);
  for (int r = 0; r < 5; ++r) {
    EXPECT_FALSE(loaded.list.cell_text(r, 0).empty()) << r;
    // Each url must name an existing regular file under data/img.
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "img" / loaded.list.cell_text(r, 1))) << r;
    int previous = 0;
    for (int c = 2; c < 5; ++c) {
      // std::stoi throws on text that is not a number, failing the test. Each number cell must
      // exceed the one before it, and the first must exceed 0.
      const int top = std::stoi(loaded.list.cell_text(r, c));
      EXPECT_GT(top, previous) << r << "," << c;
      previous = top;
    }
  }
}

}  // namespace
}  // namespace miaoyu::catalogue
