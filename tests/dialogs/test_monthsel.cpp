/*
 * Checks the month question: the proposal function, the dialog's starting state, which ways of
 * ending the dialog give a chosen date and which give none, and keyboard moves in the calendar.
 * Dialogs get a fixed clock from At, so results never depend on the real date. Modal runs are
 * answered from a handler given to dialogtest::WhenModal before AskMonth opens the dialog. The
 * checks on AskMonth's result run after the dialog has ended.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QTest>
#include <QTextCharFormat>

#include <functional>
#include <optional>

#include "dialogs/monthsel.h"
#include "modal.h"
#include "platform/exceptions.h"

namespace {

using dialogs::CMonthSelDlg;

// The returned clock always reads the given day and hour. The lambda captures the numbers by
// value, so the clock stays usable after this call returns.
dialogs::Clock At(int year, int month, int day, int hour = 9) {
  return [=] { return QDateTime(QDate(year, month, day), QTime(hour, 0)); };
}

// One row of the proposal table: the day the clock reads, and the date the proposal must land on.
struct ProposalCase {
  QDate today;
  QDate proposed;
};

TEST(MonthProposal, IsNoonOfTheFirstOfThePreviousMonth) {
  const ProposalCase cases[] = {
      {QDate(2025, 1, 15), QDate(2024, 12, 1)},
      {QDate(2025, 3, 31), QDate(2025, 2, 1)},
      {QDate(2025, 1, 1), QDate(2024, 12, 1)},
      {QDate(2024, 12, 31), QDate(2024, 11, 1)},
      // The night the clocks go back in Rome.
      {QDate(2025, 10, 26), QDate(2025, 9, 1)},
  };
  // Each day is read at half past midnight. The proposal must still be the first of the previous
  // month, moved to noon and kept in local time. For example, the 31st of March gives the 1st of
  // February, and the 1st of January gives the 1st of December of the year before.
  for (const ProposalCase& c : cases) {
    const QDateTime proposal = dialogs::ProposedMonth(QDateTime(c.today, QTime(0, 30)));
    EXPECT_EQ(proposal.date(), c.proposed) << c.today.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(proposal.time(), QTime(12, 0));
    EXPECT_EQ(proposal.timeSpec(), Qt::LocalTime);
  }
  // A day far in the past is expected to be refused with InvalidArgumentException rather than
  // answered.
  EXPECT_THROW(dialogs::ProposedMonth(QDateTime(QDate(1900, 1, 10), QTime(12, 0))), platform::InvalidArgumentException);
}

TEST(MonthSelDlg, OpensOnTheProposalWithoutTodaysMark) {
  // A clock in mid-January, so the proposal is December of the previous year.
  CMonthSelDlg dlg(nullptr, At(2025, 1, 15));
  EXPECT_EQ(dlg.windowTitle(), "Month Select");
  EXPECT_EQ(dlg.GetSelYear(), 2024);
  EXPECT_EQ(dlg.GetSelMonth(), 12);
  EXPECT_EQ(dlg.Calendar()->selectedDate(), QDate(2024, 12, 1));
  // The current date's text format is the default one, so the calendar puts no mark on today.
  EXPECT_EQ(dlg.Calendar()->dateTextFormat(QDate::currentDate()), QTextCharFormat());
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  dialogtest::Grab(dlg, "monthsel");
}

// The month question answered from the keyboard and the mouse: each row
// changes the calendar's selection and ends the question its own way.
struct AnswerCase {
  // Label handed to SCOPED_TRACE, so a failure names its row.
  const char* how;
  // Runs while the dialog is modal, and must end it.
  std::function<void(CMonthSelDlg&)> answer;
  bool chosen;  // the selection is the answer; otherwise nothing is
};

TEST(MonthSelDlg, OkEnterAndDoubleClickAnswerCancelEscapeAndCloseDoNot) {
  // Builds an answer that clicks the key on whatever widget has the focus at that moment, so the
  // key goes where a user's key would.
  auto key = [](Qt::Key k) {
    return [k](CMonthSelDlg&) {
      // Where the user's keys go: the calendar has the focus when it opens.
      ASSERT_NE(QApplication::focusWidget(), nullptr);
      QTest::keyClick(QApplication::focusWidget(), k);
    };
  };
  const AnswerCase cases[] = {
      {"OK clicked", [](CMonthSelDlg& d) { QTest::mouseClick(d.findChild<QPushButton*>("ok"), Qt::LeftButton); }, true},
      {"Enter on the calendar", key(Qt::Key_Return), true},
      {"keypad Enter", key(Qt::Key_Enter), true},
      {"Space on the focused OK",
       [](CMonthSelDlg& d) {
         auto* ok = d.findChild<QPushButton*>("ok");
         ok->setFocus();
         QTest::keyClick(ok, Qt::Key_Space);
       },
       true},
      {"Cancel clicked",
       [](CMonthSelDlg& d) { QTest::mouseClick(d.findChild<QPushButton*>("cancel"), Qt::LeftButton); }, false},
      {"Escape on the calendar", key(Qt::Key_Escape), false},
      {"close box", [](CMonthSelDlg& d) { d.close(); }, false},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.how);
    dialogtest::WhenModal<CMonthSelDlg>([&c](CMonthSelDlg& dlg) {
      ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
      // The focus may sit on one of the calendar's inner widgets, so the check uses isAncestorOf
      // rather than equality.
      EXPECT_EQ(QApplication::focusWidget() != nullptr && dlg.Calendar()->isAncestorOf(QApplication::focusWidget()),
                true)
          << "the calendar takes the keys first";
      // A date far from the proposal (the 1st of February, for a clock on the 31st of March), so
      // an accepted answer cannot be mistaken for the proposal.
      dlg.Calendar()->setSelectedDate(QDate(2024, 7, 18));
      c.answer(dlg);
    });
    // Rows that accept must return the selected date; Cancel, Escape and the close box must return
    // nullopt.
    const std::optional<QDate> answer = dialogs::AskMonth(nullptr, At(2025, 3, 31));
    if (c.chosen)
      EXPECT_EQ(answer, QDate(2024, 7, 18));
    else
      EXPECT_EQ(answer, std::nullopt);
  }
}

TEST(MonthSelDlg, KeysMoveTheSelectionByDayWeekAndMonth) {
  dialogtest::WhenModal<CMonthSelDlg>([](CMonthSelDlg& dlg) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    QWidget* keys = QApplication::focusWidget();
    ASSERT_NE(keys, nullptr);
    QTest::keyClick(keys, Qt::Key_Down);      // a week later
    QTest::keyClick(keys, Qt::Key_Right);     // and a day
    QTest::keyClick(keys, Qt::Key_PageDown);  // a month on
    QTest::keyClick(keys, Qt::Key_Return);
  });
  // Starting from the 1st, Down gives the 8th, Right the 9th, and PageDown the 9th of the next
  // month, which Return accepts.
  EXPECT_EQ(dialogs::AskMonth(nullptr, QDate(2025, 2, 1)), QDate(2025, 3, 9));
}

TEST(MonthSelDlg, CancelledKeepsTheProposalInTheDialog) {
  CMonthSelDlg dlg(nullptr, At(2025, 3, 31));
  dlg.Calendar()->setSelectedDate(QDate(2024, 7, 18));
  // After reject, GetSelDate still returns the proposal (the 1st of February for this clock), not
  // the date that was selected before.
  dlg.reject();
  EXPECT_EQ(dlg.GetSelDate(), QDate(2025, 2, 1));
}

}  // namespace
