/*
 * Runs `tempex show` on a month file saved into a temporary folder and checks its output.
 * SmallMonth builds three December 2026 days, and SaveMonthFile writes them. RunTempex then runs
 * the program, whose output is checked as the text sheet, as JSON, with --compute, and on broken
 * input. Every failure must leave standard output empty and exit with 1, or with 2 for wrong
 * usage.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "model/ctempex.h"
#include "model/monthfile.h"
#include "support/run.h"

using namespace model;

namespace {

using testing_support::RunTempex;
using testing_support::TempexRun;

// The second argument tells ParseStamp whether the text is an exit. A leading P, as in "P12:30",
// is part of what it parses.
CTimbratura Stamp(const char16_t* text, bool exit) {
  CTimbratura s;
  s.ParseStamp(text, exit);
  return s;
}

// 15-17 December 2026: Tuesday with a lunch, Wednesday with an exit alone and a
// permission, Thursday on a laboratory trip.
CTempex SmallMonth() {
  CTempex m;
  // The non-ASCII name must reach the first line of the sheet unchanged, followed by the month and
  // year.
  m.m_strNome = QString::fromUtf8("D'AMICO NICCOL\u00d2");
  CDay tue(2026, 12, 15);
  // Tuesday: in at 8:00, out at P12:30, in at 13:15, out at 17:30, with the lunch declared.
  for (auto [t, exit] : {std::pair{u"8:00", false}, {u"P12:30", true}, {u"13:15", false}, {u"17:30", true}})
    tue.Add(Stamp(t, exit));
  tue.m_bLunchDeclared = 1;
  CDay wed(2026, 12, 16);
  // Wednesday has only an exit at 12:00 and a 120-minute permission, shown on the sheet as "PR
  // 02:00".
  wed.Add(Stamp(u"12:00", true));
  wed.m_giustKind[0] = GIUST_PERMESSO_RECUPERO;
  wed.m_giustTime[0][0] = CHour(120);
  CDay thu(2026, 12, 17);
  thu.m_giustKind[0] = GIUST_TRASFERTA_LAB;
  // Thursday's trip runs from 420 to 900 minutes (07:00 to 15:00) with 30 of lunch. deltTrasf is
  // expected to be 480 − 30 = 450. The empty fourth time comes out as null.
  thu.m_giustTime[0] = {CHour(420), CHour(900), CHour(30), CHour()};
  m.Add(tue);
  m.Add(wed);
  m.Add(thu);
  // 75 minutes carried in, shown as 01:15.
  m.m_saldoPrec = CHour(75);
  m.Compute();
  return m;
}

}  // namespace

TEST(cli_show, prints_the_month_sheet) {
  QTemporaryDir dir;
  const QString path = dir.filePath("2026_12.tpx");
  ASSERT_EQ(SaveMonthFile(path, SmallMonth()), MonthFileResult::Ok);
  const TempexRun run = RunTempex({"show", path});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QStringList lines = run.out.split('\n');
  ASSERT_GE(lines.size(), 6);
  EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8("D'AMICO NICCOL\u00d2  Dicembre 2026"))) << lines[0].toStdString();
  // The \d-free regular expressions allow any run of spaces between columns, so only the order of
  // the stamps is fixed.
  EXPECT_TRUE(run.out.contains(QRegularExpression("MAR 15 +08:00 +P 12:30 +13:15 +17:30"))) << run.out.toStdString();
  // Nine or more spaces before 12:00 put the lone exit under the exit column rather than the first
  // one.
  EXPECT_TRUE(run.out.contains(QRegularExpression("MER 16 {9,}12:00 ")))
      << "an exit alone stands under the exit column";
  EXPECT_TRUE(run.out.contains(QRegularExpression("GIO 17 .*\\| 07:00 +15:00 +\\|.*T 00:30.*KTB")));
  EXPECT_TRUE(run.out.contains("PR 02:00"));
  EXPECT_TRUE(run.out.contains("Saldo mese precedente:  01:15"));
}

TEST(cli_show, json_uses_the_documented_names_and_nulls) {
  QTemporaryDir dir;
  const QString path = dir.filePath("m.tpx");
  const CTempex month = SmallMonth();
  ASSERT_EQ(SaveMonthFile(path, month), MonthFileResult::Ok);
  const TempexRun run = RunTempex({"show", "--json", path});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  QJsonParseError error;
  const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError);
  EXPECT_EQ(json["name"].toString(), month.m_strNome);
  EXPECT_EQ(json["year"].toInt(), 2026);
  EXPECT_EQ(json["month"].toInt(), 12);
  EXPECT_EQ(json["saldoPrec"].toInt(), 75);
  EXPECT_TRUE(json["straordinario"].isNull());
  EXPECT_EQ(json["saldoSucc"].toInt(), month.m_saldoSucc.GetMinutes());
  // giustDays has one entry per kind (13 of them), and giustHours is indexed by the kind number.
  EXPECT_EQ(json["giustDays"].toArray().size(), 13);
  EXPECT_EQ(json["giustHours"].toArray()[GIUST_PERMESSO_RECUPERO].toInt(), 120);
  const QJsonArray days = json["days"].toArray();
  ASSERT_EQ(days.size(), 3);
  const QJsonObject tue = days[0].toObject();
  EXPECT_EQ(tue["date"].toString(), "2026-12-15");
  // The second stamp is P12:30, 750 minutes. Its flags exceed the int range, so they are read with
  // toInteger.
  EXPECT_EQ(tue["stamps"].toArray()[1].toObject()["minutes"].toInt(), 750);
  EXPECT_EQ(tue["stamps"].toArray()[1].toObject()["flags"].toInteger(), 0x80000003LL);
  EXPECT_TRUE(tue["lunchDeclared"].toBool());
  EXPECT_TRUE(tue["valid"].toBool());
  const QJsonObject thu = days[2].toObject();
  EXPECT_EQ(thu["giustKind"].toArray()[0].toInt(), GIUST_TRASFERTA_LAB);
  EXPECT_TRUE(thu["giustTime"].toArray()[0].toArray()[3].isNull());
  EXPECT_EQ(thu["deltTrasf"].toInt(), 450);
  EXPECT_TRUE(thu["srvElast"].isNull());
  // Every day object carries all these keys, even fields Tuesday does not use.
  for (const char* key :
       {"stamps",        "motivo",         "giustKind",       "giustTime",   "serverError", "holiday",
        "lunchDeclared", "lunchFromGiust", "serverJustified", "elastManual", "valid",       "srvElast",
        "srvAssenze",    "srvPresenza",    "oreLavoro",       "altreDiur",   "elast",       "pausaPranzo",
        "deltTrasf",     "trasf",          "diurno",          "saldo",       "oreDovute"})
    EXPECT_TRUE(tue.contains(key)) << key;
}

TEST(cli_show, compute_refreshes_stored_values) {
  QTemporaryDir dir;
  const QString path = dir.filePath("m.tpx");
  CTempex month = SmallMonth();
  // 9999 is stored in place of the computed saldo. Plain show prints the stored value; --compute
  // prints what Compute gives for the same month.
  month.m_days[0].m_saldo = CHour(9999);  // a stale stored value
  ASSERT_EQ(SaveMonthFile(path, month), MonthFileResult::Ok);
  const auto saldoOf = [&](const QStringList& args) {
    const TempexRun run = RunTempex(args);
    return QJsonDocument::fromJson(run.out.toUtf8()).object()["days"].toArray()[0].toObject()["saldo"].toInt();
  };
  EXPECT_EQ(saldoOf({"show", "--json", path}), 9999) << "shown as stored";
  EXPECT_EQ(saldoOf({"show", "--json", "--compute", path}), SmallMonth().m_days[0].m_saldo.GetMinutes());
}

TEST(cli_show, failures_and_usage) {
  QTemporaryDir dir;
  const QString foreign = dir.filePath("foreign.tpx");
  {
    // A file of plain text in place of a month file.
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a month file at all");
  }
  const QString cut = dir.filePath("cut.tpx");
  {
    QFile f(cut);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only the first 200 bytes of a real serialized month, so the file starts right but ends
    // early.
    f.write(SerializeMonth(SmallMonth()).left(200));
  }
  struct Case {
    QStringList args;
    int exitCode;
    const char* stderrHas;
  };
  // Each case names a part of the message expected on standard error. A missing file is named, an
  // unknown option is named, and a missing FILE is a usage error (exit 2).
  const Case cases[] = {
      {{"show", foreign}, 1, "Invalid File type or Invalid File version"},
      {{"show", cut}, 1, "damaged"},
      {{"show", dir.filePath("missing.tpx")}, 1, "missing.tpx"},
      {{"show"}, 2, "expected one FILE"},
      {{"show", "--bogus", foreign}, 2, "bogus"},
  };
  for (const auto& c : cases) {
    const TempexRun run = RunTempex(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(c.stderrHas)) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
  }
}
