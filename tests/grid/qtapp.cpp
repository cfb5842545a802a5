#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

namespace {

// One QApplication for the whole run, on the platform the environment names
// (offscreen unless the caller chose another).
class QtApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    // ctest hands the tests only the first of tempex_add_test's variables.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "grid_tests";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { m_app.reset(); }

 private:
  std::unique_ptr<QApplication> m_app;
};

[[maybe_unused]] ::testing::Environment* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new QtApplication);

}  // namespace
