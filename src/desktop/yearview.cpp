#include "yearview.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QSvgGenerator>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui.h"

namespace desktop {
namespace {

enum Column { kMonth, kStatus, kWorked, kOther, kTrips, kBalance, kCarriedIn, kOvertime, kCarriedOut, kToJustify, kColumns };

QString HourText(model::CHour h) { return h.IsSet() ? h.Format() : QString(); }

bool Negative(model::CHour h) { return h.IsSet() && h.GetMinutes() < 0; }

QTableWidgetItem* Cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

QTableWidgetItem* HourCell(model::CHour h) {
  QTableWidgetItem* item = Cell(HourText(h));
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (Negative(h)) item->setForeground(Qt::red);
  return item;
}

}  // namespace

CYearOverview::CYearOverview(const QString& folder, int year, platform::UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_folder(folder), m_ui(ui) {
  setWindowTitle(tr("Year overview"));
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(tr("Year:"), this));
  m_year = new QSpinBox(this);
  m_year->setRange(1900, 2100);
  m_year->setValue(year);
  top->addWidget(m_year);
  top->addStretch();
  auto* chartButton = new QPushButton(tr("Export chart..."), this);
  auto* csvButton = new QPushButton(tr("Export table..."), this);
  top->addWidget(chartButton);
  top->addWidget(csvButton);
  layout->addLayout(top);

  m_table = new QTableWidget(12, kColumns, this);
  m_table->setHorizontalHeaderLabels({tr("Month"), tr("Status"), tr("Worked"), tr("Other daytime"), tr("Trips"),
                                      tr("Balance"), tr("Carried in"), tr("Overtime"), tr("Carried out"),
                                      tr("To justify")});
  m_table->verticalHeader()->hide();
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(m_table, 1);

  auto* chart = new QChart;
  chart->legend()->hide();
  chart->setTitle(tr("Balance carried out, month by month"));
  m_chartView = new QChartView(chart, this);  // the view owns the chart
  m_chartView->setRenderHint(QPainter::Antialiasing);
  m_chartView->setMinimumHeight(260);
  layout->addWidget(m_chartView, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  connect(m_year, &QSpinBox::valueChanged, this, [this] { Fill(); });
  connect(chartButton, &QPushButton::clicked, this, &CYearOverview::ExportChart);
  connect(csvButton, &QPushButton::clicked, this, &CYearOverview::ExportCsv);
  connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    const app::MonthSummary& s = m_summary.months.at(static_cast<std::size_t>(row));
    if (s.status == app::MonthSummary::Status::Ok) Q_EMIT monthFileChosen(s.file);
  });

  resize(900, 640);
  Fill();
}

int CYearOverview::Year() const { return m_year->value(); }

void CYearOverview::SetYear(int year) {
  if (m_year->value() == year)
    Fill();
  else
    m_year->setValue(year);  // fills through valueChanged
}

void CYearOverview::Fill() {
  m_summary = app::ReadYear(m_folder, m_year->value());
  const QLocale locale;
  for (int row = 0; row < 12; ++row) {
    const app::MonthSummary& s = m_summary.months.at(static_cast<std::size_t>(row));
    m_table->setItem(row, kMonth, Cell(locale.standaloneMonthName(s.month)));
    QTableWidgetItem* status = Cell(app::StatusName(s.status));
    if (s.status == app::MonthSummary::Status::Damaged) {
      status->setForeground(Qt::red);
      status->setToolTip(s.message);
    }
    m_table->setItem(row, kStatus, status);
    m_table->setItem(row, kWorked, HourCell(s.totOreLavoro));
    m_table->setItem(row, kOther, HourCell(s.totAltreDiur));
    m_table->setItem(row, kTrips, HourCell(s.totTrasf));
    m_table->setItem(row, kBalance, HourCell(s.totSaldo));
    QTableWidgetItem* carriedIn = HourCell(s.saldoPrec);
    if (s.chainBreak) {
      carriedIn->setText(carriedIn->text() + QStringLiteral(" \u26a0"));
      carriedIn->setBackground(QColor(255, 220, 120));
      carriedIn->setToolTip(tr("Carried in %1, but the previous month carried out %2")
                                .arg(HourText(s.saldoPrec), HourText(s.previousSaldoSucc)));
    }
    m_table->setItem(row, kCarriedIn, carriedIn);
    m_table->setItem(row, kOvertime, HourCell(s.straordinario));
    m_table->setItem(row, kCarriedOut, HourCell(s.saldoSucc));
    m_table->setItem(row, kToJustify,
                     Cell(s.status == app::MonthSummary::Status::Ok ? QString::number(s.toJustify) : QString()));
    if (!s.file.isEmpty()) m_table->item(row, kMonth)->setToolTip(s.file);
  }
  m_table->resizeColumnsToContents();
  FillChart();
}

void CYearOverview::FillChart() {
  QChart* chart = m_chartView->chart();
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;  // removed axes are no longer the chart's
  }
  // Two sets stacked so that a negative bar can be red: each month has its value
  // in one of them and zero in the other.
  auto* positive = new QBarSet(tr("Positive"));
  auto* negative = new QBarSet(tr("Negative"));
  positive->setColor(QColor(70, 130, 180));
  negative->setColor(Qt::red);
  QStringList categories;
  double low = 0, high = 0;
  const QLocale locale;
  for (const app::MonthSummary& s : m_summary.months) {
    categories << locale.standaloneMonthName(s.month, QLocale::ShortFormat);
    const double hours = s.saldoSucc.IsSet() ? s.saldoSucc.GetMinutes() / 60.0 : 0.0;
    *positive << (hours > 0 ? hours : 0.0);
    *negative << (hours < 0 ? hours : 0.0);
    low = std::min(low, hours);
    high = std::max(high, hours);
  }
  auto* series = new QStackedBarSeries;
  series->append(positive);
  series->append(negative);
  chart->addSeries(series);
  auto* x = new QBarCategoryAxis;
  x->append(categories);
  auto* y = new QValueAxis;
  y->setRange(low - 1, high + 1);
  y->setTitleText(tr("hours"));
  y->applyNiceNumbers();
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(x);
  series->attachAxis(y);
  connect(series, &QStackedBarSeries::hovered, m_chartView, [this](bool on, int index, QBarSet*) {
    if (!on || index < 0 || index >= 12) return m_chartView->setToolTip({});
    const app::MonthSummary& s = m_summary.months.at(static_cast<std::size_t>(index));
    m_chartView->setToolTip(tr("%1: carried out %2, balance %3")
                                .arg(QLocale().standaloneMonthName(s.month), HourText(s.saldoSucc), HourText(s.totSaldo)));
  });
}

bool CYearOverview::SaveChart(const QString& path) const {
  const QSize size = m_chartView->size();
  if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(windowTitle());
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    m_chartView->render(&painter);
    return painter.end() && QFileInfo(path).size() > 0;
  }
  return m_chartView->grab().save(path, "PNG");
}

bool CYearOverview::SaveCsv(const QString& path) const {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray data = app::YearCsv(m_summary).toUtf8();
  return file.write(data) == data.size();
}

void CYearOverview::ExportChart() {
  const QString path = m_ui.AskSaveFileName(tr("Export chart"), tr("PNG image (*.png);;SVG image (*.svg)"),
                                            QStringLiteral("png"));
  if (path.isEmpty()) return;
  if (!SaveChart(path)) m_ui.MessageBox(tr("Could not write %1").arg(path), platform::MsgIcon::Error);
}

void CYearOverview::ExportCsv() {
  const QString path =
      m_ui.AskSaveFileName(tr("Export table"), tr("CSV file (*.csv)"), QStringLiteral("csv"));
  if (path.isEmpty()) return;
  if (!SaveCsv(path)) m_ui.MessageBox(tr("Could not write %1").arg(path), platform::MsgIcon::Error);
}

}  // namespace desktop
