#include "event.h"

namespace platform {

// Notifies under the lock: a waiter may destroy the event as soon as it sees it
// set (a request record on the waiter's stack), so Set must be done with it by then.
void ManualResetEvent::Set() {
  std::lock_guard lock(m_mutex);
  m_set = true;
  m_cond.notify_all();
}

void ManualResetEvent::Reset() {
  std::lock_guard lock(m_mutex);
  m_set = false;
}

bool ManualResetEvent::IsSet() const {
  std::lock_guard lock(m_mutex);
  return m_set;
}

void ManualResetEvent::Wait() const {
  std::unique_lock lock(m_mutex);
  m_cond.wait(lock, [this] { return m_set; });
}

bool ManualResetEvent::WaitFor(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_mutex);
  return m_cond.wait_for(lock, timeout, [this] { return m_set; });
}

}  // namespace platform
