/*
 * Keeps recovery copies in one folder. Each copy is named from a hash of its month file's absolute
 * path and sits beside a note that holds that path. Write makes the folder and limits it to its
 * owner, then writes the note and the copy atomically. Find rebuilds the same name from the month
 * file. All scans the folder and reads the notes. Load reads into a scratch month and renames a
 * copy that fails to load, with its note, to names ending in ".damaged".
 */
#include "app/recovery.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "model/ctempex.h"
#include "model/monthfile.h"
#include "platform/atomicfile.h"
#include "platform/ui.h"

namespace app {
namespace {

// A copy and its note share a base name. Cutting kCopySuffix off a copy's path and adding
// kNoteSuffix gives the note's path.
constexpr char kCopySuffix[] = ".tpx";
constexpr char kNoteSuffix[] = ".path";

// Empty stays empty, so a month with no file maps to "untitled" and not to the working folder.
QString Absolute(const QString& monthFile) {
  return monthFile.isEmpty() ? QString() : QFileInfo(monthFile).absoluteFilePath();
}

}  // namespace

RecoveryStore::RecoveryStore(QString folder) : m_folder(std::move(folder)) {}

QString RecoveryStore::DefaultFolder() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME is ignored, as the XDG spec asks.
  if (state.isEmpty() || QDir::isRelativePath(state)) state = QDir::homePath() + QStringLiteral("/.local/state");
  return state + QStringLiteral("/tempex_zunk/recovery");
}

// The key is the first 32 hex digits of the SHA-256 of the absolute path, so a relative and an
// absolute name of the same file reach the same copy. Every unnamed month shares "untitled.tpx".
QString RecoveryStore::CopyFile(const QString& monthFile) const {
  const QString key =
      monthFile.isEmpty()
          ? QStringLiteral("untitled")
          : QString::fromLatin1(
                QCryptographicHash::hash(Absolute(monthFile).toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
  return m_folder + QLatin1Char('/') + key + QLatin1String(kCopySuffix);
}

bool RecoveryStore::Write(const QString& monthFile, const model::CTempex& month, QString* why) const {
  if (!QDir().mkpath(m_folder)) {
    if (why) *why = QStringLiteral("cannot make the folder %1").arg(m_folder);
    return false;
  }
  // The month holds personal data: only its owner reads the copies.
  QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QString copy = CopyFile(monthFile);
  const QString note = copy.chopped(int(qstrlen(kCopySuffix))) + QLatin1String(kNoteSuffix);
  // The note is written before the copy, and && stops after a failed note, so the copy is then
  // left as it was.
  return platform::WriteFileAtomically(note, Absolute(monthFile).toUtf8(), why, platform::FileAccess::Private) &&
         platform::WriteFileAtomically(copy, model::SerializeMonth(month), why, platform::FileAccess::Private);
}

void RecoveryStore::Remove(const QString& monthFile) const {
  const QString copy = CopyFile(monthFile);
  // Each removal result is ignored, so files that are already gone cause no error.
  QFile::remove(copy);
  QFile::remove(copy.chopped(int(qstrlen(kCopySuffix))) + QLatin1String(kNoteSuffix));
}

std::optional<RecoveryStore::Copy> RecoveryStore::Find(const QString& monthFile) const {
  const QFileInfo copy(CopyFile(monthFile));
  if (!copy.isFile()) return std::nullopt;
  return Copy{Absolute(monthFile), copy.absoluteFilePath(), copy.lastModified()};
}

std::vector<RecoveryStore::Copy> RecoveryStore::All() const {
  std::vector<Copy> copies;
  const QDir dir(m_folder);
  // A note that cannot be opened gives an empty monthFile, which reads as a month never named.
  for (const QFileInfo& copy : dir.entryInfoList({QStringLiteral("*") + QLatin1String(kCopySuffix)}, QDir::Files)) {
    QFile note(copy.absolutePath() + QLatin1Char('/') + copy.completeBaseName() + QLatin1String(kNoteSuffix));
    const QString monthFile = note.open(QIODevice::ReadOnly) ? QString::fromUtf8(note.readAll()) : QString();
    copies.push_back({monthFile, copy.absoluteFilePath(), copy.lastModified()});
  }
  // Sorted by the copies' modification time, newest first.
  std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) { return a.time > b.time; });
  return copies;
}

bool RecoveryStore::Load(const Copy& copy, model::CTempex& month, QString* why) const {
  platform::QuietUi quiet;
  QString error;
  // Read aside first: a copy that stops half-way must not leave half a month.
  model::CTempex read;
  if (model::LoadMonthFile(copy.copyFile, read, quiet, &error) == model::MonthFileResult::Ok) {
    month = std::move(read);
    return true;
  }
  const QString aside = copy.copyFile + QStringLiteral(".damaged");
  const QString note = copy.copyFile.chopped(int(qstrlen(kCopySuffix))) + QLatin1String(kNoteSuffix);
  // Any older ".damaged" file is removed first, because QFile::rename does not overwrite an
  // existing target. The note goes through the same steps.
  QFile::remove(aside);
  QFile::rename(copy.copyFile, aside);
  QFile::remove(note + QStringLiteral(".damaged"));
  QFile::rename(note, note + QStringLiteral(".damaged"));
  if (why) {
    *why = QCoreApplication::translate("app::Recovery",
                                       "The recovery copy of %1 is damaged and was not loaded; it was kept as %2.")
               .arg(copy.monthFile.isEmpty() ? QCoreApplication::translate("app::Recovery", "a new month")
                                             : copy.monthFile,
                    aside);
  }
  return false;
}

}  // namespace app
