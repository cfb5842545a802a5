// tempex show: a month file, or a saved time-card page as it would import, as the
// month sheet shows it, or as JSON.

#include <QCommandLineParser>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>

#include "app/monthimport.h"
#include "app/monthsheet.h"
#include "commands.h"
#include "import/htmlreader.h"
#include "model/calendar.h"
#include "model/ctempex.h"
#include "model/monthfile.h"
#include "model/sheettext.h"
#include "platform/errortext.h"
#include "platform/lasterror.h"
#include "platform/ui.h"

namespace cli {
namespace {

using model::CDay;
using model::CHour;
using model::CTempex;

// An unset hour becomes JSON null rather than 0, so a time of zero minutes stays distinct from no
// time.
QJsonValue Minutes(CHour h) { return h.IsSet() ? QJsonValue(h.GetMinutes()) : QJsonValue(QJsonValue::Null); }

// Formats the date as zero-padded year-month-day; month 3 and day 5, for example, give "-03-05"
// after the four-digit year. Returns an empty string when GetLocalDate fails.
QString LocalDateText(const CDay& day) {
  model::LocalDate d;
  if (!model::GetLocalDate(day.m_date, d)) return QString();
  return QStringLiteral("%1-%2-%3")
      .arg(d.year, 4, 10, QLatin1Char('0'))
      .arg(d.month, 2, 10, QLatin1Char('0'))
      .arg(d.day, 2, 10, QLatin1Char('0'));
}

// Stamps become objects holding minutes and raw flags. The justification kinds and times are
// arrays indexed by slot, with GIUST_SLOTS entries each. Integer day flags become booleans by
// comparison with 0.
QJsonObject DayJson(const CDay& day) {
  QJsonArray stamps;
  for (const auto& s : day.m_stamps)
    stamps.append(QJsonObject{{"minutes", Minutes(s)}, {"flags", static_cast<qint64>(s.GetFlags())}});
  QJsonArray kinds, times;
  for (int slot = 0; slot < model::GIUST_SLOTS; ++slot) {
    kinds.append(day.m_giustKind[slot]);
    QJsonArray slotTimes;
    // Each slot's times form a nested array, so giustTime is an array of arrays.
    for (CHour t : day.m_giustTime[slot]) slotTimes.append(Minutes(t));
    times.append(slotTimes);
  }
  return QJsonObject{
      {"date", LocalDateText(day)},
      {"stamps", stamps},
      {"motivo", day.m_strMotivo},
      {"giustKind", kinds},
      {"giustTime", times},
      {"serverError", day.m_bServerError != 0},
      {"holiday", day.m_bHoliday != 0},
      {"lunchDeclared", day.m_bLunchDeclared != 0},
      {"lunchFromGiust", day.m_bLunchFromGiust != 0},
      {"serverJustified", day.m_bServerJustified != 0},
      {"elastManual", day.m_bElastManual != 0},
      {"valid", day.m_bValid != 0},
      {"srvElast", Minutes(day.m_srvElast)},
      {"srvAssenze", Minutes(day.m_srvAssenze)},
      {"srvPresenza", Minutes(day.m_srvPresenza)},
      {"oreLavoro", Minutes(day.m_oreLavoro)},
      {"altreDiur", Minutes(day.m_altreDiur)},
      {"elast", Minutes(day.m_elast)},
      {"pausaPranzo", Minutes(day.m_pausaPranzo)},
      {"deltTrasf", Minutes(day.m_deltTrasf)},
      {"trasf", Minutes(day.m_trasf)},
      {"diurno", Minutes(day.m_diurno)},
      {"saldo", Minutes(day.m_saldo)},
      {"oreDovute", Minutes(day.m_oreDovute)},
  };
}

// Per-kind justification counts and hours are arrays indexed by kind, with GIUST_KINDS entries,
// and the days appear in the order the month stores them.
QJsonObject MonthJson(const CTempex& month) {
  QJsonArray days, giustDays, giustHours;
  for (const CDay& day : month.m_days) days.append(DayJson(day));
  for (int k = 0; k < model::GIUST_KINDS; ++k) {
    giustDays.append(month.m_nGiustDays[k]);
    giustHours.append(Minutes(month.m_giustHours[k]));
  }
  return QJsonObject{
      {"name", month.m_strNome},
      {"year", month.GetYear()},
      {"month", month.GetMonth()},
      {"totOreLavoro", Minutes(month.m_totOreLavoro)},
      {"totAltreDiur", Minutes(month.m_totAltreDiur)},
      {"totDeltTrasf", Minutes(month.m_totDeltTrasf)},
      {"totTrasf", Minutes(month.m_totTrasf)},
      {"totDiurno", Minutes(month.m_totDiurno)},
      {"totSaldo", Minutes(month.m_totSaldo)},
      {"saldoPrec", Minutes(month.m_saldoPrec)},
      {"straordinario", Minutes(month.m_straordinario)},
      {"saldoSucc", Minutes(month.m_saldoSucc)},
      {"giustDays", giustDays},
      {"giustHours", giustHours},
      {"days", days},
  };
}

// The month name and year follow the name only when the month has days and a month number other
// than 0. Trimming removes the leading spaces when there is no name.
void PrintSheet(const CTempex& month, QTextStream& out) {
  QString title = month.m_strNome;
  if (!month.m_days.isEmpty() && month.GetMonth() != 0)
    title += QStringLiteral("  %1 %2").arg(month.GetMonthName()).arg(month.GetYear());
  out << title.trimmed() << "\n\n";
  out << SheetHeading() << '\n';
  // SheetRowLine ends an inconsistent day's row with " !", and the footnote below explains that
  // mark.
  for (qsizetype d = 0; d < month.GetSize(); ++d) out << SheetRowLine(month, d) << '\n';
  out << '\n'
      << "Totali: Lav " << month.m_totOreLavoro.Format() << "  AltreD " << month.m_totAltreDiur.Format() << "  DeltT "
      << month.m_totDeltTrasf.Format() << "  Trasf " << month.m_totTrasf.Format() << "  Diurno "
      << month.m_totDiurno.Format() << "  Saldo " << month.m_totSaldo.Format() << '\n'
      << "Straordinario:          " << month.m_straordinario.Format() << '\n'
      << "Saldo mese precedente:  " << month.m_saldoPrec.Format() << '\n'
      << "Saldo mese successivo:  " << month.m_saldoSucc.Format() << '\n';
  // The footnote is printed once, however many days are invalid.
  const bool anyInvalid =
      std::any_of(month.m_days.cbegin(), month.m_days.cend(), [](const CDay& d) { return !d.m_bValid; });
  if (anyInvalid) out << "\n! after the balance: the day's stamps or trip times are inconsistent\n";
}

}  // namespace

// A .htm or .html page is imported; anything else is resolved as a month file and loaded. Either
// way the month is printed as the text sheet or as JSON. Returns 2 for wrong usage, 1 for a file
// that cannot be read, and 0 when shown.
int RunShow(const QStringList& args) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Shows a month file, or a saved time-card page (.htm, .html) as it would import,\n"
      "as the month sheet, or as JSON.");
  // Our own help option: Qt's adds a --help-all of Qt's options that means nothing here.
  parser.addOption({{"h", "help"}, "show this help and exit"});
  parser.addOption({"json", "print the month as a JSON document"});
  parser.addOption({"compute", "recompute every day and the month before showing it"});
  parser.addPositionalArgument("FILE",
                               "a month file (.tpx; named without a folder, the one in the current folder, else "
                               "the one in the PATH setting's folder) or a saved time-card page (.htm, .html)");
  QTextStream out(stdout);
  QTextStream err(stderr);
  // The parser reads the first element as the program name.
  if (!parser.parse(QStringList{"tempex show"} + args)) {
    err << "tempex show: " << parser.errorText() << '\n';
    return 2;
  }
  // The parser names the program by its path; the usage line names the command.
  const QString usage = UsageText(parser, QStringLiteral("Usage: tempex show [--json] [--compute] FILE"));
  if (parser.isSet("help")) {
    out << usage << "\nExit status: 0 when shown, 1 when the file cannot be read, 2 on wrong usage.\n";
    return 0;
  }
  const QStringList files = parser.positionalArguments();
  if (files.size() != 1) {
    err << "tempex show: expected one FILE\n" << usage;
    return 2;
  }

  platform::ConsoleUi ui(QStringLiteral("tempex show"));
  CTempex month;
  // The suffix is compared in lowercase, so "PAGE.HTM" is imported too.
  const QString suffix = QFileInfo(files.first()).suffix().toLower();
  if (suffix == QLatin1String("htm") || suffix == QLatin1String("html")) {
    // Read and computed as the import computes it, without a carried balance.
    if (!importer::LoadPageIntoMonth(files.first(), month, ui)) return 1;
    if (parser.isSet("json")) {
      out << QJsonDocument(MonthJson(month)).toJson(QJsonDocument::Indented);
    } else {
      PrintSheet(month, out);
    }
    return 0;
  }
  const QString file = MonthFileArgument(files.first(), u"tempex show");
  if (file.isNull()) return 1;
  QString error;
  // Loading reports nothing itself; each failure below is written once, together with the file's
  // name.
  platform::QuietUi quiet;  // told below, once, with the file's name
  const auto result = model::LoadMonthFile(file, month, quiet, &error);
  // A file of the wrong type gets the platform's generic bad-format words, followed by the
  // loader's detail in brackets.
  if (result == model::MonthFileResult::WrongType) {
    err << "tempex show: " << file << ": " << platform::ErrorWords(platform::ERROR_BAD_FORMAT) << " (" << error
        << ")\n";
    return 1;
  }
  if (result != model::MonthFileResult::Ok) {
    err << "tempex show: " << error << '\n';
    return 1;
  }
  // Without --compute, the loaded values are kept and only app::FillCounters runs on the month.
  if (parser.isSet("compute")) {
    month.Compute();
  } else {
    app::FillCounters(month);
  }
  if (parser.isSet("json")) {
    out << QJsonDocument(MonthJson(month)).toJson(QJsonDocument::Indented);
  } else {
    PrintSheet(month, out);
  }
  return 0;
}

}  // namespace cli
