#pragma once

#include <QDate>
#include <QDateTime>
#include <QDialog>

#include <functional>
#include <optional>

class QCalendarWidget;

namespace dialogs {

// The wall clock, replaceable so the month proposed can be tested on any day.
using Clock = std::function<QDateTime()>;
QDateTime SystemClock();

// The month a new month record most likely is: 12:00 local time on the first
// day of the month before now's (January proposes December of the year before).
// Throws platform::InvalidArgumentException for a clock before 1900.
QDateTime ProposedMonth(const QDateTime& now);

// "Month Select": a month calendar, OK and "Cancel". It opens on the proposed
// date. OK, Enter (also on a day of the calendar) and a double-click on a day
// take the date selected in the calendar; "Cancel", Escape and the close box
// answer that no month was chosen, and m_time keeps the proposal.
class CMonthSelDlg : public QDialog {
  Q_OBJECT

 public:
  // Proposes ProposedMonth(clock()).
  explicit CMonthSelDlg(QWidget* parent = nullptr, const Clock& clock = SystemClock);
  // Proposes the given date (at 12:00 local time).
  CMonthSelDlg(const QDate& proposed, QWidget* parent);

  int GetSelYear() const { return m_time.isValid() ? m_time.date().year() : 0; }
  int GetSelMonth() const { return m_time.isValid() ? m_time.date().month() : 0; }
  QDate GetSelDate() const { return m_time.date(); }

  QCalendarWidget* Calendar() const { return m_calendar; }

  QDateTime m_time;  // the selected date, 12:00 local time

 protected:
  void accept() override;

 private:
  void Build();

  QCalendarWidget* m_calendar = nullptr;
};

// Asks for the month of a new month record, starting on proposed, and answers
// the date chosen, or nothing when the question was cancelled or closed. Call
// on the GUI thread.
std::optional<QDate> AskMonth(QWidget* parent, const QDate& proposed);
// The same, proposing the month before clock()'s.
std::optional<QDate> AskMonth(QWidget* parent, const Clock& clock = SystemClock);

}  // namespace dialogs
