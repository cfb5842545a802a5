/*
 * Checks that QtUi's message boxes and its month, file and folder questions show the expected
 * title, text, icon, buttons and filters, and return the answer the test gives, including when the
 * question comes from a worker thread. Each test first arms ModalAnswer::Next with a callback for
 * the next modal window of a given type, then makes the call under test. The callback records what
 * the window shows and answers it. The arming must come first, because the call does not return
 * until the window is answered. Worker-thread calls must block until the answer comes, and their
 * window must open on the GUI thread.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <thread>

#include "desktop/qtui.h"
#include "dialogs/folderdialog.h"
#include "dialogs/monthsel.h"
#include "qtapp.h"

namespace desktop {
namespace {

using desktop_test::ModalAnswer;
using desktop_test::WaitUntil;
using platform::MsgButtons;
using platform::MsgIcon;

// What a message box showed, kept so it can be compared after the box has closed.
struct Seen {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
};

// Button labels lose their '&' mnemonic markers and are sorted, so the comparison ignores button
// order and accelerators; YesNoCancel, for example, gives {"Cancel", "No", "Yes"}.
Seen Look(const QMessageBox& box) {
  Seen seen{box.windowTitle(), box.text(), box.icon(), {}};
  for (QAbstractButton* b : box.buttons()) seen.buttons << b->text().remove('&');
  seen.buttons.sort();
  return seen;
}

// One row of the table: the icon and button set asked for, the button to press, and the Qt icon,
// labels and platform result the call must produce.
struct BoxCase {
  MsgIcon icon;
  MsgButtons buttons;
  QMessageBox::StandardButton press;
  QMessageBox::Icon shownIcon;
  QStringList shownButtons;
  int answer;
};

TEST(QtUiTest, MessageBoxesShowTheirIconButtonsAndAnswer) {
  const BoxCase cases[] = {
      {MsgIcon::Error, MsgButtons::Ok, QMessageBox::Ok, QMessageBox::Critical, {"OK"}, platform::IDOK},
      {MsgIcon::Warning,
       MsgButtons::OkCancel,
       QMessageBox::Cancel,
       QMessageBox::Warning,
       {"Cancel", "OK"},
       platform::IDCANCEL},
      {MsgIcon::Question, MsgButtons::YesNo, QMessageBox::No, QMessageBox::Question, {"No", "Yes"}, platform::IDNO},
      {MsgIcon::Question,
       MsgButtons::YesNoCancel,
       QMessageBox::Yes,
       QMessageBox::Question,
       {"Cancel", "No", "Yes"},
       platform::IDYES},
      {MsgIcon::Information, MsgButtons::Ok, QMessageBox::Ok, QMessageBox::Information, {"OK"}, platform::IDOK},
  };
  QtUi ui;
  // One QtUi serves every case, and each pass arms a fresh answer before its own MessageBox call.
  for (const BoxCase& c : cases) {
    Seen seen;
    // The callback runs while the box is open: it records the box, then clicks the case's button,
    // which closes the box and lets MessageBox return.
    auto answer = ModalAnswer::Next<QMessageBox>([&](QMessageBox& box) {
      seen = Look(box);
      box.button(c.press)->click();
    });
    // The text passed ends in CR LF, but the text expected on screen lacks it. The title expected
    // is the application's name, which no argument supplies.
    EXPECT_EQ(ui.MessageBox("Save changes to 2024_02.tpx?\r\n", c.icon, c.buttons), c.answer);
    EXPECT_EQ(seen.title, "Tempex_ZUNK");
    EXPECT_EQ(seen.text, "Save changes to 2024_02.tpx?");
    EXPECT_EQ(seen.icon, c.shownIcon);
    EXPECT_EQ(seen.buttons, c.shownButtons);
  }
}

TEST(QtUiTest, AWorkerWaitsForTheAnswerGivenOnTheGuiThread) {
  QtUi ui;
  // These are atomics because the worker writes them while the GUI thread reads them.
  std::atomic<int> answer{0};
  std::atomic<bool> boxOnGuiThread{false};
  std::atomic<bool> finished{false};
  auto reply = ModalAnswer::Next<QMessageBox>([&](QMessageBox& box) {
    // The box must belong to the application's main thread even though the worker asked the
    // question.
    boxOnGuiThread = box.thread() == QApplication::instance()->thread();
    EXPECT_EQ(answer.load(), 0) << "the worker must still wait";
    box.button(QMessageBox::Yes)->click();
  });
  std::thread worker([&] {
    answer = ui.MessageBox("Send Mail To boss@example.org ?", MsgIcon::Question, MsgButtons::YesNo);
    finished = true;
  });
  // ended is taken before the join and checked only after it. This way the worker is joined on
  // every path before an ASSERT can leave the test with a joinable std::thread.
  const bool ended = WaitUntil([&] { return finished.load(); });
  worker.join();
  ASSERT_TRUE(ended);
  EXPECT_TRUE(reply->answered());
  EXPECT_TRUE(boxOnGuiThread);
  EXPECT_EQ(answer.load(), platform::IDYES);
}

TEST(QtUiTest, OnGuiThreadGivesTheResultOfTheCall) {
  std::atomic<int> onGui{0};
  // The lambda returns 7 only when it runs on the application's thread. The worker therefore sees
  // 7 only if OnGuiThread ran the call there and handed the result back.
  std::thread worker([&] { onGui = OnGuiThread([] { return QThread::currentThread() == qApp->thread() ? 7 : 1; }); });
  WaitUntil([&] { return onGui.load() != 0; });
  worker.join();
  EXPECT_EQ(onGui.load(), 7);
  // Called from the GUI thread itself, OnGuiThread still hands back the lambda's result.
  EXPECT_EQ(OnGuiThread([] { return 3; }), 3);
}

}  // namespace
}  // namespace desktop

namespace desktop {
namespace {

using desktop_test::ModalAnswer;
using desktop_test::WaitUntil;

// Runs ask on a worker, as the document's import does, while this thread answers.
template <typename R>
R AskFromWorker(const std::function<R()>& ask) {
  std::atomic<bool> finished{false};
  // Value-initialised, because R may be a type such as QString or std::optional that the worker
  // assigns only when ask returns.
  R result{};
  std::thread worker([&] {
    result = ask();
    finished = true;
  });
  if (!WaitUntil([&] { return finished.load(); })) {
    // A window the test failed to answer must not keep the worker (and the
    // join below) waiting for ever.
    ADD_FAILURE() << "the question was not answered";
    WaitUntil([&] {
      // On every poll, whatever modal window is active is rejected as a QDialog, until the
      // worker's call returns.
      if (QWidget* modal = QApplication::activeModalWidget()) static_cast<QDialog*>(modal)->reject();
      return finished.load();
    });
  }
  // The join happens on both paths. By now the worker has finished, or the test has already
  // failed.
  worker.join();
  return result;
}

TEST(QtUiQuestionsTest, MonthFileAndFolderQuestionsOpenTheirWindowsFromAWorker) {
  QtUi ui;
  // The callback selects a day in the month after the starting one. Only the month and the year of
  // the answer are checked.
  auto month = ModalAnswer::Next<dialogs::CMonthSelDlg>([](dialogs::CMonthSelDlg& dlg) {
    dlg.Calendar()->setSelectedDate(QDate(2024, 2, 10));
    static_cast<QDialog&>(dlg).accept();
  });
  const auto date = AskFromWorker<std::optional<QDate>>([&] { return ui.AskMonth(QDate(2024, 1, 1)); });
  EXPECT_TRUE(month->answered());
  ASSERT_TRUE(date.has_value());
  EXPECT_EQ(date->month(), 2);
  EXPECT_EQ(date->year(), 2024);
  // Escape is "Cancel": no month, which the document takes as abandoning.
  auto escape = ModalAnswer::Next<dialogs::CMonthSelDlg>(
      [](dialogs::CMonthSelDlg& d) { QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Escape); });
  EXPECT_EQ(AskFromWorker<std::optional<QDate>>([&] { return ui.AskMonth(QDate(2024, 1, 1)); }), std::nullopt);
  EXPECT_TRUE(escape->answered());

  QTemporaryDir dir;
  const QString page = dir.filePath("2024_02.htm");
  // An empty file is created so the dialog has an existing path to select.
  QFile(page).open(QIODevice::WriteOnly);
  QString filter;
  auto open = ModalAnswer::Next<QFileDialog>([&](QFileDialog& d) {
    // The filters are joined with ";;", so the single filter passed must come through as one
    // unchanged entry.
    filter = d.nameFilters().join(";;");
    // As on a loaded machine: the dialog is active and its name field has the
    // focus before the answer comes.
    d.activateWindow();
    // The name field is found by its object name inside QFileDialog's own widget tree.
    d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setFocus();
    QTest::qWait(20);
    desktop_test::ChooseFile(d, page);
  });
  // The open question is asked from a worker, and the dialog is answered on this thread.
  const QString chosen = AskFromWorker<QString>(
      [&] { return ui.AskOpenFileName("Import HTML", "Cartellino file (*.htm)", "htm", dir.path()); });
  EXPECT_TRUE(open->answered());
  EXPECT_EQ(chosen, page);
  EXPECT_EQ(filter, "Cartellino file (*.htm)");

  // The save question is asked straight from the GUI thread. Rejecting it gives an empty string
  // rather than a path.
  auto cancel = ModalAnswer::Next<QFileDialog>([](QFileDialog& d) { static_cast<QDialog&>(d).reject(); });
  EXPECT_EQ(ui.AskSaveFileName("Save As", "Tempex_ZUNK Files (*.tpx)", "tpx", dir.path()), QString());
  EXPECT_TRUE(cancel->answered());

  // SelectFolder marks the temporary directory before the dialog is accepted.
  auto folder = ModalAnswer::Next<dialogs::CFolderDialog>([&](dialogs::CFolderDialog& d) {
    d.SelectFolder(dir.path());
    static_cast<QDialog&>(d).accept();
  });
  const QString picked = AskFromWorker<QString>([&] { return ui.AskFolder("Folder", dir.path()); });
  EXPECT_TRUE(folder->answered());
  // The paths are compared as QDir, so two spellings of the same folder compare equal.
  EXPECT_EQ(QDir(picked), QDir(dir.path()));
}

}  // namespace
}  // namespace desktop
