#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QPushButton>
#include <QTest>
#include <QTextCharFormat>

#include "dialogs/monthsel.h"
#include "modal.h"
#include "platform/exceptions.h"

namespace {

using dialogs::CMonthSelDlg;

dialogs::Clock At(int year, int month, int day, int hour = 9) {
  return [=] { return QDateTime(QDate(year, month, day), QTime(hour, 0)); };
}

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
  for (const ProposalCase& c : cases) {
    const QDateTime proposal = dialogs::ProposedMonth(QDateTime(c.today, QTime(0, 30)));
    EXPECT_EQ(proposal.date(), c.proposed) << c.today.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(proposal.time(), QTime(12, 0));
    EXPECT_EQ(proposal.timeSpec(), Qt::LocalTime);
  }
  EXPECT_THROW(dialogs::ProposedMonth(QDateTime(QDate(1900, 1, 10), QTime(12, 0))), platform::InvalidArgumentException);
}

TEST(MonthSelDlg, OpensOnTheProposalWithoutTodaysMark) {
  CMonthSelDlg dlg(nullptr, At(2025, 1, 15));
  EXPECT_EQ(dlg.windowTitle(), "Month Select");
  EXPECT_EQ(dlg.GetSelYear(), 2024);
  EXPECT_EQ(dlg.GetSelMonth(), 12);
  EXPECT_EQ(dlg.Calendar()->selectedDate(), QDate(2024, 12, 1));
  EXPECT_EQ(dlg.Calendar()->dateTextFormat(QDate::currentDate()), QTextCharFormat());
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  dialogtest::Grab(dlg, "monthsel");
}

TEST(MonthSelDlg, OkTakesTheCalendarsSelection) {
  dialogtest::WhenModal<CMonthSelDlg>([](CMonthSelDlg& dlg) {
    dlg.Calendar()->setSelectedDate(QDate(2024, 7, 18));
    QTest::mouseClick(dlg.findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  EXPECT_EQ(dialogs::AskMonth(nullptr, At(2025, 3, 31)), QDate(2024, 7, 18));

  // Enter is OK.
  dialogtest::WhenModal<CMonthSelDlg>([](CMonthSelDlg& dlg) {
    dlg.Calendar()->setSelectedDate(QDate(2023, 5, 2));
    QTest::keyClick(&dlg, Qt::Key_Return);
  });
  EXPECT_EQ(dialogs::AskMonth(nullptr, QDate(2025, 2, 1)), QDate(2023, 5, 2));
}

TEST(MonthSelDlg, CloseBoxKeepsTheProposal) {
  dialogtest::WhenModal<CMonthSelDlg>([](CMonthSelDlg& dlg) {
    dlg.Calendar()->setSelectedDate(QDate(2024, 7, 18));
    dlg.close();
  });
  EXPECT_EQ(dialogs::AskMonth(nullptr, At(2025, 3, 31)), QDate(2025, 2, 1));

  dialogtest::WhenModal<CMonthSelDlg>([](CMonthSelDlg& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); });
  EXPECT_EQ(dialogs::AskMonth(nullptr, At(2025, 1, 15)), QDate(2024, 12, 1));
}

}  // namespace
