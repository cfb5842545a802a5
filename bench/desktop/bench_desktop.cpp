// The whole process of tempex_zunk from start to its first painted month (a
// month file on the command line, offscreen), against a minimal Qt Widgets
// program that paints a 37 x 24 QTableView in a QMainWindow and exits. The two
// run alternately, so the machine's moods hit both alike; the counters give
// each one's mean wall time and peak resident memory, and the ratios.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/ctempex.h"
#include "model/monthfile.h"

extern char** environ;

namespace {

struct Run {
  double seconds = 0;
  long peakKb = 0;
  bool ok = false;
};

// Runs argv to its end; wall time and the child's peak resident set.
Run Measure(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return {};
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return {};
  const auto end = std::chrono::steady_clock::now();
  return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss,
          WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

model::CTimbratura Stamp(const char16_t* text, bool exit) {
  model::CTimbratura s;
  s.ParseStamp(text, exit);
  return s;
}

QString WriteMonth(const QTemporaryDir& dir) {
  model::CTempex m;
  m.m_strNome = "ROSSI MARIO";
  for (int d = 1; d <= 31; ++d) {
    model::CDay day(2024, 3, d);
    day.Add(Stamp(u"8:10", false));
    day.Add(Stamp(u"P12:30", true));
    day.Add(Stamp(u"13:10", false));
    day.Add(Stamp(u"17:20", true));
    m.Add(day);
  }
  m.Compute();
  const QString path = dir.filePath("2024_03.tpx");
  model::SaveMonthFile(path, m);
  return path;
}

void BM_StartToFirstPaint(benchmark::State& state) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir dir;
  // A settings folder of its own: the program reads and writes its settings.
  ::setenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit().constData(), 1);
  const std::string month = WriteMonth(dir).toStdString();
  const std::vector<std::string> tempex{TEMPEX_ZUNK_PATH, "--exit-after-first-paint", month};
  const std::vector<std::string> baseline{BASELINE_PATH};

  Run sumTempex, sumBaseline;
  long peakTempex = 0, peakBaseline = 0;
  int n = 0;
  for (auto _ : state) {
    const Run b = Measure(baseline);
    const Run t = Measure(tempex);
    if (!b.ok || !t.ok) {
      state.SkipWithError("a program did not run to its end");
      return;
    }
    sumBaseline.seconds += b.seconds;
    sumTempex.seconds += t.seconds;
    peakBaseline = std::max(peakBaseline, b.peakKb);
    peakTempex = std::max(peakTempex, t.peakKb);
    ++n;
  }
  if (n == 0) return;
  state.counters["tempex_ms"] = 1000 * sumTempex.seconds / n;
  state.counters["baseline_ms"] = 1000 * sumBaseline.seconds / n;
  state.counters["time_ratio"] = sumTempex.seconds / sumBaseline.seconds;
  state.counters["tempex_peak_kb"] = double(peakTempex);
  state.counters["baseline_peak_kb"] = double(peakBaseline);
  state.counters["memory_ratio"] = double(peakTempex) / double(peakBaseline);
}
BENCHMARK(BM_StartToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
