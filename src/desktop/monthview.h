#pragma once

#include "grid/cgrid.h"

namespace app {
class CTempex_ZUNKDoc;
}

namespace desktop {

// The month view: the grid showing the document's month. It keeps no copy of
// the month: every update rewrites the cells from the month sheet the document
// builds, and every committed cell goes to the document, whose answer decides
// the cell's text and whether it turns red. The sheet's shape and the meaning
// of each cell come from app/sheetlayout.h.
class CMonthView final : public grid::CGrid {
  Q_OBJECT

 public:
  explicit CMonthView(app::CTempex_ZUNKDoc& doc, QWidget* parent = nullptr);

  // The month sheet's layout, every cell empty until the next refill.
  void BuildMonthLayout();
  // Refills the sheet: hint 0 every cell, hint 1 all but the stamp and trip
  // columns a commit has just written. An open editor commits first.
  void OnUpdate(int hint);
  // Hands the current cell's text to the document.
  void CommitCell(int row, int column);

  // The commands of the right-click menu (Cut, Copy, Paste).
  void SetContextActions(QList<QAction*> actions) { m_contextActions = std::move(actions); }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void ActivateCell(int row, int column);

  app::CTempex_ZUNKDoc& m_doc;
  QList<QAction*> m_contextActions;
  bool m_updating = false;
};

}  // namespace desktop
