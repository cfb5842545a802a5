#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

// A manual-reset event: once set it releases every waiter, present and future,
// until it is reset.
class ManualResetEvent {
 public:
  explicit ManualResetEvent(bool initiallySet = false) : m_set(initiallySet) {}
  ManualResetEvent(const ManualResetEvent&) = delete;
  ManualResetEvent& operator=(const ManualResetEvent&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;
  void Wait() const;
  // True when the event was set within the time-out.
  bool WaitFor(std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_cond;
  bool m_set;
};

}  // namespace platform
