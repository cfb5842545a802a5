// The history of month files: what each write keeps, what the store reads back,
// and what it lets go.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include "app/document.h"
#include "app/monthhistory.h"
#include "model/ctempex.h"
#include "model/giustifdlg.h"
#include "model/monthfile.h"
#include "model/reviewhost.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "support/files.h"
#include "support/tempsettings.h"

namespace {

using app::HistoryReason;
using app::MonthHistory;
using testing_support::ReadFile;
using testing_support::WriteFile;

model::CTempex Month(const char* name, int overtimeMinutes = 0) {
  model::CTempex month;
  month.Add(model::CDay(2024, 4, 1));
  month.m_strNome = QString::fromLatin1(name);
  if (overtimeMinutes) month.m_straordinario = model::CHour(overtimeMinutes);
  return month;
}

std::vector<QString> Reasons(const std::vector<MonthHistory::Version>& versions) {
  std::vector<QString> names;
  for (const auto& v : versions) names.push_back(app::ReasonName(v.reason));
  return names;
}

class MonthHistoryTest : public ::testing::Test {
 protected:
  QString File() const { return settings.Path() + "/2024_04.tpx"; }
  testing_support::TempSettings settings;
  MonthHistory history;  // under the test's XDG_STATE_HOME
};

TEST_F(MonthHistoryTest, lives_under_the_state_folder_keyed_by_the_absolute_path) {
  EXPECT_EQ(history.Folder(), settings.StateHome() + "/tempex/history");
  // A relative name and the absolute one are the same month file.
  QDir::setCurrent(settings.Path());
  EXPECT_EQ(history.MonthFolder("2024_04.tpx"), history.MonthFolder(File()));
  EXPECT_NE(history.MonthFolder(File()), history.MonthFolder(settings.Path() + "/other/2024_04.tpx"));

  ASSERT_TRUE(app::WriteMonthFile(File(), Month("ROSSI"), {HistoryReason::New, nullptr}).Saved());
  const auto versions = history.List(File());
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(ReadFile(versions[0].file), ReadFile(File()));
  EXPECT_EQ(versions[0].bytes, QFileInfo(File()).size());
  EXPECT_EQ(ReadFile(history.MonthFolder(File()) + "/path"), File().toUtf8());
  // Only the owner reads a month.
  EXPECT_EQ(QFile::permissions(versions[0].file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
  EXPECT_EQ(QFile::permissions(history.MonthFolder(File())) & (QFileDevice::ReadOther | QFileDevice::ExeOther), 0);
}

// Each write keeps its version, newest first; a file changed outside the
// program, or there before its history, is kept first as "found".
TEST_F(MonthHistoryTest, every_write_keeps_its_version_and_what_was_found_before_it) {
  ASSERT_TRUE(WriteFile(File(), model::SerializeMonth(Month("BEFORE"))));
  ASSERT_TRUE(app::WriteMonthFile(File(), Month("ROSSI"), {HistoryReason::Import, nullptr}).Saved());
  ASSERT_TRUE(app::WriteMonthFile(File(), Month("ROSSI", 60), {HistoryReason::Save, nullptr}).Saved());
  EXPECT_EQ(Reasons(history.List(File())), (std::vector<QString>{"save", "import", "found"}));

  // Written by the program again: nothing found.
  ASSERT_TRUE(app::WriteMonthFile(File(), Month("ROSSI", 90), {HistoryReason::Set, nullptr}).Saved());
  EXPECT_EQ(history.List(File()).size(), 4u);

  const QByteArray outside = model::SerializeMonth(Month("EDITED"));
  ASSERT_TRUE(WriteFile(File(), outside));
  ASSERT_TRUE(app::WriteMonthFile(File(), Month("ROSSI", 120), {HistoryReason::Save, nullptr}).Saved());
  const auto versions = history.List(File());
  EXPECT_EQ(Reasons(versions), (std::vector<QString>{"save", "found", "set", "save", "import", "found"}));
  EXPECT_EQ(ReadFile(versions[1].file), outside);
  for (std::size_t i = 1; i < versions.size(); ++i) EXPECT_GT(versions[i - 1].id, versions[i].id);
}

TEST_F(MonthHistoryTest, a_failed_write_keeps_no_version) {
  const QString missing = settings.Path() + "/no/such/folder/2024_04.tpx";
  const app::MonthWriteResult r = app::WriteMonthFile(missing, Month("ROSSI"), {HistoryReason::Save, nullptr});
  EXPECT_FALSE(r.Saved());
  EXPECT_TRUE(r.error.startsWith("Cannot save")) << r.error.toStdString();
  EXPECT_TRUE(history.List(missing).empty());
}

TEST_F(MonthHistoryTest, a_history_that_cannot_be_written_leaves_the_file_saved_and_says_so) {
  const MonthHistory blocked(settings.Path() + "/blocked/history");
  ASSERT_TRUE(WriteFile(settings.Path() + "/blocked", "a file where the folder would be"));
  const app::MonthWriteResult r = app::WriteMonthFile(File(), Month("ROSSI"), {HistoryReason::Save, nullptr}, blocked);
  EXPECT_TRUE(r.Saved());
  EXPECT_TRUE(r.historyWarning.contains("not recorded")) << r.historyWarning.toStdString();
  EXPECT_EQ(ReadFile(File()), model::SerializeMonth(Month("ROSSI")));
}

// The store reads only what it wrote: other files in the folder, names that
// look almost right and unknown reasons are passed over.
TEST_F(MonthHistoryTest, the_reader_passes_over_files_that_are_not_versions) {
  ASSERT_TRUE(history.Record(File(), "one", HistoryReason::Save));
  const QString folder = history.MonthFolder(File());
  for (const char* name : {"20240101-101010-123.bogus.tpx", "20241301-101010-123.save.tpx", "2024-101010-123.save.tpx",
                           "20240101-101010-123.save.tpx.tmp-abcdef", "notes.txt", "20240101-101010-123.base.tpx"})
    ASSERT_TRUE(WriteFile(folder + "/" + name, "x")) << name;
  const auto versions = history.List(File());
  ASSERT_EQ(versions.size(), 1u);
  QByteArray bytes;
  ASSERT_TRUE(history.Read(versions[0], bytes));
  EXPECT_EQ(bytes, "one");
  EXPECT_FALSE(history.Find(File(), "20240101-101010-123"));
  EXPECT_TRUE(history.Find(File(), versions[0].id));
}

// Kept: the newest N versions, and every version of the last D days.
TEST_F(MonthHistoryTest, prune_keeps_the_newest_versions_and_the_recent_days) {
  const QDateTime now(QDate(2024, 6, 30), QTime(12, 0), QTimeZone::utc());
  const QString folder = history.MonthFolder(File());
  ASSERT_TRUE(QDir().mkpath(folder));
  // One version a day from 1 January to 30 June 2024, at noon UTC.
  for (QDate d(2024, 1, 1); d <= now.date(); d = d.addDays(1))
    ASSERT_TRUE(WriteFile(folder + "/" + d.toString("yyyyMMdd") + "-120000-000.save.tpx", "v"));
  const int all = int(history.List(File()).size());
  ASSERT_EQ(all, 182);

  struct Case {
    int versions, days;
    int kept;
  } cases[] = {
      {100, 90, 100},  // 100 newest reach further back than 90 days
      {10, 90, 91},    // 90 days before noon today and today itself
      {10, 0, 10},     // no days: the newest 10
      {1000, 0, 182},  // more versions than there are
  };
  for (const Case& c : cases) {
    MonthHistory copy(settings.Path() + QStringLiteral("/h%1-%2").arg(c.versions).arg(c.days));
    const QString to = copy.MonthFolder(File());
    ASSERT_TRUE(QDir().mkpath(to));
    for (const auto& v : history.List(File()))
      ASSERT_TRUE(QFile::copy(v.file, to + "/" + QFileInfo(v.file).fileName()));
    copy.Prune(File(), c.versions, c.days, now);
    const auto left = copy.List(File());
    EXPECT_EQ(int(left.size()), c.kept) << c.versions << " versions, " << c.days << " days";
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.front().id, "20240630-120000-000") << "the newest always stays";
  }
}

// The base of a merge is the server's month of the newest import or merge,
// never the merged month, which holds the user's corrections.
TEST_F(MonthHistoryTest, merge_base_is_the_servers_month_of_the_last_import_or_merge) {
  EXPECT_FALSE(history.MergeBase(File()));
  ASSERT_TRUE(history.Record(File(), "user", HistoryReason::New));
  EXPECT_FALSE(history.MergeBase(File())) << "never imported";

  ASSERT_TRUE(history.Record(File(), "imported", HistoryReason::Import));
  ASSERT_TRUE(history.Record(File(), "saved", HistoryReason::Save));
  EXPECT_EQ(history.MergeBase(File()), QByteArray("imported"));

  const QByteArray server = "server";
  ASSERT_TRUE(history.Record(File(), "merged", HistoryReason::Merge, &server));
  ASSERT_TRUE(history.Record(File(), "restored", HistoryReason::Restore));
  EXPECT_EQ(history.MergeBase(File()), server);
  EXPECT_FALSE(history.List(File())[1].baseFile.isEmpty());
}

// The window's document and the commands write through the one writer, each
// with its own reason.
TEST_F(MonthHistoryTest, the_document_records_each_save_with_what_brought_the_month_in) {
  platform::ScriptedUi ui;
  model::NoReviewHost review;
  app::CTempex_ZUNKDoc doc(ui, review);
  platform::WriteSetting(platform::StringSetting::PATH, settings.Path());
  doc.NewMonth(2024, 4);
  ASSERT_TRUE(doc.OnSaveDocument(File()));
  ASSERT_TRUE(doc.OnSaveDocument(File()));
  doc.SetSaveReason(HistoryReason::Restore);
  ASSERT_TRUE(doc.OnSaveDocument(File()));
  EXPECT_EQ(Reasons(history.List(File())), (std::vector<QString>{"restore", "save", "new"}));
  EXPECT_EQ(doc.SaveReason(), HistoryReason::Save);
}

}  // namespace
