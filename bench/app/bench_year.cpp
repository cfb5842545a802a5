// The year overview reads each month file once: twelve files should cost about
// twelve reads of one, and ten years about ten times one year.
//   bench_year   (ReadOneMonth, ReadYearOneFile, ReadYear, ReadTenYears)

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "app/yearoverview.h"
#include "model/calendar.h"
#include "model/cday.h"
#include "model/ctempex.h"
#include "model/ctimbratura.h"
#include "model/monthfile.h"
#include "platform/ui.h"

namespace {

QTemporaryDir* g_dir = nullptr;
QTemporaryDir* g_single = nullptr;  // one month file of 2020 alone

// A full month as an import leaves it: four stamps on every weekday.
model::CTempex MakeMonth(int year, int month) {
  model::CTempex m;
  m.m_strNome = QStringLiteral("ROSSI MARIO");
  for (int d = 1; d <= model::DaysInMonth(year, month); ++d) {
    model::CDay day(year, month, d);
    const int weekday = model::GetWeekdayNumber(day);
    if (weekday != 1 && weekday != 7) {
      for (auto [text, exit] : {std::pair{u"8:00", false}, {u"P12:30", true}, {u"13:00", false}, {u"17:00", true}}) {
        model::CTimbratura s;
        s.ParseStamp(text, exit);
        day.Add(s);
      }
    }
    m.Add(day);
  }
  m.Compute();
  return m;
}

void ReadOneMonth(benchmark::State& state) {
  const QString path = model::MonthFileName(g_dir->path(), 2020, 3);
  platform::ScriptedUi ui;
  for (auto _ : state) {
    model::CTempex m;
    model::LoadMonthFile(path, m, ui);
    model::CTempex computed = m;  // as the overview does for the per-kind counters
    computed.Compute();
    benchmark::DoNotOptimize(computed.m_saldoSucc);
  }
}

// The overview over a folder that holds one month: the same path as a full year,
// with one file to read.
void ReadYearOneFile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(app::ReadYear(g_single->path(), 2020));
}

void ReadYear(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(app::ReadYear(g_dir->path(), 2020));
}

void ReadTenYears(benchmark::State& state) {
  for (auto _ : state)
    for (int y = 2020; y < 2030; ++y) benchmark::DoNotOptimize(app::ReadYear(g_dir->path(), y));
}

BENCHMARK(ReadOneMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadYearOneFile)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadYear)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadTenYears)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  g_dir = &dir;
  QTemporaryDir single;
  g_single = &single;
  model::SaveMonthFile(model::MonthFileName(single.path(), 2020, 3), MakeMonth(2020, 3));
  for (int y = 2019; y < 2030; ++y)
    for (int m = 1; m <= 12; ++m) model::SaveMonthFile(model::MonthFileName(dir.path(), y, m), MakeMonth(y, m));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
