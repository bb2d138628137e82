/*
 * Builds the QApplication while Qt's messages are held in a list. A fatal one, raised when the
 * display does not answer, prints one line naming the display variables and ends with status 1.
 * The held messages then go, in order, to the handler that was there before.
 */
#include "app/display_connection.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace miaoyu::app {
namespace {

struct Message {
  QtMsgType type;
  QString category;
  QString text;
};

// Only while the application is being built, on the one thread there is:
// Qt's message handler is a plain function.
std::vector<Message>* held_messages = nullptr;

std::string display_settings() {
  std::string settings;
  for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* value = std::getenv(name);
    // Unset and empty variables are skipped: with only DISPLAY=:0 set, the result is "DISPLAY=:0".
    if (value == nullptr || *value == '\0') continue;
    if (!settings.empty()) settings += ", ";
    settings += std::string(name) + "=" + value;
  }
  return settings.empty() ? std::string("none set") : settings;
}

void hold_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "miaoyu: cannot open the window: the display cannot be reached (%s)\n",
                 display_settings().c_str());
    std::fflush(stderr);
    // _Exit ends the process at once, before Qt can abort, and runs no destructors or exit
    // handlers; hence the flush first.
    std::_Exit(1);
  }
  held_messages->push_back({type, QString::fromUtf8(context.category), text});
}

}  // namespace

std::unique_ptr<QApplication> connect_to_display(int& argc, char** argv) {
  std::vector<Message> messages;
  held_messages = &messages;
  const QtMessageHandler previous = qInstallMessageHandler(hold_message);
  auto application = std::make_unique<QApplication>(argc, argv);
  // Restored before the replay, so the held messages go to the earlier handler rather than back
  // into a list that is about to go.
  qInstallMessageHandler(previous);
  held_messages = nullptr;
  for (const Message& message : messages) {
    const QByteArray category = message.category.toUtf8();
    const QMessageLogContext context(nullptr, 0, nullptr, category.isEmpty() ? nullptr : category.constData());
    qt_message_output(message.type, context, message.text);
  }
  return application;
}

}  // namespace miaoyu::app
