// The month sheet painted by our grid against a QTableView showing the same
// 888 cells (texts, spans, colours, column widths, row height), in one run:
//
//   bench_grid --benchmark_filter='Repaint_(Ours|QTableView)'
//
// Each case's time is one full repaint of the viewport into an offscreen image.
// Counters: scroll_row_ms, the median time to scroll the shown widget by one row
// and bring it to the screen again (scroll + repaint of what was uncovered), and
// heap_kb, the heap the widget holds with the month in it.

#include <benchmark/benchmark.h>

#include "app/sheetlayout.h"
#include "desktop/sheetgrid.h"
#include "grid/cgrid.h"
#include "samplemonth.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <malloc.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using grid::CGrid;

std::size_t HeapInUse() { return mallinfo2().uordblks; }

int AlignmentOf(int format) {
  switch (format) {
    case grid::FORMAT_CENTER: return Qt::AlignHCenter | Qt::AlignTop;
    case grid::FORMAT_RIGHT: return Qt::AlignRight | Qt::AlignTop;
    default: return Qt::AlignLeft | Qt::AlignTop;
  }
}

struct TableSheet {
  std::unique_ptr<QStandardItemModel> model;
  std::unique_ptr<QTableView> view;
};

// The same sheet as a QTableView over a QStandardItemModel.
TableSheet MakeTableView(const CGrid& source) {
  TableSheet sheet;
  const grid::GridTable& table = source.Table();
  sheet.model = std::make_unique<QStandardItemModel>(table.RowCount(), table.ColumnCount());
  sheet.view = std::make_unique<QTableView>();
  QTableView& view = *sheet.view;
  view.setFont(source.GridFont());
  view.setModel(sheet.model.get());
  view.horizontalHeader()->hide();
  view.verticalHeader()->hide();
  view.verticalHeader()->setMinimumSectionSize(0);
  view.verticalHeader()->setDefaultSectionSize(source.RowHeight());
  view.horizontalHeader()->setMinimumSectionSize(0);
  for (int c = 0; c < table.ColumnCount(); ++c) view.setColumnWidth(c, source.ColumnWidth(c));
  for (int c = 0; c < table.ColumnCount(); ++c) {
    for (int r = 0; r < table.RowCount(); ++r) {
      int ar = r;
      int ac = c;
      table.ResolveAnchor(ar, ac);
      if (ar != r || ac != c) continue;
      const grid::_GRIDDATA& cell = table.Cell(r, c);
      auto item = std::make_unique<QStandardItem>(cell.text);
      item->setTextAlignment(Qt::Alignment(AlignmentOf(cell.editor ? grid::FORMAT_LEFT : cell.format)));
      if (cell.backBrush[0].style() != Qt::NoBrush) item->setBackground(cell.backBrush[0]);
      if (cell.textColor[0].isValid()) item->setForeground(cell.textColor[0]);
      sheet.model->setItem(r, c, item.release());
      int rows = 1;
      int columns = 1;
      if (cell.span == grid::SPAN_HORIZONTAL) {
        while (c + columns < table.ColumnCount() && table.Cell(r, c + columns).span) ++columns;
      } else if (cell.span == grid::SPAN_VERTICAL) {
        while (r + rows < table.RowCount() && table.Cell(r + rows, c).span) ++rows;
      }
      if (rows > 1 || columns > 1) view.setSpan(r, c, rows, columns);
    }
  }
  view.setCurrentIndex(sheet.model->index(12, 3));
  return sheet;
}

QSize WholeSheet(const CGrid& grid) { return QSize(grid.SheetWidth() + 60, grid.RowCount() * grid.RowHeight() + 60); }

void RepaintLoop(benchmark::State& state, QAbstractScrollArea& area) {
  QWidget* viewport = area.viewport();
  QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
  viewport->render(&image);  // warm the font and style caches
  for (auto _ : state) {
    viewport->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}

// Median time of scrolling the shown widget by one row, up and down in turn,
// until it is on the (offscreen) screen again.
double ScrollRowMilliseconds(QAbstractScrollArea& area) {
  area.resize(800, 400);
  area.show();
  QApplication::processEvents();
  QScrollBar* bar = area.verticalScrollBar();
  bar->setValue(5);
  QApplication::processEvents();
  std::vector<double> times;
  QElapsedTimer timer;
  for (int i = 0; i < 200; ++i) {
    timer.start();
    bar->setValue(i % 2 == 0 ? 6 : 5);
    QApplication::processEvents();
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  area.hide();
  return times[times.size() / 2];
}

// Heap kept by a widget built with make(), after warming Qt's own caches with
// a first one.
double HeapKilobytes(const std::function<std::shared_ptr<void>()>& make) {
  make();
  const std::size_t before = HeapInUse();
  const std::shared_ptr<void> kept = make();
  const std::size_t after = HeapInUse();
  return after > before ? static_cast<double>(after - before) / 1024.0 : 0.0;
}

std::unique_ptr<CGrid> MakeGrid() {
  auto grid = std::make_unique<CGrid>();
  desktop::ApplySheetLayout(*grid, app::SheetLayout::Month());
  FillSampleMonth(*grid);
  grid->SetCurrentCell(-1, 12, 3);
  grid->resize(WholeSheet(*grid));
  return grid;
}

void Repaint_Ours(benchmark::State& state) {
  std::unique_ptr<CGrid> grid = MakeGrid();
  RepaintLoop(state, *grid);
  state.counters["scroll_row_ms"] = ScrollRowMilliseconds(*grid);
  state.counters["heap_kb"] = HeapKilobytes([] {
    std::shared_ptr<CGrid> made = MakeGrid();
    QImage image(made->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    made->viewport()->render(&image);
    return std::static_pointer_cast<void>(made);
  });
}

void Repaint_QTableView(benchmark::State& state) {
  std::unique_ptr<CGrid> source = MakeGrid();
  TableSheet sheet = MakeTableView(*source);
  sheet.view->resize(WholeSheet(*source));
  RepaintLoop(state, *sheet.view);
  state.counters["scroll_row_ms"] = ScrollRowMilliseconds(*sheet.view);
  const CGrid* from = source.get();
  state.counters["heap_kb"] = HeapKilobytes([from] {
    auto made = std::make_shared<TableSheet>(MakeTableView(*from));
    made->view->resize(WholeSheet(*from));
    QImage image(made->view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    made->view->viewport()->render(&image);
    return std::static_pointer_cast<void>(made);
  });
}

BENCHMARK(Repaint_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Repaint_QTableView)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
