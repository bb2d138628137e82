// One QApplication for every window test, on the offscreen platform unless
// the run names another.
#include <gtest/gtest.h>
#include <QApplication>

namespace {

class QtEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "miaoyu_app_tests";
    static char* argv[] = {name, nullptr};
    application_ = new QApplication(argc, argv);
    // Tests close windows and go on running.
    QApplication::setQuitOnLastWindowClosed(false);
  }
  void TearDown() override { delete application_; }

 private:
  QApplication* application_ = nullptr;
};

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
