#include "translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace desktop {
namespace {

// Loads one translation and hands it to the application, which keeps it.
bool Install(const QLocale& locale, const QString& name, const QString& folder) {
  QCoreApplication* app = QCoreApplication::instance();
  auto translator = std::make_unique<QTranslator>();
  if (app == nullptr || !translator->load(locale, name, QStringLiteral("_"), folder)) return false;
  QCoreApplication::installTranslator(translator.get());
  translator.release()->setParent(app);
  return true;
}

}  // namespace

bool InstallTranslations(const QLocale& locale) {
  // Qt's own texts: the file dialog, the print dialog, the standard buttons.
  Install(locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  return Install(locale, QStringLiteral("tempex_zunk"), QStringLiteral(":/i18n"));
}

}  // namespace desktop
