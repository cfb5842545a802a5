#pragma once

#include <QRectF>
#include <QStringList>

#include "support/pdfreader.h"

// Where the forms put things, to find the words of a printed job in their cells.

inline QRectF Ltrb(double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); }

// The words of a page whose centre lies in the rectangle (millimetres on the
// sheet, or in the turned frame of the month sheet for page 1).
inline QStringList WordsIn(const PdfContents& pdf, int page, const QRectF& area) {
  QStringList found;
  for (const PdfWord& w : pdf.words) {
    if (w.page != page) continue;
    QRectF box = w.box;
    if (page == 1)  // the form's x runs up from the bottom edge, its y across from the left
      box = QRectF(QPointF(297 - w.box.bottom(), w.box.left()), QPointF(297 - w.box.top(), w.box.right()));
    if (area.contains(box.center())) found << w.text;
  }
  return found;
}

// Cells of the statement (page 2): day row o (0-based) of absence column i.
inline QRectF StatementCell(int o, int i) {
  const double x = 25 + 14.4 * i, y = 57.9 + 4.7 * o;
  return Ltrb(x, y, x + 14.4, y + 4.7);
}

// Cells of the month sheet (page 1): table row i (0 heads, 1-31 days), column j.
inline QRectF SheetCell(int i, int j) {
  double x = 15;
  for (int k = 0; k < j; ++k) x += 12.8 + ((k == 6 || k == 8 || k == 15 || k == 18) ? 1 : 0);
  double y = i == 0 ? 24 : 37 + 4.4 * (i - 1) + (i > 31 ? 0.5 : 0);
  return Ltrb(x, y, x + 12.8, y + (i == 0 ? 13 : 4.4));
}
