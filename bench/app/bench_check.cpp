// The month check runs on every change of the month in the window, so it must
// stay far below what a typed cell can notice: well under a millisecond.
//   bench_check   (CheckReadyMonth, CheckBlankMonth, CheckWithChain, CheckFaultyWithChain)

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "app/monthcheck.h"
#include "model/calendar.h"
#include "model/cday.h"
#include "model/ctempex.h"
#include "model/ctimbratura.h"
#include "model/monthfile.h"

namespace {

QTemporaryDir* g_dir = nullptr;

// A month as an import leaves it: four stamps with the lunch declared on every
// weekday; with `blank`, a new month instead: every weekday an absence to
// justify and no stamp.
model::CTempex MakeMonth(int year, int month, bool blank) {
  model::CTempex m;
  m.m_strNome = QStringLiteral("ROSSI MARIO");
  for (int d = 1; d <= model::DaysInMonth(year, month); ++d) {
    model::CDay day(year, month, d);
    const int weekday = model::GetWeekdayNumber(day);
    if (weekday != 1 && weekday != 7) {
      if (blank) {
        day.m_srvAssenze = model::CHour(240);
      } else {
        for (auto [text, exit] : {std::pair{u"8:00", false}, {u"P12:30", true}, {u"13:00", false}, {u"17:00", true}}) {
          model::CTimbratura s;
          s.ParseStamp(text, exit);
          day.Add(s);
        }
        day.m_bLunchDeclared = 1;
      }
    }
    m.Add(day);
  }
  m.Compute();
  return m;
}

void CheckReadyMonth(benchmark::State& state) {
  const model::CTempex month = MakeMonth(2024, 3, false);
  for (auto _ : state) benchmark::DoNotOptimize(app::CheckMonth(month));
}

void CheckBlankMonth(benchmark::State& state) {
  const model::CTempex month = MakeMonth(2024, 3, true);
  for (auto _ : state) benchmark::DoNotOptimize(app::CheckMonth(month));
}

// What the window does on every change: the month and February's file beside it.
void CheckWithChain(benchmark::State& state) {
  const model::CTempex month = MakeMonth(2024, 3, false);
  const QString path = model::MonthFileName(g_dir->path(), 2024, 3);
  for (auto _ : state) benchmark::DoNotOptimize(app::CheckMonth(month, path));
}

// The same with a finding of every kind but the two the statement counts.
void CheckFaultyWithChain(benchmark::State& state) {
  model::CTempex month = MakeMonth(2024, 3, true);
  month.m_strNome.clear();
  month.m_saldoPrec = model::CHour(-90);
  month[4].Add(model::CTimbratura());
  month[5].m_giustKind[0] = model::GIUST_TRASFERTA_LAB;
  const QString path = model::MonthFileName(g_dir->path(), 2024, 3);
  for (auto _ : state) benchmark::DoNotOptimize(app::CheckMonth(month, path));
}

BENCHMARK(CheckReadyMonth)->Unit(benchmark::kMicrosecond);
BENCHMARK(CheckBlankMonth)->Unit(benchmark::kMicrosecond);
BENCHMARK(CheckWithChain)->Unit(benchmark::kMicrosecond);
BENCHMARK(CheckFaultyWithChain)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  g_dir = &dir;
  model::SaveMonthFile(model::MonthFileName(dir.path(), 2024, 2), MakeMonth(2024, 2, false));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
