/*
 * Checks the preferences dialog and the store behind it. Each run goes through RunPreferences with
 * a ScriptedUi that records messages instead of showing them, and a FakeKeyring that can be set to
 * answer or not, over throwaway settings from TempSettings. Fields are found by object name and
 * edited with key events, the way a user edits them. The dialog is driven from a handler given to
 * dialogtest::WhenModal before RunPreferences opens it. Afterwards the tests read back the
 * settings, the password blobs in BinarySetting::SETTING or the keyring's entries, and the
 * messages the ui was asked to show. The about dialog is checked last.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/bloblist.h"
#include "app/password.h"
#include "dialogs/about.h"
#include "dialogs/preferences.h"
#include "modal.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "support/fakekeyring.h"
#include "support/protectedpassword.h"
#include "support/tempsettings.h"

namespace {

using dialogs::CPreferences;
using platform::StringSetting;

// Object names of the five line edits that the first five values given to StorePreferences fill,
// in the same order. The attendance address is kept out of this list because a fresh store shows
// it with a default, not empty.
const char* const kFields[] = {"path", "nome", "password", "server", "mailTo"};

class PreferencesTest : public testing::Test {
 protected:
  // EXPECT_NE does not stop the test: a missing field is reported under its name, and the lookup's
  // result is returned as it is.
  static QLineEdit* Field(QWidget& w, const char* name) {
    auto* edit = w.findChild<QLineEdit*>(name);
    EXPECT_NE(edit, nullptr) << name;
    return edit;
  }
  // Select-all followed by Delete empties the field with real key events. The typed text then
  // replaces the old text instead of being appended, and typing an empty string leaves the field
  // empty.
  static void Type(QWidget& w, const char* name, const QString& text) {
    QLineEdit* edit = Field(w, name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }
  static void Click(QWidget& w, const char* name) {
    QTest::mouseClick(w.findChild<QPushButton*>(name), Qt::LeftButton);
  }
  // Writes a full set of preferences while the keyring does not answer, so the password goes into
  // the protected blob under the sample name.
  void StoreSample() {
    ASSERT_TRUE(dialogs::StorePreferences(
        {"/home/rossi/tempex", "ROSSI MARIO", "segreto", "smtp.example", "capo@example", ""}, m_keyring));
  }

  testing_support::TempSettings m_settings;
  // Records every message the code asks it to show. Messages() reads the record and Clear()
  // empties it.
  platform::ScriptedUi m_ui;
  testing_support::FakeKeyring m_keyring{false};  // none answers: the protected file
};

TEST_F(PreferencesTest, FreshSettingsShowFiveEmptyFieldsAndCancelStoresNothing) {
  // The handler works on the dialog that RunPreferences opens further down.
  dialogtest::WhenModal<CPreferences>([](CPreferences& w) {
    EXPECT_EQ(w.windowTitle(), "Preferences");
    // A fresh store leaves all five fields empty, while the address field shows the default
    // address in effect.
    for (const char* name : kFields) EXPECT_EQ(Field(w, name)->text(), "") << name;
    EXPECT_EQ(Field(w, "attendanceUrl")->text(), platform::kDefaultAttendanceUrl) << "the address in effect";
    EXPECT_EQ(Field(w, "password")->echoMode(), QLineEdit::Password);
    auto* group = w.findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "Mail Settings (spedizione foglio Timbrature e Riepilogo)");
    QStringList labels;
    // Collects label texts in child order. The comparison below depends on order, so the labels
    // must stay in this order.
    for (QLabel* label : w.findChildren<QLabel*>()) labels << label->text();
    EXPECT_EQ(labels, QStringList({"Save Folder", "Cognome e Nome", "Password", "Attendance server address",
                                   "SMPT Server", "Mail To (Responsabile Servizio)"}));
    // Edits made before Cancel must not reach the store.
    Type(w, "nome", "BIANCHI ANNA");
    Type(w, "password", "pw");
    dialogtest::Grab(w, "preferences");
    Click(w, "cancel");
  });
  // Cancel returns Rejected and writes nothing: no name, no address, no blob, and no message.
  EXPECT_EQ(dialogs::RunPreferences(nullptr, m_ui, m_keyring), QDialog::Rejected);
  EXPECT_FALSE(platform::HasSetting(StringSetting::NOME));
  EXPECT_FALSE(platform::HasSetting(StringSetting::ATTENDANCE_URL));
  EXPECT_TRUE(platform::GetSetting(platform::BinarySetting::SETTING).isEmpty());
  EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(PreferencesTest, OkStoresThePasswordUnderTheNewName) {
  StoreSample();
  dialogtest::WhenModal<CPreferences>([](CPreferences& w) {
    const char* const want[] = {"/home/rossi/tempex", "ROSSI MARIO", "segreto", "smtp.example", "capo@example"};
    // The password field shows the plain password recovered from the protected blob.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Field(w, kFields[i])->text(), want[i]) << kFields[i];
    Type(w, "nome", "ROSSI MARIO LUIGI");
    Type(w, "server", "mail.example");
    // Return in a line edit triggers the dialog's default button, which here is OK.
    QTest::keyClick(Field(w, "server"), Qt::Key_Return);  // Enter is OK
  });
  EXPECT_EQ(dialogs::RunPreferences(nullptr, m_ui, m_keyring), QDialog::Accepted);
  EXPECT_EQ(platform::GetSetting(StringSetting::NOME), "ROSSI MARIO LUIGI");
  EXPECT_EQ(platform::GetSetting(StringSetting::SERVER), "mail.example");
  EXPECT_EQ(platform::GetSetting(StringSetting::PATH), "/home/rossi/tempex");
  EXPECT_EQ(platform::GetSetting(StringSetting::MAILTO), "capo@example");
  // The password is stored again under the new name.
  EXPECT_EQ(testing_support::LoadProtected("ROSSI MARIO LUIGI"), "segreto");
  EXPECT_EQ(testing_support::LoadProtected("ROSSI MARIO"), "") << "only the new name's blob is kept";
  EXPECT_TRUE(m_ui.Messages().empty()) << "a folder left as it was is not judged, even one that is gone";
  EXPECT_FALSE(platform::HasSetting(StringSetting::ATTENDANCE_URL)) << "the default stays a default";
}

// What `tempex config` refuses, OK refuses too, in words, with the window
// kept open on the field; a value it takes is stored as the command stores it.
TEST_F(PreferencesTest, ChangedValuesAreCheckedAsTheCommandLineChecksThem) {
  StoreSample();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // One step of the table. The typed text goes into one field and OK is pressed. refusal is the
  // text the warning must contain; stored is the value the setting must hold when the step is
  // accepted.
  struct Case {
    const char* field;
    QString typed;
    const char* refusal;  // nullptr: accepted
    StringSetting setting;
    QString stored;  // when accepted
  };
  // Steps run in order on one store, so an accepted value stays for the steps after it. For this
  // reason before is read afresh for each step. A path ending in "/." is stored as the folder's
  // absolute path, and a mail address is stored trimmed. An empty address field is refused like a
  // wrong one.
  const Case cases[] = {
      {"path", folder.filePath("none"), "Save Folder: no folder", StringSetting::PATH, {}},
      {"path", folder.path() + "/.", nullptr, StringSetting::PATH, QDir(folder.path()).absolutePath()},
      {"mailTo", "capo", "Mail To (Responsabile Servizio): not a mail address", StringSetting::MAILTO, {}},
      {"mailTo", "capo@", "not a mail address", StringSetting::MAILTO, {}},
      {"mailTo", " capo@ente.example ", nullptr, StringSetting::MAILTO, "capo@ente.example"},
      {"attendanceUrl",
       "ftp://cartellino",
       "Attendance server address: not an http or https address",
       StringSetting::ATTENDANCE_URL,
       {}},
      {"attendanceUrl", "", "not an http or https address", StringSetting::ATTENDANCE_URL, {}},
      {"attendanceUrl", "https://cartellino.example:8443", nullptr, StringSetting::ATTENDANCE_URL,
       "https://cartellino.example:8443"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed.toStdString());
    // Drops the previous step's messages, so each step counts only its own.
    m_ui.Clear();
    const QString before = platform::GetSetting(c.setting);
    bool stayedOpen = false;
    dialogtest::WhenModal<CPreferences>([&](CPreferences& w) {
      Type(w, c.field, c.typed);
      Click(w, "ok");
      // If the window is still visible right after OK, the value was refused; an accepted dialog
      // has already closed.
      stayedOpen = w.isVisible();
      if (!stayedOpen) return;
      // The refused field gets the focus with its whole text selected, so the next keys replace
      // the text.
      EXPECT_EQ(w.focusWidget(), Field(w, c.field)) << "the refused field has the keys";
      EXPECT_EQ(Field(w, c.field)->selectedText(), c.typed);
      // Cancel ends a refused run, so RunPreferences can return.
      Click(w, "cancel");
    });
    // The result is not checked here, because refused steps end with Cancel and accepted ones with
    // OK.
    dialogs::RunPreferences(nullptr, m_ui, m_keyring);
    const auto told = m_ui.Messages();
    if (c.refusal) {
      EXPECT_TRUE(stayedOpen);
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0].icon, platform::MsgIcon::Warning);
      EXPECT_TRUE(told[0].text.contains(c.refusal)) << told[0].text.toStdString();
      EXPECT_EQ(platform::GetSetting(c.setting), before) << "nothing stored";
    } else {
      EXPECT_FALSE(stayedOpen);
      EXPECT_TRUE(told.empty());
      EXPECT_EQ(platform::GetSetting(c.setting), c.stored);
    }
  }
}

// With a keyring the password leaves SETTING for it, and a new name takes the
// old name's entry away: one password is kept.
TEST_F(PreferencesTest, WithAKeyringThePasswordMovesThereAndFollowsTheName) {
  StoreSample();
  // From here on the keyring answers, so the next store moves the password into it.
  m_keyring.m_answers = true;
  dialogtest::WhenModal<CPreferences>([](CPreferences& w) {
    EXPECT_EQ(Field(w, "password")->text(), "segreto") << "the protected file's password shows";
    Click(w, "ok");
  });
  EXPECT_EQ(dialogs::RunPreferences(nullptr, m_ui, m_keyring), QDialog::Accepted);
  // One entry under the current name, holding the password taken from the protected file, and the
  // SETTING blob left empty.
  EXPECT_EQ(m_keyring.m_entries, (QMap<QString, QString>{{"ROSSI MARIO", "segreto"}}));
  EXPECT_TRUE(platform::GetSetting(platform::BinarySetting::SETTING).isEmpty());

  dialogtest::WhenModal<CPreferences>([](CPreferences& w) {
    EXPECT_EQ(Field(w, "password")->text(), "segreto") << "the keyring's password shows";
    Type(w, "nome", "ROSSI MARIO LUIGI");
    Click(w, "ok");
  });
  EXPECT_EQ(dialogs::RunPreferences(nullptr, m_ui, m_keyring), QDialog::Accepted);
  // Renaming moves the keyring entry: the old name's entry is gone and only the new name's is
  // left.
  EXPECT_EQ(m_keyring.m_entries, (QMap<QString, QString>{{"ROSSI MARIO LUIGI", "segreto"}}));
  EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(PreferencesTest, AnEmptyPasswordIsStoredLikeAnyOther) {
  StoreSample();
  dialogtest::WhenModal<CPreferences>([](CPreferences& w) {
    // Typing an empty string clears the password field.
    Type(w, "password", "");
    Click(w, "ok");
  });
  EXPECT_EQ(dialogs::RunPreferences(nullptr, m_ui, m_keyring), QDialog::Accepted);
  CBlobList list;
  ASSERT_TRUE(LoadBlobs(list, platform::GetSetting(platform::BinarySetting::SETTING)));
  // Starts as a non-empty text, so the check proves FindSecret wrote the empty password into it.
  QString out = "unchanged";
  EXPECT_EQ(FindSecret(list, "ROSSI MARIO", out), 0);
  EXPECT_EQ(out, "");
}

TEST_F(PreferencesTest, CancelAfterEditingLeavesTheSettingsAlone) {
  StoreSample();
  // Byte copy of the blob setting before the run, compared exactly afterwards.
  const QByteArray blobs = platform::GetSetting(platform::BinarySetting::SETTING);
  dialogtest::WhenModal<CPreferences>([](CPreferences& w) {
    for (const char* name : kFields) Type(w, name, "changed");
    // Escape rejects the dialog even while a line edit has the focus.
    QTest::keyClick(Field(w, "mailTo"), Qt::Key_Escape);
  });
  EXPECT_EQ(dialogs::RunPreferences(nullptr, m_ui, m_keyring), QDialog::Rejected);
  EXPECT_EQ(platform::GetSetting(StringSetting::NOME), "ROSSI MARIO");
  EXPECT_EQ(platform::GetSetting(StringSetting::PATH), "/home/rossi/tempex");
  EXPECT_EQ(platform::GetSetting(platform::BinarySetting::SETTING), blobs);
}

TEST_F(PreferencesTest, BrowseStartsOnTheExchangedFolderAndRefreshesEveryField) {
  // Built directly rather than through RunPreferences, so the test can reach its members and
  // replace the folder chooser.
  CPreferences w;
  w.m_strPath = "/data/mesi";
  w.m_strNome = "ROSSI MARIO";
  // UpdateFields copies m_strPath and m_strNome into the fields. Typing later changes only the
  // fields, not the members.
  w.UpdateFields();
  QStringList asked;
  QString answer;
  // Takes the place of the folder dialog. It records the title and the starting folder, then
  // returns answer; an empty answer means the choice was cancelled.
  w.m_chooseFolder = [&](QWidget*, const QString& title, const QString& initial) {
    asked << title << initial;
    return answer;
  };
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // Typed text that never reaches the members, so the checks can tell where Browse reads from.
  Type(w, "path", "/typed/but/not/exchanged");
  Type(w, "nome", "typed name");

  // Cancelled: nothing moves.
  Click(w, "browse");
  // Browse starts on the member's folder, not on the text typed into the field.
  EXPECT_EQ(asked, QStringList({"Selezionare la cartella dove salvare i file", "/data/mesi"}));
  EXPECT_EQ(Field(w, "path")->text(), "/typed/but/not/exchanged");
  EXPECT_EQ(Field(w, "nome")->text(), "typed name");

  // Chosen: the folder comes in and the other fields show the members again.
  answer = "/data/nuova";
  Click(w, "browse");
  // A chosen folder goes into the member, and then every field is refreshed from the members,
  // which drops the typed name.
  EXPECT_EQ(w.m_strPath, "/data/nuova");
  EXPECT_EQ(Field(w, "path")->text(), "/data/nuova");
  EXPECT_EQ(Field(w, "nome")->text(), "ROSSI MARIO");
  // The next browse starts on the folder chosen last.
  asked.clear();
  answer.clear();
  Click(w, "browse");
  // Index 1 is the starting folder of the one call made after clearing the record.
  EXPECT_EQ(asked.value(1), "/data/nuova");
}

TEST_F(PreferencesTest, AFailedStoreIsTold) {
  // A file where the settings folder should be: nothing can be written.
  QFile blocker(m_settings.ConfigHome());
  // Opening for writing creates the file, which now blocks the settings folder.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  dialogtest::WhenModal<CPreferences>([](CPreferences& w) {
    Type(w, "nome", "ROSSI MARIO");
    Click(w, "ok");
  });
  // The dialog still ends with Accepted. The failed store comes as exactly one Error message that
  // names the settings file.
  EXPECT_EQ(dialogs::RunPreferences(nullptr, m_ui, m_keyring), QDialog::Accepted);
  const auto asked = m_ui.Messages();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].icon, platform::MsgIcon::Error);
  EXPECT_TRUE(asked[0].text.contains(platform::SettingsFileName())) << asked[0].text.toStdString();
}

TEST_F(PreferencesTest, APasswordThatCannotBeProtectedIsNotKept) {
  StoreSample();
  // No key can be made where the key folder should be.
  QFile blocker(m_settings.Path() + "/nodata");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The data home now points at a plain file, so no key folder can be created under it.
  m_settings.UseDataHome(m_settings.Path() + "/nodata");
  // StorePreferences reports false, yet plain settings such as PATH are still written. Only the
  // password is dropped, which leaves an empty blob list.
  EXPECT_FALSE(dialogs::StorePreferences({"/p", "ROSSI MARIO", "nuova", "", "", ""}, m_keyring));
  EXPECT_EQ(platform::GetSetting(StringSetting::PATH), "/p");
  CBlobList list;
  ASSERT_TRUE(LoadBlobs(list, platform::GetSetting(platform::BinarySetting::SETTING)));
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(About, ShowsTheVersionInFourPartsAndClosesWithOk) {
  const QString text = dialogs::AboutVersionText();
  // The pattern is anchored at both ends: after the title, the word Version and exactly four
  // dot-separated numbers, with nothing following them.
  EXPECT_TRUE(QRegularExpression(R"(^Tempex_ZUNK, Version \d+\.\d+\.\d+\.\d+$)").match(text).hasMatch())
      << text.toStdString();
  dialogtest::WhenModal<dialogs::CAboutDlg>([&](dialogs::CAboutDlg& w) {
    EXPECT_EQ(w.windowTitle(), "About Tempex_ZUNK");
    auto* version = w.findChild<QLabel*>("version");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), text);
    auto* icon = w.findChild<QLabel*>("icon");
    ASSERT_NE(icon, nullptr);
    // The icon label must carry a pixmap, not just text.
    EXPECT_FALSE(icon->pixmap().isNull());
    dialogtest::Grab(w, "about");
    // Return closes the dialog through its OK button.
    QTest::keyClick(&w, Qt::Key_Return);
  });
  dialogs::ShowAbout(nullptr);
  // Once ShowAbout returns, no modal widget is left open.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
