// tempex import --merge end to end: a month sent again by the server merged into
// the month the user corrected since the import.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "model/ctempex.h"
#include "model/monthfile.h"
#include "platform/ui.h"
#include "support/files.h"
#include "support/pages.h"
#include "support/run.h"
#include "support/tempsettings.h"

namespace {

using testing_support::ReadFile;
using testing_support::RunTempex;
using testing_support::TempexRun;

// A load failure marks the test failed but still returns the (possibly empty) month.
model::CTempex Load(const QString& path) {
  model::CTempex month;
  platform::ScriptedUi ui;
  EXPECT_EQ(model::LoadMonthFile(path, month, ui), model::MonthFileResult::Ok) << path.toStdString();
  return month;
}

// Day is 1-based, so day 5 reads month[4][0]. The result is formatted with two-digit hours, e.g.
// "08:05".
QString FirstStamp(const model::CTempex& month, int day) { return month[day - 1][0].Format(); }

// SetUp imports the unchanged March page, and that import is the first version in the month's
// history. With the set command and a merge on top, a history holds three versions.
class MergeCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pages.IsValid());
    folder = pages.Dir() + "/months";
    ASSERT_TRUE(QDir().mkpath(folder));
    // An empty map gives the March fixture unchanged.
    march = Page("march", {});
    ASSERT_FALSE(march.isEmpty()) << pages.LastError().toStdString();
    const TempexRun imported = RunTempex({"import", march, "--folder", folder});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
  }

  // The March fixture with some days' first stamp changed, as the office
  // corrects the server's month.
  QString Page(const QString& name, const std::map<int, QString>& firstStamps) {
    QJsonObject month =
        QJsonDocument::fromJson(ReadFile(QStringLiteral(TEMPEX_FIXTURES_DIR "/attendance/rossi-2024-03.json")))
            .object();
    QJsonArray days = month["days"].toArray();
    for (qsizetype i = 0; i < days.size(); ++i) {
      QJsonObject day = days[i].toObject();
      // Days are matched by their "day" number, not their position in the array.
      const auto it = firstStamps.find(day["day"].toInt());
      if (it == firstStamps.end()) continue;
      QJsonArray stamps = day["stamps"].toArray();
      // With {6, "8:00"} day 6's first stamp becomes "8:00", which loads back as "08:00".
      stamps[0] = it->second;
      day["stamps"] = stamps;
      days[i] = day;
    }
    month["days"] = days;
    // The page is written under the given name and its path returned. An empty path means failure,
    // as SetUp's check with LastError shows.
    return pages.Page(name, QJsonDocument(month).toJson());
  }

  QString File() const { return folder + "/2024_03.tpx"; }

  TempexRun Merge(const QString& page, const QStringList& more = {}) {
    return RunTempex(QStringList{"import", page, "--merge", "--folder", folder} + more);
  }
  // Output that is not JSON gives an empty object, so the later checks fail instead of crashing.
  static QJsonObject Json(const TempexRun& run) { return QJsonDocument::fromJson(run.out.toUtf8()).object(); }
  static std::vector<int> Days(const QJsonValue& list) {
    std::vector<int> days;
    for (const QJsonValue& v : list.toArray()) days.push_back(v.toInt());
    return days;
  }

  testing_support::TempSettings settings;  // the history lives in the test's own state folder
  PageMaker pages;
  QString folder, march;
};

TEST_F(MergeCommandTest, takes_the_servers_changes_and_keeps_the_users) {
  // The user changes day 5 and the server page changes day 6, so the two sides do not overlap.
  ASSERT_EQ(RunTempex({"set", File(), "5", "ent1", "8:05"}).exitCode, 0);
  const QString changed = Page("changed", {{6, "8:00"}});
  const TempexRun run = Merge(changed, {"--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonObject json = Json(run);
  EXPECT_EQ(json["file"].toString(), File());
  EXPECT_EQ(Days(json["taken"]), std::vector<int>{6});
  EXPECT_EQ(Days(json["kept"]), std::vector<int>{5});
  EXPECT_TRUE(json["conflicts"].toArray().isEmpty());

  const model::CTempex merged = Load(File());
  EXPECT_EQ(FirstStamp(merged, 5), "08:05");
  EXPECT_EQ(FirstStamp(merged, 6), "08:00");
  // Computed as an import computes: the balance follows the new stamps.
  model::CTempex recomputed = merged;
  recomputed.Compute();
  EXPECT_EQ(recomputed.m_totSaldo, merged.m_totSaldo);

  const TempexRun history = RunTempex({"history", File(), "--json"});
  const QJsonArray versions = Json(history)["versions"].toArray();
  // Versions are listed newest first: the import, the set and then the merge.
  ASSERT_EQ(versions.size(), 3);
  EXPECT_EQ(versions[0].toObject()["reason"].toString(), "merge");
}

// A part both sides changed differently is settled by --prefer, reported and
// exits 4; the user's choice then survives the next merge of the same month.
TEST_F(MergeCommandTest, a_conflict_is_settled_by_prefer_and_the_choice_lasts) {
  // Both sides change day 5's first stamp, the user to 8:05 and the server to 7:50, which makes a
  // conflict.
  const QString conflicting = Page("conflicting", {{5, "7:50"}});
  struct Case {
    const char* prefer;
    const char* stamp;
  } cases[] = {{"mine", "08:05"}, {"server", "07:50"}};
  for (const Case& c : cases) {
    // A month file of its own for each case, imported and corrected.
    const QString file = folder + "/" + c.prefer + ".tpx";
    ASSERT_EQ(RunTempex({"import", march, "--folder", folder, "-o", file}).exitCode, 0);
    ASSERT_EQ(RunTempex({"set", file, "5", "ent1", "8:05"}).exitCode, 0);
    const TempexRun run = Merge(conflicting, {"-o", file, "--json", "--prefer", c.prefer});
    // Exit 4 reports the conflict even though --prefer settled it.
    EXPECT_EQ(run.exitCode, 4) << c.prefer << run.err.toStdString();
    const QJsonArray conflicts = Json(run)["conflicts"].toArray();
    ASSERT_EQ(conflicts.size(), 1) << run.out.toStdString();
    const QJsonObject conflict = conflicts[0].toObject();
    EXPECT_EQ(conflict["day"].toInt(), 5);
    EXPECT_EQ(conflict["parts"].toArray(), QJsonArray{"stamps"});
    EXPECT_TRUE(conflict["mine"].toObject()["stamps"].toString().startsWith("08:05"));
    EXPECT_TRUE(conflict["server"].toObject()["stamps"].toString().startsWith("07:50"));
    EXPECT_EQ(conflict["chosen"].toString(), c.prefer);
    EXPECT_EQ(FirstStamp(Load(file), 5), c.stamp) << c.prefer;

    // The same page again: the server changed nothing since, so what the
    // user settled on stays, whichever side it came from and whatever
    // --prefer says now.
    const TempexRun again = Merge(conflicting, {"-o", file, "--json", "--prefer", "server"});
    EXPECT_EQ(again.exitCode, 0) << again.out.toStdString();
    EXPECT_TRUE(Json(again)["conflicts"].toArray().isEmpty());
    EXPECT_EQ(FirstStamp(Load(file), 5), c.stamp) << c.prefer;
  }
}

TEST_F(MergeCommandTest, without_a_base_every_difference_is_a_conflict) {
  // Deleting the history leaves the merge no common base to compare both sides with.
  ASSERT_TRUE(QDir(settings.StateHome() + "/tempex/history").removeRecursively());
  const TempexRun run = Merge(Page("changed", {{6, "8:00"}}));
  EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("every difference is a conflict")) << run.out.toStdString();
  // The table row shows day 6's stamps, the file's 08:09 against the server's 08:00, and the
  // choice "mine", which the file keeps.
  EXPECT_TRUE(run.out.contains(QRegularExpression(R"(\n  6 +stamps +08:09 \S+ \S+ \S+ +08:00 .* mine\n)")))
      << run.out.toStdString();
  EXPECT_EQ(FirstStamp(Load(File()), 6), "08:09");
}

// Refused: exit 1, and the file byte for byte as it was, with no new version.
TEST_F(MergeCommandTest, refuses_another_person_another_month_and_an_unreadable_page) {
  const QString other = pages.FixturePage("damico", "damico-2024-03.json");
  const QString february = pages.FixturePage("february", "rossi-2024-02.json");
  // The same March fixture made unreadable by dropping the label of day 5.
  const QString broken = pages.FixturePage("broken", "rossi-2024-03.json", {"--drop-label", "5"});
  ASSERT_FALSE(other.isEmpty() || february.isEmpty() || broken.isEmpty());
  ASSERT_EQ(RunTempex({"set", File(), "5", "ent1", "8:05"}).exitCode, 0);
  const QByteArray before = ReadFile(File());
  struct Case {
    QStringList args;
    const char* said;
  } cases[] = {
      {{other}, "ROSSI MARIO's month, the page D'AMICO GIULIA's"},
      {{february, "-o", File()}, "holds 03/2024, the page 02/2024"},
      {{broken}, "Error on CTempex::ReadError() day=5"},
      {{pages.Dir() + "/none.htm"}, "File not found"},
  };
  for (const Case& c : cases) {
    const TempexRun run = RunTempex(QStringList{"import"} + c.args + QStringList{"--merge", "--folder", folder});
    EXPECT_EQ(run.exitCode, 1) << c.args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
    EXPECT_EQ(ReadFile(File()), before) << c.args.join(' ').toStdString();
  }
  // Still the two versions from SetUp's import and the set; no refused merge added one.
  EXPECT_EQ(Json(RunTempex({"history", File(), "--json"}))["versions"].toArray().size(), 2);
}

TEST_F(MergeCommandTest, wrong_usage_exits_2) {
  // Exit 2 for each case: an unknown --prefer value; --prefer, or --json, given to an import
  // without --merge; and --merge combined with --force.
  const QStringList cases[] = {
      {"--merge", "--prefer", "both"},
      {"--prefer", "mine"},
      {"--json"},
      {"--merge", "--force"},
  };
  for (const QStringList& args : cases)
    EXPECT_EQ(RunTempex(QStringList{"import", march} + args).exitCode, 2) << args.join(' ').toStdString();
}

}  // namespace
