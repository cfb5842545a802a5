// `tempex import` end to end: the program run on generated pages in a folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/ctempex.h"
#include "model/monthfile.h"
#include "platform/ui.h"
#include "support/files.h"
#include "support/pages.h"
#include "support/run.h"

namespace {

using testing_support::ReadFile;
using testing_support::RunTempex;
using testing_support::TempexRun;

// Runs the program with no working folder of its own and the system environment, unless a test
// passes its own environment.
TempexRun Tempex(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  return RunTempex(args, {}, env);
}

// ScriptedUi stands in for the user, so loading never waits for input. A load that does not return
// Ok is recorded as a failure, but the month is returned either way, so the checks after it still
// run.
model::CTempex Load(const QString& path) {
  model::CTempex month;
  platform::ScriptedUi ui;
  EXPECT_EQ(model::LoadMonthFile(path, month, ui), model::MonthFileResult::Ok) << path.toStdString();
  return month;
}

// Each test gets a page folder with an empty "months" subfolder, and February and March pages
// generated from fixtures; March is generated with --vary.
class ImportCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pages.IsValid());
    folder = pages.Dir() + "/months";
    ASSERT_TRUE(QDir().mkpath(folder));
    february = pages.FixturePage("february", "rossi-2024-02.json");
    march = pages.FixturePage("march", "rossi-2024-03.json", {"--vary", "--seed", "9"});
    ASSERT_FALSE(february.isEmpty());
    ASSERT_FALSE(march.isEmpty());
  }

  PageMaker pages;
  QString folder, february, march;
};

TEST_F(ImportCommandTest, carries_the_previous_months_balance_and_lists_days_to_review) {
  // February is imported first, so that March can carry its balance.
  const TempexRun feb = Tempex({"import", february, "--folder", folder});
  ASSERT_EQ(feb.exitCode, 0) << feb.err.toStdString();
  // No January in the folder: said, and the import goes on.
  EXPECT_TRUE(feb.err.contains("2024_01.tpx")) << feb.err.toStdString();
  const model::CTempex saved = Load(folder + "/2024_02.tpx");
  ASSERT_TRUE(saved.m_saldoSucc.IsSet());
  // With no January file there is nothing to carry in, so February has no previous balance but
  // does compute its own.
  EXPECT_FALSE(saved.m_saldoPrec.IsSet());

  const TempexRun mar = Tempex({"import", march, "--folder", folder});
  ASSERT_EQ(mar.exitCode, 0) << mar.err.toStdString();
  // February is now present, so March warns about nothing.
  EXPECT_TRUE(mar.err.isEmpty()) << mar.err.toStdString();
  const model::CTempex month = Load(folder + "/2024_03.tpx");
  EXPECT_EQ(month.m_strNome, "ROSSI MARIO");
  EXPECT_EQ(month.GetSize(), 31);
  EXPECT_EQ(month.m_saldoPrec.GetMinutes(), saved.m_saldoSucc.GetMinutes());
  // The balance carried out is the month's total plus the balance carried in; for example, a total
  // of -30 and 90 carried in give 60.
  EXPECT_EQ(month.m_saldoSucc.GetMinutes(), (month.m_totSaldo + month.m_saldoPrec).GetMinutes());

  EXPECT_TRUE(mar.out.contains("Days that need a justification:")) << mar.out.toStdString();
  // Days are listed as their number right-aligned in four columns, then the weekday; day 5 must
  // not appear in the list.
  for (const char* line : {"   4 LUN", "  25 LUN", "  29 VEN"})
    EXPECT_TRUE(mar.out.contains(line)) << line << "\n" << mar.out.toStdString();
  EXPECT_FALSE(mar.out.contains("   5 MAR")) << mar.out.toStdString();
}

TEST_F(ImportCommandTest, never_replaces_a_month_file_without_force) {
  ASSERT_EQ(Tempex({"import", march, "--folder", folder}).exitCode, 0);
  const QString path = folder + "/2024_03.tpx";
  // The user's correction, which a new import must not lose silently.
  model::CTempex corrected = Load(path);
  // The correction is saved through the model, as the program itself would save it.
  corrected.m_straordinario = model::CHour(240);
  ASSERT_EQ(model::SaveMonthFile(path, corrected), model::MonthFileResult::Ok);
  const QByteArray before = ReadFile(path);

  const TempexRun again = Tempex({"import", march, "--folder", folder});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_TRUE(again.err.contains("--force")) << again.err.toStdString();
  // Without --force the import exits with 1 and leaves the corrected file byte for byte as it was.
  EXPECT_EQ(ReadFile(path), before);

  const TempexRun forced = Tempex({"import", march, "--folder", folder, "--force"});
  EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
  // A forced import writes the page's month over the whole file, so the correction is gone.
  EXPECT_FALSE(Load(path).m_straordinario.IsSet());
}

TEST_F(ImportCommandTest, writes_where_output_says) {
  const QString out = pages.Dir() + "/elsewhere.tpx";
  // With -o the month goes to the given path, and nothing is written into --folder.
  const TempexRun r = Tempex({"import", march, "-o", out, "--folder", folder});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(Load(out).GetMonth(), 3);
  EXPECT_FALSE(QFileInfo::exists(folder + "/2024_03.tpx"));
}

TEST_F(ImportCommandTest, a_broken_page_fails_with_the_readers_message_and_writes_nothing) {
  // A page whose day 5 lost its label must fail with the reader's exact message, on a single line,
  // and write no month file.
  const QString broken = pages.FixturePage("broken", "rossi-2024-03.json", {"--drop-label", "5"});
  const TempexRun r = Tempex({"import", broken, "--folder", folder});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "tempex import: Error on CTempex::ReadError() day=5\n");
  EXPECT_FALSE(QFileInfo::exists(folder + "/2024_03.tpx"));

  const TempexRun missing = Tempex({"import", pages.Dir() + "/none.htm", "--folder", folder});
  EXPECT_EQ(missing.exitCode, 1);
  // A missing page is reported with its path after this prefix.
  EXPECT_TRUE(missing.err.startsWith("tempex import: File not found: ")) << missing.err.toStdString();
}

TEST_F(ImportCommandTest, wrong_usage_exits_2) {
  // Exits with 2 for no page, for two pages, for an unknown option, and for --folder with no value
  // after it; --help exits with 0.
  for (const QStringList& args : {QStringList{"import"}, QStringList{"import", march, february},
                                  QStringList{"import", march, "--bogus"}, QStringList{"import", march, "--folder"}}) {
    const TempexRun r = Tempex(args);
    EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
  }
  EXPECT_EQ(Tempex({"import", "--help"}).exitCode, 0);
}

}  // namespace

namespace {

TEST_F(ImportCommandTest, show_reads_a_page_as_it_would_import) {
  // `show` reads a page as import would and prints the month as JSON, without writing a month
  // file.
  const TempexRun r = Tempex({"show", march, "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject month = QJsonDocument::fromJson(r.out.toUtf8()).object();
  EXPECT_EQ(month["name"].toString(), "ROSSI MARIO");
  EXPECT_EQ(month["month"].toInt(), 3);
  const QJsonArray days = month["days"].toArray();
  ASSERT_EQ(days.size(), 31);
  EXPECT_EQ(days[4]["stamps"].toArray()[1].toObject()["flags"].toInteger(), 0x80000003LL);
  // A number here shows that show computes the balances, not only the stamps.
  EXPECT_TRUE(month["totSaldo"].isDouble());  // computed

  // A page cut inside day 3 fails, and the error names that day.
  const QString broken = pages.FixturePage("broken", "rossi-2024-03.json", {"--cut-in-day", "3"});
  const TempexRun cut = Tempex({"show", broken});
  EXPECT_EQ(cut.exitCode, 1);
  EXPECT_TRUE(cut.err.contains("day=3")) << cut.err.toStdString();
}

}  // namespace

namespace {

// January carries in December of the year before.
TEST_F(ImportCommandTest, january_carries_the_previous_years_december) {
  // Each page holds one day of its month; the folder holds no other month file.
  const QString december = pages.Page(
      "december",
      R"({"name": "ROSSI MARIO", "year": 2023, "month": 12, "days": [{"day": 4, "stamps": ["8:00", "17:00"]}]})");
  const QString january = pages.Page(
      "january",
      R"({"name": "ROSSI MARIO", "year": 2024, "month": 1, "days": [{"day": 2, "stamps": ["8:00", "15:12"]}]})");
  ASSERT_FALSE(december.isEmpty());
  ASSERT_FALSE(january.isEmpty());
  ASSERT_EQ(Tempex({"import", december, "--folder", folder}).exitCode, 0);
  const TempexRun r = Tempex({"import", january, "--folder", folder});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // December's file exists, so January has nothing to warn about across the change of year.
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  const std::int32_t carried = Load(folder + "/2023_12.tpx").m_saldoSucc.GetMinutes();
  // Guards against both months being unset, which would make the next comparison pass for the
  // wrong reason.
  ASSERT_NE(carried, model::HOUR_NONE);
  EXPECT_EQ(Load(folder + "/2024_01.tpx").m_saldoPrec.GetMinutes(), carried);
}

}  // namespace

namespace {

// Without --folder the month files live in the PATH setting's folder.
TEST_F(ImportCommandTest, the_path_setting_is_the_default_folder) {
  // The XDG folders point under the page folder, so the settings that `config` writes and that
  // import reads belong to this test alone.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", pages.Dir() + "/config");
  env.insert("XDG_DATA_HOME", pages.Dir() + "/data");
  // PATH now names the folder, so the imports below need no --folder.
  ASSERT_EQ(Tempex({"config", "PATH", folder}, env).exitCode, 0);
  ASSERT_EQ(Tempex({"import", february}, env).exitCode, 0);
  const TempexRun r = Tempex({"import", march}, env);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(Load(folder + "/2024_03.tpx").m_saldoPrec.GetMinutes(),
            Load(folder + "/2024_02.tpx").m_saldoSucc.GetMinutes());
}

}  // namespace
