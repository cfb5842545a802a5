// The window's document re-importing over the user's work: Merge (the default),
// Replace or Cancel; the merge's conflicts asked side by side; one undoable
// change; and the same month as `tempex fetch` + `tempex import --merge`.

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/document.h"
#include "app/monthhistory.h"
#include "model/monthfile.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "support/fakeserver.h"
#include "support/files.h"
#include "support/pages.h"
#include "support/protectedpassword.h"
#include "support/run.h"
#include "support/scriptedreview.h"
#include "support/tempsettings.h"

namespace {

using app::CTempex_ZUNKDoc;
using testing_support::ReadFile;
using testing_support::WriteFile;
using namespace std::chrono_literals;

// The March fixture of ROSSI MARIO with some days' first stamp changed.
QByteArray MarchJson(const std::map<int, QString>& firstStamps, const QString& name = "ROSSI MARIO") {
  QJsonObject month =
      QJsonDocument::fromJson(ReadFile(QStringLiteral(TEMPEX_FIXTURES_DIR "/attendance/rossi-2024-03.json"))).object();
  month["name"] = name;
  QJsonArray days = month["days"].toArray();
  for (qsizetype i = 0; i < days.size(); ++i) {
    QJsonObject day = days[i].toObject();
    const auto it = firstStamps.find(day["day"].toInt());
    if (it == firstStamps.end()) continue;
    QJsonArray stamps = day["stamps"].toArray();
    stamps[0] = it->second;
    day["stamps"] = stamps;
    days[i] = day;
  }
  month["days"] = days;
  return QJsonDocument(month).toJson();
}

QString FirstStamp(const model::CTempex& month, int day) { return month[day - 1][0].Format(); }

class DocumentMergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pages.IsValid());
    platform::WriteSetting(platform::StringSetting::PATH, settings.Path());
    // Imported, then corrected by the user: 08:05 on the 5th.
    const QString first = pages.Page("first", MarchJson({}));
    ASSERT_EQ(testing_support::RunTempex({"import", first}).exitCode, 0);
    ASSERT_EQ(testing_support::RunTempex({"set", File(), "5", "ent1", "8:05"}).exitCode, 0);
    ASSERT_TRUE(doc.OnOpenDocument(File()));
  }
  QString File() const { return settings.Path() + "/2024_03.tpx"; }

  void ImportPage(const QString& page) {
    ui.QueuePath(page);
    doc.OnImportHtml();
    ASSERT_TRUE(doc.WaitForWorker(30s));
    doc.StopWorker();
  }

  testing_support::TempSettings settings;
  PageMaker pages;
  platform::ScriptedUi ui;
  reviewtest::ScriptedReviewHost review{ui};
  CTempex_ZUNKDoc doc{ui, review};
};

TEST_F(DocumentMergeTest, merge_replace_or_cancel_over_the_users_work) {
  const QString changed = pages.Page("changed", MarchJson({{6, "8:00"}}));
  const QByteArray before = model::SerializeMonth(doc.Month());
  struct Case {
    const char* name;
    int answer;  // the button: 0 Merge, 1 Replace, 2 Cancel; -1 Enter
    const char* day5;
    const char* day6;
    bool changedMonth;
  } cases[] = {
      {"Enter merges", -1, "08:05", "08:00", true},
      {"Merge", 0, "08:05", "08:00", true},
      {"Replace drops the correction", 1, "07:55", "08:00", true},
      {"Cancel keeps the month", 2, "08:05", "08:09", false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(doc.OnOpenDocument(File()));
    ui.Clear();
    if (c.answer >= 0) ui.QueueAnswer(c.answer);
    ImportPage(changed);
    const auto asked = ui.Messages();
    ASSERT_FALSE(asked.empty()) << c.name;
    EXPECT_TRUE(asked.front().text.startsWith("2024_03.tpx holds your own entries")) << c.name;
    EXPECT_TRUE(asked.front().text.endsWith("[Merge|Replace|Cancel]")) << asked.front().text.toStdString();
    EXPECT_EQ(asked.front().defaultAnswer, 0) << "Merge is the default";
    EXPECT_EQ(FirstStamp(doc.Month(), 5), c.day5) << c.name;
    EXPECT_EQ(FirstStamp(doc.Month(), 6), c.day6) << c.name;
    EXPECT_EQ(doc.IsModified(), c.changedMonth) << c.name;
    EXPECT_TRUE(ui.ConflictsAsked().empty()) << "the server and the user changed different days";
    if (!c.changedMonth) continue;
    // One undoable change, named after what it was.
    EXPECT_EQ(doc.UndoLabel(), c.answer == 1 ? "import of March 2024" : "merge of March 2024") << c.name;
    doc.Undo();
    EXPECT_EQ(model::SerializeMonth(doc.Month()), before) << c.name;
  }
}

// The conflicts go to the user side by side with the base, a choice each;
// cancelling them cancels the merge.
TEST_F(DocumentMergeTest, conflicts_are_asked_side_by_side_and_applied_as_chosen) {
  const QString conflicting = pages.Page("conflicting", MarchJson({{5, "7:50"}, {6, "8:00"}}));
  struct Case {
    std::optional<std::vector<bool>> choices;
    const char* day5;
    const char* day6;
  } cases[] = {
      {std::vector<bool>{false}, "08:05", "08:00"},
      {std::vector<bool>{true}, "07:50", "08:00"},
      {std::nullopt, "08:05", "08:09"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(doc.OnOpenDocument(File()));
    ui.Clear();
    ui.QueueConflictChoices(c.choices);
    ImportPage(conflicting);
    const auto asked = ui.ConflictsAsked();
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_EQ(asked[0].size(), 1u);
    const platform::ConflictQuestion& q = asked[0][0];
    EXPECT_EQ(q.label, "5 Marzo (MAR)");
    EXPECT_TRUE(q.mine.startsWith("stamps: 08:05")) << q.mine.toStdString();
    EXPECT_TRUE(q.server.startsWith("stamps: 07:50")) << q.server.toStdString();
    EXPECT_TRUE(q.base.startsWith("stamps: 07:55")) << q.base.toStdString();
    EXPECT_FALSE(q.takeServer) << "mine is proposed";
    EXPECT_EQ(FirstStamp(doc.Month(), 5), c.day5);
    EXPECT_EQ(FirstStamp(doc.Month(), 6), c.day6);
  }
}

// Saved, a merge is a "merge" version whose base is the server's month: the
// same page merged again finds nothing new and asks nothing.
TEST_F(DocumentMergeTest, the_saved_merge_is_the_base_of_the_next) {
  const QString conflicting = pages.Page("conflicting", MarchJson({{5, "7:50"}}));
  ImportPage(conflicting);
  ASSERT_EQ(ui.ConflictsAsked().size(), 1u);
  ASSERT_TRUE(doc.DoSave());
  const auto versions = app::MonthHistory().List(File());
  ASSERT_FALSE(versions.empty());
  EXPECT_EQ(versions.front().reason, app::HistoryReason::Merge);

  ui.Clear();
  ImportPage(conflicting);
  EXPECT_TRUE(ui.ConflictsAsked().empty());
  EXPECT_EQ(FirstStamp(doc.Month(), 5), "08:05");
}

// The merge undone and done again, then saved, is still a merge with the
// server's month as its base; the month it replaced saves as a plain save.
TEST_F(DocumentMergeTest, the_save_reason_follows_undo_and_redo) {
  const QString conflicting = pages.Page("conflicting", MarchJson({{5, "7:50"}}));
  ImportPage(conflicting);
  ASSERT_EQ(doc.UndoLabel(), "merge of March 2024");
  doc.Undo();
  EXPECT_EQ(doc.SaveReason(), app::HistoryReason::Save);
  doc.Redo();
  EXPECT_EQ(doc.SaveReason(), app::HistoryReason::Merge);
  ASSERT_TRUE(doc.DoSave());
  EXPECT_EQ(app::MonthHistory().List(File()).front().reason, app::HistoryReason::Merge);
  ui.Clear();
  ImportPage(conflicting);
  EXPECT_TRUE(ui.ConflictsAsked().empty()) << "the redone merge's base was kept";
}

// File > History's restore: one undoable change, saved as "restore".
TEST_F(DocumentMergeTest, a_restored_version_is_one_undoable_change) {
  const auto versions = app::MonthHistory().List(File());
  ASSERT_EQ(versions.size(), 2u);  // set, import
  const QByteArray now = model::SerializeMonth(doc.Month());
  ASSERT_TRUE(doc.RestoreVersion(versions[1].id));
  EXPECT_EQ(FirstStamp(doc.Month(), 5), "07:55");
  EXPECT_TRUE(doc.IsModified());
  doc.Undo();
  EXPECT_EQ(model::SerializeMonth(doc.Month()), now);
  doc.Redo();
  ASSERT_TRUE(doc.DoSave());
  EXPECT_EQ(app::MonthHistory().List(File()).front().reason, app::HistoryReason::Restore);
  // Undone, the restore is not what the next save records.
  doc.Undo();
  ASSERT_TRUE(doc.DoSave());
  EXPECT_EQ(app::MonthHistory().List(File()).front().reason, app::HistoryReason::Save);

  ui.Clear();
  EXPECT_FALSE(doc.RestoreVersion("20990101-000000-000"));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_TRUE(ui.Messages()[0].text.startsWith("Cannot restore")) << ui.Messages()[0].text.toStdString();
}

// Import Web in the window and `tempex fetch` + `tempex import --merge` give
// the same month, byte for byte, from the same start.
TEST(WebMergeTest, the_window_and_the_command_line_merge_to_the_same_month) {
  testing_support::TempSettings settings;
  QTemporaryDir data;
  const QString json = data.filePath("rossi-2024-03.json");
  ASSERT_TRUE(WriteFile(json, MarchJson({})));
  const QJsonObject users{
      {"users", QJsonArray{QJsonObject{{"login", "Rossi Mario"}, {"password", "pw-2024"}, {"name", "ROSSI MARIO"}}}}};
  ASSERT_TRUE(WriteFile(data.filePath("users.json"), QJsonDocument(users).toJson()));
  auto server = testing_support::FakeServer::Demo({"--data", data.path().toStdString()});
  ASSERT_GT(server->Port(), 0);
  platform::WriteSetting(platform::StringSetting::ATTENDANCE_URL, server->Url(""));
  platform::WriteSetting(platform::StringSetting::NOME, "Rossi Mario");
  ASSERT_TRUE(testing_support::StoreProtected("pw-2024", "Rossi Mario"));

  // Two folders from the same start: imported, and corrected on the 5th.
  const QString cli = settings.Path() + "/cli", window = settings.Path() + "/window";
  for (const QString& folder : {cli, window}) {
    ASSERT_TRUE(QDir().mkpath(folder));
    platform::WriteSetting(platform::StringSetting::PATH, folder);
    const auto fetched = testing_support::RunTempex({"fetch", "2024-03", "-o", folder + "/page.htm"});
    ASSERT_EQ(fetched.exitCode, 0) << fetched.err.toStdString();
    ASSERT_EQ(testing_support::RunTempex({"import", folder + "/page.htm"}).exitCode, 0);
    ASSERT_EQ(testing_support::RunTempex({"set", folder + "/2024_03.tpx", "5", "ent1", "8:05"}).exitCode, 0);
  }
  // The office corrects the 6th and, differently, the 5th.
  ASSERT_TRUE(WriteFile(json, MarchJson({{5, "7:50"}, {6, "8:00"}})));

  platform::WriteSetting(platform::StringSetting::PATH, cli);
  ASSERT_EQ(testing_support::RunTempex({"fetch", "2024-03", "-o", cli + "/again.htm", "--force"}).exitCode, 0);
  const auto merged = testing_support::RunTempex({"import", cli + "/again.htm", "--merge"});
  ASSERT_EQ(merged.exitCode, 4) << merged.err.toStdString() << merged.out.toStdString();

  platform::WriteSetting(platform::StringSetting::PATH, window);
  platform::ScriptedUi ui;
  reviewtest::ScriptedReviewHost review{ui};
  CTempex_ZUNKDoc doc{ui, review};
  ASSERT_TRUE(doc.OnOpenDocument(window + "/2024_03.tpx"));
  ui.QueueMonth(QDate(2024, 3, 1));
  doc.OnImportWeb();
  ASSERT_TRUE(doc.WaitForWorker(30s));
  doc.StopWorker();
  ASSERT_EQ(ui.ConflictsAsked().size(), 1u);
  ASSERT_TRUE(doc.DoSave());

  const QByteArray fromCli = ReadFile(cli + "/2024_03.tpx");
  ASSERT_FALSE(fromCli.isEmpty());
  EXPECT_EQ(ReadFile(window + "/2024_03.tpx"), fromCli);
}

}  // namespace
