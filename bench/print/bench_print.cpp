// The month's print job (three pages into a PDF) against the floor: the very
// same texts, lines and boxes played straight into a PDF painter, with no print
// context and no fields. The floor is recorded once from the job itself.
//
//   bench_print --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>

#include <array>

#include "fakefields.h"
#include "print/printjob.h"

namespace {

constexpr int kPages = 3;
constexpr int kResolution = 1200;  // the PDF writer's own default

void SetUpPdf(QPdfWriter& pdf) {
  pdf.setResolution(kResolution);
  pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
}

FakeFields& Fields() {
  static FakeFields fields = [] {
    FakeFields f;
    FillBusyMonth(f);
    return f;
  }();
  return fields;
}

void BM_PrintJob(benchmark::State& state) {
  qint64 bytes = 0;
  for (auto _ : state) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
      QPdfWriter pdf(&buffer);
      SetUpPdf(pdf);
      if (!print::PrintPages(pdf, Fields(), kPages)) state.SkipWithError("cannot print");
    }
    bytes = buffer.size();
  }
  state.counters["pdf_bytes"] = double(bytes);
}

// Each page drawn once into a picture; the picture keeps every painter call
// (font, pen, text at its point, polyline, clip) in the picture's own pixels.
std::array<QPicture, kPages>& RecordedPages() {
  static std::array<QPicture, kPages> pages = [] {
    std::array<QPicture, kPages> p;
    for (int page = 1; page <= kPages; ++page) {
      p[page - 1].setBoundingRect(QRect(0, 0, 1000, 1000));
      QPainter painter(&p[page - 1]);
      print::PrintPage(painter, page, Fields());
    }
    return p;
  }();
  return pages;
}

void BM_StraightPainter(benchmark::State& state) {
  auto& pages = RecordedPages();
  const double scale = double(kResolution) / QPicture().logicalDpiX();
  qint64 bytes = 0;
  for (auto _ : state) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
      QPdfWriter pdf(&buffer);
      SetUpPdf(pdf);
      QPainter painter(&pdf);
      for (int page = 0; page < kPages; ++page) {
        if (page > 0) pdf.newPage();
        painter.save();
        painter.scale(scale, scale);
        pages[page].play(&painter);
        painter.restore();
      }
    }
    bytes = buffer.size();
  }
  state.counters["pdf_bytes"] = double(bytes);
}

BENCHMARK(BM_PrintJob)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StraightPainter)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
