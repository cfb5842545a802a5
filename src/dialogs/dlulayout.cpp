/*
 * Maps rectangles given in dialog units to pixels from the parent widget's font and places each
 * widget there, widening a text or heightening a control whose size hint needs more than its
 * rectangle. The layout owns its items through m_items; takeAt hands one back to the caller. Its
 * size hint and minimum size are both the whole client area converted to pixels, and SetFixedSize
 * holds the window at that size.
 */
#include "dialogs/dlulayout.h"

#include <QFontMetrics>
#include <QWidget>

#include <cmath>

namespace dialogs {

CDluLayout::CDluLayout(QWidget* parent, QSize size) : QLayout(parent), m_size(size) {
  setContentsMargins(0, 0, 0, 0);
  // With SetFixedSize the window takes the layout's size hint and is not resized by the user; a
  // new font gives a new hint and so a new size.
  setSizeConstraint(QLayout::SetFixedSize);
}

CDluLayout::~CDluLayout() = default;

QSizeF CDluLayout::PixelsPerUnit(const QWidget* widget) {
  const QFontMetrics fm = widget ? widget->fontMetrics() : QFontMetrics(QFont());
  // The average over the alphabet, as the desktop's dialog base unit has it.
  static const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Dividing by the 52 letters gives the average; e.g. a 312 px alphabet gives 6 px, so 1.5 px a
  // unit across, and a 16 px line height gives 2 px a unit down.
  const double average = fm.horizontalAdvance(kAlphabet) / 52.0;
  return {average / 4.0, fm.height() / 8.0};
}

void CDluLayout::AddWidget(QWidget* widget, QRect dlu, Qt::Alignment textAlign) {
  // Makes the widget a child of the layout's parent widget before the layout holds it.
  addChildWidget(widget);
  m_items.push_back({std::make_unique<QWidgetItem>(widget), dlu, textAlign});
  invalidate();
}

// An item added through QLayout's own interface has an empty rectangle and no text alignment.
void CDluLayout::addItem(QLayoutItem* item) { m_items.push_back({std::unique_ptr<QLayoutItem>(item), QRect(), {}}); }

QLayoutItem* CDluLayout::itemAt(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return m_items[static_cast<std::size_t>(index)].item.get();
}

QLayoutItem* CDluLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  auto it = m_items.begin() + index;
  // Released before the erase, or the vector's unique_ptr would delete the item handed to the
  // caller.
  QLayoutItem* item = it->item.release();
  m_items.erase(it);
  return item;
}

int CDluLayout::count() const { return static_cast<int>(m_items.size()); }

QRect CDluLayout::ToPixels(const QRect& dlu) const {
  const QSizeF unit = PixelsPerUnit(parentWidget());
  // Right and bottom are rounded from the summed units rather than from the width, so rectangles
  // that touch in dialog units touch in pixels; at 1.25 px a unit, x 3 width 3 becomes 4 to 8, and
  // a neighbour at x 6 starts at 8.
  const int x = static_cast<int>(std::lround(dlu.x() * unit.width()));
  const int y = static_cast<int>(std::lround(dlu.y() * unit.height()));
  const int right = static_cast<int>(std::lround((dlu.x() + dlu.width()) * unit.width()));
  const int bottom = static_cast<int>(std::lround((dlu.y() + dlu.height()) * unit.height()));
  return {x, y, right - x, bottom - y};
}

QSize CDluLayout::sizeHint() const { return ToPixels(QRect(QPoint(0, 0), m_size)).size(); }

QSize CDluLayout::minimumSize() const { return sizeHint(); }

void CDluLayout::setGeometry(const QRect& rect) {
  // The base keeps the rectangle so geometry() answers with it.
  QLayout::setGeometry(rect);
  for (const Placed& placed : m_items) {
    QRect r = ToPixels(placed.dlu).translated(rect.topLeft());
    const QSize hint = placed.item->sizeHint();
    // E.g. a rectangle 45 px wide for a text needing 60: left-aligned keeps its left edge and
    // becomes 60 wide, right-aligned moves its left edge 15 px left, centred grows 7 px left and 8
    // px right.
    if (placed.textAlign && hint.width() > r.width()) {
      const int extra = hint.width() - r.width();
      if (placed.textAlign & Qt::AlignLeft)
        r.setWidth(hint.width());
      else if (placed.textAlign & Qt::AlignRight)
        r.setLeft(r.left() - extra);
      else
        r.adjust(-extra / 2, 0, extra - extra / 2, 0);
    }
    // E.g. 5 px more height than the rectangle has: 2 px are added above and 3 below.
    if (hint.height() > r.height()) {
      const int extra = hint.height() - r.height();
      r.adjust(0, -extra / 2, 0, extra - extra / 2);
    }
    placed.item->setGeometry(r);
  }
}

}  // namespace dialogs
