/*
 * Resolves a month file name given on the command line: the name itself when it exists, else, for
 * a bare name, the file of that name in the PATH folder setting.
 */
#include "app/monthfilename.h"

#include <QDir>
#include <QFileInfo>

#include "platform/settings.h"

namespace app {

MonthFileLookup LocateMonthFile(const QString& name) {
  MonthFileLookup lookup{name, {}, QFileInfo::exists(name)};
  if (lookup.found || name.isEmpty() || name.contains(QLatin1Char('/'))) return lookup;
  const QString folder = platform::GetSetting(platform::StringSetting::PATH);
  if (folder.isEmpty()) return lookup;
  // The folder is recorded even when the file is not found there, so both places looked in are
  // known.
  lookup.pathFolder = folder;
  const QString inFolder = QDir(folder).filePath(name);
  if (QFileInfo::exists(inFolder)) {
    lookup.path = inFolder;
    lookup.found = true;
  }
  return lookup;
}

}  // namespace app
