// The settings store: names, groups, types and defaults.

#include <gtest/gtest.h>
#include <QFile>
#include <QSettings>

#include "platform/settings.h"
#include "support/tempsettings.h"

using namespace platform;
using testing_support::TempSettings;

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  TempSettings m_settings;
};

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

TEST_F(SettingsTest, a_value_of_the_wrong_type_reads_as_the_default) {
  {
    QSettings raw(QSettings::NativeFormat, QSettings::UserScope, "ZUNK", "Tempex_ZUNK");
    raw.setValue("Workspace/ApplicationLook", "blue");
    raw.setValue("Workspace/SETTING", "not bytes");
  }
  EXPECT_EQ(GetSetting(IntSetting::ApplicationLook), 214);
  EXPECT_TRUE(GetSetting(BinarySetting::SETTING).isEmpty());
}

TEST(settings_names, command_line_names_map_to_string_settings) {
  EXPECT_EQ(StringSettingByName(u"ATTENDANCE_URL"), StringSetting::ATTENDANCE_URL);
  EXPECT_EQ(StringSettingByName(u"NOME"), StringSetting::NOME);
  EXPECT_EQ(StringSettingByName(u"nome"), std::nullopt);
  EXPECT_EQ(StringSettingByName(u"SETTING"), std::nullopt) << "the password list is not text";
}

}  // namespace
