// What a user may type for each setting. `tempex config` and the window refuse
// the same texts with these words, and store what these checks give back.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/settingcheck.h"

namespace {

using platform::IntSetting;
using platform::StringSetting;

// The fixture builds a temporary tree with a "months" folder, an "opt/tempex" folder holding an
// empty file named tempex_zunk, and a plain file. Path cases can then be tried against a folder, a
// folder that holds the program, and something that is not a folder.
class SettingCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("months"));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("opt/tempex"));
    // Opening for writing creates the file empty, and that is enough: the cases below take
    // opt/tempex as an install folder and refuse months, which lacks this file.
    QFile program(m_dir.filePath("opt/tempex/tempex_zunk"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    QFile plain(m_dir.filePath("plain.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  }
  // Gives an absolute path inside the temporary folder, so the expected stored value of a path
  // case is the same text as the typed one.
  QString At(const char* relative) const { return m_dir.filePath(QString::fromLatin1(relative)); }

  // QTemporaryDir removes the whole tree when the fixture is destroyed, so each test starts from
  // the tree SetUp builds.
  QTemporaryDir m_dir;
};

TEST_F(SettingCheckTest, texts_are_stored_as_checked_or_refused_in_words) {
  struct Case {
    StringSetting which;
    QString typed;
    QString stored;   // what is stored when taken
    const char* why;  // part of the refusal; null when taken
  };
  // A key that is taken as typed. The case after it is the same text without its trailing "=", and
  // it is refused with the same message as text that is not base64 at all.
  const QString key = QStringLiteral("OmMq91dDWRoo6svoZ9pI3dPM0MXq7NaJ5qmV1pbgvr8=");
  const Case cases[] = {
      {StringSetting::ATTENDANCE_URL, " https://presenze.example.org:8443 ", "https://presenze.example.org:8443",
       nullptr},
      {StringSetting::ATTENDANCE_URL, "http://127.0.0.1:8080", "http://127.0.0.1:8080", nullptr},
      {StringSetting::ATTENDANCE_URL, "presenze.example.org", {}, "not an http or https address"},
      {StringSetting::ATTENDANCE_URL, "ftp://presenze.example.org", {}, "not an http or https address"},
      {StringSetting::ATTENDANCE_URL, "", {}, "not an http or https address"},
      {StringSetting::HTML_UpdatePage, "http://127.0.0.1:8080/update/update.htm",
       "http://127.0.0.1:8080/update/update.htm", nullptr},
      {StringSetting::HTML_UpdatePage, "update.htm", {}, "not an http or https address"},
      {StringSetting::PATH, At("months"), At("months"), nullptr},
      {StringSetting::PATH, "", "", nullptr},  // the current folder
      {StringSetting::PATH, "~", QDir::homePath(), nullptr},
      {StringSetting::PATH, At("missing"), {}, "no folder"},
      {StringSetting::PATH, At("plain.txt"), {}, "is not a folder"},
      {StringSetting::MAILTO, " capo@example.org ", "capo@example.org", nullptr},
      {StringSetting::MAILTO, "", "", nullptr},
      {StringSetting::MAILTO, "capo", {}, "not a mail address"},
      {StringSetting::MAILTO, "capo@example.org, altro@example.org", {}, "not a mail address"},
      {StringSetting::InstallDir, At("opt/tempex"), At("opt/tempex"), nullptr},
      {StringSetting::InstallDir, "", "", nullptr},
      {StringSetting::InstallDir, At("months"), {}, "does not hold tempex_zunk"},
      {StringSetting::UpdatePublicKey, key, key, nullptr},
      {StringSetting::UpdatePublicKey, "OmMq91dDWRoo6svoZ9pI3dPM0MXq7NaJ5qmV1pbgvr8", {}, "32-byte public key"},
      {StringSetting::UpdatePublicKey, "not base64!", {}, "32-byte public key"},
      {StringSetting::NOME, "D'AMICO GIULIA", "D'AMICO GIULIA", nullptr},
      {StringSetting::NOME, "ROSSI\nNOME=x", {}, "control character"},
      {StringSetting::SERVER, "mail.example.org:2525", "mail.example.org:2525", nullptr},
  };
  for (const Case& c : cases) {
    const app::CheckedSetting checked = app::CheckSetting(c.which, c.typed);
    // The setting's name and the typed text go with every failure, so a failing row of the table
    // can be found without a debugger.
    const std::string name = platform::SettingName(c.which).toStdString() + " '" + c.typed.toStdString() + "'";
    if (c.why) {
      EXPECT_FALSE(checked.Ok()) << name;
      // Only part of the refusal is matched, so the words around it may change without breaking
      // the test.
      EXPECT_TRUE(checked.why.contains(QString::fromLatin1(c.why))) << name << ": " << checked.why.toStdString();
    } else {
      EXPECT_TRUE(checked.Ok()) << name << ": " << checked.why.toStdString();
      EXPECT_EQ(checked.value, c.stored) << name;
    }
  }
}

// Numbers are compared through checked.number, and stored is read only when why is null. GridColor
// takes hex or decimal for the same value: 0xd8e9ec is 216·65536 + 233·256 + 236 = 14215660.
// "3000000000" is above the largest int and is refused like "4095" and "16M". For HistoryDays, "0"
// is taken but "36501" is refused.
TEST_F(SettingCheckTest, numbers_keep_to_what_the_program_can_use) {
  struct Case {
    IntSetting which;
    const char* typed;
    int stored;       // when taken
    const char* why;  // null when taken
  };
  const Case cases[] = {
      {IntSetting::ApplicationLook, "214", 214, nullptr},
      {IntSetting::ApplicationLook, "218", 218, nullptr},
      {IntSetting::ApplicationLook, "209", 0, "from 210 to 218"},
      {IntSetting::ApplicationLook, "Office", 0, "from 210 to 218"},
      {IntSetting::GridColor, "0xd8e9ec", 0xd8e9ec, nullptr},
      {IntSetting::GridColor, "14215660", 0xd8e9ec, nullptr},
      {IntSetting::GridColor, "0x1000000", 0, "0xBBGGRR"},
      {IntSetting::GridColor, "-1", 0, "0xBBGGRR"},
      {IntSetting::HTTP_MaxBody, "16777216", 16777216, nullptr},
      {IntSetting::HTTP_MaxBody, " 4096 ", 4096, nullptr},
      {IntSetting::HTTP_MaxBody, "4095", 0, "from 4096"},
      {IntSetting::HTTP_MaxBody, "3000000000", 0, "from 4096"},
      {IntSetting::HTTP_MaxBody, "16M", 0, "from 4096"},
      {IntSetting::HistoryVersions, "100", 100, nullptr},
      {IntSetting::HistoryVersions, "0", 0, "from 1"},
      {IntSetting::HistoryDays, "0", 0, nullptr},
      {IntSetting::HistoryDays, "36501", 0, "from 0"},
  };
  for (const Case& c : cases) {
    // The typed texts in this table are plain ASCII, so reading them as Latin-1 gives the same
    // characters.
    const app::CheckedSetting checked = app::CheckSetting(c.which, QString::fromLatin1(c.typed));
    const std::string name = platform::SettingName(c.which).toStdString() + " '" + c.typed + "'";
    if (c.why) {
      EXPECT_FALSE(checked.Ok()) << name;
      EXPECT_TRUE(checked.why.contains(QString::fromLatin1(c.why))) << name << ": " << checked.why.toStdString();
    } else {
      EXPECT_TRUE(checked.Ok()) << name << ": " << checked.why.toStdString();
      EXPECT_EQ(checked.number, c.stored) << name;
    }
  }
}

}  // namespace
