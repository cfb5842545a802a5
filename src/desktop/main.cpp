// tempex_zunk: the Tempex_ZUNK month workbench with its window.

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QTimer>
#include <QWidget>
#include <cstring>

#include "application.h"
#include "monthview.h"
#include "translation.h"

namespace {

constexpr char kDescription[] =
    "The Tempex_ZUNK time-card workbench: opens a month file (.tpx), or asks for a new month.";

void Describe(QCommandLineParser& parser) {
  parser.setApplicationDescription(QString::fromLatin1(kDescription));
  parser.addHelpOption();
  parser.addVersionOption();
  // For measurements: the time from start to the first month on the screen.
  QCommandLineOption exitAfterPaint(QStringLiteral("exit-after-first-paint"),
                                    QStringLiteral("Exit once the month has been painted."));
  // Still accepted on the command line, only left out of the --help text.
  exitAfterPaint.setFlags(QCommandLineOption::HiddenFromHelp);
  parser.addOption(exitAfterPaint);
  parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The month file to open."),
                               QStringLiteral("[file.tpx]"));
}

void Name() {
  QCoreApplication::setOrganizationName(QStringLiteral("ZUNK"));
  QCoreApplication::setApplicationName(QStringLiteral("Tempex_ZUNK"));
  QCoreApplication::setApplicationVersion(QStringLiteral(TEMPEX_VERSION));
}

void QuitAfterFirstPaint(QWidget* widget) {
  struct Filter final : QObject {
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
      // The quit is queued with a zero timer, not called inside the paint event, so the paint that
      // triggered it ends first. Returning false lets the widget paint.
      if (event->type() == QEvent::Paint) QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
      return false;
    }
  };
  // Parented to the widget, the filter goes when the widget goes.
  widget->installEventFilter(new Filter(widget));
}

// --help and --version answer without a window system.
bool AsksOnlyForText(int argc, char** argv) {
  // An exact match anywhere on the command line counts, so "file.tpx --help" still only prints.
  for (int i = 1; i < argc; ++i)
    for (const char* option : {"-h", "--help", "--help-all", "-v", "--version"})
      if (std::strcmp(argv[i], option) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Only a QCoreApplication exists here, so no display is opened for the help or version text.
  if (AsksOnlyForText(argc, argv)) {
    QCoreApplication app(argc, argv);
    Name();
    QCommandLineParser parser;
    Describe(parser);
    parser.process(app);  // prints and exits
    return 0;
  }

  QApplication app(argc, argv);
  Name();
  desktop::InstallTranslations(QLocale::system());
  QCommandLineParser parser;
  Describe(parser);
  parser.process(app);
  // With no icon theme, or only the fallback hicolor, Adwaita is asked for so that themed icons
  // can be found.
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
    QIcon::setThemeName(QStringLiteral("Adwaita"));

  desktop::CTempex_ZUNKApp tempex;
  // Installed before InitInstance shows the window, so the first paint is the one caught.
  if (parser.isSet(QStringLiteral("exit-after-first-paint"))) QuitAfterFirstPaint(tempex.View().viewport());
  // False when the named file cannot be opened: exit status 1, without entering the event loop.
  if (!tempex.InitInstance(parser.positionalArguments())) return 1;
  return app.exec();
}
