// The merge of a month sent again by the server runs once per import, while
// the user waits for the month to show: it must stay far below a millisecond.
//   bench_merge   (MergeQuiet: the server changed a few days, the user others;
//                  MergeConflicts: both changed every weekday; MergeNoBase:
//                  every difference a conflict)

#include <benchmark/benchmark.h>

#include "app/monthmerge.h"
#include "model/calendar.h"
#include "model/cday.h"
#include "model/ctempex.h"
#include "model/ctimbratura.h"

namespace {

// A month as an import leaves it: four stamps and the lunch declared on every
// weekday, a justification on Mondays.
model::CTempex MakeMonth() {
  model::CTempex m;
  m.m_strNome = QStringLiteral("ROSSI MARIO");
  for (int d = 1; d <= 31; ++d) {
    model::CDay day(2024, 3, d);
    const int weekday = model::GetWeekdayNumber(day);
    if (weekday != 1 && weekday != 7) {
      for (auto [text, exit] : {std::pair{u"8:00", false}, {u"P12:30", true}, {u"13:00", false}, {u"17:00", true}}) {
        model::CTimbratura s;
        s.ParseStamp(text, exit);
        day.Add(s);
      }
      day.m_bLunchDeclared = 1;
      if (weekday == 2) day.m_giustKind[1] = model::GIUST_FERIE;
    }
    m.Add(day);
  }
  m.Compute();
  return m;
}

void Change(model::CTempex& m, int day, int minutes) { m.m_days[day - 1].m_stamps[0].SetTime(model::CHour(minutes)); }

void MergeQuiet(benchmark::State& state) {
  const model::CTempex base = MakeMonth();
  model::CTempex mine = base, server = base;
  for (int d : {4, 5, 6}) Change(mine, d, 485);
  for (int d : {11, 12, 13}) Change(server, d, 470);
  for (auto _ : state) benchmark::DoNotOptimize(app::MergeMonths(&base, mine, server, app::MergeSide::Mine));
}
BENCHMARK(MergeQuiet)->Unit(benchmark::kMicrosecond);

void MergeConflicts(benchmark::State& state) {
  const model::CTempex base = MakeMonth();
  model::CTempex mine = base, server = base;
  for (int d = 1; d <= 31; ++d) {
    if (base.m_days[d - 1].m_stamps.isEmpty()) continue;
    Change(mine, d, 485);
    Change(server, d, 470);
  }
  for (auto _ : state) benchmark::DoNotOptimize(app::MergeMonths(&base, mine, server, app::MergeSide::Mine));
}
BENCHMARK(MergeConflicts)->Unit(benchmark::kMicrosecond);

void MergeNoBase(benchmark::State& state) {
  model::CTempex mine = MakeMonth(), server = MakeMonth();
  for (int d = 1; d <= 31; ++d)
    if (!server.m_days[d - 1].m_stamps.isEmpty()) Change(server, d, 470);
  for (auto _ : state) benchmark::DoNotOptimize(app::MergeMonths(nullptr, mine, server, app::MergeSide::Server));
}
BENCHMARK(MergeNoBase)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
