// Reading a 31-day time-card page into a month: the reader as built, against the
// same reader made to seek and read once for every byte it looks at and to
// attempt a match at every position.
//
//   bench_import [PAGE]    (default: a varied page of March 2024 written by
//                           tools/attendance_pages.py into the temporary folder)

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "import/htmlreader.h"
#include "model/ctempex.h"
#include "platform/ui.h"

namespace {

QString g_page;

class QuietUi final : public platform::UserInterface {
 protected:
  int ShowMessageBox(const QString& text, platform::MsgIcon, platform::MsgButtons, int) override {
    std::fprintf(stderr, "bench_import: %s\n", text.toLocal8Bit().constData());
    return platform::IDOK;
  }
  // The reader asks nothing but message boxes.
  std::optional<QDate> ShowMonthQuestion(const QDate&) override { return std::nullopt; }
  QString ShowFileQuestion(FileQuestion, const QString&, const QString&, const QString&, const QString&) override {
    return {};
  }
  QString ShowFolderQuestion(const QString&, const QString&, const QString&) override { return {}; }
  void ShowProgress(std::int64_t, std::int64_t) override {}
};

void Read(benchmark::State& state, bool byteAtATime) {
  QuietUi ui;
  model::CTempex month;
  importer::CTempexHtmlReader reader(month, ui);
  reader.SetByteAtATime(byteAtATime);
  for (auto _ : state) {
    if (!reader.ReadHtml(g_page) || month.GetSize() != 31) {
      state.SkipWithError("the page did not read whole");
      break;
    }
    benchmark::DoNotOptimize(month.m_days.constData());
  }
  state.counters["days"] = static_cast<double>(month.GetSize());
}

void BM_ReadHtml(benchmark::State& state) { Read(state, false); }
void BM_ReadHtml_ByteAtATime(benchmark::State& state) { Read(state, true); }

BENCHMARK(BM_ReadHtml)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadHtml_ByteAtATime)->Unit(benchmark::kMicrosecond);

bool WritePage(const QString& path) {
  QProcess p;
  p.start("/usr/bin/python3",
          {TEMPEX_SOURCE_DIR "/tools/attendance_pages.py",
           TEMPEX_SOURCE_DIR "/tests/fixtures/attendance/rossi-2024-03.json", "--vary", "--seed", "1", "-o", path});
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const bool generated = argc < 2;
  g_page = generated ? QDir::temp().filePath(QString("bench_import_%1.htm").arg(::getpid()))
                     : QString::fromLocal8Bit(argv[1]);
  if (generated && !WritePage(g_page)) {
    std::fprintf(stderr, "bench_import: cannot write the page with tools/attendance_pages.py\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (generated) QFile::remove(g_page);
  return 0;
}
