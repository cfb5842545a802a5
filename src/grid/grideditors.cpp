/*
 * In-place editing for the grid: the edit is bound to one cell's text at a time and creates its
 * list and button as siblings under the same parent, so all three share coordinates and the list
 * can reach past the edit's bounds. The grid calls Bind, then Place, then shows the edit; showing
 * loads the bound text, and an explicit hide writes it back. The button toggles the list, and
 * hiding the list with an entry selected writes that entry into both the edit and the cell.
 */
#include "grid/grideditors.h"

#include "grid/cgrid.h"
#include "platform/colours.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace grid {

// ---- CGridEdit -----------------------------------------------------------------

CGridEdit::CGridEdit(CGrid* grid, QWidget* parent)
    : QLineEdit(parent), m_grid(grid), m_list(new CGridList(this, parent)), m_button(new CGridButton(this, parent)) {
  setObjectName(QStringLiteral("gridEdit"));
  setFrame(false);
  setTextMargins(0, 0, 0, 0);
  hide();
  m_list->hide();
  m_button->hide();
}

void CGridEdit::SetMargin(int margin) {
  m_margin = margin;
  m_list->SetMargin(margin);
  m_button->SetMargin(margin);
}

void CGridEdit::Bind(QString* text, const QStringList* choices, int kind, const QBrush& background,
                     const QColor& textColor) {
  m_boundText = text;
  m_choices = choices;
  m_kind = kind;
  // The cell's own colours (an error cell stays red while edited), not the
  // selection's.
  QPalette colors = palette();
  colors.setBrush(QPalette::Base, background);
  colors.setColor(QPalette::Text, textColor);
  setPalette(colors);
}

void CGridEdit::Unbind() {
  m_boundText = nullptr;
  m_choices = nullptr;
}

// With margin 2 and a cell at (100, 40) of 80 x 20, the button is the 16-pixel square at (162, 42)
// and a kind-2 edit spans x 102 to 162, ending where the button begins; a kind-1 edit is 77 wide.
void CGridEdit::Place(const QRect& cellRect) {
  m_cellRect = cellRect;
  const int x = cellRect.left();
  const int y = cellRect.top();
  const int cx = cellRect.width();
  const int cy = cellRect.height();
  const int m = m_margin;
  PlaceList(cellRect);
  m_button->setGeometry(x + cx - cy + m, y + m, cy - 2 * m, cy - 2 * m);
  setGeometry(x + m, y + m, m_kind == EDITOR_EDIT ? cx - 3 : cx - cy, cy - m - 1);
}

void CGridEdit::PlaceList(const QRect& cellRect) {
  const int x = cellRect.left();
  const int y = cellRect.top();
  const int cx = cellRect.width();
  const int cy = cellRect.height();
  const QRect client = m_grid->viewport()->rect();
  // A 300-pixel viewport and a 20-pixel cell at y 200 leave 80 below and 200 above: a 150-pixel
  // list opens above at y 50, and a 250-pixel one shrinks to 200 and starts at 0.
  const int below = client.bottom() + 1 - (y + cy);
  const int above = y - client.top();
  int height = m_list->m_height;
  int top = y + cy;
  if (height > below && height <= above) {
    top = y - height;
  } else if (height > below) {
    // Room on neither side for every choice: the larger side, scrolling.
    height = std::max(below, above);
    if (above > below) top = y - height;
  }
  // A cell partly outside the viewport can make both sides negative, hence the clamp.
  m_list->setGeometry(x, top, cx, std::max(height, 0));
}

void CGridEdit::ShowList() {
  if (m_kind != EDITOR_CHOICE || isHidden()) return;
  m_list->show();
  m_list->raise();
  m_list->setFocus(Qt::OtherFocusReason);
}

void CGridEdit::showEvent(QShowEvent* event) {
  QLineEdit::showEvent(event);
  if (m_boundText != nullptr) {
    // Reloaded on every show, so an edit reused for another cell starts from that cell's text.
    setText(*m_boundText);
    selectAll();
  }
  if (m_kind != EDITOR_EDIT) m_button->show();
  setReadOnly(m_kind == EDITOR_CHOICE);
}

void CGridEdit::hideEvent(QHideEvent* event) {
  QLineEdit::hideEvent(event);
  // Only an explicit hide ends the edit; a hidden parent window does not.
  if (!isHidden()) return;
  // The keys go back to the grid before Qt passes the focus of a hidden
  // widget on to the next one in the window (a dock's list): a screen reader
  // would announce that list after every commit.
  if (hasFocus()) m_grid->setFocus(Qt::OtherFocusReason);
  if (m_kind != EDITOR_EDIT) {
    m_list->hide();
    m_button->hide();
  }
  if (m_boundText == nullptr) return;
  // Compared before writing, and unbound before the grid hears of it, so a further hide event
  // writes nothing and notifies nobody.
  const bool changed = *m_boundText != text();
  *m_boundText = text();
  Unbind();
  if (changed) NotifyGrid();
}

void CGridEdit::NotifyGrid() { m_grid->NotifyCommit(); }

void CGridEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // Commit, then let the grid move to the next column.
      QPointer<CGrid> grid(m_grid);
      hide();
      if (grid.isNull()) return;
      grid->setFocus(Qt::OtherFocusReason);
      QKeyEvent enter(QEvent::KeyPress, event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                      static_cast<quint16>(event->count()));
      QCoreApplication::sendEvent(grid, &enter);
      return;
    }
    case Qt::Key_Escape:
      // Restoring the text first makes hideEvent see no change, so the cell keeps its text and the
      // grid is not told.
      if (m_boundText != nullptr) setText(*m_boundText);
      hide();
      m_grid->setFocus(Qt::OtherFocusReason);
      return;
    case Qt::Key_F4:
    case Qt::Key_Down:
      // F4 opens the list by itself, Down only with Alt; on other kinds, or plain Down, the key
      // goes to the line edit.
      if (m_kind == EDITOR_CHOICE && (event->key() == Qt::Key_F4 || (event->modifiers() & Qt::AltModifier))) {
        ShowList();
        return;
      }
      [[fallthrough]];
    default:
      QLineEdit::keyPressEvent(event);
      // The editor takes every key: one it ignores (Up in a line edit, any
      // key while read-only) must not travel on to the grid beneath.
      event->accept();
  }
}

void CGridEdit::mousePressEvent(QMouseEvent* event) {
  // Hiding the list here runs its hide event, which writes any selected entry before the click
  // reaches the edit.
  if (m_kind != EDITOR_EDIT) m_list->hide();
  QLineEdit::mousePressEvent(event);
}

// ---- CGridList -------------------------------------------------------------------

CGridList::CGridList(CGridEdit* owner, QWidget* parent) : QListWidget(parent), m_owner(owner) {
  setObjectName(QStringLiteral("gridList"));
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

void CGridList::showEvent(QShowEvent* event) {
  QListWidget::showEvent(event);
  // Refilled on every show, so the choices follow whichever cell is bound now.
  clear();
  // Without bound choices the list stays empty and keeps its previous height.
  if (m_owner->m_choices == nullptr) return;
  addItems(*m_owner->m_choices);
  // Every choice in view at once: twelve months need no scrolling.
  const int itemHeight = count() > 0 ? sizeHintForRow(0) : 0;
  m_height = itemHeight * count() + 2 * frameWidth();
  // Place ran before this height was known, so the list is placed again.
  m_owner->PlaceList(m_owner->CellRect());
  // Exact text, any case: "marzo" in the cell preselects "Marzo".
  const QList<QListWidgetItem*> found = findItems(m_owner->text(), Qt::MatchFixedString);
  if (!found.isEmpty()) {
    setCurrentItem(found.first());
    scrollToItem(found.first());
  }
}

void CGridList::hideEvent(QHideEvent* event) {
  QListWidget::hideEvent(event);
  if (!isHidden()) return;
  QListWidgetItem* picked = currentItem();
  // Nothing is written without a selected current item, which is how Escape keeps the cell
  // unchanged.
  if (picked == nullptr || !picked->isSelected()) return;
  const QString text = picked->text();
  // The edit's text is set too, so when the edit later hides it finds the cell already equal and
  // does not notify a second time.
  m_owner->setText(text);
  QString* bound = m_owner->m_boundText;
  if (bound == nullptr) return;
  const bool changed = *bound != text;
  *bound = text;
  if (changed) m_owner->NotifyGrid();
}

void CGridList::mouseReleaseEvent(QMouseEvent* event) {
  QListWidget::mouseReleaseEvent(event);
  // Only a release over the entries picks; one on the scroll bar or outside leaves the list open.
  if (viewport()->rect().contains(event->position().toPoint())) {
    hide();
    if (!m_owner->isHidden()) m_owner->setFocus(Qt::OtherFocusReason);
  }
}

void CGridList::keyPressEvent(QKeyEvent* event) {
  const bool pick = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_F4 ||
                    (event->key() == Qt::Key_Up && (event->modifiers() & Qt::AltModifier));
  if (pick) {
    QPointer<CGrid> grid(m_owner->m_grid);
    hide();
    // After a keyed pick the focus goes to the grid; Escape returns it to the edit instead.
    if (!grid.isNull()) grid->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    // Closed without a pick: nothing selected, nothing written.
    clearSelection();
    setCurrentItem(nullptr);
    hide();
    if (!m_owner->isHidden()) m_owner->setFocus(Qt::OtherFocusReason);
    return;
  }
  QListWidget::keyPressEvent(event);
  // Accepted so keys the list ignores do not reach the grid.
  event->accept();
}

// ---- CGridButton -------------------------------------------------------------------

CGridButton::CGridButton(CGridEdit* owner, QWidget* parent) : QWidget(parent), m_owner(owner) {
  setObjectName(QStringLiteral("gridButton"));
  setMouseTracking(true);
  // Never takes the focus, so a click leaves it in the edit or the list.
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
}

QColor CGridButton::StateColor(int state) {
  switch (state) {
    case 1: return QColor::fromRgb(platform::kDropButtonPressed);
    case 2: return QColor::fromRgb(platform::kDropButtonHot);
    default: return QColor::fromRgb(platform::kDropButtonNormal);
  }
}

void CGridButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect client = rect();
  painter.fillRect(client, StateColor(m_state));
  painter.setPen(QColor::fromRgb(platform::kDropButtonGlyph));
  // Three nested strokes make a bold downward chevron around the centre.
  const int cx = (client.left() + client.right() + 1) / 2;
  const int cy = (client.top() + client.bottom() + 1) / 2;
  painter.drawLine(cx, cy, cx - 4, cy - 4);
  painter.drawLine(cx, cy, cx + 4, cy - 4);
  painter.drawLine(cx, cy + 1, cx - 4, cy - 3);
  painter.drawLine(cx, cy + 1, cx + 4, cy - 3);
  painter.drawLine(cx, cy + 2, cx - 5, cy - 3);
  painter.drawLine(cx, cy + 2, cx + 5, cy - 3);
}

void CGridButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  m_pressed = 1;
  m_state = 1;
  update();
}

void CGridButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // A release inside after a left press here opens a closed list or closes an open one; released
  // outside, nothing happens.
  if (m_pressed && rect().contains(event->position().toPoint())) {
    CGridList* list = m_owner->List();
    if (list->isHidden()) {
      m_owner->ShowList();
    } else {
      list->hide();
    }
  }
  m_pressed = 0;
}

void CGridButton::mouseMoveEvent(QMouseEvent* event) {
  // Pressed look while only the left button is held, hot otherwise.
  m_state = event->buttons() == Qt::LeftButton ? 1 : 2;
  update();
}

void CGridButton::leaveEvent(QEvent*) {
  m_state = 0;
  update();
}

}  // namespace grid
