#pragma once

// A folder of the fuzz run's own under $TMPDIR (or /tmp), made once when the
// run starts and removed when it ends, for targets whose code under test
// writes files; and the small file write they share.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace fuzz_support {

inline std::string& RunFolderPath() {
  static std::string path;
  return path;
}

inline void RemoveRunFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(RunFolderPath(), ignored);
}

// Makes the folder ("<tmp>/<name>_XXXXXX"); aborts the run when it cannot.
inline QString MakeRunFolder(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + '/' + name + "_XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) std::abort();
  RunFolderPath() = folder;
  std::atexit(RemoveRunFolder);
  return QString::fromLocal8Bit(folder.c_str());
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace fuzz_support
