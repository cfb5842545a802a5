// `tempex year` on a folder of month files: the table, the JSON and CSV forms,
// the chart, and wrong usage.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <optional>

#include "model/chour.h"
#include "model/ctempex.h"
#include "support/monthfiles.h"
#include "support/run.h"

namespace {

using testing_support::RunTempex;
using testing_support::TempexRun;

using model::CHour;
using model::CTempex;
using testing_support::MakeChainedYear;

// MakeChainedYear writes the 2024 months with their balances chained. Month 6 is then saved again
// with 30 minutes less carried in, so it no longer matches the previous month's saldoSucc.
TEST(YearCommand, PrintsTheYearAndDrawsTheChart) {
  QTemporaryDir dir;
  const auto written = MakeChainedYear(dir.path(), std::nullopt);
  CTempex broken = written.at(6);
  broken.m_saldoPrec = CHour(broken.m_saldoPrec.GetMinutes() - 30);
  broken.Compute();
  testing_support::SaveMonth(dir.path(), broken);

  // The text table reports a chain break and June's carried-in balance, which is the lowered
  // value.
  const TempexRun table = RunTempex({"year", "2024", "--folder", dir.path()});
  ASSERT_EQ(table.exitCode, 0) << table.err.toStdString();
  EXPECT_TRUE(table.out.contains("chain break")) << table.out.toStdString();
  EXPECT_TRUE(table.out.contains("To justify  Findings")) << table.out.toStdString();
  EXPECT_TRUE(table.out.contains("Giugno: carried in " + broken.m_saldoPrec.Format())) << table.out.toStdString();

  // --json writes the months to standard output and the chart to an SVG file in the same run.
  const TempexRun json =
      RunTempex({"year", "2024", "--folder", dir.path(), "--json", "--chart", dir.filePath("chart.svg")});
  ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
  const QJsonArray months = QJsonDocument::fromJson(json.out.toUtf8()).object()["months"].toArray();
  ASSERT_EQ(months.size(), 12);
  // months is zero-based: index 5 is June. It is marked as a break, gives the previous month's
  // stored saldoSucc, and has the one finding tempex check would report. January has none.
  EXPECT_TRUE(months[5].toObject()["chainBreak"].toBool());
  EXPECT_EQ(months[5].toObject()["previousSaldoSucc"].toInt(), written.at(5).m_saldoSucc.GetMinutes());
  EXPECT_EQ(months[5].toObject()["findings"].toInt(), 1) << "the chain, as tempex check finds it";
  EXPECT_EQ(months[0].toObject()["findings"].toInt(), 0);
  EXPECT_TRUE(QFile::exists(dir.filePath("chart.svg")));

  const TempexRun png =
      RunTempex({"year", "2024", "--folder", dir.path(), "--csv", "--chart", dir.filePath("chart.png")});
  ASSERT_EQ(png.exitCode, 0) << png.err.toStdString();
  EXPECT_TRUE(png.out.startsWith("month,status,"));
  const QStringList csvLines = png.out.split("\r\n");
  EXPECT_TRUE(csvLines[0].endsWith(",findings")) << csvLines[0].toStdString();
  EXPECT_TRUE(csvLines[6].endsWith(",1")) << "June: " << csvLines[6].toStdString();
  // A PNG chart loads as an image more than 700 pixels wide.
  const QImage image(dir.filePath("chart.png"));
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(image.width(), 700);

  // A chart path in a folder that does not exist fails with exit 1.
  const TempexRun unwritable =
      RunTempex({"year", "2024", "--folder", dir.path(), "--chart", dir.filePath("no/such/folder/chart.svg")});
  EXPECT_EQ(unwritable.exitCode, 1);

  // A missing year, a two-digit year, and --json with --csv together are usage errors, with exit
  // 2.
  for (const QStringList& bad :
       {QStringList{"year"}, QStringList{"year", "24"}, QStringList{"year", "2024", "--json", "--csv"}}) {
    const TempexRun run = RunTempex(bad);
    EXPECT_EQ(run.exitCode, 2) << bad.join(' ').toStdString();
  }
}

}  // namespace
