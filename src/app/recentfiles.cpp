#include "app/recentfiles.h"

#include <QFileInfo>
#include <QSettings>

namespace app {
namespace {

QSettings Store() { return QSettings(QSettings::NativeFormat, QSettings::UserScope, "ZUNK", "Tempex_ZUNK"); }

constexpr char kGroup[] = "Recent File List";

}  // namespace

QStringList RecentFiles() {
  QSettings store = Store();
  store.beginGroup(kGroup);
  QStringList files;
  for (int i = 1; i <= RECENT_FILES_MAX; ++i) {
    const QString path = store.value(QStringLiteral("File%1").arg(i)).toString();
    if (!path.isEmpty()) files << path;
  }
  return files;
}

void AddRecentFile(const QString& path) {
  if (path.isEmpty()) return;
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QStringList files = RecentFiles();
  files.removeAll(absolute);
  files.prepend(absolute);
  QSettings store = Store();
  store.beginGroup(kGroup);
  for (int i = 1; i <= RECENT_FILES_MAX; ++i) {
    const QString key = QStringLiteral("File%1").arg(i);
    if (i <= files.size())
      store.setValue(key, files[i - 1]);
    else
      store.remove(key);
  }
}

}  // namespace app
