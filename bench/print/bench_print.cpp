// The month's print job (three pages into a PDF, the fields read from the
// document) against the floor: the very same texts, lines and boxes played
// straight into a PDF painter, with no print context and no fields. The floor is
// recorded once from the job itself.
//
//   bench_print --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QTemporaryDir>

#include <array>
#include <memory>

#include "model/ctempex.h"
#include "model/monthfile.h"
#include "platform/ui.h"
#include "print/printdocument.h"
#include "print/printjob.h"

namespace {

constexpr int kPages = 3;
constexpr int kResolution = 1200;  // the PDF writer's own default

void SetUpPdf(QPdfWriter& pdf) {
  pdf.setResolution(kResolution);
  pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
}

model::CTimbratura Stamp(const char16_t* text, bool exit) {
  model::CTimbratura s;
  s.ParseStamp(text, exit);
  return s;
}

// A full month with something in every part of the forms: stamps every day, a
// laboratory trip every week, a few absences of each kind.
model::CTempex FullMonth() {
  model::CTempex m;
  m.m_strNome = QStringLiteral("ROSSI MARIO");
  for (int d = 1; d <= 31; ++d) {
    model::CDay day(2026, 12, d);
    day.Add(Stamp(u"8:10", false));
    day.Add(Stamp(u"P12:30", true));
    day.Add(Stamp(u"13:10", false));
    day.Add(Stamp(u"17:20", true));
    if (d % 7 == 3) {
      day.m_giustKind[0] = model::GIUST_TRASFERTA_LAB;
      day.m_giustTime[0] = {model::CHour(420), model::CHour(1000), model::CHour(30), model::CHour()};
    } else if (d % 5 == 1) {
      day.m_giustKind[1] = model::GIUST_DIVERSI;
      day.m_giustTime[1][0] = model::CHour(60);
      day.m_strMotivo = QStringLiteral("visita medica");
    } else if (d % 6 == 2) {
      day.m_giustKind[1] = model::GIUST_PERMESSO_RECUPERO;
      day.m_giustTime[1][0] = model::CHour(120);
    }
    m.Add(day);
  }
  m.Compute();
  return m;
}

// The month saved and opened in a document, as tempex print does.
print::IPrintDocument& Document() {
  static QTemporaryDir dir;
  static platform::ConsoleUi ui;
  static std::unique_ptr<print::IPrintDocument> doc = [] {
    const QString path = dir.filePath(QStringLiteral("2026_12.tpx"));
    model::SaveMonthFile(path, FullMonth());
    return print::OpenForPrint(path, ui);
  }();
  return *doc;
}

void BM_PrintJob(benchmark::State& state) {
  qint64 bytes = 0;
  for (auto _ : state) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
      QPdfWriter pdf(&buffer);
      SetUpPdf(pdf);
      if (!print::PrintPages(pdf, Document(), kPages)) state.SkipWithError("cannot print");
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
      print::PrintPage(painter, page, Document());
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
