/*
 * Looks for the manual in three places in turn and opens the first one found with the desktop's
 * handler for its file type. When no manual is found or no program opens it, a warning goes
 * through the user-interface service.
 */
#include "desktop/manual.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include "platform/ui.h"

namespace desktop {
namespace {

constexpr char kManual[] = "doc/tempex-zunk/README.md";

}  // namespace

QString ManualFile(const QString& programFolder) {
  // With programFolder /opt/t/bin this gives /opt/t/share/doc/tempex-zunk/README.md; cleanPath
  // removes the "..".
  const QString beside =
      QDir::cleanPath(QDir(programFolder).absoluteFilePath(QStringLiteral("../share/") + QLatin1String(kManual)));
  if (QFileInfo(beside).isFile()) return beside;
  // locate returns an empty string when no data folder has the file.
  const QString installed = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QLatin1String(kManual));
  if (!installed.isEmpty()) return installed;
#ifdef TEMPEX_SOURCE_README
  if (QFileInfo(QStringLiteral(TEMPEX_SOURCE_README)).isFile()) return QStringLiteral(TEMPEX_SOURCE_README);
#endif
  return {};
}

void OpenManual(platform::UserInterface& ui) {
  const QString file = ManualFile(QCoreApplication::applicationDirPath());
  if (file.isEmpty()) {
    ui.MessageBox(QCoreApplication::translate("desktop", "The manual is not installed (%1 under share/).")
                      .arg(QLatin1String(kManual)),
                  platform::MsgIcon::Warning);
    return;
  }
  // openUrl returns false when the desktop has no program for the file.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
    ui.MessageBox(QCoreApplication::translate("desktop", "No program of the desktop opens the manual %1.").arg(file),
                  platform::MsgIcon::Warning);
}

}  // namespace desktop
