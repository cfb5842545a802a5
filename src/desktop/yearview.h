#pragma once

// The year at a glance in the window: the twelve month files of a year side by
// side with the chain of carried balances checked, the carried balance drawn
// month by month, and beside it the daily balances of the month open in the
// main window.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include "app/yearoverview.h"

class QChartView;
class QSpinBox;
class QSplitter;
class QTableWidget;

namespace app {
class CTempex_ZUNKDoc;
}

namespace platform {
class UserInterface;
}

namespace desktop {

class CYearOverview final : public QDialog {
  Q_OBJECT

 public:
  // `folder` holds the month files; `ui` asks for the export file names.
  CYearOverview(const QString& folder, int year, platform::UserInterface& ui, QWidget* parent = nullptr);

  int Year() const;
  void SetYear(int year);  // reads the year's files again
  const app::YearSummary& Summary() const { return m_summary; }
  QTableWidget* Table() const { return m_table; }
  QChartView* ChartView() const { return m_chartView; }
  // The bars of the open month, one a day; empty with a title saying why when
  // no month is open or none of its days has a balance yet.
  QChartView* DailyChartView() const { return m_dailyView; }
  const QList<app::DayBalance>& DailyBalances() const { return m_days; }

  // Draws the document's month beside the year and redraws it whenever the
  // document refreshes its views; reads the year again when the month is
  // saved. Once the document is destroyed the window shows no month.
  void FollowDocument(app::CTempex_ZUNKDoc& doc);

  // Both return false when the file could not be written (or no name was given
  // for the asking variants). The chart file holds both charts side by side:
  // .svg as vector, anything else as PNG.
  bool SaveChart(const QString& path) const;
  bool SaveCsv(const QString& path) const;
  void ExportChart();
  void ExportCsv();

 Q_SIGNALS:
  // A month row was double-clicked; the frame opens the file.
  void monthFileChosen(const QString& path);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void Fill();
  void FillChart();
  void FillDailyChart();
  void ShowDayTip(bool on, int index);

  QString m_folder;
  platform::UserInterface& m_ui;
  app::YearSummary m_summary;
  QSpinBox* m_year = nullptr;
  QTableWidget* m_table = nullptr;
  QChartView* m_chartView = nullptr;
  QSplitter* m_charts = nullptr;  // the year's chart and the month's, side by side
  QChartView* m_dailyView = nullptr;
  QPointer<app::CTempex_ZUNKDoc> m_document;
  QList<app::DayBalance> m_days;  // of the month the daily chart shows
  int m_dailyYear = 0, m_dailyMonth = 0;
};

}  // namespace desktop
