// tempex history: the versions of a month file kept in its history; one brought
// back, or compared with the file as it is.

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>

#include "app/monthfilename.h"
#include "app/monthhistory.h"
#include "commands.h"
#include "model/ctempex.h"
#include "model/monthfile.h"
#include "platform/ui.h"

namespace cli {
namespace {

// Printed after usage errors and as the head of the help text.
constexpr char kUsage[] = "Usage: tempex history [--json] FILE\n       tempex history FILE --restore ID | --diff ID";

// JSON gets UTC with milliseconds; the text listing and messages use local time to the second.
QString IsoTime(const QDateTime& utc) { return utc.toUTC().toString(Qt::ISODateWithMs); }
QString LocalTime(const QDateTime& utc) { return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// The month file the history belongs to. A file that is gone still has its
// history: a name found nowhere is the one in the current folder unless only
// the PATH folder's file of that name has versions.
QString HistoryFile(const QString& name, const app::MonthHistory& history) {
  // A file that exists is taken from wherever LocateMonthFile found it.
  const app::MonthFileLookup lookup = app::LocateMonthFile(name);
  if (lookup.found) return lookup.path;
  // For a name found nowhere, the current-folder name wins unless it has no versions while the
  // PATH folder's path does. In that case the PATH path is used; otherwise the bare name is kept.
  if (!lookup.pathFolder.isEmpty() && history.List(name).empty() && !history.List(lookup.path).empty())
    return lookup.path;
  return name;
}

bool ReadMonth(const QByteArray& bytes, model::CTempex& month) {
  // Failures are reported by the callers, so deserialising stays quiet.
  platform::QuietUi quiet;
  return model::DeserializeMonth(bytes, month, quiet) == model::MonthFileResult::Ok;
}

// "?" marks a version that cannot be parsed, and "-" one whose balance carried out is unset.
QString BalanceOut(const QByteArray& bytes) {
  model::CTempex month;
  if (!ReadMonth(bytes, month)) return QStringLiteral("?");
  return month.m_saldoSucc.IsSet() ? month.m_saldoSucc.Format() : QStringLiteral("-");
}

int List(const QString& file, const app::MonthHistory& history, bool json, QTextStream& out) {
  // The history key path is what names the file in both outputs.
  const QString key = app::HistoryKeyPath(file);
  const auto versions = history.List(file);
  // The JSON form lists id, UTC time, reason and size only; it does not read the versions'
  // contents.
  if (json) {
    QJsonArray list;
    for (const auto& v : versions)
      list.append(QJsonObject{
          {"id", v.id}, {"time", IsoTime(v.time)}, {"reason", app::ReasonName(v.reason)}, {"bytes", v.bytes}});
    out << QJsonDocument(QJsonObject{{"file", key}, {"versions", list}}).toJson(QJsonDocument::Indented);
    return 0;
  }
  if (versions.empty()) {
    out << "No version of " << key << " is kept.\n";
    return 0;
  }
  // A negative field width in QString::arg left-aligns. ID, time and reason are padded to 19, 19
  // and 8 characters, and the byte count is right-aligned in 6.
  out << "Versions of " << key << ", newest first:\n"
      << QStringLiteral("%1  %2  %3 %4  %5\n")
             .arg(QStringLiteral("ID"), -19)
             .arg(QStringLiteral("Time"), -19)
             .arg(QStringLiteral("Reason"), -8)
             .arg(QStringLiteral("Bytes"), 6)
             .arg(QStringLiteral("Balance out"));
  for (const auto& v : versions) {
    QByteArray bytes;
    // Each version is read and parsed just to show its balance carried out, so listing costs one
    // read per version.
    const QString balance = history.Read(v, bytes) ? BalanceOut(bytes) : QStringLiteral("?");
    out << QStringLiteral("%1  %2  %3 %4  %5\n")
               .arg(v.id, -19)
               .arg(LocalTime(v.time), -19)
               .arg(app::ReasonName(v.reason), -8)
               .arg(v.bytes, 6)
               .arg(balance);
  }
  return 0;
}

// The version's bytes, or exit status 1 with the reason told.
std::optional<QByteArray> VersionBytes(const QString& file, const QString& id, const app::MonthHistory& history,
                                       QTextStream& err, app::MonthHistory::Version& version) {
  // An unknown id is refused before anything is read.
  const auto found = history.Find(file, id);
  if (!found) {
    err << "tempex history: " << file << " has no version " << id << " in its history ('tempex history " << file
        << "' lists them); nothing was changed\n";
    return std::nullopt;
  }
  version = *found;
  QByteArray bytes;
  QString why;
  if (!history.Read(version, bytes, &why)) {
    err << "tempex history: " << why << "; nothing was changed\n";
    return std::nullopt;
  }
  model::CTempex month;
  // A version whose bytes no longer parse is refused. A restore therefore never writes a damaged
  // month, and a diff always has a parsed earlier version.
  if (!ReadMonth(bytes, month)) {
    err << "tempex history: version " << id << " of " << file
        << " is not a month file any more (damaged); nothing was changed\n";
    return std::nullopt;
  }
  return bytes;
}

int Restore(const QString& file, const QString& id, const app::MonthHistory& history, QTextStream& out,
            QTextStream& err) {
  app::MonthHistory::Version version;
  const std::optional<QByteArray> bytes = VersionBytes(file, id, history, err, version);
  if (!bytes) return 1;
  const app::MonthWriteResult written =
      app::WriteMonthBytes(file, *bytes, app::MonthWrite{app::HistoryReason::Restore, nullptr}, history);
  if (!written.Saved()) {
    err << "tempex history: " << written.error << '\n';
    return 1;
  }
  // A history warning is printed, but the restore still counts as done and exits 0.
  if (!written.historyWarning.isEmpty()) err << "tempex history: " << written.historyWarning << '\n';
  out << file << ": version " << id << " (" << app::ReasonName(version.reason) << ", " << LocalTime(version.time)
      << ") restored\n";
  return 0;
}

int Diff(const QString& file, const QString& id, const app::MonthHistory& history, QTextStream& out, QTextStream& err) {
  app::MonthHistory::Version version;
  const std::optional<QByteArray> bytes = VersionBytes(file, id, history, err, version);
  if (!bytes) return 1;
  model::CTempex then;
  // The result is ignored because VersionBytes has just proved these bytes parse.
  ReadMonth(*bytes, then);
  model::CTempex now;
  // When the file is gone, "now" stays an empty month, so every day of the version shows against
  // "(no day N)".
  if (QFileInfo::exists(file)) {
    QString error;
    platform::QuietUi quiet;
    if (model::LoadMonthFile(file, now, quiet, &error) != model::MonthFileResult::Ok) {
      err << "tempex history: " << (error.isEmpty() ? file : error) << '\n';
      return 1;
    }
  }

  QStringList lines;
  // Going up to the longer month covers days that exist in only one of the two.
  const qsizetype days = std::max(then.GetSize(), now.GetSize());
  for (qsizetype d = 0; d < days; ++d) {
    const QString a = d < then.GetSize() ? SheetRowLine(then, d) : QString();
    const QString b = d < now.GetSize() ? SheetRowLine(now, d) : QString();
    // Equal rows are skipped; each differing day adds two lines, the version's row and then the
    // current one.
    if (a == b) continue;
    lines << QStringLiteral("  %1  %2").arg(id, -19).arg(a.isEmpty() ? QStringLiteral("(no day %1)").arg(d + 1) : a);
    lines << QStringLiteral("  %1  %2")
                 .arg(QStringLiteral("now"), -19)
                 .arg(b.isEmpty() ? QStringLiteral("(no day %1)").arg(d + 1) : b);
  }
  // Month-wide fields are compared as formatted text and listed as "then -> now" after the day
  // rows.
  const struct {
    const char* label;
    QString then, now;
  } fields[] = {
      {"Nome", then.m_strNome, now.m_strNome},
      {"Straordinario", then.m_straordinario.Format(), now.m_straordinario.Format()},
      {"Saldo mese precedente", then.m_saldoPrec.Format(), now.m_saldoPrec.Format()},
      {"Saldo mese successivo", then.m_saldoSucc.Format(), now.m_saldoSucc.Format()},
  };
  for (const auto& f : fields)
    if (f.then != f.now) lines << QStringLiteral("  %1: %2 -> %3").arg(QLatin1String(f.label), f.then, f.now);

  // Nothing differing is still success, with exit status 0.
  if (lines.isEmpty()) {
    out << "Nothing differs between version " << id << " (" << app::ReasonName(version.reason) << ", "
        << LocalTime(version.time) << ") and " << file << " now.\n";
    return 0;
  }
  out << "What differs between version " << id << " (" << app::ReasonName(version.reason) << ", "
      << LocalTime(version.time) << ") and " << file << " now:\n"
      << QStringLiteral("  %1  ").arg(QString(), -19) << SheetHeading() << '\n';
  for (const QString& line : lines) out << line << '\n';
  return 0;
}

}  // namespace

int RunHistory(const QStringList& args) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Every write of a month file, by a command or by the window, keeps the version it\n"
      "wrote. Lists them newest first, brings one back byte for byte, or shows the days\n"
      "that differ between one and the file as it is.");
  parser.addPositionalArgument("FILE", "the month file (named without a folder: as tempex show finds it)");
  const QCommandLineOption json(QStringList{"json"}, "list the versions as a JSON document");
  const QCommandLineOption restore(QStringList{"restore"}, "put version ID back as the month file", "ID");
  const QCommandLineOption diff(QStringList{"diff"}, "show the days that differ between version ID and the file", "ID");
  const QCommandLineOption help(QStringList{"h", "help"}, "show this help and exit");
  parser.addOptions({json, restore, diff, help});
  const QString usage = UsageText(parser, QString::fromLatin1(kUsage)) +
                        "\nThe versions live under $XDG_STATE_HOME/tempex/history (~/.local/state when\n"
                        "unset). A restore is itself recorded, so it can be undone by restoring the\n"
                        "version before it.\n"
                        "\nExit status: 0 done, 1 when the version is unknown or the file cannot be\n"
                        "written, 2 on wrong usage.\n";
  if (!parser.parse(QStringList{"tempex history"} + args)) {
    err << "tempex history: " << parser.errorText() << '\n' << usage;
    return 2;
  }
  if (parser.isSet(help)) {
    out << usage;
    return 0;
  }
  const QStringList files = parser.positionalArguments();
  // The actions are counted so that more than one of --json, --restore and --diff is wrong usage.
  const int actions = int(parser.isSet(json)) + int(parser.isSet(restore)) + int(parser.isSet(diff));
  if (files.size() != 1 || actions > 1) {
    err << "tempex history: give one FILE and at most one of --json, --restore, --diff\n" << usage;
    return 2;
  }
  const app::MonthHistory history;
  // The name is resolved once, so the restore, the diff and the listing all act on the same file.
  const QString file = HistoryFile(files.first(), history);
  if (parser.isSet(restore)) return Restore(file, parser.value(restore), history, out, err);
  if (parser.isSet(diff)) return Diff(file, parser.value(diff), history, out, err);
  // Without --restore or --diff, the versions are listed, as JSON when --json is set.
  return List(file, history, parser.isSet(json), out);
}

}  // namespace cli
