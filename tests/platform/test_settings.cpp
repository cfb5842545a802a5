// The settings store: names, groups, types and defaults.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFile>
#include <QSettings>
#include <csignal>

#include "platform/settings.h"
#include "support/tempsettings.h"

using namespace platform;
using testing_support::TempSettings;

namespace {

// Each test builds its own TempSettings before the test body and destroys it afterwards. The
// file-name test shows that the store lives under its ConfigHome().
class SettingsTest : public ::testing::Test {
 protected:
  TempSettings m_settings;
};

// Unset strings read as empty and are not present, integers and some strings have built-in
// defaults, and none of this reading creates the settings file.
TEST_F(SettingsTest, first_run_gives_the_defaults) {
  for (auto which : {StringSetting::NOME, StringSetting::PATH, StringSetting::SERVER, StringSetting::MAILTO,
                     StringSetting::InstallDir}) {
    EXPECT_EQ(GetSetting(which), QString()) << SettingName(which).toStdString();
    EXPECT_FALSE(HasSetting(which));
  }
  EXPECT_EQ(GetSetting(IntSetting::ApplicationLook), 214);
  EXPECT_EQ(GetSetting(IntSetting::GridColor), 0xd8e9ec);
  EXPECT_TRUE(GetSetting(BinarySetting::SETTING).isEmpty());
  EXPECT_EQ(GetSetting(StringSetting::ATTENDANCE_URL), QString(kDefaultAttendanceUrl));
  EXPECT_TRUE(GetSetting(StringSetting::HTML_UpdatePage).endsWith("/update.htm"));
  EXPECT_FALSE(QFile::exists(SettingsFileName())) << "reading wrote the store";
}

// The file keeps the names and groups other installations of the program know.
TEST_F(SettingsTest, values_land_under_their_names_and_groups) {
  ASSERT_TRUE(WriteSetting(StringSetting::NOME, "ROSSI MARIO"));
  ASSERT_TRUE(WriteSetting(StringSetting::InstallDir, "/opt/tempex"));
  ASSERT_TRUE(WriteSetting(IntSetting::GridColor, 0x123456));
  ASSERT_TRUE(WriteSetting(BinarySetting::SETTING, QByteArray("\x01\x00\xff", 3)));
  EXPECT_EQ(SettingsFileName(), m_settings.ConfigHome() + "/ZUNK/Tempex_ZUNK.conf");

  // Reading the file through plain QSettings shows where the values land: most keys sit under the
  // Workspace group, InstallDir sits at the top level, and the binary value keeps its NUL byte.
  QSettings raw(SettingsFileName(), QSettings::IniFormat);
  EXPECT_EQ(raw.value("Workspace/NOME").toString(), "ROSSI MARIO");
  EXPECT_EQ(raw.value("InstallDir").toString(), "/opt/tempex");
  EXPECT_EQ(raw.value("Workspace/GridColor").toInt(), 0x123456);
  EXPECT_EQ(raw.value("Workspace/SETTING").toByteArray(), QByteArray("\x01\x00\xff", 3));

  EXPECT_EQ(GetSetting(StringSetting::NOME), "ROSSI MARIO");
  EXPECT_EQ(GetSetting(IntSetting::GridColor), 0x123456);
  EXPECT_EQ(GetSetting(BinarySetting::SETTING), QByteArray("\x01\x00\xff", 3));
  ASSERT_TRUE(RemoveSetting(StringSetting::NOME));
  EXPECT_FALSE(HasSetting(StringSetting::NOME));
}

// The recent files and the window's state go through the same careful writer
// as the settings: on a full disk (here a limit on the size of the files the
// program writes) the store keeps what it held.
TEST_F(SettingsTest, the_programs_own_values_never_empty_the_store) {
  ASSERT_TRUE(WriteSetting(StringSetting::NOME, "ROSSI MARIO"));
  // WriteStoredValues writes several keys in one call, and a value of QVariant() deletes its key
  // instead of storing it.
  ASSERT_TRUE(WriteStoredValues({{"Recent File List/File1", "/home/a/2024_03.tpx"}, {"MainFrame/StatusBar", true}}));
  EXPECT_EQ(GetStoredValue("Recent File List/File1").toString(), "/home/a/2024_03.tpx");
  ASSERT_TRUE(WriteStoredValues({{"Recent File List/File1", QVariant()}}));
  EXPECT_FALSE(GetStoredValue("Recent File List/File1").isValid()) << "an invalid value removes its key";

  // The limit is set to the file's current size, so any growth fails, and the 4096-byte value
  // certainly makes the file grow. The child exits with 0 only if the write was refused and came
  // with a reason.
  const QByteArray before = [] {
    QFile f(SettingsFileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{rlim_t(before.size()), rlim_t(before.size())};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    QString why;
    const bool written = WriteStoredValues({{"MainFrame/Geometry", QByteArray(4096, 'g')}}, &why);
    ::_exit(!written && !why.isEmpty() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write was refused in words";
  // After the refused write, the earlier value is still readable and the new key is absent.
  EXPECT_EQ(GetSetting(StringSetting::NOME), "ROSSI MARIO");
  EXPECT_FALSE(GetStoredValue("MainFrame/Geometry").isValid());
}

TEST_F(SettingsTest, a_value_of_the_wrong_type_reads_as_the_default) {
  {
    // Writes through QSettings with the same organisation and application names. A string where an
    // integer is expected reads as the default 214, and a string where bytes are expected reads as
    // empty.
    QSettings raw(QSettings::NativeFormat, QSettings::UserScope, "ZUNK", "Tempex_ZUNK");
    raw.setValue("Workspace/ApplicationLook", "blue");
    raw.setValue("Workspace/SETTING", "not bytes");
  }
  EXPECT_EQ(GetSetting(IntSetting::ApplicationLook), 214);
  EXPECT_TRUE(GetSetting(BinarySetting::SETTING).isEmpty());
}

// Names are matched exactly and with case, and names of non-text settings are not accepted.
TEST(settings_names, command_line_names_map_to_string_settings) {
  EXPECT_EQ(StringSettingByName(u"ATTENDANCE_URL"), StringSetting::ATTENDANCE_URL);
  EXPECT_EQ(StringSettingByName(u"NOME"), StringSetting::NOME);
  EXPECT_EQ(StringSettingByName(u"nome"), std::nullopt);
  EXPECT_EQ(StringSettingByName(u"SETTING"), std::nullopt) << "the password list is not text";
}

}  // namespace
