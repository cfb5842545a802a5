// The command line where it meets the world badly: a full disk, a broken output,
// huge or wrong files, cut and oversized replies, a loose key file. Each case is
// run as a user would run it, against the real program, with the settings, the
// key and the servers on this machine only.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "app/password.h"
#include "model/ctempex.h"
#include "model/monthfile.h"
#include "platform/protect.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "support/childlimits.h"
#include "support/fakeserver.h"
#include "support/files.h"
#include "support/pages.h"
#include "support/protectedpassword.h"
#include "support/run.h"
#include "support/tempsettings.h"

using testing_support::ChildLimits;
using testing_support::ChildRun;
using testing_support::FakeServer;
using testing_support::RunLimited;
using testing_support::TempSettings;

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

const QString kTempex = testing_support::TempexProgram();

// A generated time-card page of a fixture month.
QByteArray Page(const char* fixture, const QStringList& options = {}) {
  // Joins the fixture name to the attendance fixtures folder and returns the generated page's
  // bytes, so each test writes its own page file where it wants it.
  return GeneratedPage(QStringLiteral(TEMPEX_FIXTURES_DIR "/attendance/") + fixture, options);
}

// Each test gets settings of its own and a temporary work folder; every child run from Run starts
// in that folder, so relative names such as march.htm resolve there.
class CliMendsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stops before TMPDIR would be pointed at a folder that does not exist.
    ASSERT_TRUE(m_work.isValid());
    ::setenv("TMPDIR", m_work.path().toLocal8Bit().constData(), 1);
  }
  // Removes TMPDIR before m_work is destroyed, so a later test in this process does not inherit a
  // path to a deleted folder.
  void TearDown() override { ::unsetenv("TMPDIR"); }

  // The defaults, -1 and an empty name, are what the tests pass when they need only the other
  // limit. For example, the /dev/full case passes -1 together with a stdout file.
  ChildRun Run(const QStringList& args, qint64 fileSizeLimit = -1, const QString& stdoutFile = {}) {
    ChildLimits limits;
    limits.fileSizeLimit = fileSizeLimit;
    limits.stdoutFile = stdoutFile;
    limits.workingDir = m_work.path();
    return RunLimited(kTempex, args, limits);
  }
  QString InWork(const QString& name) const { return m_work.filePath(name); }
  // Hidden files are listed too. A leftover temporary file, even one starting with a dot,
  // therefore breaks the exact list comparisons below.
  QStringList Files(const QString& dir) const { return QDir(dir).entryList(QDir::Files | QDir::Hidden); }

  TempSettings m_settings;
  QTemporaryDir m_work;
};

// A full disk (here a limit on the size of the files the program writes) never
// costs the old month file, leaves no temporary file and is told with exit 1.
TEST_F(CliMendsTest, a_full_disk_keeps_the_old_month_file) {
  const QString page = InWork("march.htm");
  ASSERT_TRUE(WriteFile(page, Page("rossi-2024-03.json")));
  const QString folder = InWork("months");
  ASSERT_TRUE(QDir().mkpath(folder));
  // The first, unlimited import creates the month file that the limited run must leave intact.
  ASSERT_EQ(Run({"import", page, "--folder", folder}).exitCode, 0);
  const QByteArray before = ReadFile(folder + "/2024_03.tpx");
  // The old file must exceed the 512-byte limit of the second run, or the forced rewrite could
  // succeed and the test would prove nothing.
  ASSERT_GT(before.size(), 1000);

  const ChildRun run = Run({"import", page, "--folder", folder, "--force"}, 512);
  EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("tempex import: Cannot save " + folder + "/2024_03.tpx: File too large"))
      << run.err.toStdString();
  // Success output must not appear when the save failed.
  EXPECT_FALSE(run.out.contains("days saved")) << run.out.toStdString();
  EXPECT_EQ(ReadFile(folder + "/2024_03.tpx"), before);
  // Only the month file remains, so no temporary file was left behind by the failed write.
  EXPECT_EQ(Files(folder), QStringList{"2024_03.tpx"});
}

// The drawn files (the forms as a PDF, the year's chart) are written whole or
// not at all, like a month file.
TEST_F(CliMendsTest, a_full_disk_keeps_the_old_pdf_and_chart) {
  const QString page = InWork("march.htm");
  ASSERT_TRUE(WriteFile(page, Page("rossi-2024-03.json")));
  const QString folder = InWork("months");
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_EQ(Run({"import", page, "--folder", folder}).exitCode, 0);
  const QString out = InWork("out");
  ASSERT_TRUE(QDir().mkpath(out));
  // Each command writes one target: the PDF (--yes and --force let it overwrite) or a chart as SVG
  // or PNG.
  const QStringList commands[] = {
      {"print", folder + "/2024_03.tpx", "--pdf", out + "/march.pdf", "--yes", "--force"},
      {"year", "2024", "--folder", folder, "--chart", out + "/2024.svg"},
      {"year", "2024", "--folder", folder, "--chart", out + "/2024.png"},
  };
  for (const QStringList& args : commands) {
    SCOPED_TRACE(args.join(' ').toStdString());
    // The target is the argument after --pdf or --chart. For the SVG command "--chart" is at index
    // 4, so the target is index 5, out + "/2024.svg".
    const QString target = args.at(args.indexOf(args.contains("--pdf") ? "--pdf" : "--chart") + 1);
    ASSERT_EQ(Run(args).exitCode, 0);
    const QByteArray before = ReadFile(target);
    // As with the month file, the target must exceed the 512-byte limit so the limited rerun has
    // to fail.
    ASSERT_GT(before.size(), 512);
    const ChildRun run = Run(args, 512);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("File too large")) << run.err.toStdString();
    EXPECT_EQ(ReadFile(target), before);
  }
  // entryList returns names in its default name order, which is why the expected list is
  // alphabetical. Nothing else, such as a temporary file, may be in the folder.
  EXPECT_EQ(Files(out), (QStringList{"2024.png", "2024.svg", "march.pdf"}));
}

// On a real full file system (a tmpfs of the test's own, where the machine
// allows one) the reason reads as the system says it.
TEST_F(CliMendsTest, a_full_file_system_says_no_space_left) {
  // Needs an unprivileged user namespace; without one the test is skipped, not failed.
  if (!testing_support::CanMountTmpfs()) GTEST_SKIP() << "no user namespace to mount a small tmpfs in";
  const QString page = InWork("march.htm");
  ASSERT_TRUE(WriteFile(page, Page("rossi-2024-03.json")));
  // The script mounts a 64 KiB tmpfs and imports into it, then fills it with 60000 zero bytes so
  // the forced import runs out of space. It then prints the exit status, lists the folder and
  // compares the month file with keep.tpx. "$0" is the program path, given to sh -c after the
  // script.
  const QString script = QStringLiteral(
      "mkdir -p fs && mount -t tmpfs -o size=64k tmpfs fs && \"$0\" import march.htm --folder fs >/dev/null && "
      "head -c 60000 /dev/zero > fs/fill; \"$0\" import march.htm --folder fs --force; echo \"exit $?\"; "
      "ls -a fs; cmp -s fs/2024_03.tpx keep.tpx; echo \"same $?\"");
  // The first import also writes keep.tpx outside, to compare with.
  ASSERT_EQ(Run({"import", page, "-o", InWork("keep.tpx")}).exitCode, 0);
  QProcess p;
  p.setWorkingDirectory(m_work.path());
  // -U with -r maps the caller to root in a new user namespace and -m gives it a mount namespace
  // of its own. This lets the mount in the script work without real privileges.
  p.start("unshare", {"-Urm", "sh", "-c", script, kTempex});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  const QString err = QString::fromUtf8(p.readAllStandardError());
  EXPECT_TRUE(err.contains("No space left on device")) << err.toStdString();
  EXPECT_TRUE(out.contains("exit 1")) << out.toStdString();
  EXPECT_TRUE(out.contains("same 0")) << out.toStdString();
  // The listing of fs must show no leftover temporary file.
  EXPECT_FALSE(out.contains(".tmp-")) << out.toStdString();
}

TEST_F(CliMendsTest, inputs_are_bounded_and_refused_in_words) {
  // A sparse file far larger than any month, with a month's header.
  const QString huge = InWork("huge.tpx");
  {
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(model::SerializeMonth(model::CTempex()));
    // Extends the file to 5 GiB (5 << 30 = 5368709120 bytes) after a real month header; the size
    // comes from resize, not from written bytes.
    ASSERT_TRUE(f.resize(qint64(5) << 30));
  }
  const QString zeros = InWork("zeros.tpx");
  {
    QFile f(zeros);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 1 << 30 = 1073741824 bytes of zeros with no header at all.
    ASSERT_TRUE(f.resize(qint64(1) << 30));
  }
  struct Case {
    const char* name;
    QString file;
    const char* message;
  } const cases[] = {
      {"a device without end", "/dev/zero", "/dev/zero: not a month file"},
      {"a huge sparse month", huge, "larger than any month can be"},
      {"a huge file of zeros", zeros, "not a month file"},
      {"a folder", m_work.path(), "is a directory"},
  };
  // Every case must fail with exit 1 and an error prefixed with the command name, plus the reason
  // in words.
  for (const Case& c : cases) {
    const ChildRun run = Run({"show", c.file});
    EXPECT_EQ(run.exitCode, 1) << c.name;
    EXPECT_TRUE(run.err.startsWith("tempex show: ")) << c.name << ": " << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.message)) << c.name << ": " << run.err.toStdString();
  }
}

TEST_F(CliMendsTest, output_that_cannot_be_written_fails) {
  // Each of the three writes to standard output, which goes to /dev/full, where every write fails.
  for (const QStringList& args : {QStringList{"config"}, QStringList{"--version"}, QStringList{"show", "--help"}}) {
    const ChildRun run = Run(args, -1, "/dev/full");
    if (args.first() == "--version") continue;  // answered before any command runs
    EXPECT_EQ(run.exitCode, 1) << args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains("cannot write the output")) << run.err.toStdString();
  }
}

TEST_F(CliMendsTest, config_checks_what_it_stores) {
  const QString home = InWork("home");
  ASSERT_TRUE(QDir().mkpath(home + "/months"));
  struct Case {
    QStringList args;
    int exitCode;
    const char* message;  // in the error output
  } const cases[] = {
      {{"ATTENDANCE_URL", "ftp://cartellino"}, 2, "not an http or https address"},
      {{"ATTENDANCE_URL", "http://"}, 2, "not an http or https address"},
      {{"ATTENDANCE_URL", "cartellino"}, 2, "not an http or https address"},
      {{"ATTENDANCE_URL", "https://cartellino.example:8443"}, 0, ""},
      {{"PATH", InWork("none")}, 2, "no folder"},
      {{"PATH", InWork("months-file")}, 2, "not a folder"},
      {{"PATH", "~/months"}, 0, ""},
      {{"MAILTO", "boss"}, 2, "not a mail address"},
      {{"MAILTO", "boss@example.org"}, 0, ""},
  };
  ASSERT_TRUE(WriteFile(InWork("months-file"), "x"));
  ChildLimits limits;
  // HOME is set only for these runs, so "~/months" must expand to this test's home folder.
  limits.env.insert("HOME", home);
  for (const Case& c : cases) {
    // The value is read before the run through this process's view of the settings, so a refused
    // value can be checked as not stored. Every name in the cases must be a known setting, because
    // the result is dereferenced.
    const QString before = platform::GetSetting(*platform::StringSettingByName(c.args.first()));
    const ChildRun run = RunLimited(kTempex, QStringList{"config"} + c.args, limits);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString() << ": " << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    if (c.exitCode != 0) {
      EXPECT_EQ(platform::GetSetting(*platform::StringSettingByName(c.args.first())), before) << "stored anyway";
    }
  }
  // The stored PATH holds the expanded home folder, not the "~" as typed.
  EXPECT_EQ(platform::GetSetting(platform::StringSetting::PATH), home + "/months");

  // A settings file that cannot grow keeps what it held.
  const QByteArray stored = ReadFile(platform::SettingsFileName());
  ASSERT_FALSE(stored.isEmpty());
  // The limit leaves 100 spare bytes, and a 600-character name cannot fit in them, so the rewrite
  // of the settings file must fail.
  const ChildRun full = Run({"config", "NOME", QString(600, 'N')}, stored.size() + 100);
  EXPECT_EQ(full.exitCode, 1) << full.err.toStdString();
  EXPECT_TRUE(full.err.contains("File too large")) << full.err.toStdString();
  EXPECT_EQ(ReadFile(platform::SettingsFileName()), stored);
}

TEST_F(CliMendsTest, password_refuses_an_empty_entry_and_a_loose_key) {
  ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::NOME, "Rossi Mario"));
  // Stores a password for the name written just above; the following runs check whether it
  // changed.
  ASSERT_TRUE(testing_support::StoreProtected("rossi2024", "Rossi Mario"));
  // Runs the password command directly so its entry can be fed on standard input. If it does not
  // finish within 20 s, a default ChildRun is returned.
  auto password = [&](const QByteArray& input, const QStringList& args = {}) {
    QProcess p;
    p.start(kTempex, QStringList{"password"} + args);
    p.write(input);
    p.closeWriteChannel();
    ChildRun run;
    if (!p.waitForFinished(20000)) return run;
    run.exitCode = p.exitCode();
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
  };
  // An empty entry is refused with a hint at --allow-empty, and the stored password stays.
  ChildRun run = password("\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("--allow-empty")) << run.err.toStdString();
  EXPECT_EQ(testing_support::LoadProtected("Rossi Mario"), "rossi2024");

  // With --allow-empty the same empty entry replaces the stored password.
  run = password("\n", {"--allow-empty"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(testing_support::LoadProtected("Rossi Mario"), "");

  const QByteArray key = QFile::encodeName(platform::ProtectKeyFileName());
  // Opening the key file to group and others must make both password and fetch refuse, naming the
  // mode.
  ASSERT_EQ(::chmod(key.constData(), 0644), 0);
  run = password("rossi2025\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("open to other users (mode 0644)")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("chmod 600")) << run.err.toStdString();
  const ChildRun fetch = Run({"fetch", "2024-03"});
  EXPECT_EQ(fetch.exitCode, 1);
  EXPECT_TRUE(fetch.err.contains("open to other users")) << fetch.err.toStdString();
  // Puts the key file back to 0600 for whatever runs after this test.
  ASSERT_EQ(::chmod(key.constData(), 0600), 0);
}

TEST_F(CliMendsTest, every_help_uses_the_same_words_and_lists_the_exit_status) {
  for (const char* command : {"config", "fetch", "import", "mail", "password", "show"}) {
    const ChildRun run = Run({command, "--help"});
    EXPECT_EQ(run.exitCode, 0) << command;
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: tempex ") + command)) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("-h, --help")) << command << ": " << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("show this help and exit")) << command << ": " << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("Exit status: 0")) << command << ": " << run.out.toStdString();
  }
  // Qt's --help-all is not offered, so it is an unknown option.
  const ChildRun all = Run({"show", "--help-all"});
  EXPECT_EQ(all.exitCode, 2);
  EXPECT_TRUE(all.err.contains("help-all")) << all.err.toStdString();
}

// Another person's month in the folder carries no balance.
TEST_F(CliMendsTest, import_carries_only_the_same_persons_balance) {
  const QString folder = InWork("months");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString february = InWork("february.htm");
  const QString damico = InWork("damico.htm");
  ASSERT_TRUE(WriteFile(february, Page("rossi-2024-02.json")));
  ASSERT_TRUE(WriteFile(damico, Page("damico-2024-03.json")));
  // With an empty folder there is no February to carry from, and this is reported on standard
  // output.
  ChildRun run = Run({"import", damico, "--folder", folder});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.out.contains("no balance carried: " + folder + "/2024_02.tpx not found")) << run.out.toStdString();

  // February now exists but belongs to ROSSI MARIO, so the forced reimport of D'AMICO's March must
  // warn on standard error, naming the other person.
  ASSERT_EQ(Run({"import", february, "--folder", folder}).exitCode, 0);
  run = Run({"import", damico, "--folder", folder, "--force"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("no balance carried")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("ROSSI MARIO")) << run.err.toStdString();
  model::CTempex month;
  platform::ScriptedUi ui;
  ASSERT_EQ(model::LoadMonthFile(folder + "/2024_03.tpx", month, ui), model::MonthFileResult::Ok);
  // No balance was carried into the saved month.
  EXPECT_FALSE(month.m_saldoPrec.IsSet());
}

}  // namespace
