#pragma once

#include <QDockWidget>

#include <cstddef>
#include <vector>

#include "app/monthcheck.h"

class QLabel;
class QTreeWidget;

namespace app {
class CTempex_ZUNKDoc;
}
namespace platform {
class UserInterface;
}

namespace desktop {

class CMonthView;

// The "Month check" panel: the findings of the month the window shows, kept
// current with every change of the month and of its file name (the balance
// chain looks beside the file). A double-click or Enter on a finding goes to
// its cell of the sheet; a day to justify also opens the justification window
// on it. Its status-bar pane counts the findings.
class CMonthCheckPanel final : public QDockWidget {
  Q_OBJECT

 public:
  CMonthCheckPanel(app::CTempex_ZUNKDoc& doc, CMonthView& view, QWidget* parent = nullptr);

  const std::vector<app::Finding>& Findings() const { return m_findings; }
  QTreeWidget* List() const { return m_list; }
  QLabel* StatusPane() const { return m_status; }

  // Checks the document's month again.
  void Refresh();
  // The cell of finding `index` made current and shown; for a day to justify
  // the justification window opens on its first slot. Nothing while an
  // import runs.
  void GoTo(std::size_t index);
  // Before a step that sends the month out: while findings remain, says how
  // many and asks whether to go on. No shows the panel to look at them.
  bool GoOn(app::CloseStep step, platform::UserInterface& ui);
  // Shows the panel (floating or docked as the user left it) and gives its
  // list the keyboard, the first finding chosen.
  void LookAt();

 private:
  app::CTempex_ZUNKDoc& m_doc;
  CMonthView& m_view;
  QTreeWidget* m_list = nullptr;
  QLabel* m_status = nullptr;
  std::vector<app::Finding> m_findings;
};

}  // namespace desktop
