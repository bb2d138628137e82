#include "app/compositor_decorations.hpp"

#include <wayland-client.h>

#include <QGuiApplication>
#include <cstdint>
#include <cstring>

namespace miaoyu::app {
namespace {

void on_global(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
  if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) *static_cast<bool*>(data) = true;
}

void on_global_remove(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener kRegistryListener = {on_global, on_global_remove};

}  // namespace

bool compositor_decorates_windows() {
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return true;
  // Qt keeps its connection to itself; a second one to the same compositor
  // lists the same globals.
  return compositor_offers_decorations().value_or(true);
}

std::optional<bool> compositor_offers_decorations() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return std::nullopt;
  bool offered = false;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &offered);
  // One roundtrip: the compositor announces every global before it answers.
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered) return std::nullopt;
  return offered;
}

}  // namespace miaoyu::app
