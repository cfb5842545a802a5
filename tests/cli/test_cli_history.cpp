// tempex history end to end: the versions the commands leave, listed, compared
// and brought back.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "model/ctempex.h"
#include "model/monthfile.h"
#include "platform/settings.h"
#include "support/files.h"
#include "support/pages.h"
#include "support/run.h"
#include "support/tempsettings.h"

namespace {

using testing_support::ReadFile;
using testing_support::RunTempex;
using testing_support::TempexRun;

// One entry of `history --json`: its id, its time in UTC with milliseconds, the command that wrote
// it, and its size. The size is -1 when the field is missing.
struct Listed {
  QString id, time, reason;
  qint64 bytes;
};

// Month files live in the folder of the PATH setting. Every test starts from a month 2024-04 made
// by `new`, so exactly one version exists at the start.
class HistoryCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // `new` writes into the PATH folder, which is where File() looks for 2024_04.tpx.
    platform::WriteSetting(platform::StringSetting::PATH, settings.Path());
    ASSERT_EQ(RunTempex({"new", "2024-04"}).exitCode, 0);
  }
  QString File() const { return settings.Path() + "/2024_04.tpx"; }

  // Keeps the versions in the order the JSON lists them, newest first. It also checks that the
  // JSON names File() as the file the versions belong to.
  std::vector<Listed> Versions() {
    const TempexRun run = RunTempex({"history", File(), "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(doc["file"].toString(), File());
    std::vector<Listed> list;
    for (const QJsonValue& v : doc["versions"].toArray()) {
      const QJsonObject o = v.toObject();
      list.push_back({o["id"].toString(), o["time"].toString(), o["reason"].toString(), o["bytes"].toInteger(-1)});
    }
    return list;
  }

  testing_support::TempSettings settings;
};

TEST_F(HistoryCommandTest, lists_every_version_newest_first_with_the_command_that_wrote_it) {
  ASSERT_EQ(RunTempex({"set", File(), "4", "ent1", "8:00", "usc1", "17:00"}).exitCode, 0);
  ASSERT_EQ(RunTempex({"set", File(), "straordinario", "1:00"}).exitCode, 0);
  const auto versions = Versions();
  // One `new` and two `set` commands make three versions.
  ASSERT_EQ(versions.size(), 3u);
  EXPECT_EQ(versions[0].reason, "set");
  EXPECT_EQ(versions[1].reason, "set");
  EXPECT_EQ(versions[2].reason, "new");
  // The newest version is the file exactly as it now stands on disk.
  EXPECT_EQ(versions[0].bytes, ReadFile(File()).size());
  // Matches a time such as 2024-04-05T08:00:00.123Z.
  static const QRegularExpression kIso(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)");
  for (const Listed& v : versions) EXPECT_TRUE(kIso.match(v.time).hasMatch()) << v.time.toStdString();

  // The plain list names the balance each version carries out.
  const TempexRun plain = RunTempex({"history", "2024_04.tpx"});
  // A bare file name is looked up in the PATH folder; the heading shows the full path.
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_TRUE(plain.out.startsWith("Versions of " + File())) << plain.out.toStdString();
  const QStringList lines = plain.out.split('\n', Qt::SkipEmptyParts);
  // Five lines: two before the versions, then the three versions, newest first, so lines[2] is the
  // last `set` and lines[4] is `new`.
  ASSERT_EQ(lines.size(), 5) << plain.out.toStdString();
  // The newest line ends with its size, two spaces, then a balance written with a minus sign as
  // h:mm.
  EXPECT_TRUE(lines[2].contains(QRegularExpression(versions[0].id + R"(\s+\S+ \S+\s+set\s+\d+  -\d+:\d\d$)")))
      << plain.out.toStdString();
  // The month left by `new` was never computed, so its balance column holds only "-".
  EXPECT_TRUE(lines[4].contains(QRegularExpression(R"(\s+new\s+\d+  -$)"))) << "never computed, nothing carried out";
}

TEST_F(HistoryCommandTest, restore_puts_a_version_back_byte_for_byte_and_can_itself_be_undone) {
  const QByteArray blank = ReadFile(File());
  ASSERT_EQ(RunTempex({"set", File(), "4", "ent1", "8:00", "usc1", "17:00"}).exitCode, 0);
  const QByteArray corrected = ReadFile(File());
  auto versions = Versions();
  // versions[1] is the blank month of `new`; versions[0] is the `set`.
  const QString blankId = versions[1].id, correctedId = versions[0].id;

  // The restore itself becomes the newest version, so the one it replaced can still be brought
  // back.
  const TempexRun run = RunTempex({"history", File(), "--restore", blankId});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(ReadFile(File()), blank);
  versions = Versions();
  ASSERT_EQ(versions.size(), 3u);
  EXPECT_EQ(versions[0].reason, "restore");
  EXPECT_EQ(versions[1].id, correctedId) << "the version replaced stays listed";

  // Restoring the replaced version undoes the restore, byte for byte.
  ASSERT_EQ(RunTempex({"history", File(), "--restore", correctedId}).exitCode, 0);
  EXPECT_EQ(ReadFile(File()), corrected);
}

TEST_F(HistoryCommandTest, refuses_an_unknown_version_or_wrong_usage_and_changes_nothing) {
  const QByteArray before = ReadFile(File());
  // Unknown ids exit with 1, wrong usage exits with 2; in each case err must hold the given
  // fragment.
  struct Case {
    QStringList args;
    int exitCode;
    const char* said;
  } cases[] = {
      {{"--restore", "20990101-000000-000"}, 1, "has no version 20990101-000000-000"},
      {{"--diff", "nonsense"}, 1, "has no version nonsense"},
      {{"--restore", "a", "--diff", "b"}, 2, "at most one of"},
      {{"--bogus"}, 2, "Unknown option"},
  };
  for (const Case& c : cases) {
    const TempexRun run = RunTempex(QStringList{"history", File()} + c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
    // The file is checked after every case, not only after the last one.
    EXPECT_EQ(ReadFile(File()), before);
  }
  // No failed command added a version: only the one from `new` remains.
  EXPECT_EQ(Versions().size(), 1u);
}

TEST_F(HistoryCommandTest, diff_shows_the_days_that_differ_as_the_sheet_shows_them) {
  // A computed month first: the blank month of `new` shows no balances yet.
  ASSERT_EQ(RunTempex({"set", File(), "5", "ent1", "9:00", "usc1", "13:00"}).exitCode, 0);
  // The id of the version after day 5 was set. Two more writes follow, so the diff compares
  // against a version two steps back.
  const QString before = Versions()[0].id;
  ASSERT_EQ(RunTempex({"set", File(), "4", "ent1", "8:00", "usc1", "17:00"}).exitCode, 0);
  ASSERT_EQ(RunTempex({"set", File(), "straordinario", "1:00"}).exitCode, 0);
  const TempexRun run = RunTempex({"history", File(), "--diff", before});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
  // The sheet's heading, day 4 as it was and as it is, then the month's fields.
  ASSERT_EQ(lines.size(), 6) << run.out.toStdString();
  EXPECT_TRUE(lines[0].startsWith("What differs between version " + before)) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].contains("Giorno  Ent")) << run.out.toStdString();
  // The old row of day 4 is tagged with the old version's id and has no entry time, since day 4
  // was only set later.
  EXPECT_TRUE(lines[2].contains(before + "  GIO 04  ")) << lines[2].toStdString();
  EXPECT_FALSE(lines[2].contains("GIO 04  08:00"));
  EXPECT_TRUE(lines[3].contains("now") && lines[3].contains("GIO 04  08:00    17:00")) << lines[3].toStdString();
  // Overtime went from empty to 01:00.
  EXPECT_TRUE(lines[4].contains("Straordinario:  -> 01:00")) << lines[4].toStdString();
  EXPECT_TRUE(lines[5].contains("Saldo mese successivo:")) << lines[5].toStdString();

  // Comparing with the newest version compares the file with itself.
  const TempexRun same = RunTempex({"history", File(), "--diff", Versions()[0].id});
  EXPECT_TRUE(same.out.startsWith("Nothing differs")) << same.out.toStdString();
}

// A file changed outside the program is kept before a command writes over it.
TEST_F(HistoryCommandTest, a_file_changed_outside_is_kept_as_found_before_it_is_written_over) {
  // A month built in code and serialized stands for a file copied in from outside the program.
  model::CTempex other;
  other.Add(model::CDay(2024, 4, 1));
  other.m_strNome = "COPIED IN";
  const QByteArray outside = model::SerializeMonth(other);
  ASSERT_TRUE(testing_support::WriteFile(File(), outside));
  // Before `set` writes, it keeps the file as it found it. That gives set, found and new, newest
  // first.
  ASSERT_EQ(RunTempex({"set", File(), "nome", "ROSSI MARIO"}).exitCode, 0);
  const auto versions = Versions();
  ASSERT_EQ(versions.size(), 3u);
  EXPECT_EQ(versions[1].reason, "found");
  // Restoring the kept version returns the outside bytes exactly.
  ASSERT_EQ(RunTempex({"history", File(), "--restore", versions[1].id}).exitCode, 0);
  EXPECT_EQ(ReadFile(File()), outside);
}

// After an import the newest version is the import's.
TEST_F(HistoryCommandTest, an_import_records_its_version) {
  // PageMaker generates the page from a fixture. With no --folder, import writes 2024_03.tpx into
  // the PATH folder the fixture set, and records one version marked "import".
  PageMaker pages;
  const QString page = pages.FixturePage("march", "rossi-2024-03.json");
  ASSERT_FALSE(page.isEmpty());
  const TempexRun run = RunTempex({"import", page});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const TempexRun list = RunTempex({"history", settings.Path() + "/2024_03.tpx", "--json"});
  const QJsonArray versions = QJsonDocument::fromJson(list.out.toUtf8()).object()["versions"].toArray();
  ASSERT_EQ(versions.size(), 1);
  EXPECT_EQ(versions[0].toObject()["reason"].toString(), "import");
}

}  // namespace
