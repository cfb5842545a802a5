#pragma once

#include <QString>
#include <QStringList>

namespace app {

// The recent-files list of the File menu, newest first, at most
// RECENT_FILES_MAX entries, kept in the settings store under
// "Recent File List" as File1 ... File4, as the desktop program keeps it.
inline constexpr int RECENT_FILES_MAX = 4;

QStringList RecentFiles();
// Puts path first (absolute form), dropping an older entry of the same file and
// the oldest beyond the limit.
void AddRecentFile(const QString& path);
// Drops path (as given or in absolute form); false when it was not listed.
bool RemoveRecentFile(const QString& path);

}  // namespace app
