// Load + Compute + save of a full month, in memory and through the file system
// (the atomic save syncs to disk, which dominates).

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "model/ctempex.h"
#include "model/monthfile.h"
#include "platform/ui.h"

namespace {

// Builds one stamp from its text and whether it is an exit, so each day below takes four calls.
model::CTimbratura Stamp(const char16_t* text, bool exit) {
  model::CTimbratura s;
  s.ParseStamp(text, exit);
  return s;
}

// Thirty-one days of December 2026, each with four stamps, the lunch declared and an absence value
// of 20. The days with d % 7 == 3 (the 3rd, 10th, 17th, 24th and 31st) also get a justification of
// the first kind with four times. Compute runs once before the month is returned.
model::CTempex FullMonth() {
  model::CTempex m;
  m.m_strNome = "ROSSI MARIO";
  for (int d = 1; d <= 31; ++d) {
    model::CDay day(2026, 12, d);
    day.Add(Stamp(u"8:10", false));
    day.Add(Stamp(u"P12:30", true));
    day.Add(Stamp(u"13:10", false));
    day.Add(Stamp(u"17:20", true));
    day.m_bLunchDeclared = 1;
    day.m_srvAssenze = model::CHour(20);
    if (d % 7 == 3) {
      day.m_giustKind[0] = model::GIUST_TRASFERTA_LAB;
      day.m_giustTime[0] = {model::CHour(420), model::CHour(1000), model::CHour(30), model::CHour()};
    }
    m.Add(day);
  }
  m.Compute();
  return m;
}

void BM_LoadComputeSaveInMemory(benchmark::State& state) {
  // The bytes are made once, outside the loop, so each iteration times deserialize, Compute and
  // serialize together, with no file access.
  const QByteArray bytes = model::SerializeMonth(FullMonth());
  platform::ScriptedUi ui;
  for (auto _ : state) {
    model::CTempex month;
    model::DeserializeMonth(bytes, month, ui);
    month.Compute();
    benchmark::DoNotOptimize(model::SerializeMonth(month));
  }
  // Throughput is counted as one serialized month per iteration.
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_LoadComputeSaveInMemory)->Unit(benchmark::kMicrosecond);

void BM_LoadComputeSaveFile(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("2026_12.tpx");
  // Written once before the loop so the first LoadMonthFile finds a file; each iteration then
  // overwrites the same path with what it just loaded.
  model::SaveMonthFile(path, FullMonth());
  platform::ScriptedUi ui;
  for (auto _ : state) {
    model::CTempex month;
    model::LoadMonthFile(path, month, ui);
    month.Compute();
    model::SaveMonthFile(path, month);
  }
}
BENCHMARK(BM_LoadComputeSaveFile)->Unit(benchmark::kMicrosecond);

}  // namespace
