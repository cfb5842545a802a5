#pragma once

// The year at a glance in the window: the twelve month files of a year side by
// side with the chain of carried balances checked, and the carried balance drawn
// month by month.

#include <QDialog>
#include <QString>

#include "app/yearoverview.h"

class QChartView;
class QSpinBox;
class QTableWidget;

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

  // Both return false when the file could not be written (or no name was given
  // for the asking variants).
  bool SaveChart(const QString& path) const;  // .svg as vector, anything else as PNG
  bool SaveCsv(const QString& path) const;
  void ExportChart();
  void ExportCsv();

 Q_SIGNALS:
  // A month row was double-clicked; the frame opens the file.
  void monthFileChosen(const QString& path);

 private:
  void Fill();
  void FillChart();

  QString m_folder;
  platform::UserInterface& m_ui;
  app::YearSummary m_summary;
  QSpinBox* m_year = nullptr;
  QTableWidget* m_table = nullptr;
  QChartView* m_chartView = nullptr;
};

}  // namespace desktop
