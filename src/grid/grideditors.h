#pragma once

#include <QBrush>
#include <QColor>
#include <QLineEdit>
#include <QListWidget>
#include <QRect>
#include <QStringList>
#include <QWidget>

namespace grid {

class CGrid;
class CGridList;
class CGridButton;

// The grid's one in-place editor: a line edit bound to one cell's text while it
// is visible. Showing it loads the cell text with all of it selected, so the
// first typed character replaces it; hiding it writes the text back and tells
// the grid, once, when the text changed. Enter commits and lets the grid move
// right; Escape puts the cell text back. Editor kind 2 is read-only and changed
// only by picking from the drop-down list (CGridList) that its button
// (CGridButton), Alt+Down or F4 opens. The editor does not close when it loses
// the focus.
class CGridEdit : public QLineEdit {
  Q_OBJECT

 public:
  CGridEdit(CGrid* grid, QWidget* parent);

  void SetMargin(int margin);
  int Margin() const { return m_margin; }
  int Kind() const { return m_kind; }
  bool IsBound() const { return m_boundText != nullptr; }
  CGridList* List() const { return m_list; }
  CGridButton* Button() const { return m_button; }
  // The cell rectangle the editor was last placed over.
  QRect CellRect() const { return m_cellRect; }

  // Binds the editor to a cell's text and choices for the next show. The
  // pointers stay valid until the editor hides or Unbind is called.
  void Bind(QString* text, const QStringList* choices, int kind, const QBrush& background, const QColor& textColor);
  // Forgets the cell without writing to it (the cell is going away).
  void Unbind();
  // Places the edit, the button and the list for a cell rectangle.
  void Place(const QRect& cellRect);
  // The list's place for the cell rectangle and its current height.
  void PlaceList(const QRect& cellRect);
  // Drops the list of a kind-2 editor down and gives it the focus.
  void ShowList();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  friend class CGridList;
  void NotifyGrid();

  CGrid* m_grid;
  int m_margin = 2;
  QString* m_boundText = nullptr;
  const QStringList* m_choices = nullptr;
  int m_kind = 1;
  QRect m_cellRect;
  CGridList* m_list;
  CGridButton* m_button;
};

// The drop-down list of a kind-2 editor: tall enough for every choice, under
// the cell, or above it when it fits there and not below; when it fits on
// neither side it takes the larger one and scrolls. Showing it fills the
// choices and selects the one equal to the edit's text ignoring case. The
// arrow keys move the selection; Enter, F4, Alt+Up or a click pick it: hiding
// the list with an entry selected writes that entry into the edit and the
// cell. Escape closes it and keeps the cell as it was.
class CGridList : public QListWidget {
  Q_OBJECT

 public:
  CGridList(CGridEdit* owner, QWidget* parent);

  void SetMargin(int margin) { m_margin = margin; }
  // The height the choices need (the frame included).
  int ListHeight() const { return m_height; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  friend class CGridEdit;
  CGridEdit* m_owner;
  int m_margin = 2;
  int m_height = 0;
};

// The drop-down button of a kind-2 editor: a square inside the cell's right
// end, drawn with a chevron on one of three backgrounds (normal, pressed, hot).
// A press and release on it opens or closes the list.
class CGridButton : public QWidget {
  Q_OBJECT

 public:
  CGridButton(CGridEdit* owner, QWidget* parent);

  static QColor StateColor(int state);
  void SetMargin(int margin) { m_margin = margin; }
  int State() const { return m_state; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  CGridEdit* m_owner;
  int m_pressed = 0;
  int m_state = 0;
  int m_margin = 2;
};

}  // namespace grid
