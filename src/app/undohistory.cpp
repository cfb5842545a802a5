#include "app/undohistory.h"

namespace app {

void UndoHistory::Push(MonthChange change) {
  // What was undone is gone once something new is done; so is a clean point
  // among it.
  m_changes.erase(m_changes.begin() + static_cast<std::ptrdiff_t>(m_done), m_changes.end());
  if (m_clean && *m_clean > m_done) m_clean.reset();
  m_changes.push_back(std::move(change));
  ++m_done;
  if (m_changes.size() > kLimit) {
    m_changes.pop_front();
    --m_done;
    if (m_clean) m_clean = *m_clean == 0 ? std::optional<std::size_t>() : std::optional(*m_clean - 1);
  }
}

void UndoHistory::Clear() {
  m_changes.clear();
  m_done = 0;
  m_clean = 0;
}

}  // namespace app
