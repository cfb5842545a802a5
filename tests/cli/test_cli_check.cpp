// `tempex check` on month files: the exit status a script reads, the findings
// one a line and as JSON, and the files it cannot check.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <optional>

#include "model/ctempex.h"
#include "model/monthfile.h"
#include "support/monthfiles.h"
#include "support/run.h"

namespace {

using model::CHour;
using testing_support::RunTempex;
using testing_support::TempexRun;

// March 2024 as it goes out, and the same month with a finding of the month,
// of a day and one more of another day: no name, a balance carried in that
// February's file did not carry out, three stamps on Tuesday the 5th, and an
// absence on Monday the 11th.
class CheckCommandTest : public ::testing::Test {
 protected:
  // February goes into the folder root, a clean March into the clean subfolder through
  // SaveMonthFile, and the faulty March into the root beside February, whose saldoSucc the
  // balance-chain finding names.
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath("clean")));
    const model::CTempex february = testing_support::MakeMonth(2024, 2, 21, CHour(0));
    testing_support::SaveMonth(m_dir.path(), february);
    // m_feb keeps February's outgoing balance, which the clean March carries in.
    m_feb = february.m_saldoSucc;

    model::CTempex clean = testing_support::MakeMonth(2024, 3, 31, m_feb);
    ASSERT_EQ(model::SaveMonthFile(Clean(), clean), model::MonthFileResult::Ok);

    model::CTempex faulty = clean;
    faulty.m_strNome.clear();
    // 90 minutes more than February carried out: with m_feb at 01:00 the faulty month carries in
    // 02:30.
    faulty.m_saldoPrec = CHour(m_feb.GetMinutes() + 90);
    // Index 4 is the 5th; removing the stamp at index 3 leaves three stamps, which cannot pair up.
    faulty[4].RemoveAt(3);
    // 240 minutes, shown as 04:00, of absence on the 11th with no justification.
    faulty[10].m_srvAssenze = CHour(240);
    // Compute rederives the month's totals after the edits.
    faulty.Compute();
    testing_support::SaveMonth(m_dir.path(), faulty);
  }
  QString Clean() const { return m_dir.filePath("clean/2024_03.tpx"); }
  // Same file name as the clean month, but in the root next to February.
  QString Faulty() const { return m_dir.filePath("2024_03.tpx"); }

  QTemporaryDir m_dir;
  CHour m_feb;
};

TEST_F(CheckCommandTest, a_month_ready_to_go_out_exits_0) {
  const TempexRun plain = RunTempex({"check", Clean()});
  EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
  EXPECT_EQ(plain.out, "Nothing found: the month is ready to go out.\n");
  EXPECT_TRUE(plain.err.isEmpty());

  const TempexRun json = RunTempex({"check", Clean(), "--json"});
  EXPECT_EQ(json.exitCode, 0);
  const QJsonObject doc = QJsonDocument::fromJson(json.out.toUtf8()).object();
  // The JSON echoes the file path exactly as it was given.
  EXPECT_EQ(doc["file"].toString(), Clean());
  ASSERT_TRUE(doc["findings"].isArray());
  EXPECT_TRUE(doc["findings"].toArray().isEmpty());
}

TEST_F(CheckCommandTest, findings_exit_1_the_months_first_then_the_days_in_order) {
  const TempexRun plain = RunTempex({"check", Faulty()});
  EXPECT_EQ(plain.exitCode, 1) << plain.err.toStdString();
  const QString chain =
      QStringLiteral("the balance carried in (%1) differs from the balance 2024_02.tpx carried out (%2)")
          .arg(CHour(m_feb.GetMinutes() + 90).Format(), m_feb.Format());
  const QStringList lines = {
      "month   no-name                  the month has no name: the forms and the mail need it",
      "month   balance-chain            " + chain,
      "day 5   unpaired-stamps          the stamps do not pair up into entries and exits: 08:00 P12:30 13:00",
      "day 11  to-justify               no justification yet: absence 04:00",
  };
  // Each line pads the place to 8 characters and the kind to 25, so the message starts at column
  // 33: "month   " is 8 and "no-name" plus 18 spaces is 25.
  EXPECT_EQ(plain.out, lines.join('\n') + '\n');

  // --json is accepted before the file as well as after it.
  const TempexRun json = RunTempex({"check", "--json", Faulty()});
  EXPECT_EQ(json.exitCode, 1);
  QJsonParseError error;
  const QJsonObject doc = QJsonDocument::fromJson(json.out.toUtf8(), &error).object();
  // Checking the parse error first makes broken output fail with the text shown.
  ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
  EXPECT_EQ(doc["file"].toString(), Faulty());
  const QJsonArray findings = doc["findings"].toArray();
  ASSERT_EQ(findings.size(), 4);
  // Findings about the month carry a null day; day findings carry the day number.
  const QJsonObject want[] = {
      {{"day", QJsonValue::Null}, {"kind", "no-name"}, {"message", lines[0].mid(33)}},
      {{"day", QJsonValue::Null}, {"kind", "balance-chain"}, {"message", chain}},
      {{"day", 5}, {"kind", "unpaired-stamps"}, {"message", lines[2].mid(33)}},
      {{"day", 11}, {"kind", "to-justify"}, {"message", "no justification yet: absence 04:00"}},
  };
  // Whole objects are compared, so any missing or extra key fails.
  for (int i = 0; i < findings.size(); ++i)
    EXPECT_EQ(findings[i].toObject(), want[i]) << QJsonDocument(findings[i].toObject()).toJson().toStdString();
}

TEST_F(CheckCommandTest, a_file_that_cannot_be_checked_exits_2_and_says_why) {
  const QString foreign = m_dir.filePath("notes.tpx");
  {
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a month file at all");
  }
  const QString cut = m_dir.filePath("cut.tpx");
  {
    QFile f(cut);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first 200 bytes of a serialized month make a file that begins like a month but is cut
    // short.
    f.write(model::SerializeMonth(testing_support::MakeMonth(2024, 3, 31, std::nullopt)).left(200));
  }
  struct Case {
    QStringList args;
    const char* stderrHas;
  };
  // Every case must exit 2 with the "tempex check: " prefix on stderr and nothing on stdout:
  // unknown content, a cut file, a path that does not exist, no file, two files and an unknown
  // option.
  const Case cases[] = {
      {{"check", foreign}, "Invalid File type or Invalid File version"},
      {{"check", "--json", cut}, "damaged"},
      {{"check", m_dir.filePath("missing.tpx")}, "missing.tpx"},
      {{"check"}, "expected one FILE"},
      {{"check", Clean(), Faulty()}, "expected one FILE"},
      {{"check", "--bogus", Clean()}, "bogus"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const TempexRun run = RunTempex(c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.startsWith("tempex check: ")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.stderrHas)) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
  }

  // Help exits 0 and prints on stdout, listing the three exit statuses.
  const TempexRun help = RunTempex({"check", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: tempex check FILE [--json]")) << help.out.toStdString();
  EXPECT_TRUE(help.out.contains("Exit status: 0 nothing found, 1 findings, 2 the file cannot be checked"));
  // The top-level help lists check with the other commands.
  EXPECT_TRUE(RunTempex({"--help"}).out.contains("  check ")) << "listed with the other commands";
}

}  // namespace
