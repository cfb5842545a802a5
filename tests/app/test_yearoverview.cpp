// The year at a glance from real month files: gaps, damage, and the balance chain.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>
#include <optional>

#include "app/yearoverview.h"
#include "model/calendar.h"
#include "model/cday.h"
#include "model/ctempex.h"
#include "model/ctimbratura.h"
#include "model/monthfile.h"
#include "support/monthfiles.h"

namespace {

using app::MonthSummary;
using model::CHour;
using model::CTempex;

using testing_support::MakeChainedYear;
using testing_support::MakeMonth;

void Save(const QString& folder, const CTempex& m) { testing_support::SaveMonth(folder, m); }

// MakeChainedYear writes every month of 2024 with the chain started from a 90-minute balance, and
// ReadYear must give back each month's stored totals and balances as they are, with no break
// anywhere.
TEST(YearOverview, ChainedYearReadsAsStoredWithoutBreaks) {
  QTemporaryDir dir;
  const auto written = MakeChainedYear(dir.path(), CHour(90));
  const app::YearSummary year = app::ReadYear(dir.path(), 2024);
  ASSERT_EQ(year.year, 2024);
  for (const MonthSummary& s : year.months) {
    // SCOPED_TRACE tags any failure inside the loop with the month it came from.
    SCOPED_TRACE(s.month);
    // at() throws if the reader reports a month the helper did not write, so a stray month fails
    // loudly instead of being compared with a default month.
    const CTempex& m = written.at(s.month);
    EXPECT_EQ(s.status, MonthSummary::Status::Ok);
    EXPECT_EQ(s.file, model::MonthFileName(dir.path(), 2024, s.month));
    EXPECT_EQ(s.totOreLavoro.GetMinutes(), m.m_totOreLavoro.GetMinutes());
    EXPECT_EQ(s.totSaldo.GetMinutes(), m.m_totSaldo.GetMinutes());
    EXPECT_EQ(s.saldoPrec.GetMinutes(), m.m_saldoPrec.GetMinutes());
    EXPECT_EQ(s.saldoSucc.GetMinutes(), m.m_saldoSucc.GetMinutes());
    EXPECT_FALSE(s.chainBreak);
    // For January the expected predecessor balance is taken from a December 2023 month made with
    // the same arguments; every later month is compared with the saldoSucc of the month written
    // before it.
    EXPECT_EQ(s.previousSaldoSucc.GetMinutes(), s.month == 1
                                                    ? MakeMonth(2023, 12, 20, CHour(90)).m_saldoSucc.GetMinutes()
                                                    : written.at(s.month - 1).m_saldoSucc.GetMinutes());
  }
  // The months with few worked days end in debt; the chart must show both signs.
  EXPECT_LT(year.months[2].totSaldo.GetMinutes(), 0);
  // months is indexed from zero, so [2] is March and [0] is January.
  EXPECT_GT(year.months[0].totSaldo.GetMinutes(), 0);
}

// Each case writes the chained year, then spoils it one way.
struct ChainCase {
  const char* name;
  int month;  // the month spoiled
  // Remove deletes the file, Damage cuts it to half its size, Garbage replaces it with text that
  // is not a month, WrongBalance moves saldoPrec up by 75 minutes, and NoBalance clears it to an
  // unset CHour.
  enum { Remove, Damage, Garbage, WrongBalance, NoBalance } how;
  MonthSummary::Status status;  // of the spoiled month
  // Only read when the spoiled month is not Ok; in every case below it equals month - 1.
  int comparedWith;             // the month whose saldoSucc the next existing month is checked against
};

// gtest prints a failing parameter through PrintTo, so a case shows by its name instead of as raw
// bytes.
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class YearChain : public testing::TestWithParam<ChainCase> {};

TEST_P(YearChain, SpoiledMonthIsReportedAndTheChainCheckedAcrossIt) {
  const ChainCase& c = GetParam();
  QTemporaryDir dir;
  // With std::nullopt the helper picks the first month's incoming balance itself.
  auto written = MakeChainedYear(dir.path(), std::nullopt);
  const QString path = model::MonthFileName(dir.path(), 2024, c.month);
  switch (c.how) {
    case ChainCase::Remove: ASSERT_TRUE(QFile::remove(path)); break;
    case ChainCase::Damage: {  // cut in the middle of the days
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      ASSERT_TRUE(f.resize(f.size() / 2));
      break;
    }
    case ChainCase::Garbage: {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write("<html>not a month</html>");
      break;
    }
    case ChainCase::WrongBalance:
    case ChainCase::NoBalance: {
      CTempex m = written.at(c.month);
      // Compute rederives the month's totals and saldoSucc from the altered saldoPrec, and written
      // is updated so the checks below compare against the spoiled month, not the one first
      // written; a saldoPrec of 120 minutes becomes 195 under WrongBalance.
      m.m_saldoPrec = c.how == ChainCase::NoBalance ? CHour() : CHour(m.m_saldoPrec.GetMinutes() + 75);
      m.Compute();
      Save(dir.path(), m);
      written[c.month] = m;
      break;
    }
  }
  const app::YearSummary year = app::ReadYear(dir.path(), 2024);
  // months[c.month - 1] is the spoiled month and months[c.month] the one after it, so every case
  // must spoil a month before December; the cases use months 2 to 9.
  const MonthSummary& spoiled = year.months[c.month - 1];
  EXPECT_EQ(spoiled.status, c.status);
  if (c.status != MonthSummary::Status::Ok) {
    // A month that could not be read has no outgoing balance.
    EXPECT_FALSE(spoiled.saldoSucc.IsSet());
    // A message is expected exactly for Damaged months; a Missing month carries none.
    EXPECT_EQ(spoiled.status == MonthSummary::Status::Damaged, !spoiled.message.isEmpty());
    // The month after the gap carried in the lost month's balance, which the
    // last month on file cannot vouch for.
    const MonthSummary& next = year.months[c.month];
    EXPECT_TRUE(next.chainBreak);
    // The month after the gap is compared with the last month read before it, the comparedWith
    // month.
    EXPECT_EQ(next.previousSaldoSucc.GetMinutes(), written.at(c.comparedWith).m_saldoSucc.GetMinutes());
  } else {
    // A readable month whose saldoPrec was changed breaks the chain itself, yet still reports the
    // saldoPrec stored in its file.
    EXPECT_TRUE(spoiled.chainBreak);
    EXPECT_EQ(spoiled.previousSaldoSucc.GetMinutes(), written.at(c.month - 1).m_saldoSucc.GetMinutes());
    EXPECT_EQ(spoiled.saldoPrec.GetMinutes(), written.at(c.month).m_saldoPrec.GetMinutes());
    // The following month was written from the old chain, so its saldoPrec no longer matches the
    // spoiled month's new saldoSucc.
    EXPECT_TRUE(year.months[c.month].chainBreak) << "the next month carried the old balance, not the spoiled month's";
  }
  // Breaks are expected only at the spoiled month and the one after it.
  for (const MonthSummary& s : year.months)
    if (s.month != c.month && s.month != c.month + 1) {
      EXPECT_FALSE(s.chainBreak) << s.month;
    }
}

// The name generator gives each case its own test name, such as
// Cases/YearChain.SpoiledMonthIsReportedAndTheChainCheckedAcrossIt/missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, YearChain,
    testing::Values(ChainCase{"missing", 5, ChainCase::Remove, MonthSummary::Status::Missing, 4},
                    ChainCase{"cut", 7, ChainCase::Damage, MonthSummary::Status::Damaged, 6},
                    ChainCase{"foreign", 2, ChainCase::Garbage, MonthSummary::Status::Damaged, 1},
                    ChainCase{"wrongBalance", 3, ChainCase::WrongBalance, MonthSummary::Status::Ok, 2},
                    ChainCase{"balanceLost", 9, ChainCase::NoBalance, MonthSummary::Status::Ok, 8}),
    [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

TEST(YearOverview, JustificationsAndDaysToJustifyAreCounted) {
  QTemporaryDir dir;
  CTempex m = MakeMonth(2024, 4, 10, CHour(0), model::GIUST_FERIE);
  // An absence the server reports, not justified yet.
  m.m_days[14].m_srvAssenze = CHour(480);
  Save(dir.path(), m);
  const app::YearSummary year = app::ReadYear(dir.path(), 2024);
  // Index 3 is April; the test expects one holiday day and one day still to justify.
  const MonthSummary& s = year.months[3];
  ASSERT_EQ(s.status, MonthSummary::Status::Ok);
  EXPECT_EQ(s.giustDays[model::GIUST_FERIE], 1);
  EXPECT_EQ(s.toJustify, 1);
}

TEST(YearOverview, JsonCsvTableAndChartAgree) {
  QTemporaryDir dir;
  MakeChainedYear(dir.path(), std::nullopt);
  // November is removed so the formats must show a missing month and a break after it.
  QFile::remove(model::MonthFileName(dir.path(), 2024, 11));
  const app::YearSummary year = app::ReadYear(dir.path(), 2024);

  // Serializing and parsing again checks what a reader of the JSON text would get.
  const QJsonObject json = QJsonDocument::fromJson(QJsonDocument(app::YearJson(year)).toJson()).object();
  EXPECT_EQ(json["year"].toInt(), 2024);
  const QJsonArray months = json["months"].toArray();
  ASSERT_EQ(months.size(), 12);
  for (int i = 0; i < 12; ++i) {
    const QJsonObject o = months[i].toObject();
    EXPECT_EQ(o["month"].toInt(), i + 1);
    // i == 10 is November, the removed month.
    if (i == 10) {
      EXPECT_EQ(o["status"].toString(), "missing");
      EXPECT_TRUE(o["file"].isNull());
      EXPECT_TRUE(o["saldoSucc"].isNull());
      EXPECT_TRUE(o["giustDays"].isNull());
    } else {
      EXPECT_EQ(o["status"].toString(), "ok");
      EXPECT_EQ(o["saldoSucc"].toInt(), year.months[i].saldoSucc.GetMinutes());
      EXPECT_EQ(o["giustDays"].toArray().size(), model::GIUST_KINDS);
      EXPECT_EQ(o["giustHours"].toArray().size(), model::GIUST_KINDS);
    }
    // December's previous existing month is October, so only December is expected to break;
    // November itself is Missing.
    EXPECT_EQ(o["chainBreak"].toBool(), i == 11) << "December is checked against October";
  }
  // With the chain started from no given balance, January is expected to have a null
  // previousSaldoSucc.
  EXPECT_TRUE(months[0].toObject()["previousSaldoSucc"].isNull());

  const QStringList lines = app::YearCsv(year).split("\r\n", Qt::SkipEmptyParts);
  // One header line plus twelve month rows, split on CRLF.
  ASSERT_EQ(lines.size(), 13);
  const qsizetype columns = lines[0].split(',').size();
  // Every row, the missing month included, has as many fields as the header.
  for (const QString& line : lines) EXPECT_EQ(line.split(',').size(), columns) << line.toStdString();
  EXPECT_TRUE(lines[11].startsWith("11,missing,"));
  // lines[0] is the header, so lines[1] is January; its field 10 holds saldoSucc in Format() form.
  EXPECT_EQ(lines[1].split(',')[10], year.months[0].saldoSucc.Format());

  const QString table = app::YearTable(year);
  EXPECT_TRUE(table.contains("Marzo")) << table.toStdString();
  // March's negative balance is shown followed by "!".
  EXPECT_TRUE(table.contains(year.months[2].totSaldo.Format() + "!")) << "negative balances are marked";

  // The chart has one bar per month with a balance, each with its sign.
  const QString svg = app::YearChartSvg(year);
  // The groups capture the sign class, the month and the minutes of each bar.
  const QRegularExpression bar(R"re(class="bar (positive|negative)" data-month="(\d+)" data-minutes="(-?\d+)")re");
  int bars = 0;
  for (const auto& match : bar.globalMatch(svg)) {
    ++bars;
    const int minutes = match.captured(3).toInt();
    EXPECT_EQ(minutes, year.months[match.captured(2).toInt() - 1].saldoSucc.GetMinutes());
    EXPECT_EQ(match.captured(1) == "negative", minutes < 0);
  }
  // Eleven bars: twelve months less the missing November.
  EXPECT_EQ(bars, 11);
}

// The open month's bars: one a day, with the texts the grid's row shows.
TEST(YearOverview, DailyBalancesFollowTheMonthSheet) {
  // March 2024 begins on a Friday; the first three weekdays are worked.
  CTempex m = MakeMonth(2024, 3, 3, CHour(0));
  // Index 5 is the 6th; 75 minutes of flexible time are typed and flagged as manual.
  m.m_days[5].m_elast = CHour(75);  // Wednesday the 6th: flexible time typed
  m.m_days[5].m_bElastManual = 1;
  model::CTimbratura lonely;  // Thursday the 7th: an entry without its exit
  ASSERT_TRUE(lonely.ParseStamp(u"8:00", false));
  m.m_days[6].Add(lonely);
  // Compute runs after the edits so the day balances reflect them.
  m.Compute();

  const QList<app::DayBalance> days = app::DailyBalances(m);
  ASSERT_EQ(days.size(), 31);
  EXPECT_FALSE(app::NoDailyBalance(days));
  // The pointer difference gives each entry's index, so day numbers must run 1, 2, 3 in order.
  for (const app::DayBalance& b : days) EXPECT_EQ(b.day, static_cast<int>(&b - days.data()) + 1);

  const app::DayBalance& worked = days[0];
  // The label is the weekday's abbreviation followed by the two-digit day.
  EXPECT_EQ(worked.label, "VEN 01");
  EXPECT_EQ(worked.worked, m.m_days[0].m_oreLavoro.Format());
  EXPECT_GT(worked.saldo.GetMinutes(), 0) << "a long Friday";
  EXPECT_EQ(worked.balance, worked.saldo.Format());

  const app::DayBalance& absent = days[5];
  EXPECT_EQ(absent.label, "MER 06");
  EXPECT_LT(absent.saldo.GetMinutes(), 0) << "a weekday without stamps";
  EXPECT_TRUE(absent.flex.startsWith("* ")) << absent.flex.toStdString();
  EXPECT_TRUE(absent.consistent);
  // Index 6 is the 7th, which holds only an entry stamp.
  EXPECT_FALSE(days[6].consistent) << "the grid marks the open entry's balance";

  // A month just made: dated days, nothing computed yet.
  CTempex blank;
  // 2024 is a leap year, so February has 29 dated days, none computed.
  for (int d = 1; d <= 29; ++d) blank.Add(model::CDay(2024, 2, d));
  const QList<app::DayBalance> none = app::DailyBalances(blank);
  EXPECT_EQ(none.size(), 29);
  EXPECT_TRUE(app::NoDailyBalance(none));
  EXPECT_TRUE(app::DailyBalances(CTempex()).isEmpty());
}

}  // namespace
