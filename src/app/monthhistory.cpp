/*
 * Keeps past versions of each month file in a private folder of its own, named by a hash of the
 * file's canonical path, with a path note holding that key. Each version is a file "id.reason.tpx"
 * whose id is a UTC millisecond timestamp, sometimes with an "id.reason.base.tpx" holding the
 * server's month beside it. WriteMonthBytes drives the flow: it records on-disk content the newest
 * version does not hold, writes the month atomically, records the new bytes, then prunes by the
 * count and age settings. List is the only reader of the folder, and Find, MergeBase, Record and
 * Prune build on its newest-first order.
 */
#include "app/monthhistory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "model/ctempex.h"
#include "platform/atomicfile.h"
#include "platform/settings.h"

namespace app {
namespace {

// Each name here must also appear in VersionName's pattern, or List skips versions of that reason.
constexpr std::array<std::pair<HistoryReason, const char*>, 8> kReasons = {{
    {HistoryReason::New, "new"},
    {HistoryReason::Set, "set"},
    {HistoryReason::Import, "import"},
    {HistoryReason::Merge, "merge"},
    {HistoryReason::Save, "save"},
    {HistoryReason::Restore, "restore"},
    {HistoryReason::Recover, "recover"},
    {HistoryReason::Found, "found"},
}};

// Fixed width, so ids compare as strings in time order; IdOf always writes it in UTC.
constexpr char kIdFormat[] = "yyyyMMdd-HHmmss-zzz";
constexpr char kPathNote[] = "path";
constexpr char kVersionSuffix[] = ".tpx";
constexpr char kBaseSuffix[] = ".base.tpx";
// Another writer taking the same millisecond moves this one on by one; far
// more writers than that at once do not happen.
constexpr int kIdAttempts = 64;

const QRegularExpression& VersionName() {
  static const QRegularExpression kName(
      QStringLiteral(R"(^(\d{8}-\d{6}-\d{3})\.(new|set|import|merge|save|restore|recover|found)\.tpx$)"));
  return kName;
}

QString IdOf(const QDateTime& time) { return time.toUTC().toString(QString::fromLatin1(kIdFormat)); }

std::optional<QDateTime> TimeOf(const QString& id) {
  QDateTime t = QDateTime::fromString(id, QString::fromLatin1(kIdFormat));
  // Digits that fit the pattern but no real time, such as a month 13, fail here and List drops the
  // file.
  if (!t.isValid()) return std::nullopt;
  // The parsed time carries no zone; it is taken as UTC, as IdOf wrote it.
  t = QDateTime(t.date(), t.time(), QTimeZone::utc());
  return t;
}

// At most one byte more than a month file may hold, so a larger file is seen.
bool ReadBounded(const QString& path, QByteArray& bytes, QString* why) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (why) *why = QStringLiteral("cannot open %1: %2").arg(path, f.errorString());
    return false;
  }
  // Example: with a limit L, a file of L+1 bytes or more comes back as exactly L+1 and is refused
  // below, while a file of L bytes passes.
  bytes = f.read(model::TPX_MAX_FILE_BYTES + 1);
  if (f.error() != QFileDevice::NoError) {
    if (why) *why = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
    return false;
  }
  if (bytes.size() > model::TPX_MAX_FILE_BYTES) {
    if (why) *why = QStringLiteral("%1 is larger than any month file").arg(path);
    return false;
  }
  return true;
}

bool MakePrivateFolder(const QString& folder, QString* why) {
  if (!QDir().mkpath(folder)) {
    if (why) *why = QStringLiteral("cannot make the folder %1").arg(folder);
    return false;
  }
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return true;
}

}  // namespace

QString ReasonName(HistoryReason reason) {
  for (const auto& [r, name] : kReasons)
    if (r == reason) return QString::fromLatin1(name);
  // Empty for a reason not in kReasons.
  return QString();
}

std::optional<HistoryReason> ReasonByName(QStringView name) {
  for (const auto& [r, text] : kReasons)
    if (name == QLatin1String(text)) return r;
  return std::nullopt;
}

QString HistoryKeyPath(const QString& monthFile) {
  const QFileInfo info(monthFile);
  // Only the folder is made canonical, since the month file itself may not exist yet; links and
  // ".." in the folder then still give one key per file.
  const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  // A folder that does not exist has no canonical path, so the cleaned absolute path serves as the
  // key.
  if (folder.isEmpty()) return QDir::cleanPath(info.absoluteFilePath());
  // The root already ends in a slash: "/" and "a.tpx" give "/a.tpx", not "//a.tpx".
  return folder == QLatin1String("/") ? folder + info.fileName() : folder + QLatin1Char('/') + info.fileName();
}

MonthHistory::MonthHistory(QString folder) : m_folder(std::move(folder)) {}

QString MonthHistory::DefaultFolder() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME is ignored like an unset one.
  if (state.isEmpty() || QDir::isRelativePath(state)) state = QDir::homePath() + QStringLiteral("/.local/state");
  return state + QStringLiteral("/tempex/history");
}

QString MonthHistory::MonthFolder(const QString& monthFile) const {
  const QByteArray hash =
      QCryptographicHash::hash(HistoryKeyPath(monthFile).toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
  return m_folder + QLatin1Char('/') + QString::fromLatin1(hash);
}

std::vector<MonthHistory::Version> MonthHistory::List(const QString& monthFile) const {
  const QDir dir(MonthFolder(monthFile));
  std::vector<Version> versions;
  const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& info : entries) {
    const QRegularExpressionMatch m = VersionName().match(info.fileName());
    if (!m.hasMatch()) continue;
    const std::optional<QDateTime> time = TimeOf(m.captured(1));
    const std::optional<HistoryReason> reason = ReasonByName(m.capturedView(2));
    if (!time || !reason) continue;
    Version v;
    v.id = m.captured(1);
    v.time = *time;
    v.reason = *reason;
    v.bytes = info.size();
    v.file = info.absoluteFilePath();
    // Swaps the 4-character ".tpx" for ".base.tpx" on the same stem.
    const QString base = v.file.chopped(int(qstrlen(kVersionSuffix))) + QLatin1String(kBaseSuffix);
    if (QFileInfo(base).isFile()) v.baseFile = base;
    versions.push_back(std::move(v));
  }
  // Two versions under one id (copied in by hand) keep a fixed order.
  std::sort(versions.begin(), versions.end(),
            [](const Version& a, const Version& b) { return a.id != b.id ? a.id > b.id : a.file > b.file; });
  // Newest first: front() is the version written last.
  return versions;
}

std::optional<MonthHistory::Version> MonthHistory::Find(const QString& monthFile, const QString& id) const {
  for (Version& v : List(monthFile))
    if (v.id == id) return std::move(v);
  return std::nullopt;
}

bool MonthHistory::Read(const Version& version, QByteArray& bytes, QString* why) const {
  return ReadBounded(version.file, bytes, why);
}

bool MonthHistory::Record(const QString& monthFile, const QByteArray& bytes, HistoryReason reason,
                          const QByteArray* serverBytes, QString* why) const {
  const QString folder = MonthFolder(monthFile);
  // Both the history root and the month's folder are made owner-only before anything is written.
  if (!MakePrivateFolder(m_folder, why) || !MakePrivateFolder(folder, why)) return false;
  const QString note = folder + QLatin1Char('/') + QLatin1String(kPathNote);
  const QByteArray key = HistoryKeyPath(monthFile).toUtf8();
  // The path note is written once, when absent, and never rewritten.
  if (!QFileInfo::exists(note) && !platform::WriteFileAtomically(note, key, why, platform::FileAccess::Private))
    return false;

  const std::vector<Version> versions = List(monthFile);
  QDateTime time = QDateTime::currentDateTimeUtc();
  // After a clock set back the newest version stays the one written last; a
  // version dated past the ids' last year (copied in) is not followed there.
  if (!versions.empty() && versions.front().time >= time && versions.front().time.date().year() < 9999)
    time = versions.front().time.addMSecs(1);
  const QString reasonName = ReasonName(reason);
  // Each failed attempt moves the time on by one millisecond, so at most kIdAttempts ids are
  // tried.
  for (int attempt = 0; attempt < kIdAttempts; ++attempt, time = time.addMSecs(1)) {
    const QString stem = folder + QLatin1Char('/') + IdOf(time) + QLatin1Char('.') + reasonName;
    // The base goes first: a version is never seen without the base it had.
    const QString base = stem + QLatin1String(kBaseSuffix);
    // A base is written only when server bytes are given and differ from the version; without one,
    // MergeBase reads the version itself.
    if (serverBytes != nullptr && *serverBytes != bytes &&
        !platform::WriteFileAtomically(base, *serverBytes, why, platform::FileAccess::Private))
      return false;
    platform::AtomicFile file(stem + QLatin1String(kVersionSuffix), platform::FileAccess::Private);
    // replace=false makes a version name that already exists fail instead of being overwritten.
    if (file.Open() && file.Write(bytes) && file.Commit(/*replace=*/false)) return true;
    // A failed version takes its base with it, so no base is left without its version.
    if (serverBytes != nullptr && *serverBytes != bytes) QFile::remove(base);
    // Only a name already taken (EEXIST) leads to another attempt; any other error ends the
    // record.
    if (file.Errno() != EEXIST) {
      if (why) *why = file.ErrorString();
      return false;
    }
  }
  if (why) *why = QStringLiteral("too many versions written at once");
  return false;
}

void MonthHistory::Prune(const QString& monthFile, int keepVersions, int keepDays, const QDateTime& now) const {
  const std::vector<Version> versions = List(monthFile);
  const QDateTime limit = now.toUTC().addDays(-qint64(keepDays));
  // The newest keepVersions versions always stay, whatever their age, and a negative count keeps
  // none by count; beyond them, only versions older than now minus keepDays go. Example: keeping
  // 10 and 30 days, an 11th newest dated 40 days back is removed with its base, while one dated 5
  // days back stays.
  for (std::size_t i = std::max(keepVersions, 0); i < versions.size(); ++i) {
    if (versions[i].time >= limit) continue;
    QFile::remove(versions[i].file);
    if (!versions[i].baseFile.isEmpty()) QFile::remove(versions[i].baseFile);
  }
}

std::optional<QByteArray> MonthHistory::MergeBase(const QString& monthFile) const {
  for (const Version& v : List(monthFile)) {
    // The newest import or merge version gives the merge base; versions of other reasons are
    // passed over.
    if (v.reason != HistoryReason::Import && v.reason != HistoryReason::Merge) continue;
    QByteArray bytes;
    // Reads its server base when it has one, else its own bytes; a read failure gives no base
    // rather than trying older versions.
    if (!ReadBounded(v.baseFile.isEmpty() ? v.file : v.baseFile, bytes, nullptr)) return std::nullopt;
    return bytes;
  }
  return std::nullopt;
}

MonthWriteResult WriteMonthFile(const QString& path, const model::CTempex& month, const MonthWrite& how,
                                const MonthHistory& history) {
  return WriteMonthBytes(path, model::SerializeMonth(month), how, history);
}

MonthWriteResult WriteMonthBytes(const QString& path, const QByteArray& bytes, const MonthWrite& how,
                                 const MonthHistory& history) {
  MonthWriteResult r;
  QString why;
  // What is there now, when the history does not hold it yet: a file edited or
  // copied in outside the program would otherwise be lost to the write.
  QByteArray found;
  // A missing or oversized file is neither read nor recorded.
  if (QFileInfo(path).isFile() && ReadBounded(path, found, nullptr)) {
    const std::vector<MonthHistory::Version> versions = history.List(path);
    QByteArray newest;
    // Known only when the newest version holds exactly these bytes; content matching an older
    // version is still recorded as Found.
    const bool known = !versions.empty() && history.Read(versions.front(), newest) && newest == found;
    // A failed record here only warns; the write goes on.
    if (!known && !history.Record(path, found, HistoryReason::Found, nullptr, &why))
      r.historyWarning = QStringLiteral("the history of %1 was not recorded: %2").arg(path, why);
  }
  // A failed write returns before the new bytes are recorded, so the history never holds a version
  // that did not reach the file.
  if (!platform::WriteFileAtomically(path, bytes, &why)) {
    r.result = model::MonthFileResult::CannotSave;
    r.error = QStringLiteral("Cannot save %1: %2").arg(path, why);
    return r;
  }
  // The server month is serialized the same way, so Record can compare its bytes with the
  // version's.
  const QByteArray server = how.server != nullptr ? model::SerializeMonth(*how.server) : QByteArray();
  if (!history.Record(path, bytes, how.reason, how.server != nullptr ? &server : nullptr, &why)) {
    r.historyWarning = QStringLiteral("the history of %1 was not recorded: %2").arg(path, why);
    // Pruning is skipped when the record failed.
    return r;
  }
  // The count and age limits are read from the settings on each write.
  history.Prune(path, platform::GetSetting(platform::IntSetting::HistoryVersions),
                platform::GetSetting(platform::IntSetting::HistoryDays), QDateTime::currentDateTimeUtc());
  return r;
}

}  // namespace app
