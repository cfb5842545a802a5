/*
 * Summarises a year of month files. ReadYear loads each of the twelve files, plus December of the
 * year before, into a MonthSummary of totals, balances, finding counts and justification counters.
 * It then compares each readable month's carried-in balance with the carried-out balance of the
 * readable month before it. The summary is rendered as JSON, CSV, an aligned text table or an SVG
 * bar chart of the carried-out balance. DailyBalances works on a single loaded month instead,
 * taking each day's texts from the same row builder the sheet uses.
 */
#include "yearoverview.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

#include "app/monthcheck.h"
#include "app/monthimport.h"
#include "app/monthsheet.h"
#include "model/calendar.h"
#include "model/ctempex.h"
#include "model/giustifdlg.h"
#include "model/monthfile.h"
#include "platform/ui.h"

namespace app {
namespace {

using model::CHour;
using model::CTempex;

// An unset hour becomes JSON null, so a missing figure cannot be mistaken for zero minutes.
QJsonValue Minutes(CHour h) { return h.IsSet() ? QJsonValue(h.GetMinutes()) : QJsonValue(QJsonValue::Null); }

// An unset hour becomes an empty CSV field rather than a zero.
QString HourText(CHour h) { return h.IsSet() ? h.Format() : QString(); }

// Reads one month file; the messages a damaged file raises are kept, not shown.
MonthSummary ReadMonth(const QString& folder, int year, int month) {
  MonthSummary s;
  s.month = month;
  const QString path = model::MonthFileName(folder, year, month);
  // A month with no file comes back with no file name, no message and no figures.
  if (!QFileInfo::exists(path)) return s;
  s.file = path;
  // QuietUi keeps the loader's messages instead of showing them. The message kept is the load's
  // own error text, else the first quiet message, else kWrongTypeMessage.
  platform::QuietUi quiet;
  CTempex m;
  QString error;
  const auto result = model::LoadMonthFile(path, m, quiet, &error);
  if (result != model::MonthFileResult::Ok) {
    s.status = MonthSummary::Status::Damaged;
    if (error.isEmpty()) error = quiet.FirstMessage();
    s.message = error.isEmpty() ? QString::fromUtf16(model::kWrongTypeMessage) : error;
    return s;
  }
  s.status = MonthSummary::Status::Ok;
  s.totOreLavoro = m.m_totOreLavoro;
  s.totAltreDiur = m.m_totAltreDiur;
  s.totTrasf = m.m_totTrasf;
  s.totSaldo = m.m_totSaldo;
  s.saldoPrec = m.m_saldoPrec;
  s.straordinario = m.m_straordinario;
  s.saldoSucc = m.m_saldoSucc;
  // findings counts every finding of the check, and toJustify only those of kind ToJustify.
  const std::vector<Finding> findings = CheckMonth(m, path);
  s.findings = static_cast<int>(findings.size());
  s.toJustify = static_cast<int>(std::count_if(findings.begin(), findings.end(),
                                               [](const Finding& f) { return f.kind == FindingKind::ToJustify; }));
  // The stored figures stay as the user saw them; only the counters are worked out.
  FillCounters(m);
  s.giustDays = m.m_nGiustDays;
  s.giustHours = m.m_giustHours;
  return s;
}

}  // namespace

QString StatusName(MonthSummary::Status status) {
  switch (status) {
    case MonthSummary::Status::Ok: return QStringLiteral("ok");
    case MonthSummary::Status::Missing: return QStringLiteral("missing");
    case MonthSummary::Status::Damaged: return QStringLiteral("damaged");
  }
  // This is reached only for a value outside the three named statuses.
  return QString();
}

// Each file is read once here; the four output functions work only on the returned summary.
YearSummary ReadYear(const QString& folder, int year) {
  YearSummary y;
  y.year = year;
  for (int m = 1; m <= 12; ++m) y.months[m - 1] = ReadMonth(folder, year, m);

  // January's balance comes from December of the year before.
  const MonthSummary december = ReadMonth(folder, year - 1, 12);
  // If the previous December is not readable, January has no month before it, and its chainBreak
  // and previousSaldoSucc keep their defaults.
  const MonthSummary* previous = december.status == MonthSummary::Status::Ok ? &december : nullptr;
  for (MonthSummary& s : y.months) {
    // A missing or damaged month is skipped without resetting previous. With April missing, May is
    // compared with March.
    if (s.status != MonthSummary::Status::Ok) continue;
    if (previous != nullptr) {
      s.previousSaldoSucc = previous->saldoSucc;
      s.chainBreak = BalanceChainBreaks(s.saldoPrec, previous->saldoSucc);
    }
    previous = &s;
  }
  return y;
}

QJsonObject YearJson(const YearSummary& year) {
  QJsonArray months;
  for (const MonthSummary& s : year.months) {
    const bool ok = s.status == MonthSummary::Status::Ok;
    // For a month that is not Ok, every figure is null, whatever the summary holds.
    auto figure = [ok](CHour h) { return ok ? Minutes(h) : QJsonValue(QJsonValue::Null); };
    QJsonValue days = QJsonValue::Null, hours = QJsonValue::Null;
    if (ok) {
      QJsonArray d, h;
      // The JSON arrays hold every justification kind from 0, while the CSV columns start at kind
      // 1.
      for (int k = 0; k < model::GIUST_KINDS; ++k) {
        d.append(s.giustDays[k]);
        h.append(Minutes(s.giustHours[k]));
      }
      days = d;
      hours = h;
    }
    months.append(QJsonObject{
        {"month", s.month},
        {"file", s.file.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s.file)},
        {"status", StatusName(s.status)},
        {"message", s.message.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s.message)},
        {"totOreLavoro", figure(s.totOreLavoro)},
        {"totAltreDiur", figure(s.totAltreDiur)},
        {"totTrasf", figure(s.totTrasf)},
        {"totSaldo", figure(s.totSaldo)},
        {"saldoPrec", figure(s.saldoPrec)},
        {"straordinario", figure(s.straordinario)},
        {"saldoSucc", figure(s.saldoSucc)},
        {"toJustify", ok ? QJsonValue(s.toJustify) : QJsonValue(QJsonValue::Null)},
        {"findings", ok ? QJsonValue(s.findings) : QJsonValue(QJsonValue::Null)},
        {"giustDays", days},
        {"giustHours", hours},
        {"chainBreak", s.chainBreak},
        {"previousSaldoSucc", figure(s.previousSaldoSucc)},
    });
  }
  return QJsonObject{{"year", year.year}, {"months", months}};
}

// Produces one header line and twelve month lines, each ending in CRLF.
QString YearCsv(const YearSummary& year) {
  QStringList head{"month",        "status",    "file",       "message",          "totOreLavoro",
                   "totAltreDiur", "totTrasf",  "totSaldo",   "saldoPrec",        "straordinario",
                   "saldoSucc",    "toJustify", "chainBreak", "previousSaldoSucc"};
  const QStringList kinds = model::CGiustifDlg::KindNames();
  // Kind 0 gets no columns. kinds.value(k) gives an empty name if the list is shorter than
  // GIUST_KINDS.
  for (int k = 1; k < model::GIUST_KINDS; ++k) head << kinds.value(k) + " (days)" << kinds.value(k) + " (hours)";
  // Last, so the columns before it stay where scripts already read them.
  head << "findings";
  // The text is taken by value, so replace changes only the copy. A field with a comma, quote or
  // newline is quoted and its quotes doubled: say "hi" becomes "say ""hi""". Only the headings,
  // the file and the message pass through it.
  auto field = [](QString text) {
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')))
      text = QLatin1Char('"') + text.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    return text;
  };
  QString out;
  QStringList fields;
  for (const QString& h : head) fields << field(h);
  out += fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
  for (const MonthSummary& s : year.months) {
    const bool ok = s.status == MonthSummary::Status::Ok;
    // The order must follow head: fourteen fields, then a days/hours pair per kind from 1, then
    // findings.
    fields = {QString::number(s.month),
              StatusName(s.status),
              field(s.file),
              field(s.message),
              HourText(s.totOreLavoro),
              HourText(s.totAltreDiur),
              HourText(s.totTrasf),
              HourText(s.totSaldo),
              HourText(s.saldoPrec),
              HourText(s.straordinario),
              HourText(s.saldoSucc),
              ok ? QString::number(s.toJustify) : QString(),
              s.chainBreak ? QStringLiteral("yes") : QString(),
              HourText(s.previousSaldoSucc)};
    for (int k = 1; k < model::GIUST_KINDS; ++k)
      fields << (ok ? QString::number(s.giustDays[k]) : QString()) << (ok ? HourText(s.giustHours[k]) : QString());
    fields << (ok ? QString::number(s.findings) : QString());
    out += fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
  }
  return out;
}

// Renders a plain-text table with the figures right-aligned. The first and last columns are
// left-aligned, and notes for damaged files and chain breaks follow after a blank line.
QString YearTable(const YearSummary& year) {
  const QStringList head{"Month",    "Worked",      "Other",      "Trips",    "Balance", "Carried in",
                         "Overtime", "Carried out", "To justify", "Findings", ""};
  std::vector<QStringList> rows;
  auto marked = [](CHour h) {
    if (!h.IsSet()) return QStringLiteral("-");
    // A negative figure is flagged with a trailing '!'.
    return h.GetMinutes() < 0 ? h.Format() + QLatin1Char('!') : h.Format();
  };
  QStringList notes;
  // The nine dashes fill Worked through Findings, so the status word lands in the last column.
  // Every row must keep the 11 entries of head, or r[c] below goes out of range.
  const QStringList noFigures(9, QStringLiteral("-"));
  for (const MonthSummary& s : year.months) {
    const QString name = model::MonthName(s.month);
    QStringList row{name};
    switch (s.status) {
      case MonthSummary::Status::Missing: row << noFigures << "missing"; break;
      case MonthSummary::Status::Damaged:
        row << noFigures << "damaged";
        notes << QStringLiteral("%1: %2: %3").arg(name, s.file, s.message);
        break;
      case MonthSummary::Status::Ok:
        row << marked(s.totOreLavoro) << marked(s.totAltreDiur) << marked(s.totTrasf) << marked(s.totSaldo)
            << marked(s.saldoPrec) << marked(s.straordinario) << marked(s.saldoSucc) << QString::number(s.toJustify)
            << QString::number(s.findings) << (s.chainBreak ? QStringLiteral("chain break") : QString());
        if (s.chainBreak)
          notes << QStringLiteral("%1: carried in %2, but the month before carried out %3")
                       .arg(name, HourText(s.saldoPrec), HourText(s.previousSaldoSucc));
        break;
    }
    rows.push_back(row);
  }
  std::vector<qsizetype> width(head.size(), 0);
  for (qsizetype c = 0; c < head.size(); ++c) {
    // Each column is as wide as its longest cell, heading included.
    width[c] = head[c].size();
    for (const QStringList& r : rows) width[c] = std::max(width[c], r[c].size());
  }
  auto line = [&](const QStringList& r) {
    QString text;
    for (qsizetype c = 0; c < r.size(); ++c) {
      if (c > 0) text += QLatin1String("  ");
      text += c == 0 || c == r.size() - 1 ? r[c].leftJustified(width[c]) : r[c].rightJustified(width[c]);
    }
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    return text + QLatin1Char('\n');
  };
  QString out = QStringLiteral("Year %1\n").arg(year.year) + line(head);
  for (const QStringList& r : rows) out += line(r);
  if (!notes.isEmpty()) out += QLatin1Char('\n') + notes.join(QLatin1Char('\n')) + QLatin1Char('\n');
  return out;
}

// Draws the carried-out balances as bars above or below a zero line. The scale fits the largest
// absolute balance, but never less than 60 minutes.
QString YearChartSvg(const YearSummary& year) {
  constexpr int kWidth = 720, kHeight = 360, kLeft = 60, kRight = 20, kTop = 40, kBottom = 40;
  int maxAbs = 60;
  for (const MonthSummary& s : year.months)
    if (s.status == MonthSummary::Status::Ok && s.saldoSucc.IsSet())
      maxAbs = std::max(maxAbs, std::abs(s.saldoSucc.GetMinutes()));
  // With these sizes the plot is 280 px tall, zero sits at y 180 and each month slot is 640/12 ≈
  // 53.3 px. With maxAbs 60 the scale is 140/60 ≈ 2.33 px per minute, so a balance of −30 minutes
  // gives a 70 px bar from y 180 down to 250.
  const double plotHeight = kHeight - kTop - kBottom;
  const double zero = kTop + plotHeight / 2;
  const double scale = (plotHeight / 2) / maxAbs;
  const double slot = double(kWidth - kLeft - kRight) / 12;

  QString svg =
      QStringLiteral(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">\n"
          "<title>Balance carried out, %3</title>\n"
          "<rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\" fill=\"#ffffff\"/>\n"
          "<text x=\"%4\" y=\"24\" font-family=\"sans-serif\" font-size=\"16\">Balance carried out, %3</text>\n")
          .arg(kWidth)
          .arg(kHeight)
          .arg(year.year)
          .arg(kLeft);
  svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#404040\"/>\n")
             .arg(kLeft)
             .arg(zero)
             .arg(kWidth - kRight);
  svg += QStringLiteral(
             "<text x=\"%1\" y=\"%2\" font-family=\"sans-serif\" font-size=\"11\" text-anchor=\"end\">%3</text>\n"
             "<text x=\"%1\" y=\"%4\" font-family=\"sans-serif\" font-size=\"11\" text-anchor=\"end\">-%3</text>\n")
             .arg(kLeft - 6)
             .arg(kTop + 4)
             .arg(CHour(maxAbs).Format())
             .arg(kTop + plotHeight + 4);
  // Every month gets its three-letter label. Only a readable month with a set balance gets a bar,
  // 70% of the slot wide and inset by 15%.
  for (const MonthSummary& s : year.months) {
    const double x = kLeft + (s.month - 1) * slot;
    svg += QStringLiteral(
               "<text x=\"%1\" y=\"%2\" font-family=\"sans-serif\" font-size=\"11\" text-anchor=\"middle\">%3</text>\n")
               .arg(x + slot / 2)
               .arg(kHeight - 14)
               .arg(model::MonthName(s.month).left(3));
    if (s.status != MonthSummary::Status::Ok || !s.saldoSucc.IsSet()) continue;
    const int minutes = s.saldoSucc.GetMinutes();
    const double h = std::abs(minutes) * scale;
    const bool negative = minutes < 0;
    // A positive bar's top is zero − h, so it rises from the line. A negative bar starts at the
    // line and hangs below it.
    svg += QStringLiteral(
               "<rect class=\"bar %1\" data-month=\"%2\" data-minutes=\"%3\" x=\"%4\" y=\"%5\" "
               "width=\"%6\" height=\"%7\" fill=\"%8\"><title>%9: %10</title></rect>\n")
               .arg(negative ? "negative" : "positive")
               .arg(s.month)
               .arg(minutes)
               .arg(x + slot * 0.15)
               .arg(negative ? zero : zero - h)
               .arg(slot * 0.7)
               .arg(h)
               .arg(negative ? "#d00000" : "#316ac5")
               .arg(model::MonthName(s.month), s.saldoSucc.Format());
  }
  svg += QStringLiteral("</svg>\n");
  return svg;
}

// Returns one entry per day of the month, numbered from 1. The texts come from MonthSheetDayRow
// with HINT_KEEP_TYPED, so they read as the sheet shows them. consistent is false wherever the
// sheet would paint the balance cell yellow.
QList<DayBalance> DailyBalances(const model::CTempex& month) {
  QList<DayBalance> days;
  days.reserve(month.GetSize());
  for (qsizetype d = 0; d < month.GetSize(); ++d) {
    const model::CDay& day = month.GetAt(d);
    const SheetRow row = MonthSheetDayRow(month, static_cast<int>(d), HINT_KEEP_TYPED);
    DayBalance b;
    b.day = static_cast<int>(d) + 1;
    b.label = row[sheet::COL_LABEL].text;
    b.worked = row[sheet::COL_ORE_LAVORO].text;
    b.flex = row[sheet::COL_ELAST].text;
    b.balance = row[sheet::COL_SALDO].text;
    b.saldo = day.m_saldo;
    b.consistent = row[sheet::COL_SALDO].background != SHEET_YELLOW;
    days.append(b);
  }
  return days;
}

// Returns true when no day has a set balance, including for an empty list.
bool NoDailyBalance(const QList<DayBalance>& days) {
  return std::none_of(days.begin(), days.end(), [](const DayBalance& b) { return b.saldo.IsSet(); });
}

}  // namespace app
