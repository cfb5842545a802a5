// GoogleTest's main with a QApplication around it, for the tests that drive real
// windows, dialogs, fonts and painters: on the offscreen platform unless the
// caller chose another. The application lives from before the first test to
// after the last.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
