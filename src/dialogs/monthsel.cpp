/*
 * Proposes and asks for the month of a new month record with a calendar dialog. ProposedMonth
 * turns a clock reading into the first day of the previous month at noon. CMonthSelDlg opens its
 * calendar on that proposal or on a given date, and its accept copies the calendar's selected date
 * into m_time before closing. Both AskMonth overloads share Ask, which runs the dialog and answers
 * the selected date only when it was accepted.
 */
#include "dialogs/monthsel.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <string>

#include "dialogs/dlulayout.h"
#include "model/calendar.h"
#include "platform/exceptions.h"

namespace dialogs {

namespace {

// Every QDateTime this file builds uses this time of day.
const QTime kNoon(12, 0);

}  // namespace

QDateTime SystemClock() { return QDateTime::currentDateTime(); }

QDateTime ProposedMonth(const QDateTime& now) {
  // Converted to local time first, so the month is judged by the local date.
  const QDate today = now.toLocalTime().date();
  int year = today.year();
  // Example: now in January 2024 gives month 0, which wraps to 12 and year 2023, so the proposal
  // is 1 December 2023 at 12:00.
  int month = today.month() - 1;
  if (month <= 0) {
    month = 12;
    --year;
  }
  // An invalid clock date or a resulting year before 1900 throws instead of proposing.
  if (!today.isValid() || year < 1900)
    throw platform::InvalidArgumentException("month proposal for year " + std::to_string(year));
  return QDateTime(QDate(year, month, 1), kNoon);
}

CMonthSelDlg::CMonthSelDlg(QWidget* parent, const Clock& clock) : QDialog(parent), m_time(ProposedMonth(clock())) {
  Build();
}

CMonthSelDlg::CMonthSelDlg(const QDate& proposed, QWidget* parent) : QDialog(parent), m_time(proposed, kNoon) {
  Build();
}

void CMonthSelDlg::Build() {
  setWindowTitle(tr("Month Select"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  m_calendar = new QCalendarWidget(this);
  m_calendar->setObjectName(QStringLiteral("calendar"));
  m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  // No mark on today: the month being chosen is rarely the current one.
  const QTextCharFormat plain;
  m_calendar->setDateTextFormat(QDate::currentDate(), plain);
  // Only months the program can build a sheet for can be chosen.
  m_calendar->setDateRange(QDate(model::kFirstCalendarYear, 1, 1), QDate(model::kLastCalendarYear, 12, 31));
  m_calendar->setSelectedDate(m_time.date());
  // The minimum sizes below are given in units scaled by PixelsPerUnit for this dialog.
  const QSizeF unit = CDluLayout::PixelsPerUnit(this);
  m_calendar->setMinimumSize(static_cast<int>(128 * unit.width()), static_cast<int>(99 * unit.height()));
  layout->addWidget(m_calendar);

  auto* ok = new QPushButton(tr("OK"), this);
  ok->setObjectName(QStringLiteral("ok"));
  ok->setDefault(true);
  ok->setMinimumWidth(static_cast<int>(50 * unit.width()));
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName(QStringLiteral("cancel"));
  // Cancel must not become the default when it has focus, so Enter keeps going to OK.
  cancel->setAutoDefault(false);
  cancel->setMinimumWidth(static_cast<int>(50 * unit.width()));
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  row->addStretch(1);
  layout->addLayout(row);
  connect(ok, &QPushButton::clicked, this, &CMonthSelDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CMonthSelDlg::reject);
  // The calendar keeps Enter for itself (it activates the day) and never lets
  // the default button see it: an activated day is the answer.
  connect(m_calendar, &QCalendarWidget::activated, this, &CMonthSelDlg::accept);
  // Focus starts on the calendar, so the arrow keys move the day at once.
  m_calendar->setFocus();
}

void CMonthSelDlg::accept() {
  // m_time changes only here; a rejected dialog keeps the proposal.
  m_time = QDateTime(m_calendar->selectedDate(), kNoon);
  QDialog::accept();
}

namespace {

std::optional<QDate> Ask(CMonthSelDlg& dlg) {
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  // GetSelDate reads m_time, which accept has just set from the calendar.
  return dlg.GetSelDate();
}

}  // namespace

std::optional<QDate> AskMonth(QWidget* parent, const QDate& proposed) {
  CMonthSelDlg dlg(proposed, parent);
  return Ask(dlg);
}

std::optional<QDate> AskMonth(QWidget* parent, const Clock& clock) {
  CMonthSelDlg dlg(parent, clock);
  return Ask(dlg);
}

}  // namespace dialogs
