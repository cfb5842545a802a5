/*
 * Joins a folder and a name, dropping each leading "/" of the name: "a/" and "//b" give "a/b".
 */
#include "path.h"

namespace platform {

QString PathAppend(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return name;
  QString tail = name;
  while (tail.startsWith('/')) tail.remove(0, 1);
  if (folder.endsWith('/')) return folder + tail;
  return folder + '/' + tail;
}

}  // namespace platform
