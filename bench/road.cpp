// The road of a typical use, timed through the real routines: choosing a
// template (Load template picture, and the preview board's repaint), Preview,
// and Save, beside djpeg decoding the same JPEG and beside a Preview followed
// by a plain write and fsync of the same bytes; Preview also as a screen
// scaled by two repaints the preview board, at its device resolution. road_vs_djpeg.py makes the
// pictures, runs this and works out the ratios and the peak memory.
//
// usage: road BIG.jpg SMALL.jpg [benchmark flags]
//        road --once BIG.jpg     one choice, Preview and Save, then exit
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "catalogue/gbk.hpp"
#include "compose/board.hpp"
#include "compose/preview.hpp"
#include "compose/template_loading.hpp"
#include "export/save.hpp"
#include "support/fake_controls.hpp"
#include "support/memory_template_list.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace miaoyu;

std::string g_big;
std::string g_small;

// A program folder of its own with the picture as img/<name>, the controls
// as the window builds them, and the template's row selected.
class Road {
 public:
  explicit Road(const std::string& picture) {
    std::string pattern = (fs::temp_directory_path() / "miaoyu-road-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    fs::create_directories(folder_ + "/img");
    fs::copy_file(picture, folder_ + "/img/模板.jpg");
    const int row = list_.append_row();
    list_.set_cell_text(row, 1, utf8_to_gbk("模板.jpg"));
    list_.set_cell_text(row, 2, "40");
    list_.set_cell_text(row, 3, "200");
    list_.set_cell_text(row, 4, "400");
    list_.click_row(row);
    captions_.lines = {utf8_to_gbk("当你以为今天是周五"), utf8_to_gbk("其实才周三"), utf8_to_gbk("妙语画坊 2026")};
  }
  Road(const Road&) = delete;
  Road& operator=(const Road&) = delete;
  ~Road() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // What the row-focus event runs, and the preview board's repaint after it.
  void choose() {
    compose::load_template_picture(list_, folder_, work_, preview_board_);
    benchmark::DoNotOptimize(preview_board_.screen());
  }
  void preview() {
    compose::preview(list_, captions_, work_, preview_board_, information_);
    benchmark::DoNotOptimize(preview_board_.screen());
  }
  // What the preview board's widget paints on a screen with twice its pixels.
  void preview_at_ratio_2() {
    compose::preview(list_, captions_, work_, preview_board_, information_);
    const int area_width = preview_board_.width() - 2;
    const int area_height = preview_board_.height() - 2;
    benchmark::DoNotOptimize(preview_board_.background_at(2 * area_width, 2 * area_height));
  }
  void save() {
    exporting::save(list_, captions_, work_, preview_board_, information_, shell_, folder_);
    benchmark::DoNotOptimize(preview_board_.screen());
    information_.shown.clear();
    shell_.requests.clear();
  }
  // The floor Save is held against: the same Preview, then its bytes written
  // and flushed by hand.
  void preview_then_plain_write() {
    preview();
    const std::string bytes = work_.capture_picture();
    // A new file each time, as Save's replacement is.
    const std::string path = folder_ + "/plain.jpg";
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0) {
      std::abort();
    }
    ::close(fd);
  }

 private:
  std::string folder_;
  support::MemoryTemplateList list_;
  compose::Board work_{compose::PictureLayout::kTile, 400, 800};
  compose::Board preview_board_{compose::PictureLayout::kCentreShrink, 308, 481};
  support::FakeCaptionBoxes captions_;
  support::RecordingInformationBox information_;
  support::RecordingShell shell_;
};

void BM_DjpegDecode(benchmark::State& state) {
  const char* argv[] = {"djpeg", "-outfile", "/dev/null", g_big.c_str(), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "djpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("djpeg not found (Debian: libjpeg-turbo-progs)");
      return;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("djpeg failed");
      return;
    }
  }
}
BENCHMARK(BM_DjpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChooseTemplate(benchmark::State& state) {
  Road road(g_big);
  for (auto _ : state) road.choose();
}
BENCHMARK(BM_ChooseTemplate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Preview(benchmark::State& state) {
  Road road(state.range(0) != 0 ? g_big : g_small);
  road.choose();
  for (auto _ : state) road.preview();
}
BENCHMARK(BM_Preview)->ArgName("big")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewAtRatio2(benchmark::State& state) {
  Road road(g_big);
  road.choose();
  for (auto _ : state) road.preview_at_ratio_2();
}
BENCHMARK(BM_PreviewAtRatio2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Save(benchmark::State& state) {
  Road road(g_big);
  road.choose();
  for (auto _ : state) road.save();
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewThenPlainWrite(benchmark::State& state) {
  Road road(g_big);
  road.choose();
  for (auto _ : state) road.preview_then_plain_write();
}
BENCHMARK(BM_PreviewThenPlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--once") {
    Road road(argv[2]);
    road.choose();
    road.preview();
    road.save();
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (argc != 3) {
    std::cerr << "usage: road BIG.jpg SMALL.jpg [benchmark flags] | road --once BIG.jpg\n";
    return 2;
  }
  g_big = argv[1];
  g_small = argv[2];
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
