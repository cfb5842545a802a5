// The yardstick of bench_desktop: the least a Qt Widgets program does to show a
// month-sized table. A QMainWindow with a 37 x 24 QTableView, filled with short
// texts, that exits once the table has been painted for the first time.

#include <QApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include "firstpaint.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  QStandardItemModel model(37, 24);
  for (int r = 0; r < 37; ++r)
    for (int c = 0; c < 24; ++c) model.setItem(r, c, new QStandardItem(QStringLiteral("08:30")));
  auto* table = new QTableView(&window);
  table->setModel(&model);
  window.setCentralWidget(table);
  window.resize(1220, 820);
  bench_desktop::QuitAfterFirstPaint(table->viewport());
  window.show();
  return app.exec();
}
