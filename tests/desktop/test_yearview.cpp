// The year overview window over a folder of real month files.

#include <gtest/gtest.h>

#include <QAction>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/document.h"
#include "app/monthsheet.h"
#include "desktop/application.h"
#include "desktop/yearview.h"
#include "model/calendar.h"
#include "model/cday.h"
#include "model/ctempex.h"
#include "model/ctimbratura.h"
#include "model/monthfile.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "qtapp.h"
#include "support/monthfiles.h"
#include "support/scriptedreview.h"
#include "support/tempsettings.h"

namespace desktop {
namespace {

using model::CHour;
using model::CTempex;

// Forwards to the shared helper with a definite carried-in balance; the June test calls that
// helper directly with std::nullopt instead.
CTempex MakeMonth(int year, int month, int workedDays, CHour saldoPrec) {
  return testing_support::MakeMonth(year, month, workedDays, saldoPrec);
}

// Writes the month into the folder through the shared helper, under the name model::MonthFileName
// gives it, which is where the double-click test finds February.
void Save(const QString& folder, const CTempex& m) { testing_support::SaveMonth(folder, m); }

// Column indices of the overview table, whose rows are the months, January in row 0. Column 0 is
// only double-clicked.
constexpr int kBalance = 5, kCarriedIn = 6, kCarriedOut = 8, kStatus = 1, kFindings = 10;

// January short of hours (negative), February chained, March missing, April
// carrying in a wrong balance, May damaged.
class YearViewTest : public ::testing::Test {
 protected:
  // January has only five worked days from a zero balance, so it carries out a negative figure.
  // February starts from January's balance, so that link holds. April starts 75 minutes off
  // February's balance, and March has no file. May's file holds text that does not parse.
  void SetUp() override {
    jan = MakeMonth(2024, 1, 5, CHour(0));
    feb = MakeMonth(2024, 2, 21, jan.m_saldoSucc);
    // April is compared with February, the nearest earlier month with a file. If February carried
    // out -600 minutes, April would carry in -525, and the two would not match.
    apr = MakeMonth(2024, 4, 22, CHour(feb.m_saldoSucc.GetMinutes() + 75));
    Save(dir.path(), jan);
    Save(dir.path(), feb);
    Save(dir.path(), apr);
    // The file exists under May's name, so May counts as damaged rather than missing.
    QFile damaged(model::MonthFileName(dir.path(), 2024, 5));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a month");
  }

  // dir is the PATH-style folder of month files; ui answers save dialogs from QueuePath and
  // records messages for Messages().
  QTemporaryDir dir;
  platform::ScriptedUi ui;
  CTempex jan, feb, apr;
};

// Row index is month minus one: 0 January, 2 March, 3 April, 4 May.
TEST_F(YearViewTest, TableShowsTheMonthsTheirGapsAndTheBrokenChain) {
  CYearOverview view(dir.path(), 2024, ui);
  QTableWidget& t = *view.Table();
  // All twelve months get a row, whether their file exists or not.
  ASSERT_EQ(t.rowCount(), 12);

  EXPECT_EQ(t.item(0, kStatus)->text(), "ok");
  EXPECT_EQ(t.item(0, kCarriedOut)->text(), jan.m_saldoSucc.Format());
  ASSERT_LT(jan.m_saldoSucc.GetMinutes(), 0);
  const QColor red = t.item(0, kCarriedOut)->foreground().color();
  // This is a loose test of "red": the red channel must exceed green by more than 96.
  EXPECT_GT(red.red(), red.green() + 96) << "negative figures are red";
  EXPECT_EQ(t.item(1, kCarriedIn)->text(), jan.m_saldoSucc.Format()) << "February carries January's balance";
  // A consistent link carries no tooltip; only a break explains itself.
  EXPECT_TRUE(t.item(1, kCarriedIn)->toolTip().isEmpty());
  EXPECT_EQ(t.item(1, kBalance)->text(), feb.m_totSaldo.Format());

  EXPECT_EQ(t.item(2, kStatus)->text(), "missing");
  EXPECT_TRUE(t.item(2, kCarriedOut)->text().isEmpty());

  // April is checked against February across the gap, and both values are shown.
  const QString tip = t.item(3, kCarriedIn)->toolTip();
  EXPECT_TRUE(tip.contains(apr.m_saldoPrec.Format())) << tip.toStdString();
  EXPECT_TRUE(tip.contains(feb.m_saldoSucc.Format())) << tip.toStdString();
  // April (index 3) is flagged even though the month before it, March, has no file.
  EXPECT_TRUE(view.Summary().months[3].chainBreak);

  EXPECT_EQ(t.item(4, kStatus)->text(), "damaged");
  EXPECT_FALSE(t.item(4, kStatus)->toolTip().isEmpty()) << "the reason is given";

  // SetYear reloads the same table; 2023 has no files in the folder, so January shows as missing.
  view.SetYear(2023);
  EXPECT_EQ(t.item(0, kStatus)->text(), "missing");
}

TEST_F(YearViewTest, TheFindingsColumnCountsWhatTheMonthCheckFinds) {
  // June gets no carried-in balance and an empty name; the missing name is its one finding.
  CTempex june = testing_support::MakeMonth(2024, 6, 20, std::nullopt);
  june.m_strNome.clear();
  Save(dir.path(), june);
  CYearOverview view(dir.path(), 2024, ui);
  QTableWidget& t = *view.Table();
  EXPECT_EQ(t.horizontalHeaderItem(kFindings)->text(), "Findings");
  EXPECT_EQ(t.item(0, kFindings)->text(), "0");
  EXPECT_EQ(t.item(5, kFindings)->text(), "1") << "June has no name";
  // Months without a loaded file show an empty cell, not a zero count.
  EXPECT_EQ(t.item(2, kFindings)->text(), "") << "March is missing";
  EXPECT_EQ(t.item(4, kFindings)->text(), "") << "May is damaged";
}

TEST_F(YearViewTest, DoubleClickOnAMonthAsksToOpenItsFile) {
  CYearOverview view(dir.path(), 2024, ui);
  view.show();
  QSignalSpy chosen(&view, &CYearOverview::monthFileChosen);
  QTableWidget& t = *view.Table();
  // The table's signal is emitted directly, as if February and then March were double-clicked.
  Q_EMIT t.cellDoubleClicked(1, 0);
  Q_EMIT t.cellDoubleClicked(2, 0);  // missing: nothing to open
  // Only the month with a file produces monthFileChosen; March emits nothing.
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0][0].toString(), model::MonthFileName(dir.path(), 2024, 2));
}

TEST_F(YearViewTest, ExportsWriteTheTableAndTheChart) {
  CYearOverview view(dir.path(), 2024, ui);
  view.show();
  // Gives the shown window a moment to lay out before the charts are rendered to files.
  QTest::qWait(20);
  const QString csv = dir.filePath("year.csv");
  // Each export asks ui for a path, and ui hands out the queued paths in order.
  ui.QueuePath(csv);
  view.ExportCsv();
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 13) << "a header and twelve months";
  EXPECT_TRUE(lines[4].contains(apr.m_saldoPrec.Format()));

  const QString svg = dir.filePath("chart.svg"), png = dir.filePath("chart.png");
  ui.QueuePath(svg);
  view.ExportChart();
  ui.QueuePath(png);
  view.ExportChart();
  QFile svgFile(svg);
  ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
  const QByteArray svgText = svgFile.readAll();
  EXPECT_TRUE(svgText.contains("<svg"));
  // Both charts, the year's and the (here empty) month's.
  EXPECT_TRUE(svgText.contains("Balance carried out, month by month"));
  EXPECT_TRUE(svgText.contains("No month open"));
  EXPECT_FALSE(QImage(png).isNull());
  // The PNG is wider than the year chart plus half the daily chart, so both charts were drawn side
  // by side.
  EXPECT_GT(QImage(png).width(), view.ChartView()->width() + view.DailyChartView()->width() / 2);
  EXPECT_TRUE(ui.Messages().empty());

  // The folders do not exist, so the write fails and the failure is reported through ui.
  ui.QueuePath(dir.filePath("no/such/folder/year.csv"));
  view.ExportCsv();
  EXPECT_EQ(ui.Messages().size(), 1u) << "a failed write is said";

  // When TEMPEX_GRAB_DIR is set, a screenshot of the window is saved there.
  if (const char* out = std::getenv("TEMPEX_GRAB_DIR")) view.grab().save(QDir(out).filePath("yearview-nomonth.png"));
}

// The daily chart's bars: the stacked series of the positive and the negative set.
struct DailyBars {
  QStackedBarSeries* series = nullptr;
  QBarSet* positive = nullptr;
  QBarSet* negative = nullptr;
  QStringList dayNumbers;  // under the bars
};

// Returns an all-null result unless the daily chart holds exactly one stacked series with two bar
// sets. The positive set is taken as the first, the negative set as the second.
DailyBars Bars(const CYearOverview& view) {
  DailyBars bars;
  QChart* chart = view.DailyChartView()->chart();
  // No series, or more than one, leaves every pointer null.
  if (chart->series().size() != 1) return bars;
  bars.series = qobject_cast<QStackedBarSeries*>(chart->series().front());
  if (!bars.series || bars.series->count() != 2) return {};
  bars.positive = bars.series->barSets()[0];
  bars.negative = bars.series->barSets()[1];
  const auto axes = chart->axes(Qt::Horizontal);
  // Each axis label must sit at an integer end value one below its number. For example, label "5"
  // ends at 4, the bar of the 5th. Any other placement returns {}, which also nulls the series.
  if (auto* x = axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis*>(axes.front())) {
    for (const QString& label : x->categoriesLabels())
      if (x->endValue(label) != static_cast<int>(x->endValue(label)) || label.toInt() != x->endValue(label) + 1)
        return {};  // a number not under its own day's bar
    bars.dayNumbers = x->categoriesLabels();
  }
  return bars;
}

QString Title(const CYearOverview& view) { return view.DailyChartView()->chart()->title(); }

// The open month's daily balances drawn beside the year, following the document.
class DailyChartTest : public YearViewTest {
 protected:
  // These extra members supply the document that the daily chart follows, built over the same
  // scripted ui.
  testing_support::TempSettings settings;
  reviewtest::ScriptedReviewHost review{ui};
};

TEST_F(DailyChartTest, BarsFollowTheDocumentsMonth) {
  CYearOverview view(dir.path(), 2024, ui);
  EXPECT_EQ(Title(view), "No month open");
  EXPECT_TRUE(view.DailyChartView()->chart()->series().isEmpty());

  auto doc = std::make_unique<app::CTempex_ZUNKDoc>(ui, review);
  doc->NewMonth(2024, 4);  // 30 days; 1 April 2024 is a Monday
  // From here on the chart redraws as the document changes. No further call on the view is needed.
  view.FollowDocument(*doc);
  EXPECT_EQ(Title(view), "April 2024: no daily balance yet") << "a new month is not computed";
  EXPECT_TRUE(view.DailyChartView()->chart()->series().isEmpty());

  // Tuesday the 2nd worked long; the commit computes the month, so the
  // weekdays without stamps fall short.
  std::array<QString, 6> stamps{"7:30", "P12:30", "13:00", "18:00", "", ""};
  std::array<bool, 6> errors{};
  // Days are zero-based: index 1 is the 2nd. Setting the stamps computes the month, so the
  // unstamped weekdays turn negative.
  doc->SetDayStamps(1, stamps, errors);
  ASSERT_EQ(errors, (std::array<bool, 6>{}));
  const model::CHour tuesday = doc->Month()[1].m_saldo, wednesday = doc->Month()[2].m_saldo;
  ASSERT_GT(tuesday.GetMinutes(), 0);
  ASSERT_LT(wednesday.GetMinutes(), 0);

  EXPECT_EQ(Title(view), "Daily balance, April 2024");
  DailyBars bars = Bars(view);
  ASSERT_NE(bars.series, nullptr);
  // The day numbers are labelled at 1, 5, 10 … 30, not under every bar.
  EXPECT_EQ(bars.dayNumbers, QStringList({"1", "5", "10", "15", "20", "25", "30"}));
  ASSERT_EQ(bars.positive->count(), 30);
  ASSERT_EQ(bars.negative->count(), 30);
  // Bars are in hours: a balance of 90 minutes draws 1.5. Each day's value goes to exactly one
  // set, and the other set holds 0.
  EXPECT_DOUBLE_EQ(bars.positive->at(1), tuesday.GetMinutes() / 60.0);
  EXPECT_EQ(bars.negative->at(1), 0.0);
  EXPECT_DOUBLE_EQ(bars.negative->at(2), wednesday.GetMinutes() / 60.0);
  EXPECT_EQ(bars.positive->at(2), 0.0);
  EXPECT_EQ(bars.negative->color(), QColor(Qt::red));
  EXPECT_NE(bars.positive->color(), QColor(Qt::red));

  // The month cells change the month: the chart follows.
  ASSERT_TRUE(doc->CommitMonthYear("Maggio", "2024"));
  EXPECT_EQ(Title(view), "Daily balance, May 2024");
  ASSERT_NE(Bars(view).positive, nullptr);
  EXPECT_EQ(Bars(view).positive->count(), 31);

  // Destroying the document resets the chart, so the view keeps nothing of it.
  doc.reset();
  EXPECT_EQ(Title(view), "No month open");
  EXPECT_TRUE(view.DailyChartView()->chart()->series().isEmpty());
}

TEST_F(DailyChartTest, HoveringABarTellsTheDaysFigures) {
  auto doc = std::make_unique<app::CTempex_ZUNKDoc>(ui, review);
  doc->NewMonth(2024, 4);
  std::array<QString, 6> stamps{"7:30", "P12:30", "13:00", "18:00", "", ""};
  std::array<bool, 6> errors{};
  doc->SetDayStamps(1, stamps, errors);
  std::array<QString, 6> lonely{"9:00", "", "", "", "", ""};
  // A single stamp on the 4th (index 3) leaves an entry without a pair.
  doc->SetDayStamps(3, lonely, errors);
  CYearOverview view(dir.path(), 2024, ui);
  view.FollowDocument(*doc);
  view.show();
  // The window must be exposed before scene positions map to real viewport points.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const DailyBars bars = Bars(view);
  ASSERT_NE(bars.series, nullptr);
  // The grid's own texts for the month, so the tooltip lines can be checked against the cells the
  // user sees.
  const app::MonthSheet sheet(doc->Month(), app::HINT_ALL);
  auto row = [&](int d, int col) { return sheet.Text(app::sheet::FIRST_DAY_ROW + d, col); };

  // The mouse over Tuesday's bar, halfway up.
  QChartView& chartView = *view.DailyChartView();
  const double hours = bars.positive->at(1);
  // x = 1 is Tuesday's bar, and y is half its height in hours, in scene coordinates of that
  // series.
  const QPointF scene = chartView.chart()->mapToPosition(QPointF(1, hours / 2), bars.series);
  QTest::mouseMove(chartView.viewport(), chartView.mapFromScene(scene));
  // Waits up to three seconds, since the tooltip appears only after the mouse has moved over the
  // bar.
  ASSERT_TRUE(desktop_test::WaitUntil([&] { return !chartView.toolTip().isEmpty(); }, 3000));
  const QString tip = chartView.toolTip();
  EXPECT_TRUE(tip.startsWith("MAR 02 Aprile 2024\n")) << tip.toStdString();
  for (const QString& line :
       {"Worked: " + row(1, app::sheet::COL_ORE_LAVORO), "Flexible: " + row(1, app::sheet::COL_ELAST),
        "Balance: " + row(1, app::sheet::COL_SALDO)})
    EXPECT_TRUE(tip.contains(line)) << tip.toStdString() << " lacks " << line.toStdString();
  EXPECT_FALSE(tip.contains("pair")) << "a consistent day";

  // Thursday's open entry: the grid marks its balance, so does the tooltip.
  Q_EMIT bars.series->hovered(true, 3, bars.negative);
  EXPECT_TRUE(chartView.toolTip().startsWith("GIO 04 Aprile 2024\n")) << chartView.toolTip().toStdString();
  EXPECT_TRUE(chartView.toolTip().contains("The day's stamps do not pair up"));
  // Leaving the bar clears the tooltip.
  Q_EMIT bars.series->hovered(false, 3, bars.negative);
  EXPECT_TRUE(chartView.toolTip().isEmpty());
}

// The real window's menu: View -> "Year overview" over the PATH folder, the
// open month drawn beside the year.
TEST_F(DailyChartTest, TheViewMenuOpensTheYearOverOfThePathFolder) {
  // The window looks for the year's month files in the PATH folder.
  platform::WriteSetting(platform::StringSetting::PATH, dir.path());
  CTempex_ZUNKApp tempex;
  // January: five days worked, the other weekdays short.
  ASSERT_TRUE(tempex.InitInstance({model::MonthFileName(dir.path(), 2024, 1)}));

  QAction* yearAction = nullptr;
  // The View menu and its item are matched by text with the '&' mnemonics removed.
  for (QAction* menu : tempex.Frame().menuBar()->actions())
    if (menu->menu() && menu->text().remove('&') == "View")
      for (QAction* action : menu->menu()->actions())
        if (action->text().remove('&') == "Year overview") yearAction = action;
  ASSERT_NE(yearAction, nullptr);
  yearAction->trigger();

  // The overview is created as a child of the main frame.
  auto* view = tempex.Frame().findChild<CYearOverview*>();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->Year(), 2024) << "the open month's year";
  QTableWidget& t = *view->Table();
  EXPECT_EQ(t.item(0, kCarriedOut)->text(), jan.m_saldoSucc.Format());
  // Only the start of the cell is compared, because the cell may append more text after the value
  // when the chain breaks.
  EXPECT_EQ(t.item(3, kCarriedIn)->text().left(apr.m_saldoPrec.Format().size()), apr.m_saldoPrec.Format());
  EXPECT_EQ(t.item(4, kStatus)->text(), "damaged");
  EXPECT_EQ(Title(*view), "Daily balance, January 2024");
  DailyBars bars = Bars(*view);
  ASSERT_NE(bars.positive, nullptr);
  EXPECT_EQ(bars.positive->count(), 31);
  // Index 9 is Wednesday the 10th, which has no stamps.
  EXPECT_LT(bars.negative->at(9), 0) << "Wednesday the 10th not worked";

  // Worked after all, typed in the grid and saved: the bar and the year follow.
  app::CTempex_ZUNKDoc& doc = tempex.Document();
  std::array<QString, 6> stamps{"8:00", "P12:30", "13:00", "17:00", "", ""};
  std::array<bool, 6> errors{};
  // The daily chart follows the edit at once, but the year table reads the files, so January's row
  // changes only after the save.
  doc.SetDayStamps(9, stamps, errors);
  bars = Bars(*view);
  ASSERT_NE(bars.positive, nullptr);
  EXPECT_GT(bars.positive->at(9), 0);
  EXPECT_EQ(t.item(0, kCarriedOut)->text(), jan.m_saldoSucc.Format()) << "the file is not saved yet";
  ASSERT_TRUE(doc.OnSaveDocument(doc.GetPathName()));
  ASSERT_NE(doc.Month().m_saldoSucc.GetMinutes(), jan.m_saldoSucc.GetMinutes());
  EXPECT_EQ(t.item(0, kCarriedOut)->text(), doc.Month().m_saldoSucc.Format());

  // Optional screenshot at a fixed size, with a short wait for the resize to lay out.
  if (const char* out = std::getenv("TEMPEX_GRAB_DIR")) {
    view->resize(1100, 680);
    QTest::qWait(50);
    view->grab().save(QDir(out).filePath("yearview.png"));
  }
}

}  // namespace
}  // namespace desktop
