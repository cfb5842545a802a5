#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace model {
class CTempex;
}

namespace app {

// Recovery copies of months with unsaved changes, kept where Linux programs
// keep their state ($XDG_STATE_HOME/tempex_zunk/recovery, ~/.local/state when
// the variable is unset): one copy for each month file, never the user's own
// file. A copy is a whole month file written atomically (so a crash while
// writing leaves the older copy), beside a note of the month file it belongs to.
class RecoveryStore {
 public:
  explicit RecoveryStore(QString folder = DefaultFolder());
  static QString DefaultFolder();
  const QString& Folder() const { return m_folder; }

  struct Copy {
    QString monthFile;  // the month file the changes belong to; empty: a month never named
    QString copyFile;   // the copy itself
    QDateTime time;     // when it was written
  };

  // The copy of month's unsaved changes to monthFile (absolute or not).
  // False, with the reason in words, when it cannot be written.
  bool Write(const QString& monthFile, const model::CTempex& month, QString* why = nullptr) const;
  void Remove(const QString& monthFile) const;
  std::optional<Copy> Find(const QString& monthFile) const;
  // Every copy kept, newest first.
  std::vector<Copy> All() const;

  // Reads a copy into month. A copy that does not read back whole is never
  // loaded: it is moved aside (its name ends in ".damaged") and why says so
  // and where it went.
  bool Load(const Copy& copy, model::CTempex& month, QString* why) const;

 private:
  QString CopyFile(const QString& monthFile) const;

  QString m_folder;
};

}  // namespace app
