#pragma once

#include <QApplication>

#include <memory>

// The application object the painter, the fonts and the dialogs need; made once
// per test program, on the platform the test's environment names (offscreen).
inline void EnsureGuiApp() {
  static int argc = 1;
  static char name[] = "print_tests";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QApplication> app;
  if (!QCoreApplication::instance()) app = std::make_unique<QApplication>(argc, argv);
}
