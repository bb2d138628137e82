#include "app/compositor_decorations.hpp"

#include <wayland-server-core.h>

#include <gtest/gtest.h>
#include <QByteArray>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>

#include "support/temp_folder.hpp"

namespace miaoyu::app {
namespace {

// Only the names of the globals matter to the question.
constexpr wl_interface kDecorationManager = {"zxdg_decoration_manager_v1", 1, 0, nullptr, 0, nullptr};
constexpr wl_interface kOutput = {"wl_output", 4, 0, nullptr, 0, nullptr};

void bind_nothing(wl_client*, void*, std::uint32_t, std::uint32_t) {}

// A compositor with the given globals, answering on the socket at the given
// path from a thread of its own until it goes.
class FakeCompositor {
 public:
  FakeCompositor(const std::string& socket, std::initializer_list<const wl_interface*> globals)
      : display_(wl_display_create()) {
    EXPECT_EQ(wl_display_add_socket(display_, socket.c_str()), 0) << socket;
    for (const wl_interface* global : globals) wl_global_create(display_, global, 1, nullptr, bind_nothing);
    thread_ = std::thread([this] { wl_display_run(display_); });
  }
  FakeCompositor(const FakeCompositor&) = delete;
  FakeCompositor& operator=(const FakeCompositor&) = delete;
  ~FakeCompositor() {
    wl_display_terminate(display_);
    thread_.join();
    wl_display_destroy(display_);
  }

 private:
  wl_display* display_;
  std::thread thread_;
};

// WAYLAND_DISPLAY for the length of a test.
class DisplayVariable {
 public:
  explicit DisplayVariable(const std::string& value) : saved_(qgetenv("WAYLAND_DISPLAY")) {
    qputenv("WAYLAND_DISPLAY", value.c_str());
  }
  ~DisplayVariable() {
    if (saved_.isNull()) {
      qunsetenv("WAYLAND_DISPLAY");
    } else {
      qputenv("WAYLAND_DISPLAY", saved_);
    }
  }

 private:
  QByteArray saved_;
};

TEST(CompositorDecorationsTest, TheCompositorIsAskedForItsDecorationManager) {
  support::TempFolder folder;
  const std::string socket = folder.file("compositor");
  const DisplayVariable display(socket);
  {
    const FakeCompositor decorating(socket, {&kOutput, &kDecorationManager});
    EXPECT_EQ(compositor_offers_decorations(), true);
  }
  {
    const FakeCompositor leaving_it_to_windows(socket, {&kOutput});
    EXPECT_EQ(compositor_offers_decorations(), false);
  }
  // Gone: the question has no answer.
  EXPECT_EQ(compositor_offers_decorations(), std::nullopt);
}

}  // namespace
}  // namespace miaoyu::app
