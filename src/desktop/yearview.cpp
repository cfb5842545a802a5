#include "yearview.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QSvgGenerator>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "app/document.h"
#include "app/monthsheet.h"
#include "model/calendar.h"
#include "platform/colours.h"
#include "platform/ui.h"

namespace desktop {
namespace {

enum Column {
  kMonth,
  kStatus,
  kWorked,
  kOther,
  kTrips,
  kBalance,
  kCarriedIn,
  kOvertime,
  kCarriedOut,
  kToJustify,
  kFindings,
  kColumns
};

QString HourText(model::CHour h) { return h.IsSet() ? h.Format() : QString(); }

bool Negative(model::CHour h) { return h.IsSet() && h.GetMinutes() < 0; }

const QColor kPositiveBar(70, 130, 180);
const QColor kNegativeBar(Qt::red);

// Starts a chart afresh: the series and axes of the last drawing go.
void ClearChart(QChart* chart) {
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;  // removed axes are no longer the chart's
  }
}

// Bars of hours under category labels, positive ones in the usual colour and
// negative ones red. Two sets are stacked so that a bar can be red: each
// category has its value in one of them and zero in the other.
// x is the axis along the bars, which the chart takes.
QStackedBarSeries* AddSignedBars(QChart* chart, QAbstractAxis* x, const QList<double>& hours) {
  auto* positive = new QBarSet(CYearOverview::tr("Positive"));
  auto* negative = new QBarSet(CYearOverview::tr("Negative"));
  positive->setColor(kPositiveBar);
  negative->setColor(kNegativeBar);
  double low = 0, high = 0;
  for (double h : hours) {
    *positive << (h > 0 ? h : 0.0);
    *negative << (h < 0 ? h : 0.0);
    low = std::min(low, h);
    high = std::max(high, h);
  }
  auto* series = new QStackedBarSeries;
  series->append(positive);
  series->append(negative);
  chart->addSeries(series);
  auto* y = new QValueAxis;
  y->setRange(low - 1, high + 1);
  y->setTitleText(CYearOverview::tr("hours"));
  y->applyNiceNumbers();
  y->setLabelFormat(QStringLiteral("%g"));  // "-150", "0.5": no needless decimals
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(x);
  series->attachAxis(y);
  return series;
}

QChartView* NewChartView(const QString& title, QWidget* parent) {
  auto* chart = new QChart;
  chart->legend()->hide();
  chart->setTitle(title);
  auto* view = new QChartView(chart, parent);  // the view owns the chart
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumHeight(260);
  return view;
}

QTableWidgetItem* Cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

QColor ColourOf(platform::Rgb rgb) { return QColor::fromRgb(QRgb(rgb)); }

// The red of an alarming figure, in the shade that reads on the background.
QColor AlertOn(const QColor& background) {
  return ColourOf(platform::InkOn(platform::Ink::Alert, background.rgb() & 0xFFFFFF));
}

// alert: the red for a negative figure on the table's background.
QTableWidgetItem* HourCell(model::CHour h, const QColor& alert) {
  QTableWidgetItem* item = Cell(HourText(h));
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (Negative(h)) item->setForeground(alert);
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
                                      tr("To justify"), tr("Findings")});
  m_table->verticalHeader()->hide();
  // The columns share the window's width rather than leave its right part empty.
  m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // Rows as high as their text, so the twelve months fit without scrolling.
  m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(m_table, 1);

  m_charts = new QSplitter(Qt::Horizontal, this);
  m_chartView = NewChartView(tr("Balance carried out, month by month"), m_charts);
  m_dailyView = NewChartView(QString(), m_charts);
  m_charts->addWidget(m_chartView);
  m_charts->addWidget(m_dailyView);
  m_charts->setChildrenCollapsible(false);
  layout->addWidget(m_charts, 1);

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

  resize(1100, 680);
  Fill();
  FillDailyChart();
}

void CYearOverview::FollowDocument(app::CTempex_ZUNKDoc& doc) {
  if (m_document) disconnect(m_document, nullptr, this, nullptr);
  m_document = &doc;
  // Every change of the month ends in a refresh of the views; a worker raises
  // it on this thread while it waits, so the month holds still while it is read.
  connect(&doc, &app::CTempex_ZUNKDoc::updateAllViews, this, [this] { FillDailyChart(); });
  connect(&doc, &app::CTempex_ZUNKDoc::busyChanged, this, [this](bool busy) {
    if (!busy) FillDailyChart();
  });
  // A month saved is a month file changed: the year is read again.
  connect(&doc, &app::CTempex_ZUNKDoc::modifiedChanged, this, [this](bool modified) {
    if (!modified) Fill();
  });
  connect(&doc, &QObject::destroyed, this, [this] { FillDailyChart(); });
  // Only the worker touches a month being imported; its refreshes draw it.
  if (doc.IsWorkerRunning()) {
    ClearChart(m_dailyView->chart());
    m_days.clear();
    m_dailyView->chart()->setTitle(tr("The month is being imported"));
  } else {
    FillDailyChart();
  }
}

int CYearOverview::Year() const { return m_year->value(); }

void CYearOverview::SetYear(int year) {
  if (m_year->value() == year)
    Fill();
  else
    m_year->setValue(year);  // fills through valueChanged
}

void CYearOverview::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Another look: the red figures take the shade that reads on its tables.
  if (event->type() == QEvent::PaletteChange && m_table) Fill();
}

void CYearOverview::Fill() {
  m_summary = app::ReadYear(m_folder, m_year->value());
  const QLocale locale;
  const QColor alert = AlertOn(m_table->palette().color(QPalette::Base));
  for (int row = 0; row < 12; ++row) {
    const app::MonthSummary& s = m_summary.months.at(static_cast<std::size_t>(row));
    m_table->setItem(row, kMonth, Cell(locale.standaloneMonthName(s.month)));
    QTableWidgetItem* status = Cell(app::StatusName(s.status));
    if (s.status == app::MonthSummary::Status::Damaged) {
      status->setForeground(alert);
      status->setToolTip(s.message);
    }
    m_table->setItem(row, kStatus, status);
    m_table->setItem(row, kWorked, HourCell(s.totOreLavoro, alert));
    m_table->setItem(row, kOther, HourCell(s.totAltreDiur, alert));
    m_table->setItem(row, kTrips, HourCell(s.totTrasf, alert));
    m_table->setItem(row, kBalance, HourCell(s.totSaldo, alert));
    QTableWidgetItem* carriedIn = HourCell(s.saldoPrec, alert);
    if (s.chainBreak) {
      // Its own background, so its own text: the look's text may be light.
      const platform::Mark mark = platform::kChainBreakMark;
      carriedIn->setText(carriedIn->text() + QStringLiteral(" \u26a0"));
      carriedIn->setBackground(ColourOf(mark.background));
      carriedIn->setForeground(Negative(s.saldoPrec) ? AlertOn(ColourOf(mark.background)) : ColourOf(mark.text));
      carriedIn->setToolTip(tr("Carried in %1, but the previous month carried out %2")
                                .arg(HourText(s.saldoPrec), HourText(s.previousSaldoSucc)));
    }
    m_table->setItem(row, kCarriedIn, carriedIn);
    m_table->setItem(row, kOvertime, HourCell(s.straordinario, alert));
    m_table->setItem(row, kCarriedOut, HourCell(s.saldoSucc, alert));
    const bool ok = s.status == app::MonthSummary::Status::Ok;
    m_table->setItem(row, kToJustify, Cell(ok ? QString::number(s.toJustify) : QString()));
    QTableWidgetItem* findings = Cell(ok ? QString::number(s.findings) : QString());
    if (ok) findings->setToolTip(tr("What the month check finds in the file; tempex check lists them"));
    m_table->setItem(row, kFindings, findings);
    if (!s.file.isEmpty()) m_table->item(row, kMonth)->setToolTip(s.file);
  }
  FillChart();
}

void CYearOverview::FillChart() {
  QChart* chart = m_chartView->chart();
  ClearChart(chart);
  QStringList categories;
  QList<double> hours;
  const QLocale locale;
  for (const app::MonthSummary& s : m_summary.months) {
    categories << locale.standaloneMonthName(s.month, QLocale::ShortFormat);
    hours << (s.saldoSucc.IsSet() ? s.saldoSucc.GetMinutes() / 60.0 : 0.0);
  }
  auto* x = new QBarCategoryAxis;
  x->append(categories);
  // At half the window's width "May" no longer fits its bar at the usual size
  // and the chart would cut it to "M...".
  QFont small = x->labelsFont();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  x->setLabelsFont(small);
  QStackedBarSeries* series = AddSignedBars(chart, x, hours);
  connect(series, &QStackedBarSeries::hovered, m_chartView, [this](bool on, int index, QBarSet*) {
    if (!on || index < 0 || index >= 12) return m_chartView->setToolTip({});
    const app::MonthSummary& s = m_summary.months.at(static_cast<std::size_t>(index));
    m_chartView->setToolTip(
        tr("%1: carried out %2, balance %3")
            .arg(QLocale().standaloneMonthName(s.month), HourText(s.saldoSucc), HourText(s.totSaldo)));
  });
}

void CYearOverview::FillDailyChart() {
  QChart* chart = m_dailyView->chart();
  ClearChart(chart);
  m_days.clear();
  m_dailyYear = m_dailyMonth = 0;
  m_dailyView->setToolTip({});
  if (!m_document) {
    chart->setTitle(tr("No month open"));
    return;
  }
  const model::CTempex& month = m_document->Month();
  m_days = app::DailyBalances(month);
  m_dailyYear = month.GetYear();
  m_dailyMonth = month.GetMonth();
  if (m_days.isEmpty()) {
    chart->setTitle(tr("No month open"));
    return;
  }
  const QString name = QStringLiteral("%1 %2").arg(QLocale().standaloneMonthName(m_dailyMonth)).arg(m_dailyYear);
  if (app::NoDailyBalance(m_days)) {
    chart->setTitle(tr("%1: no daily balance yet").arg(name));
    m_days.clear();
    return;
  }
  chart->setTitle(tr("Daily balance, %1").arg(name));
  QList<double> hours;
  for (const app::DayBalance& b : m_days) hours << (b.saldo.IsSet() ? b.saldo.GetMinutes() / 60.0 : 0.0);
  // Bar i stands at i. A number under every bar does not fit half a window
  // (the chart cuts such labels to "..."), so the 1st and every fifth day are
  // numbered; the tooltip names each day.
  auto* x = new QCategoryAxis;
  x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  x->setGridLineVisible(false);
  const auto count = static_cast<int>(m_days.size());
  x->setStartValue(-0.5);
  x->setRange(-0.5, count - 0.5);
  for (int day = 1; day <= count; day = day == 1 ? 5 : day + 5) x->append(QString::number(day), day - 1);
  QStackedBarSeries* series = AddSignedBars(chart, x, hours);
  connect(series, &QStackedBarSeries::hovered, m_dailyView,
          [this](bool on, int index, QBarSet*) { ShowDayTip(on, index); });
}

void CYearOverview::ShowDayTip(bool on, int index) {
  if (!on || index < 0 || index >= m_days.size()) {
    m_dailyView->setToolTip({});
    QToolTip::hideText();
    return;
  }
  const app::DayBalance& b = m_days.at(index);
  // The date as the grid heads it: its day label, month name and year.
  QString tip =
      tr("%1 %2 %3\nWorked: %4\nFlexible: %5\nBalance: %6")
          .arg(b.label, model::MonthName(m_dailyMonth), QString::number(m_dailyYear), b.worked, b.flex, b.balance);
  if (!b.consistent) tip += tr("\nThe day's stamps do not pair up");
  m_dailyView->setToolTip(tip);
  QToolTip::showText(QCursor::pos(), tip, m_dailyView);
}

bool CYearOverview::SaveChart(const QString& path) const {
  const QSize size = m_charts->size();
  if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(windowTitle());
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    m_charts->render(&painter);
    return painter.end() && QFileInfo(path).size() > 0;
  }
  return m_charts->grab().save(path, "PNG");
}

bool CYearOverview::SaveCsv(const QString& path) const {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray data = app::YearCsv(m_summary).toUtf8();
  return file.write(data) == data.size();
}

void CYearOverview::ExportChart() {
  const QString path =
      m_ui.AskSaveFileName(tr("Export chart"), tr("PNG image (*.png);;SVG image (*.svg)"), QStringLiteral("png"));
  if (path.isEmpty()) return;
  if (!SaveChart(path)) m_ui.MessageBox(tr("Could not write %1").arg(path), platform::MsgIcon::Error);
}

void CYearOverview::ExportCsv() {
  const QString path = m_ui.AskSaveFileName(tr("Export table"), tr("CSV file (*.csv)"), QStringLiteral("csv"));
  if (path.isEmpty()) return;
  if (!SaveCsv(path)) m_ui.MessageBox(tr("Could not write %1").arg(path), platform::MsgIcon::Error);
}

}  // namespace desktop
