#include "permix/interrupt.h"

namespace permix {
namespace {

// Reached from the signal handler, so it can only be static; lock-free atomics
// are safe to touch there.
std::atomic<bool> g_interrupted {false};
std::atomic<int> g_signal {0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

extern "C" void OnInterrupt(int signal)
{
    int none = 0;
    g_signal.compare_exchange_strong(none, signal);
    g_interrupted.store(true);
}

} // namespace

CInterruptGuard::CInterruptGuard()
{
    g_interrupted.store(false);
    g_signal.store(0);
    struct sigaction action { };
    action.sa_handler = &OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes go on: the flag is looked at between objects.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &m_previousInt);
    sigaction(SIGTERM, &action, &m_previousTerm);
}

CInterruptGuard::~CInterruptGuard()
{
    sigaction(SIGINT, &m_previousInt, nullptr);
    sigaction(SIGTERM, &m_previousTerm, nullptr);
}

const std::atomic<bool>& CInterruptGuard::Flag() const
{
    return g_interrupted;
}

int CInterruptGuard::Signal() const
{
    return g_signal.load();
}

void CInterruptGuard::Reraise()
{
    const int signal = g_signal.load();
    if (signal == 0)
        return;
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    std::raise(signal);
}

} // namespace permix
