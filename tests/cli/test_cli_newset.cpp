// tempex new, set and show end to end: a month made, corrected and read back
// without the window.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/recentfiles.h"
#include "model/ctempex.h"
#include "model/monthfile.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "support/run.h"
#include "support/tempsettings.h"

namespace {

using testing_support::RunTempex;
using testing_support::TempexRun;

// A missing file reads as empty, so the byte comparisons still run.
QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class NewSetTest : public ::testing::Test {
 protected:
  // PATH points to the test's own folder, and `new` writes 2024_04.tpx into it before every test.
  void SetUp() override {
    platform::WriteSetting(platform::StringSetting::PATH, settings.Path());
    ASSERT_EQ(RunTempex({"new", "2024-04"}).exitCode, 0);
  }
  QString File() const { return settings.Path() + "/2024_04.tpx"; }
  model::CTempex Load() {
    model::CTempex month;
    platform::ScriptedUi ui;
    EXPECT_EQ(model::LoadMonthFile(File(), month, ui), model::MonthFileResult::Ok);
    return month;
  }

  testing_support::TempSettings settings;
};

TEST_F(NewSetTest, new_writes_the_blank_month_in_path_and_never_overwrites_without_force) {
  model::CTempex month = Load();
  // April 2024 has 30 days, and day 1 is a Monday.
  ASSERT_EQ(month.GetSize(), 30);
  // CHour counts minutes, as -1.30 giving CHour(-90) shows below, so Monday holds 4:00 and Friday
  // 2:00.
  EXPECT_EQ(month[0].m_srvAssenze, model::CHour(240));  // Monday
  EXPECT_EQ(month[4].m_srvAssenze, model::CHour(120));  // Friday
  EXPECT_FALSE(month[5].m_srvAssenze.IsSet());          // Saturday

  const TempexRun again = RunTempex({"new", "2024-04"});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_TRUE(again.err.contains("--force")) << again.err.toStdString();
  EXPECT_EQ(RunTempex({"new", "2024-04", "--force"}).exitCode, 0);
  // Month 13, a two-digit year and 1969-12 are all usage errors.
  for (const char* bad : {"2024-13", "24-04", "1969-12"}) EXPECT_EQ(RunTempex({"new", bad}).exitCode, 2) << bad;
}

TEST_F(NewSetTest, set_commits_cells_as_the_grid_does_and_prints_them) {
  struct Case {
    QStringList args;
    int exitCode;
    QString out;
  };
  // "8.30" is accepted and printed as 08:30, and a P or T prefix is kept before the time. The
  // second case rewrites usc2 only.
  const Case cases[] = {
      {{"4", "ent1", "8.30", "usc1", "P 12:30", "ent2", "13:15", "usc2", "17:00"},
       0,
       "ent1 08:30\nusc1 P 12:30\nent2 13:15\nusc2 17:00\n"},
      {{"4", "usc2", "17.45"}, 0, "usc2 17:45\n"},  // the other stamps of the row stay
      {{"2", "trip-in", "7:30", "trip-out", "18:00", "lunch", "T 0:45"},
       0,
       "trip-in 07:30\ntrip-out 18:00\nlunch T 00:45\n"},
      {{"3", "elast", "* 1:15"}, 0, "elast * 01:15\n"},
      {{"saldo-prec", "-1.30", "straordinario", "2:00", "nome", "ROSSI MARIO"},
       0,
       "saldo-prec -01:30\nstraordinario 02:00\nnome ROSSI MARIO\n"},
  };
  for (const auto& c : cases) {
    const TempexRun run = RunTempex(QStringList{"set", File()} + c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString() << run.err.toStdString();
    EXPECT_EQ(run.out, c.out) << c.args.join(' ').toStdString();
  }
  model::CTempex month = Load();
  // Day 4's row keeps its four stamps, with usc2 replaced by 17:45.
  ASSERT_EQ(month[3].GetSize(), 4);
  EXPECT_EQ(month[3][3].Format(), "17:45");
  EXPECT_EQ(month[3].m_bLunchDeclared, 1);
  EXPECT_EQ(month[1].m_giustKind[0], model::GIUST_TRASFERTA_LAB);
  // "T 0:45" is stored as 45 minutes in the third time of the first justification.
  EXPECT_EQ(month[1].m_giustTime[0][2], model::CHour(45));
  EXPECT_EQ(month[2].m_bElastManual, 1);
  EXPECT_EQ(month.m_saldoPrec, model::CHour(-90));
  EXPECT_EQ(month.m_strNome, "ROSSI MARIO");

  const TempexRun show = RunTempex({"show", File()});
  EXPECT_EQ(show.exitCode, 0);
  EXPECT_TRUE(show.out.contains("GIO 04  08:30    P 12:30  13:15    17:45")) << show.out.toStdString();
  EXPECT_TRUE(show.out.startsWith("ROSSI MARIO  Aprile 2024")) << show.out.toStdString();
}

TEST_F(NewSetTest, a_refused_cell_names_itself_and_leaves_the_file_unchanged) {
  ASSERT_EQ(RunTempex({"set", File(), "4", "ent1", "8:00"}).exitCode, 0);
  const QByteArray before = Bytes(File());
  struct Case {
    QStringList args;
    int exitCode;
    const char* named;
  };
  // Values the program cannot accept exit 1 and name the cell; misused arguments exit 2. Either
  // way the file stays byte for byte.
  const Case cases[] = {
      {{"4", "ent1", "9:00", "usc1", "abc"}, 1, "day 4 usc1 \"abc\""},
      {{"4", "trip-in", "7:00"}, 1, "day 4 trip-out"},  // the other trip cell is empty
      {{"straordinario", "x"}, 1, "straordinario \"x\""},
      {{"31", "ent1", "8:00"}, 1, "no day 31"},
      {{"ent1", "8:00"}, 2, "needs a DAY"},
      {{"4", "colonna", "1"}, 2, "unknown column"},
  };
  for (const auto& c : cases) {
    const TempexRun run = RunTempex(QStringList{"set", File()} + c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(c.named)) << run.err.toStdString();
    EXPECT_EQ(Bytes(File()), before) << c.args.join(' ').toStdString();
  }
}

// `tempex new` writes into PATH; the commands that read a month find a bare
// name there from any folder, and a file of that name in the current folder
// comes first. None of them touches the window's recent files.
TEST_F(NewSetTest, a_bare_month_file_name_is_found_in_the_path_folder) {
  QTemporaryDir elsewhere;
  const QString work = elsewhere.path();
  struct Case {
    QStringList args;
    int exitCode;
    const char* said;  // on standard output, or on standard error when it failed
  };
  const Case cases[] = {
      {{"set", "2024_04.tpx", "nome", "ROSSI MARIO"}, 0, "nome ROSSI MARIO"},
      {{"show", "2024_04.tpx"}, 0, "ROSSI MARIO  Aprile 2024"},
      {{"print", "2024_04.tpx", "--pdf", "2024_04.pdf", "--yes"}, 0, "2024_04.pdf: "},
      {{"show", "2024_05.tpx"}, 1, "neither in the current folder nor in the PATH folder"},
      {{"set", "./2024_04.tpx", "nome", "X"}, 1, "Cannot open ./2024_04.tpx"},  // a folder given is kept
  };
  for (const Case& c : cases) {
    // Runs from a temporary folder that holds no month file, so bare names must be found through
    // PATH.
    const TempexRun run = RunTempex(c.args, work);
    const std::string what = c.args.join(' ').toStdString();
    EXPECT_EQ(run.exitCode, c.exitCode) << what << ": " << run.err.toStdString();
    EXPECT_TRUE((c.exitCode == 0 ? run.out : run.err).contains(QString::fromLatin1(c.said)))
        << what << ": " << run.out.toStdString() << run.err.toStdString();
  }
  EXPECT_EQ(Load().m_strNome, "ROSSI MARIO");
  EXPECT_TRUE(QFile::exists(work + "/2024_04.pdf")) << "the PDF goes where it was named";

  // A copy in the current folder now wins over PATH, so the set changes the copy and the PATH file
  // keeps ROSSI MARIO.
  ASSERT_TRUE(QFile::copy(File(), work + "/2024_04.tpx"));
  EXPECT_EQ(RunTempex({"set", "2024_04.tpx", "nome", "BIANCHI ANNA"}, work).exitCode, 0);
  EXPECT_EQ(Load().m_strNome, "ROSSI MARIO") << "the current folder's file comes first";
  EXPECT_TRUE(RunTempex({"show", "2024_04.tpx"}, work).out.startsWith("BIANCHI ANNA"));

  // None of the command-line runs may add to the window's recent files.
  EXPECT_TRUE(app::RecentFiles().isEmpty()) << app::RecentFiles().join(' ').toStdString();
}

}  // namespace
