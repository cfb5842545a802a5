// Saves pictures of the main window for a person to look at (and for the
// README): grab_window OUT.png [file.tpx]. Runs on whatever platform Qt picks;
// with QT_QPA_PLATFORM=offscreen no display is needed.

#include <QApplication>
#include <QTest>
#include <cstdio>

#include "desktop/application.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName("ZUNK");
  QCoreApplication::setApplicationName("Tempex_ZUNK");
  const QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) {
    std::fprintf(stderr, "usage: grab_window OUT.png [file.tpx]\n");
    return 2;
  }
  desktop::CTempex_ZUNKApp tempex;
  if (!tempex.InitInstance(args.mid(1))) return 1;
  tempex.Frame().resize(1220, 820);
  QTest::qWait(300);
  return tempex.Frame().grab().save(args.front()) ? 0 : 1;
}
