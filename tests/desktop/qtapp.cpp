#include "qtapp.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace {

class QtEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    // Windows never show on a screen in these tests, whatever the caller's desktop.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    m_app = std::make_unique<QApplication>(m_argc, m_argv.data()); }
  void TearDown() override { m_app.reset(); }

 private:
  char m_name[16] = "desktop_tests";
  std::array<char*, 2> m_argv{m_name, nullptr};
  int m_argc = 1;
  std::unique_ptr<QApplication> m_app;
};

// gtest owns registered environments.
[[maybe_unused]] const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
