#pragma once

#include <QString>

#include <cstddef>
#include <deque>
#include <optional>

#include "app/monthhistory.h"
#include "model/cday.h"
#include "model/chour.h"
#include "model/ctempex.h"

namespace app {

// What one operation of the document changed, with the state before and after
// so it can be undone and done again. A change is as small as the operation:
// one day (a cell commit, the justification window), the month's own typed
// cells (balance carried in, overtime, name), or the whole month with its file
// name (a month change, an import, a new month, a month brought back).
struct MonthChange {
  enum class Scope { Day, Fields, Month };

  struct Fields {
    QString nome;
    model::CHour saldoPrec;
    model::CHour straordinario;
  };
  struct Whole {
    model::CTempex month;
    QString path;
    bool pathOwned = false;  // the month was read from or written to path
    // What its next save records in the month's history: the reason follows
    // the month through undo and redo, so an undone restore is not saved as
    // one, and a merge done again keeps the server's month as its base.
    HistoryReason saveReason = HistoryReason::Save;
    std::optional<model::CTempex> saveServer;
  };

  QString label;  // what the menu names: "typing 8.30 on 4 April"
  Scope scope = Scope::Day;
  qsizetype day = -1;
  std::optional<model::CDay> dayBefore, dayAfter;
  Fields fieldsBefore, fieldsAfter;
  std::optional<Whole> wholeBefore, wholeAfter;
};

// The document's undo history: the changes done, newest last, and those undone,
// ready to be done again. A new change drops what was undone. The history
// knows where the month was last saved (the clean point), so going back there
// clears the modified mark. The oldest changes go beyond kLimit.
class UndoHistory {
 public:
  static constexpr std::size_t kLimit = 200;

  void Push(MonthChange change);
  bool CanUndo() const { return m_done > 0; }
  bool CanRedo() const { return m_done < m_changes.size(); }
  // The change Undo or Redo would apply; only while CanUndo / CanRedo.
  const MonthChange& NextUndo() const { return m_changes[m_done - 1]; }
  const MonthChange& NextRedo() const { return m_changes[m_done]; }
  // Moves the current point one change back or forward.
  void StepBack() { --m_done; }
  void StepForward() { ++m_done; }

  // The month as it stands was saved (or read): here is clean.
  void MarkClean() { m_clean = m_done; }
  bool IsClean() const { return m_clean == m_done; }
  void Clear();

 private:
  std::deque<MonthChange> m_changes;
  std::size_t m_done = 0;                  // changes applied, from the front
  std::optional<std::size_t> m_clean = 0;  // none: the clean state was dropped
};

}  // namespace app
