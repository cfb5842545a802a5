/*
 * Keeps the recent list as numbered keys in the settings store. Each change reads the whole list,
 * edits it and rewrites every key.
 */
#include "app/recentfiles.h"

#include <QFileInfo>

#include "platform/settings.h"

namespace app {
namespace {

QString Key(int i) { return QStringLiteral("Recent File List/File%1").arg(i); }

// Writes every key up to RECENT_FILES_MAX. With two files, File3 and File4 get a null value, and
// entries past the limit are dropped.
void Store(const QStringList& files) {
  std::vector<std::pair<QString, QVariant>> values;
  for (int i = 1; i <= RECENT_FILES_MAX; ++i)
    values.emplace_back(Key(i), i <= files.size() ? QVariant(files[i - 1]) : QVariant());
  // A list that cannot be written is only a shorter menu next time.
  platform::WriteStoredValues(values);
}

}  // namespace

QStringList RecentFiles() {
  QStringList files;
  for (int i = 1; i <= RECENT_FILES_MAX; ++i) {
    const QString path = platform::GetStoredValue(Key(i)).toString();
    // Empty keys are skipped, so gaps close up when the list is read.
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
  Store(files);
}

bool RemoveRecentFile(const QString& path) {
  QStringList files = RecentFiles();
  // Removes both forms of the path; a sum of zero means neither was listed.
  if (files.removeAll(QFileInfo(path).absoluteFilePath()) + files.removeAll(path) == 0) return false;
  Store(files);
  return true;
}

}  // namespace app
