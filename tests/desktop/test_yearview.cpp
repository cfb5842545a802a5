// The year overview window over a folder of real month files.

#include <gtest/gtest.h>

#include <QChartView>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <optional>

#include "desktop/yearview.h"
#include "model/calendar.h"
#include "model/cday.h"
#include "model/ctempex.h"
#include "model/ctimbratura.h"
#include "model/monthfile.h"
#include "platform/ui.h"
#include "qtapp.h"
#include "support/monthfiles.h"

namespace desktop {
namespace {

using model::CHour;
using model::CTempex;

CTempex MakeMonth(int year, int month, int workedDays, CHour saldoPrec) {
  return testing_support::MakeMonth(year, month, workedDays, saldoPrec);
}

void Save(const QString& folder, const CTempex& m) { testing_support::SaveMonth(folder, m); }

constexpr int kBalance = 5, kCarriedIn = 6, kCarriedOut = 8, kStatus = 1;

// January short of hours (negative), February chained, March missing, April
// carrying in a wrong balance, May damaged.
class YearViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    jan = MakeMonth(2024, 1, 5, CHour(0));
    feb = MakeMonth(2024, 2, 21, jan.m_saldoSucc);
    apr = MakeMonth(2024, 4, 22, CHour(feb.m_saldoSucc.GetMinutes() + 75));
    Save(dir.path(), jan);
    Save(dir.path(), feb);
    Save(dir.path(), apr);
    QFile damaged(model::MonthFileName(dir.path(), 2024, 5));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a month");
  }

  QTemporaryDir dir;
  platform::ScriptedUi ui;
  CTempex jan, feb, apr;
};

TEST_F(YearViewTest, TableShowsTheMonthsTheirGapsAndTheBrokenChain) {
  CYearOverview view(dir.path(), 2024, ui);
  QTableWidget& t = *view.Table();
  ASSERT_EQ(t.rowCount(), 12);

  EXPECT_EQ(t.item(0, kStatus)->text(), "ok");
  EXPECT_EQ(t.item(0, kCarriedOut)->text(), jan.m_saldoSucc.Format());
  ASSERT_LT(jan.m_saldoSucc.GetMinutes(), 0);
  EXPECT_EQ(t.item(0, kCarriedOut)->foreground().color(), QColor(Qt::red));
  EXPECT_EQ(t.item(1, kCarriedIn)->text(), jan.m_saldoSucc.Format()) << "February carries January's balance";
  EXPECT_TRUE(t.item(1, kCarriedIn)->toolTip().isEmpty());
  EXPECT_EQ(t.item(1, kBalance)->text(), feb.m_totSaldo.Format());

  EXPECT_EQ(t.item(2, kStatus)->text(), "missing");
  EXPECT_TRUE(t.item(2, kCarriedOut)->text().isEmpty());

  // April is checked against February across the gap, and both values are shown.
  const QString tip = t.item(3, kCarriedIn)->toolTip();
  EXPECT_TRUE(tip.contains(apr.m_saldoPrec.Format())) << tip.toStdString();
  EXPECT_TRUE(tip.contains(feb.m_saldoSucc.Format())) << tip.toStdString();
  EXPECT_TRUE(view.Summary().months[3].chainBreak);

  EXPECT_EQ(t.item(4, kStatus)->text(), "damaged");
  EXPECT_FALSE(t.item(4, kStatus)->toolTip().isEmpty()) << "the reason is given";

  view.SetYear(2023);
  EXPECT_EQ(t.item(0, kStatus)->text(), "missing");
}

TEST_F(YearViewTest, DoubleClickOnAMonthAsksToOpenItsFile) {
  CYearOverview view(dir.path(), 2024, ui);
  view.show();
  QSignalSpy chosen(&view, &CYearOverview::monthFileChosen);
  QTableWidget& t = *view.Table();
  Q_EMIT t.cellDoubleClicked(1, 0);
  Q_EMIT t.cellDoubleClicked(2, 0);  // missing: nothing to open
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0][0].toString(), model::MonthFileName(dir.path(), 2024, 2));
}

TEST_F(YearViewTest, ExportsWriteTheTableAndTheChart) {
  CYearOverview view(dir.path(), 2024, ui);
  view.show();
  QTest::qWait(20);
  const QString csv = dir.filePath("year.csv");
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
  EXPECT_TRUE(svgFile.readAll().contains("<svg"));
  EXPECT_FALSE(QImage(png).isNull());
  EXPECT_TRUE(ui.Messages().empty());

  ui.QueuePath(dir.filePath("no/such/folder/year.csv"));
  view.ExportCsv();
  EXPECT_EQ(ui.Messages().size(), 1u) << "a failed write is said";

  if (const char* out = std::getenv("TEMPEX_GRAB_DIR")) view.grab().save(QDir(out).filePath("yearview.png"));
}

}  // namespace
}  // namespace desktop
