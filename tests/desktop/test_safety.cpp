// The window never loses a month: the save question, a month file that exists
// already, imports over the user's work, imports that fail or are stopped, the
// mail step, undo and redo, recovery copies at the start.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include "app/document.h"
#include "app/password.h"
#include "app/recentfiles.h"
#include "app/recovery.h"
#include "desktop/application.h"
#include "desktop/commands.h"
#include "desktop/monthview.h"
#include "dialogs/giustifwindow.h"
#include "dialogs/monthsel.h"
#include "grid/grideditors.h"
#include "model/ctempex.h"
#include "model/monthfile.h"
#include "platform/settings.h"
#include "qtapp.h"
#include "support/fakekeyring.h"
#include "support/fakeserver.h"
#include "support/pages.h"
#include "support/smtppeer.h"
#include "support/tempsettings.h"

namespace desktop {
namespace {

using desktop_test::ModalAnswer;
using desktop_test::WaitUntil;

// Builds one stamp from its text. exit is true for the leaving stamp and false for the entry, as
// March uses them.
model::CTimbratura Stamp(const char16_t* text, bool exit) {
  model::CTimbratura s;
  s.ParseStamp(text, exit);
  return s;
}

// March 2024 with two stamps on the 1st: the user's own work.
model::CTempex March() {
  model::CTempex m;
  m.m_strNome = "ROSSI MARIO";
  // Every day of the month is added, stamped or not. The grid rows sit three below the day
  // indices: row 3 shows index 0, the stamped day, and row 6 shows index 3.
  for (int d = 1; d <= 31; ++d) {
    model::CDay day(2024, 3, d);
    if (d == 1) {
      day.Add(Stamp(u"7:53", false));
      day.Add(Stamp(u"14:07", true));
    }
    m.Add(day);
  }
  // Compute runs once, after every day is in.
  m.Compute();
  return m;
}

// A missing or unreadable file gives an empty array, which differs from any month file's bytes.
QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers every modal window from a timer: message boxes by a rule that sees
// their text (the default button when it gives none), the month question with
// a date, file questions with a path (empty: cancel), the justification window
// with Escape. Keeps what was asked.
class Answers {
 public:
  Answers() {
    // The timer ticks every 15 ms. Each tick answers at most one modal window, so a chain of
    // questions is answered one per tick.
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Answer(); });
    m_timer.start(15);
  }
  // When the rule is empty or returns NoButton, the box's default button is clicked. If the box
  // has no default button, its first button is clicked.
  std::function<QMessageBox::StandardButton(const QString&)> message;
  // The date set in any month question before it is accepted.
  QDate month = QDate(2024, 3, 15);
  // The path chosen in file dialogs. Left empty, every file dialog is rejected.
  QString file;
  // The text of each message box answered, in order, so tests can check what was asked and how
  // often.
  QStringList messages;
  // The title of each file dialog seen, whether it was answered or rejected.
  QStringList fileDialogs;

 private:
  void Answer() {
    QWidget* modal = QApplication::activeModalWidget();
    // A dialog just shown may not head the modal stack yet on a loaded machine:
    // a visible modal window is answered all the same.
    if (modal == nullptr) {
      // When several modal windows are visible, the last one in the list is answered.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal()) modal = w;
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      messages << box->text();
      const QMessageBox::StandardButton choice = message ? message(box->text()) : QMessageBox::NoButton;
      QAbstractButton* button = choice != QMessageBox::NoButton ? box->button(choice) : box->defaultButton();
      (button ? button : box->buttons().front())->click();
    } else if (auto* dialog = qobject_cast<dialogs::CMonthSelDlg*>(modal)) {
      dialog->Calendar()->setSelectedDate(month);
      static_cast<QDialog*>(dialog)->accept();
    } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
      fileDialogs << files->windowTitle();
      if (file.isEmpty()) {
        files->reject();
      } else {
        desktop_test::ChooseFile(*files, file);
      }
    } else if (auto* review = qobject_cast<dialogs::CGiustifWindow*>(modal)) {
      review->reject();
    }
  }
  // The timer dies with the object, and the answering stops with it. The scoped Answers blocks
  // rely on this to answer only the month question asked at start.
  QTimer m_timer;
};

// The tests run without a session bus, so the window finds no keyring and reads
// the password from the protected file, where this puts it.
void StoreFilePassword(const QString& password) {
  // The false argument makes a keyring that cannot be used. StorePassword must then fall back to
  // the protected file, which the ASSERT checks.
  testing_support::FakeKeyring none(false);
  ASSERT_EQ(::StorePassword(password, "Rossi Mario", none), PasswordPlace::ProtectedFile);
}

// Each test gets its own settings, and a temporary folder set as PATH. It also gets a local
// attendance address, and a saved month file with two stamps on its first day.
class SafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_files.isValid());
    // PATH points at the temporary folder, so month files the tests create land there and not in
    // the working folder.
    platform::WriteSetting(platform::StringSetting::PATH, m_files.path());
    platform::WriteSetting(platform::StringSetting::ATTENDANCE_URL, "http://127.0.0.1:9");
    m_path = m_files.filePath("2024_03.tpx");
    ASSERT_EQ(model::SaveMonthFile(m_path, March()), model::MonthFileResult::Ok);
  }

  // Types into a cell and leaves its editor open, as a user who has not yet
  // pressed Enter.
  static void TypeWithoutEnter(CMonthView& view, int row, int column, const QString& text) {
    // The cell is made current before editing begins, so the editor opens on that cell.
    view.SetCurrentCell(grid::CGrid::kMainLevel, row, column);
    view.BeginEdit(grid::CGrid::kMainLevel, row, column);
    ASSERT_TRUE(view.IsEditing());
    // Selecting all first makes the typed text replace whatever the cell held.
    view.Editor()->selectAll();
    QTest::keyClicks(view.Editor(), text);
  }
  // Types into a cell through the grid's editor and presses Enter.
  static void Type(CMonthView& view, int row, int column, const QString& text) {
    TypeWithoutEnter(view, row, column, text);
    // A failed ASSERT in TypeWithoutEnter only returns from that helper. Enter is therefore sent
    // only when an editor is actually open.
    if (view.IsEditing()) QTest::keyClick(view.Editor(), Qt::Key_Return);
  }
  // Fires the frame's action for the command id, the way a menu choice or a shortcut would.
  void Trigger(CTempex_ZUNKApp& tempex, int command) { tempex.Frame().Command(command)->trigger(); }

  // Declared first, so it is constructed before SetUp writes any setting and destroyed after
  // everything else the fixture holds.
  testing_support::TempSettings m_settings;
  QTemporaryDir m_files;
  QString m_path;
};

// --- The save question -------------------------------------------------------------

TEST_F(SafetyTest, YesAtTheSaveQuestionSavesInPlace) {
  auto tempex = std::make_unique<CTempex_ZUNKApp>();
  ASSERT_TRUE(tempex->InitInstance({m_path}));
  // Typing 8.30 at row 6, the day at index 3, marks the document as modified.
  Type(tempex->View(), 6, 1, "8.30");
  // Answers is created only after the typing, so nothing is answered before the close.
  Answers answers;
  answers.message = [](const QString&) { return QMessageBox::Yes; };
  EXPECT_TRUE(tempex->Frame().close());
  EXPECT_EQ(answers.messages, QStringList{"Save changes to 2024_03.tpx?"});
  EXPECT_TRUE(answers.fileDialogs.isEmpty()) << "a month with a file is saved where it is";
  model::CTempex saved;
  platform::QuietUi quiet;
  ASSERT_EQ(model::LoadMonthFile(m_path, saved, quiet), model::MonthFileResult::Ok);
  // Index 3 is the day typed into at row 6. It now holds exactly the one typed stamp.
  EXPECT_EQ(saved[3].GetSize(), 1);
}

// The folder of the month file is gone: the save says why, and the command
// that asked (here New) stops with the month as it was.
TEST_F(SafetyTest, AFailedSaveSaysWhyAndStopsTheCommand) {
  // The month file is copied into a folder of its own. That folder is removed after the typing, so
  // the save cannot write there.
  QTemporaryDir gone;
  const QString path = gone.filePath("2024_03.tpx");
  ASSERT_TRUE(QFile::copy(m_path, path));
  CTempex_ZUNKApp tempex;
  ASSERT_TRUE(tempex.InitInstance({path}));
  Type(tempex.View(), 6, 1, "8.30");
  ASSERT_TRUE(gone.remove());

  Answers answers;
  answers.message = [](const QString& text) {
    // Yes goes to the save question and Ok to the error box that follows it.
    return text.startsWith("Save changes") ? QMessageBox::Yes : QMessageBox::Ok;
  };
  Trigger(tempex, ID_FILE_NEW);
  // Exactly two boxes are expected: the save question and the error. A third would mean New had
  // carried on.
  ASSERT_EQ(answers.messages.size(), 2) << answers.messages.join('|').toStdString();
  EXPECT_TRUE(answers.messages[1].startsWith("Cannot save " + path)) << answers.messages[1].toStdString();
  EXPECT_TRUE(tempex.Document().IsModified());
  EXPECT_EQ(tempex.Document().GetPathName(), path) << "New did not go on";
  // The typed 8.30 is still in the grid, shown as 08:30.
  EXPECT_EQ(tempex.View().GetCellText(6, 1), "08:30");
}

// Without PATH a new month has no folder of its own: the save asks where, and
// cancelling that cancels the command too.
TEST_F(SafetyTest, CancellingTheSaveAsCancelsTheCommand) {
  platform::RemoveSetting(platform::StringSetting::PATH);
  CTempex_ZUNKApp tempex;
  {
    // This Answers lives only through InitInstance. It answers the month question at start with
    // month 4.
    Answers month;
    month.month = QDate(2024, 4, 1);
    ASSERT_TRUE(tempex.InitInstance({}));
  }
  Type(tempex.View(), 6, 1, "8.30");
  Answers answers;
  answers.message = [](const QString&) { return QMessageBox::Yes; };
  Trigger(tempex, ID_FILE_NEW);
  // The Save As dialog is the only file dialog shown. The empty file field of answers makes it be
  // rejected.
  EXPECT_EQ(answers.fileDialogs, QStringList{"Save As"});
  EXPECT_TRUE(tempex.Document().IsModified());
  EXPECT_EQ(tempex.Document().Month().GetMonth(), 4) << "no new month";
  // The relative path checks the process's working folder.
  EXPECT_FALSE(QFile::exists("2024_04.tpx")) << "nothing in the working folder";
}

TEST_F(SafetyTest, ANewMonthNeverReplacesAMonthFileUnasked) {
  // The raw bytes taken before the commands, so any rewrite of the file shows up.
  const QByteArray before = Bytes(m_path);
  CTempex_ZUNKApp tempex;
  ASSERT_TRUE(tempex.InitInstance({m_path}));
  Answers answers;
  answers.message = [](const QString& text) {
    // A new month after all, and Enter at the replace question.
    return text.contains("Open it instead") ? QMessageBox::No : QMessageBox::NoButton;
  };
  Trigger(tempex, ID_FILE_NEW);
  ASSERT_FALSE(answers.messages.isEmpty());
  EXPECT_EQ(answers.messages.front(), "2024_03.tpx already exists. Open it instead of a new month?");
  // Row 3 holds the stamped day in the file. Empty means a fresh month was made instead.
  EXPECT_EQ(tempex.View().GetCellText(3, 1), "") << "a blank month";
  Type(tempex.View(), 6, 1, "9:00");
  // The save runs into the existing file name and asks whether to replace it. The NoButton rule
  // picks the default, No.
  Trigger(tempex, ID_FILE_SAVE);
  EXPECT_EQ(answers.messages.back(), "2024_03.tpx already exists. Replace it?");
  EXPECT_EQ(Bytes(m_path), before) << "No is the default";
  EXPECT_TRUE(tempex.Document().IsModified());

  // Yes at the first question opens the file itself.
  answers.message = [](const QString& text) {
    // Now No drops the unsaved blank month at the save question, and Yes at the open question
    // loads the file.
    return text.startsWith("Save changes") ? QMessageBox::No : QMessageBox::Yes;
  };
  Trigger(tempex, ID_FILE_NEW);
  EXPECT_EQ(tempex.View().GetCellText(3, 1), "07:53");
  EXPECT_EQ(tempex.Document().GetPathName(), m_path);
}

// --- Imports --------------------------------------------------------------------------

TEST_F(SafetyTest, AnImportAsksBeforeItReplacesTheUsersWork) {
  PageMaker pages;
  // Page builds an import page from this JSON. It returns an empty path on failure, and LastError
  // then says why.
  const QString page = pages.Page("march", R"({"name": "ROSSI MARIO", "year": 2024, "month": 3, "days": [
      {"day": 5, "stamps": ["7:55", "12:41", "13:24", "16:00"], "lunch": true}]})");
  ASSERT_FALSE(page.isEmpty()) << pages.LastError().toStdString();
  CTempex_ZUNKApp tempex;
  ASSERT_TRUE(tempex.InitInstance({m_path}));
  Answers answers;
  // The file dialog of the import is answered with the built page.
  answers.file = page;
  // Merge is the default; Cancel keeps the month as it is.
  answers.message = [](const QString& text) {
    return text.contains("holds your own entries") ? QMessageBox::Cancel : QMessageBox::NoButton;
  };
  Trigger(tempex, ID_IMPORT_HTML);
  // The import runs on a worker, so the checks wait until it has ended.
  ASSERT_TRUE(WaitUntil([&] { return !tempex.Document().IsWorkerRunning(); }));
  ASSERT_FALSE(answers.messages.isEmpty());
  EXPECT_TRUE(answers.messages.front().startsWith("2024_03.tpx holds your own entries"))
      << answers.messages.join('|').toStdString();
  EXPECT_EQ(tempex.View().GetCellText(3, 1), "07:53") << "Cancel keeps the month";
  // Row 7 is the day at index 4, the day the page would have filled.
  EXPECT_EQ(tempex.View().GetCellText(7, 1), "");
  EXPECT_FALSE(tempex.Document().IsModified());
  EXPECT_EQ(tempex.Document().GetPathName(), m_path);
}

TEST_F(SafetyTest, APageThatIsNotATimeCardChangesNothing) {
  const QString page = m_files.filePath("news.htm");
  QFile f(page);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // A well-formed HTML page with no time card content.
  f.write("<html><head><title>Notizie</title></head><body>Nothing here.</body></html>");
  f.close();
  CTempex_ZUNKApp tempex;
  ASSERT_TRUE(tempex.InitInstance({m_path}));
  Answers answers;
  answers.file = page;
  Trigger(tempex, ID_IMPORT_HTML);
  // Both conditions are needed, because the worker may end before its error box has been answered.
  ASSERT_TRUE(WaitUntil([&] { return !tempex.Document().IsWorkerRunning() && !answers.messages.isEmpty(); }));
  // Waits at most 2000 ms for Save to be enabled again. The result is not required.
  WaitUntil([&] { return tempex.Frame().Command(ID_FILE_SAVE)->isEnabled(); }, 2000);
  EXPECT_TRUE(answers.messages.join('\n').contains("file non valido")) << answers.messages.join('|').toStdString();
  EXPECT_EQ(tempex.Document().GetPathName(), m_path);
  EXPECT_FALSE(tempex.Document().IsModified());
  // Rows 1 and 2 of column 0 show the month name and the year, still those of the file.
  EXPECT_EQ(tempex.View().GetCellText(1, 0), "Marzo");
  EXPECT_EQ(tempex.View().GetCellText(2, 0), "2024");
  EXPECT_EQ(tempex.View().GetCellText(3, 1), "07:53");
  // No month file named after the page has joined the recent files.
  EXPECT_FALSE(app::RecentFiles().contains(m_files.filePath("news.tpx")));
}

class WebSafetyTest : public SafetyTest {
 protected:
  void SetUp() override {
    // The base SetUp runs first. The attendance URL it writes is then overwritten with the demo
    // server's.
    SafetyTest::SetUp();
    m_server = testing_support::FakeServer::Demo();
    ASSERT_GT(m_server->Port(), 0) << "the demo server did not start";
    platform::WriteSetting(platform::StringSetting::ATTENDANCE_URL, m_server->Url(""));
    platform::WriteSetting(platform::StringSetting::NOME, "Rossi Mario");
  }
  std::unique_ptr<testing_support::FakeServer> m_server;
};

TEST_F(WebSafetyTest, AWrongPasswordSaysSoAndKeepsTheMonth) {
  // Not the password the later tests store for a successful import.
  StoreFilePassword("not the password");
  CTempex_ZUNKApp tempex;
  ASSERT_TRUE(tempex.InitInstance({m_path}));
  Answers answers;
  Trigger(tempex, ID_IMPORT_WEB);
  ASSERT_TRUE(WaitUntil([&] { return !tempex.Document().IsWorkerRunning() && !answers.messages.isEmpty(); }));
  // The whole text of the last box is compared, so the refusal must be reported as this exact
  // message.
  EXPECT_EQ(answers.messages.back(),
            "Errore di impostazione nei dati: the server refused the name, the password or the month");
  EXPECT_EQ(tempex.View().GetCellText(3, 1), "07:53");
  EXPECT_EQ(tempex.Document().GetPathName(), m_path);
  EXPECT_FALSE(tempex.Document().IsModified());
}

// A mail server that takes the connection and never answers: Escape stops the
// step, and the window is the user's again.
TEST_F(WebSafetyTest, TheMailStepStopsOnEscape) {
  nettest::SmtpPeer smtp("silent");
  ASSERT_GT(smtp.Port(), 0) << smtp.Error().toStdString();
  StoreFilePassword("rossi2024");
  platform::WriteSetting(platform::StringSetting::SERVER, smtp.Address());
  platform::WriteSetting(platform::StringSetting::MAILTO, "boss@example.org");
  // Without the file, start-up asks for a month, and the scoped Answers below picks it.
  QFile::remove(m_path);
  CTempex_ZUNKApp tempex;
  {
    Answers month;
    ASSERT_TRUE(tempex.InitInstance({}));
  }
  Answers answers;
  answers.message = [](const QString&) { return QMessageBox::Yes; };
  Trigger(tempex, ID_IMPORT_WEB);
  // Polls until the mail step has sent the sender command to the silent peer, for at most 30000
  // ms.
  ASSERT_TRUE(WaitUntil([&] { return smtp.WaitForCommand("MAIL", 0); }, 30000))
      << answers.messages.join("|").toStdString();
  EXPECT_TRUE(tempex.Frame().Command(ID_CANCEL_WORK)->isEnabled());
  EXPECT_TRUE(tempex.Frame().Command(ID_APP_EXIT)->isEnabled()) << "Exit stays: it asks";
  // Escape is sent to the frame, so the frame must first be active.
  tempex.Frame().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&tempex.Frame()));
  QTest::keyClick(&tempex.Frame(), Qt::Key_Escape);
  EXPECT_TRUE(WaitUntil([&] { return !tempex.Document().IsWorkerRunning(); }, 10000));
  EXPECT_EQ(tempex.Frame().statusBar()->currentMessage(), "Import stopped");
  EXPECT_EQ(tempex.View().GetCellText(1, 0), "Marzo") << "the imported month stays";
  // A stop must not be reported as a mail error box.
  for (const QString& m : answers.messages) EXPECT_FALSE(m.startsWith("Error Send Mail")) << "a stop is no error";
}

TEST_F(WebSafetyTest, TheMailStepSaysWhyItFailedAndWhenItSent) {
  StoreFilePassword("rossi2024");
  QFile::remove(m_path);
  platform::WriteSetting(platform::StringSetting::MAILTO, "boss@example.org");
  // Two peers in turn, one refusing the recipient and one accepting. Each gets a fresh window and
  // fresh Answers.
  for (const char* mode : {"reject-rcpt", "accept"}) {
    SCOPED_TRACE(mode);
    nettest::SmtpPeer smtp(QString::fromLatin1(mode));
    ASSERT_GT(smtp.Port(), 0) << smtp.Error().toStdString();
    platform::WriteSetting(platform::StringSetting::SERVER, smtp.Address());
    CTempex_ZUNKApp tempex;
    {
      Answers month;
      ASSERT_TRUE(tempex.InitInstance({}));
    }
    Answers answers;
    answers.message = [](const QString& text) {
      // No drops unsaved changes at the save question, and Yes goes to every other question.
      return text.startsWith("Save changes") ? QMessageBox::No : QMessageBox::Yes;
    };
    Trigger(tempex, ID_IMPORT_WEB);
    ASSERT_TRUE(WaitUntil([&] { return !tempex.Document().IsWorkerRunning(); }, 30000));
    // Save is enabled again once the window is the user's; this waits at most 2000 ms.
    WaitUntil([&] { return tempex.Frame().Command(ID_FILE_SAVE)->isEnabled(); }, 2000);
    if (QLatin1String(mode) == QLatin1String("accept")) {
      EXPECT_EQ(tempex.Frame().statusBar()->currentMessage(), "Mail sent to boss@example.org");
    } else {
      ASSERT_FALSE(answers.messages.isEmpty());
      EXPECT_TRUE(answers.messages.back().startsWith("Error Send Mail: the server answered \"55"))
          << answers.messages.back().toStdString();
    }
    answers.message = [](const QString&) { return QMessageBox::No; };
  }
}

TEST_F(WebSafetyTest, ClosingDuringAnImportAsksThenStopsIt) {
  nettest::SmtpPeer smtp("silent");
  ASSERT_GT(smtp.Port(), 0) << smtp.Error().toStdString();
  StoreFilePassword("rossi2024");
  platform::WriteSetting(platform::StringSetting::SERVER, smtp.Address());
  platform::WriteSetting(platform::StringSetting::MAILTO, "boss@example.org");
  QFile::remove(m_path);
  CTempex_ZUNKApp tempex;
  {
    Answers month;
    ASSERT_TRUE(tempex.InitInstance({}));
  }
  Answers answers;
  answers.message = [](const QString& text) {
    // The checks run in order: Yes stops the import at the close, No drops the changes, and Yes
    // answers anything else.
    if (text.startsWith("An import is still running")) return QMessageBox::Yes;
    if (text.startsWith("Save changes")) return QMessageBox::No;
    return QMessageBox::Yes;
  };
  Trigger(tempex, ID_IMPORT_WEB);
  ASSERT_TRUE(WaitUntil([&] { return smtp.WaitForCommand("MAIL", 0); }, 30000))
      << answers.messages.join("|").toStdString();
  // close returns true after the stop, and the worker has ended by the time close returns.
  EXPECT_TRUE(tempex.Frame().close());
  EXPECT_FALSE(tempex.Document().IsWorkerRunning());
  EXPECT_TRUE(answers.messages.contains("An import is still running. Stop it and close the window?"));
}

// --- The month question, recent files -------------------------------------------------

TEST_F(SafetyTest, TheMonthQuestionOffersOnlyMonthsTheCalendarHas) {
  CTempex_ZUNKApp tempex;
  ASSERT_TRUE(tempex.InitInstance({m_path}));
  bool limited = false;
  auto pick = ModalAnswer::Next<dialogs::CMonthSelDlg>([&](dialogs::CMonthSelDlg& d) {
    // Records whether the calendar's lowest date is the first day of 1900, then selects a day
    // before that limit.
    limited = d.Calendar()->minimumDate() == QDate(1900, 1, 1);
    d.Calendar()->setSelectedDate(QDate(1899, 12, 31));
    static_cast<QDialog&>(d).accept();
  });
  Trigger(tempex, ID_FILE_NEW);
  EXPECT_TRUE(pick->answered());
  EXPECT_TRUE(limited);
  // The answer is held to the calendar's limit, so the new month is the first month of 1900.
  EXPECT_EQ(tempex.Document().Month().GetYear(), 1900) << "the earliest month the calendar has";
  EXPECT_EQ(tempex.Document().Month().GetMonth(), 1);
}

TEST_F(SafetyTest, OnlyFilesOpenedOrSavedAreRecent) {
  CTempex_ZUNKApp tempex;
  {
    Answers month;
    // Month 5 is picked at start, so the new month has no file yet.
    month.month = QDate(2024, 5, 1);
    ASSERT_TRUE(tempex.InitInstance({}));
  }
  const QString may = m_files.filePath("2024_05.tpx");
  EXPECT_FALSE(app::RecentFiles().contains(may)) << "a new month is no file yet";
  // With PATH set, the save writes into the fixture's folder without a file dialog.
  Trigger(tempex, ID_FILE_SAVE);
  EXPECT_TRUE(app::RecentFiles().contains(may));
  {
    Answers answers;
    answers.message = [](const QString&) { return QMessageBox::No; };
    // No answers any question the open raises.
    ASSERT_TRUE(tempex.OpenDocumentFile(m_path));
  }
  // The file opened last heads the recent list.
  EXPECT_EQ(app::RecentFiles().value(0), m_path);
}

// --- Undo and redo --------------------------------------------------------------------

TEST_F(SafetyTest, UndoAndRedoFromTheKeyboard) {
  CTempex_ZUNKApp tempex;
  ASSERT_TRUE(tempex.InitInstance({m_path}));
  // The frame is shown and activated so that the key clicks reach the view.
  tempex.Frame().show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&tempex.Frame()));
  CMonthView& view = tempex.View();
  Type(view, 6, 1, "8.30");  // 4 March
  QAction* undo = tempex.Frame().Command(ID_EDIT_UNDO);
  EXPECT_EQ(undo->text(), "&Undo typing 8.30 on 4 March");
  EXPECT_TRUE(undo->shortcuts().contains(QKeySequence(QKeySequence::Undo)));

  view.setFocus();
  // Ctrl+Z undoes. Both Ctrl+Shift+Z and Ctrl+Y are then checked to redo.
  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(view.GetCellText(6, 1), "");
  EXPECT_FALSE(tempex.Document().IsModified()) << "back to the file as it was opened";
  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view.GetCellText(6, 1), "08:30");
  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(view.GetCellText(6, 1), "08:30");
  EXPECT_TRUE(tempex.Document().IsModified());
}

// The text in an open cell editor belongs to the month for every command, as
// if Enter had been pressed: the shortcut that saves saves it, closing the
// window asks about it; Undo, which the Edit menu then names after the typing,
// takes back the typing and nothing before it, and Redo brings it again.
TEST_F(SafetyTest, TextLeftInTheCellEditorCountsForTheCommands) {
  {
    CTempex_ZUNKApp tempex;
    ASSERT_TRUE(tempex.InitInstance({m_path}));
    tempex.Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tempex.Frame()));
    TypeWithoutEnter(tempex.View(), 6, 1, "8.30");  // 4 March
    // Ctrl+S is pressed inside the open editor. The save must include the typing and close the
    // editor.
    QTest::keyClick(tempex.View().Editor(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(tempex.View().IsEditing());
    EXPECT_FALSE(tempex.Document().IsModified());
    model::CTempex saved;
    platform::QuietUi quiet;
    ASSERT_EQ(model::LoadMonthFile(m_path, saved, quiet), model::MonthFileResult::Ok);
    EXPECT_EQ(saved[3].GetSize(), 1) << "the typed stamp was saved";
  }
  {
    CTempex_ZUNKApp tempex;
    ASSERT_TRUE(tempex.InitInstance({m_path}));
    TypeWithoutEnter(tempex.View(), 6, 2, "12.30");
    Answers answers;
    answers.message = [](const QString&) { return QMessageBox::Cancel; };
    // Cancel keeps the window open. The editor's text has become the cell's 12:30 all the same.
    EXPECT_FALSE(tempex.Frame().close());
    EXPECT_EQ(answers.messages, QStringList{"Save changes to 2024_03.tpx?"});
    EXPECT_EQ(tempex.View().GetCellText(6, 2), "12:30");
  }
  {
    CTempex_ZUNKApp tempex;
    ASSERT_TRUE(tempex.InitInstance({m_path}));
    CMonthView& view = tempex.View();
    QAction* undo = tempex.Frame().Command(ID_EDIT_UNDO);
    QAction* redo = tempex.Frame().Command(ID_EDIT_REDO);
    QMenu* editMenu = nullptr;
    // The Edit menu is found among the widgets that show the Undo action.
    for (QObject* shown : undo->associatedObjects())
      if (auto* menu = qobject_cast<QMenu*>(shown)) editMenu = menu;
    ASSERT_NE(editMenu, nullptr);

    Type(view, 6, 3, "13.30");
    Trigger(tempex, ID_EDIT_UNDO);
    TypeWithoutEnter(view, 6, 2, "12.30");
    // aboutToShow is emitted by hand, as if the menu were opening, so the Undo text is brought up
    // to date with the open editor.
    Q_EMIT editMenu->aboutToShow();
    EXPECT_EQ(undo->text(), "&Undo typing 12.30 on 4 March") << "the menu names the typing it undoes";
    // Taking the editor's typing into the month drops the redo of 13.30 that the first Undo left.
    EXPECT_FALSE(redo->isEnabled()) << "once the typing is made, 13.30 cannot be redone";
    Trigger(tempex, ID_EDIT_UNDO);
    EXPECT_FALSE(view.IsEditing());
    EXPECT_EQ(view.GetCellText(6, 2), "");
    EXPECT_EQ(view.GetCellText(6, 3), "");
    Trigger(tempex, ID_EDIT_REDO);
    EXPECT_EQ(view.GetCellText(6, 2), "12:30");
    EXPECT_FALSE(redo->isEnabled());

    // The same stamp in another writing makes no step: Undo closes the editor
    // and takes back nothing before it.
    TypeWithoutEnter(view, 6, 2, "12.30");
    // Typing 12.30 over the 12:30 already there changes nothing, so this Undo only closes the
    // editor.
    Trigger(tempex, ID_EDIT_UNDO);
    EXPECT_FALSE(view.IsEditing());
    EXPECT_EQ(view.GetCellText(6, 2), "12:30");

    // This Undo takes back the redone 12:30, which returns the month to the file as opened.
    Trigger(tempex, ID_EDIT_UNDO);
    EXPECT_EQ(view.GetCellText(6, 2), "");
    EXPECT_FALSE(tempex.Document().IsModified()) << "back to the file as it was opened";
  }
}

// --- Recovery at the start ------------------------------------------------------------

TEST_F(SafetyTest, UnsavedChangesComeBackAfterACrash) {
  app::RecoveryStore store;
  model::CTempex changed = March();
  // Index 5 is the day shown at row 8. The copy gives it an extra stamp that the file lacks.
  changed[5].Add(Stamp(u"9:00", false));
  QTest::qWait(1100);  // the copy is newer than the file
  ASSERT_TRUE(store.Write(m_path, changed));

  {
    CTempex_ZUNKApp tempex;
    Answers answers;  // Enter: Yes
    ASSERT_TRUE(tempex.InitInstance({m_path}));
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages[0].startsWith("Recover the unsaved changes to 2024_03.tpx from"));
    // Row 8 shows the stamp that the recovered copy added.
    EXPECT_EQ(tempex.View().GetCellText(8, 1), "09:00");
    EXPECT_TRUE(tempex.Document().IsModified());
    EXPECT_EQ(tempex.Document().GetPathName(), m_path);
    // No at the save question on closing drops the changes, and the copy goes with them.
    answers.message = [](const QString&) { return QMessageBox::No; };
    EXPECT_TRUE(tempex.Frame().close());
  }
  EXPECT_FALSE(store.Find(m_path).has_value()) << "changes dropped at the close, copy gone";

  // No at the question drops the copy too.
  ASSERT_TRUE(store.Write(m_path, changed));
  {
    CTempex_ZUNKApp tempex;
    Answers answers;
    answers.message = [](const QString&) { return QMessageBox::No; };
    // Started with no file named, the copy is still found, asked about and dropped on No.
    ASSERT_TRUE(tempex.InitInstance({}));
    EXPECT_FALSE(store.Find(m_path).has_value());
  }

  // A damaged copy is told and kept aside; the file opens as it is.
  ASSERT_TRUE(store.Write(m_path, changed));
  const QString copy = store.Find(m_path)->copyFile;
  // The copy is cut to 40 bytes so it cannot be read back.
  QFile::resize(copy, 40);
  {
    CTempex_ZUNKApp tempex;
    Answers answers;
    ASSERT_TRUE(tempex.InitInstance({m_path}));
    // Two boxes are expected: the recover question, answered with its default, and the notice that
    // the copy is damaged.
    ASSERT_EQ(answers.messages.size(), 2) << answers.messages.join('|').toStdString();
    EXPECT_TRUE(answers.messages[1].contains("damaged")) << answers.messages[1].toStdString();
    EXPECT_EQ(tempex.View().GetCellText(8, 1), "");
    EXPECT_FALSE(tempex.Document().IsModified());
  }
  // The damaged copy is kept aside under a .damaged suffix.
  EXPECT_TRUE(QFile::exists(copy + ".damaged"));
}

}  // namespace
}  // namespace desktop
