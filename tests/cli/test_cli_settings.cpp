// tempex config and tempex password, run as a user would, against settings and a
// key in a temporary folder.

#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QStringList>

#include <string>
#include <vector>

#include "app/password.h"
#include "platform/settings.h"
#include "support/protectedpassword.h"
#include "support/run.h"
#include "support/tempsettings.h"

namespace {

// The status stays -1 until RunProgram fills it. out and err hold the child's standard output and
// standard error as bytes.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the tempex program with input on its standard input; bounded to 20 s.
Result Tempex(const std::vector<std::string>& args, const std::string& input = {}) {
  // The child gets the test's own environment, so it reads the settings folders that TempSettings
  // set up. The input goes to its standard input, and the run is cut off after 20000 ms.
  QStringList arguments;
  for (const std::string& a : args) arguments << QString::fromStdString(a);
  QByteArray out, err;
  Result r;
  r.status =
      testing_support::RunProgram(testing_support::TempexProgram(), arguments, &out, &err, 20000,
                                  QProcessEnvironment::systemEnvironment(), {}, QByteArray::fromStdString(input));
  r.out = out.toStdString();
  r.err = err.toStdString();
  return r;
}

// Each test gets fresh TempSettings, so no setting carries over from one test to the next.
class CliSettingsTest : public ::testing::Test {
 protected:
  testing_support::TempSettings m_settings;  // the child inherits XDG_CONFIG_HOME and XDG_DATA_HOME
};

// Without arguments every setting is listed in a fixed order as NAME=value. Unset text settings
// show empty, and the others show their defaults.
TEST_F(CliSettingsTest, config_shows_sets_and_unsets) {
  Result r = Tempex({"config"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "NOME=\nPATH=\nSERVER=\nMAILTO=\nATTENDANCE_URL=http://cartellino\nApplicationLook=214\n"
            "GridColor=14215660\nHTML_UpdatePage=https://tempex.zunk.invalid/update.htm\nInstallDir=\n"
            "UpdatePublicKey=OmMq91dDWRoo6svoZ9pI3dPM0MXq7NaJ5qmV1pbgvr8=\nHTTP_MaxBody=16777216\n"
            "HistoryVersions=100\nHistoryDays=90\n");

  // The test process reads the same settings store as the child, so a value the child set is
  // visible to platform::GetSetting.
  EXPECT_EQ(Tempex({"config", "NOME", "ROSSI MARIO"}).status, 0);
  EXPECT_EQ(Tempex({"config", "ATTENDANCE_URL", "https://presenze.example.org"}).status, 0);
  EXPECT_EQ(platform::GetSetting(platform::StringSetting::NOME), "ROSSI MARIO");
  // With a name alone, only the value and a newline are printed.
  EXPECT_EQ(Tempex({"config", "ATTENDANCE_URL"}).out, "https://presenze.example.org\n");

  // --unset removes the entry rather than emptying it: HasSetting turns false.
  EXPECT_EQ(Tempex({"config", "--unset", "ATTENDANCE_URL"}).status, 0);
  EXPECT_FALSE(platform::HasSetting(platform::StringSetting::ATTENDANCE_URL));
}

// The settings of the update and of the HTTP client, and the window's own, are
// set as the others are, by the same checks.
TEST_F(CliSettingsTest, config_sets_every_documented_setting_and_refuses_a_bad_value) {
  // Each case stores good, expects it shown back as shown, then expects bad to be refused with
  // exit 2 and "nothing was stored" while the shown value stays. GridColor 0x804020 reads back as
  // 8405024 (128 × 65536 + 64 × 256 + 32). For InstallDir an empty value is accepted.
  struct Case {
    std::string name, good, shown, bad;
  };
  const Case cases[] = {
      {"HTML_UpdatePage", "http://127.0.0.1:8080/update/update.htm", "http://127.0.0.1:8080/update/update.htm",
       "update.htm"},
      {"InstallDir", "", "", m_settings.Path().toStdString()},  // a folder without tempex_zunk
      {"HTTP_MaxBody", "1048576", "1048576", "16M"},
      {"GridColor", "0x804020", "8405024", "blue"},
      {"ApplicationLook", "216", "216", "220"},
      {"HistoryVersions", "250", "250", "0"},
      {"HistoryDays", "365", "365", "36501"},
  };
  // Every case ends with --unset. That is why HTTP_MaxBody then reads its default of 16 × 1024 ×
  // 1024 and GridColor has no entry.
  for (const Case& c : cases) {
    EXPECT_EQ(Tempex({"config", c.name, c.good}).status, 0) << c.name;
    EXPECT_EQ(Tempex({"config", c.name}).out, c.shown + "\n") << c.name;
    const Result refused = Tempex({"config", c.name, c.bad});
    EXPECT_EQ(refused.status, 2) << c.name;
    EXPECT_NE(refused.err.find("nothing was stored"), std::string::npos) << refused.err;
    EXPECT_EQ(Tempex({"config", c.name}).out, c.shown + "\n") << c.name << ": the refused value was stored";
    EXPECT_EQ(Tempex({"config", "--unset", c.name}).status, 0) << c.name;
  }
  EXPECT_EQ(platform::GetSetting(platform::IntSetting::HTTP_MaxBody), 16 * 1024 * 1024);
  EXPECT_FALSE(platform::HasSetting(platform::IntSetting::GridColor));
}

TEST_F(CliSettingsTest, config_refuses_what_it_does_not_know) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Refused with exit 2 and a message: an unknown name, a name in lower case, a value holding a
  // newline and a second NOME=, two values, and --unset without a name. NOME is never stored by
  // any of them.
  for (const Case& c :
       {Case{{"config", "SETTING", "x"}, 2}, Case{{"config", "nome"}, 2}, Case{{"config", "NOME", "a\nNOME=b"}, 2},
        Case{{"config", "NOME", "a", "b"}, 2}, Case{{"config", "--unset"}, 2}}) {
    const Result r = Tempex(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[1];
    EXPECT_FALSE(r.err.empty());
  }
  EXPECT_FALSE(platform::HasSetting(platform::StringSetting::NOME));
}

TEST_F(CliSettingsTest, password_from_standard_input_is_stored_under_nome) {
  // The password mixes &, %, + and =, and must come back unchanged.
  const std::string password = "p&ss%w+rd=9";
  Result r = Tempex({"password"}, password + "\n");
  // Without NOME the password has no owner: exit 1, with NOME named on standard error.
  EXPECT_EQ(r.status, 1) << "no NOME yet";
  EXPECT_NE(r.err.find("NOME"), std::string::npos);

  ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::NOME, "ROSSI MARIO"));
  // The CRLF line ending is not part of the stored password. The password appears on neither
  // output.
  r = Tempex({"password"}, password + "\r\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find(password), std::string::npos);
  EXPECT_EQ(r.err.find(password), std::string::npos);
  EXPECT_EQ(testing_support::LoadProtected("ROSSI MARIO"), QString::fromStdString(password));

  // Empty input stores nothing and keeps the password already stored. A password given as an
  // argument is refused as wrong usage, with exit 2.
  EXPECT_EQ(Tempex({"password"}, "").status, 1) << "no input, nothing stored";
  EXPECT_EQ(testing_support::LoadProtected("ROSSI MARIO"), QString::fromStdString(password));
  EXPECT_EQ(Tempex({"password", "secret"}).status, 2) << "a password on the command line is refused";
}

}  // namespace
