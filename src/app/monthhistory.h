#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

#include "model/monthfile.h"

namespace model {
class CTempex;
}

namespace app {

// What wrote a version of a month file: the command, or the window's save.
// "found" is a file that changed outside the program (or was there before its
// history began), kept before it is written over.
enum class HistoryReason { New, Set, Import, Merge, Save, Restore, Recover, Found };

QString ReasonName(HistoryReason reason);
std::optional<HistoryReason> ReasonByName(QStringView name);

// Every version of each month file ever written, so that any state the user
// saved can be brought back. Kept where Linux programs keep their state:
//
//   $XDG_STATE_HOME/tempex/history/<key>/path                      the month file's absolute path
//   $XDG_STATE_HOME/tempex/history/<key>/<id>.<reason>.tpx         a version: the whole month file
//   $XDG_STATE_HOME/tempex/history/<key>/<id>.<reason>.base.tpx    the server's month it was built from
//
// <key> is made from the month file's absolute path, so two files of the same
// name in different folders keep apart. <id> is the UTC time of the version to
// the millisecond, "20240412-101530-123"; ids only grow, also when the clock
// goes back, so the newest version is the one with the greatest id. Every file
// is written atomically and readable by its owner only (a month holds personal
// data).
//
// The base beside an import or a merge is what a later merge compares both
// sides with: the server's month as it came in. It is not the merged month: a
// correction the user kept in a merge would otherwise look unchanged since the
// base to the next merge, and the server's old value would overwrite it.
class MonthHistory {
 public:
  explicit MonthHistory(QString folder = DefaultFolder());
  static QString DefaultFolder();
  const QString& Folder() const { return m_folder; }

  struct Version {
    QString id;
    QDateTime time;  // UTC
    HistoryReason reason = HistoryReason::Save;
    qint64 bytes = 0;
    QString file;      // the stored month file
    QString baseFile;  // the server's month beside it; empty when there is none
  };

  // The versions of monthFile, newest first. Files of the folder that are not
  // versions are passed over.
  std::vector<Version> List(const QString& monthFile) const;
  std::optional<Version> Find(const QString& monthFile, const QString& id) const;
  // A version's bytes, at most model::TPX_MAX_FILE_BYTES; false with the reason.
  bool Read(const Version& version, QByteArray& bytes, QString* why = nullptr) const;

  // Records bytes as the newest version of monthFile, with the server's month
  // it was built from (import, merge) when there is one. Versions past the
  // newest keepVersions that are also older than keepDays are removed after.
  // False with the reason when the version could not be written.
  bool Record(const QString& monthFile, const QByteArray& bytes, HistoryReason reason,
              const QByteArray* serverBytes = nullptr, QString* why = nullptr) const;
  // Keeps the newest keepVersions and every version of the last keepDays
  // before now; removes the rest.
  void Prune(const QString& monthFile, int keepVersions, int keepDays, const QDateTime& now) const;

  // The base of a merge into monthFile: the server's month of the newest
  // import or merge; nullopt when the history holds none (or it is unreadable).
  std::optional<QByteArray> MergeBase(const QString& monthFile) const;

  // The folder of monthFile's versions.
  QString MonthFolder(const QString& monthFile) const;

 private:
  QString m_folder;
};

// The path a month file is known by in its history: absolute, with the
// folder's symbolic links resolved when the folder exists.
QString HistoryKeyPath(const QString& monthFile);

// How a month file is written.
struct MonthWrite {
  HistoryReason reason = HistoryReason::Save;
  // The server's month the written one was built from (an import, a merge).
  const model::CTempex* server = nullptr;
};

struct MonthWriteResult {
  model::MonthFileResult result = model::MonthFileResult::Ok;
  QString error;           // "Cannot save PATH: <reason>" when the file was not written
  QString historyWarning;  // the file was written, but its history not: why
  bool Saved() const { return result == model::MonthFileResult::Ok; }
};

// The one writer of month files: every command and the window write through
// these, so that each version lands in the history. The file is written
// atomically (model::SaveMonthFile's way); a file that is there and differs
// from the newest version of its history is recorded first as "found", then
// the written bytes with how.reason. A history that cannot be written leaves
// the saved file saved and says so in historyWarning. The keep limits come
// from the settings (HistoryVersions, HistoryDays).
MonthWriteResult WriteMonthFile(const QString& path, const model::CTempex& month, const MonthWrite& how,
                                const MonthHistory& history = MonthHistory());
// The same with the file's bytes as they are (a version brought back).
MonthWriteResult WriteMonthBytes(const QString& path, const QByteArray& bytes, const MonthWrite& how,
                                 const MonthHistory& history = MonthHistory());

}  // namespace app
