// Ctrl+C during a run. The signal only raises a flag: the run stops between two
// objects, so the object being changed is finished and the backup holds a whole
// record of everything written; the program then prints its end and leaves as
// interrupted by that signal, which tells the shell (and a calling script) that
// it did not run to its end.
#pragma once

#include <atomic>
#include <csignal>

namespace permix {

// Catches SIGINT and SIGTERM while it lives. One at a time in a process: a signal
// handler can reach nothing but a static flag.
class CInterruptGuard {
public:
    CInterruptGuard();
    ~CInterruptGuard();
    CInterruptGuard(const CInterruptGuard&) = delete;
    CInterruptGuard& operator=(const CInterruptGuard&) = delete;

    // Set once a signal arrived; the run polls it between objects.
    const std::atomic<bool>& Flag() const;

    // The signal that arrived, 0 for none.
    int Signal() const;

    // Puts the default action back and raises the signal again, which ends the
    // process as the signal would have; returns only when no signal arrived.
    void Reraise();

private:
    struct sigaction m_previousInt { };
    struct sigaction m_previousTerm { };
};

} // namespace permix
