/*
 * Runs every port's socket on one std::thread. Callers post requests into a queue under
 * m_queueMutex and wake the loop through an eventfd; Run takes the whole queue, hands each request
 * to an OnPort handler that answers it with Complete, then blocks in poll over the wake descriptor
 * and the registered sockets. Sends the system cannot take whole stay in m_sends, pumped on
 * POLLOUT and failed after a stall deadline. When the loop stops, ExitInstance answers leftover
 * requests, fails sends, closes sockets and sets the ports' events. The g_ globals are read and
 * changed by the ports under g_socketMutex.
 */
#include "socketthread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QStringList>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <system_error>

#include "net/portio.h"
#include "platform/lasterror.h"

namespace net {

using namespace platform;
using Clock = std::chrono::steady_clock;

std::mutex g_socketMutex;
std::shared_ptr<CSocketThread> g_pSocketThread;
int g_nOpenSockets = 0;

namespace {

// A send that makes no progress for this long fails: a peer that stops reading
// must not hold its writer for ever.
constexpr std::chrono::milliseconds kSendStallLimit{60000};

// A client is notified of incoming data, while a listening socket is notified of incoming
// connections instead.
constexpr unsigned kClientNotifications = NOTIFY_READ | NOTIFY_CONNECT | NOTIFY_CLOSE;
constexpr unsigned kServerNotifications = NOTIFY_ACCEPT | NOTIFY_CONNECT | NOTIFY_CLOSE;

// The result and error are stored before the event is set, because the waiting caller reads them
// as soon as Wait returns.
void Complete(PortRequest* request, int result, std::uint32_t error) {
  request->m_nResult = result;
  request->m_nError = error;
  request->m_hEvent.Set();  // the last touch: the caller may free the record now
}

// A decimal port number, 1 to 65535.
bool ParsePort(const QString& text, std::uint16_t& port) {
  bool ok = false;
  // For example, " 2525 " trims to 2525 and passes; "0", "70000", "-1" and "abc" all fail, and
  // port is then left unchanged.
  const unsigned value = text.trimmed().toUInt(&ok, 10);
  if (!ok || value == 0 || value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

std::shared_ptr<CSocketThread> CSocketThread::Start() {
  // The constructor is private, so make_shared cannot be used. A failed InitInstance still reaches
  // ExitInstance on the thread, so null here only means the std::thread itself could not be
  // created.
  std::shared_ptr<CSocketThread> thread(new CSocketThread());
  try {
    // The thread holds its own reference, so a thread left to finish on its own
    // (End's wait ran out) never outlives what it uses.
    thread->m_thread = std::thread([self = thread] { self->Run(); });
  } catch (const std::system_error&) {
    return nullptr;
  }
  return thread;
}

CSocketThread::~CSocketThread() {
  if (m_thread.joinable()) {
    // The last reference may be the thread's own, dropped as it finishes.
    if (m_thread.get_id() == std::this_thread::get_id())
      m_thread.detach();
    else
      m_thread.join();  // holds no reference any more, so it is at its very end
  }
}

// Only ExitInstance clears m_bAccepting, so a thread that was told to quit but has not yet left
// its loop still counts as running.
bool CSocketThread::IsRunning() const {
  std::lock_guard lock(m_queueMutex);
  return m_bAccepting;
}

bool CSocketThread::Post(PortMessage message, CPortIO_Socket* port, PortRequest* request) {
  std::lock_guard lock(m_queueMutex);
  if (!m_bAccepting) return false;
  m_queue.push_back({message, port, request});
  // Before InitInstance the descriptor is -1; a request queued then is still taken by the first
  // round, which empties the queue before it polls.
  if (m_wakeFd >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
  }
  return true;
}

void CSocketThread::End(std::chrono::milliseconds timeout) {
  {
    std::lock_guard lock(m_queueMutex);
    // The loop sees the flag only after dispatching the batch it already took, so those requests
    // are answered normally.
    m_bQuit = true;
    if (m_wakeFd >= 0) {
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    }
  }
  // Joining the current thread would throw, so End called on the socket thread only sets the flag.
  if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id()) return;
  if (m_ended.WaitFor(timeout))
    m_thread.join();
  else
    m_thread.detach();
}

bool CSocketThread::InitInstance() {
  // Non-blocking, so the drain read in PollSockets cannot block even when the counter is already
  // zero.
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) return false;
  // Post and End read m_wakeFd from other threads, so it is set under the same lock.
  std::lock_guard lock(m_queueMutex);
  m_wakeFd = fd;
  return true;
}

void CSocketThread::Run() {
  if (!InitInstance()) {
    qWarning("%s", "Windows sockets initialization failed.");
    ExitInstance();
    return;
  }
  for (;;) {
    std::deque<Posted> batch;
    bool quit = false;
    {
      std::lock_guard lock(m_queueMutex);
      // Requests posted while this batch runs wait for the next round; their eventfd write makes
      // that round's poll return at once.
      batch.swap(m_queue);
      quit = m_bQuit;
    }
    for (const Posted& posted : batch) Dispatch(posted);
    if (quit) break;
    PollSockets();
  }
  ExitInstance();
}

// Answers what is left and lets go of every socket, so that no caller waits on
// a thread that is gone.
void CSocketThread::ExitInstance() {
  std::deque<Posted> left;
  {
    std::lock_guard lock(m_queueMutex);
    // Clearing m_bAccepting in the same locked step as taking the queue means a concurrent Post
    // either lands in `left` or returns false; no request is lost.
    m_bAccepting = false;
    left.swap(m_queue);
    // Closed under the lock so that Post and End never write to a descriptor that has been closed.
    if (m_wakeFd >= 0) ::close(m_wakeFd);
    m_wakeFd = -1;
  }
  for (const Posted& posted : left) {
    // A receiver then reads 0 bytes, meaning nothing could be asked.
    posted.request->m_nCount = 0;
    Complete(posted.request, 0, WSASYSNOTREADY);
  }
  FailPendingSends(nullptr, WSASYSNOTREADY);
  for (CPortIO_Socket* port : m_ports) {
    CAsyncSocketMy& socket = port->m_socket;
    const bool connecting = socket.IsConnecting();
    socket.Close();
    if (connecting) {
      socket.m_nConnectError = WSASYSNOTREADY;
      socket.m_hConnectEvent.Set();
    }
    socket.m_nDataError = WSAENOTCONN;
    socket.m_hDataEvent.Set();
  }
  m_ports.clear();
  // Set last, after every port event, so WaitEnded returning true means no caller can still be
  // waiting on this thread.
  m_ended.Set();
}

void CSocketThread::Dispatch(const Posted& posted) {
  switch (posted.message) {
    case WM_PORT_CONNECT: return OnPortConnect(posted.port, posted.request);
    case WM_PORT_LISTEN: return OnPortListen(posted.port, posted.request);
    case WM_PORT_ACCEPT: return OnPortAccept(posted.port, posted.request);
    case WM_PORT_RECEIVE: return OnPortReceive(posted.port, posted.request);
    case WM_PORT_SEND: return OnPortSend(posted.port, posted.request);
    case WM_PORT_CLOSE: return OnPortClose(posted.port, posted.request);
    case WM_PORT_CREATE: return OnPortCreate(posted.port, posted.request);
    case WM_PORT_SELECT: return OnPortSelect(posted.port, posted.request);
  }
  // An unknown message is still answered, so its caller does not wait for ever.
  Complete(posted.request, 0, WSAEINVAL);
}

void CSocketThread::Register(CPortIO_Socket* port) {
  // A port is listed at most once, so poll gets one entry per socket.
  if (std::find(m_ports.begin(), m_ports.end(), port) == m_ports.end()) m_ports.push_back(port);
}

void CSocketThread::Unregister(CPortIO_Socket* port) { std::erase(m_ports, port); }

void CSocketThread::PollSockets() {
  // Building fds from this copy keeps fds[i + 1] matched to ports[i] while handlers run.
  const std::vector<CPortIO_Socket*> ports = m_ports;
  std::vector<pollfd> fds;
  fds.reserve(ports.size() + 1);
  // Slot 0 is the wake descriptor, so posted requests and End interrupt the wait.
  fds.push_back({m_wakeFd, POLLIN, 0});
  for (CPortIO_Socket* port : ports) {
    short events = port->m_socket.PollEvents();
    const bool sending =
        std::any_of(m_sends.begin(), m_sends.end(), [&](const PendingSend& s) { return s.port == port; });
    if (sending) events |= POLLOUT;
    // A socket with nothing awaited is left out, or its hang-up would wake the
    // loop again and again.
    fds.push_back({events ? port->m_socket.Handle() : -1, events, 0});
  }
  int timeoutMs = -1;
  if (!m_sends.empty()) {
    auto nearest = m_sends.front().deadline;
    for (const PendingSend& s : m_sends) nearest = std::min(nearest, s.deadline);
    // A deadline 250.3 ms away gives 251; one already past gives 0, so poll returns at once and
    // the expiry pass below fails it.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(nearest - Clock::now()).count();
    timeoutMs = static_cast<int>(std::clamp<long long>(left, 0, 60000));
  }
  const int n = ::poll(fds.data(), fds.size(), timeoutMs);
  if (n < 0) return;  // EINTR, or no memory for now: the loop asks again
  if (fds[0].revents) {
    std::uint64_t count;
    // One read resets the eventfd counter, so several posts cost a single wake-up.
    [[maybe_unused]] const ssize_t r = ::read(m_wakeFd, &count, sizeof count);
  }
  for (std::size_t i = 0; i < ports.size(); ++i) {
    const short revents = fds[i + 1].revents;
    if (revents == 0) continue;
    CPortIO_Socket* port = ports[i];
    // Errors and hang-ups pump too, so waiting sends are tried again at once rather than left
    // until their stall deadline.
    if (revents & (POLLOUT | POLLERR | POLLHUP)) PumpSends(port);
    port->m_socket.OnPoll(revents);
  }
  const auto now = Clock::now();
  // Runs after pumping, so a send that made progress this round already has a fresh deadline.
  for (std::size_t i = 0; i < m_sends.size();) {
    if (m_sends[i].deadline <= now) {
      PortRequest* request = m_sends[i].request;
      m_sends.erase(m_sends.begin() + static_cast<std::ptrdiff_t>(i));
      // Erased before Complete, because the caller may free the request once its event is set.
      Complete(request, 0, ERROR_TIMEOUT);
    } else {
      ++i;
    }
  }
}

// Sends as much of the port's waiting writes, oldest first, as the system takes.
void CSocketThread::PumpSends(CPortIO_Socket* port) {
  for (;;) {
    // m_sends keeps the order of pushes, so the port's oldest send goes first and later writes
    // cannot overtake it.
    auto it = std::find_if(m_sends.begin(), m_sends.end(), [&](const PendingSend& s) { return s.port == port; });
    if (it == m_sends.end()) return;
    PortRequest* request = it->request;
    const char* bytes = static_cast<const char*>(request->m_pData);
    std::uint32_t error = ERROR_SUCCESS;
    while (it->offset < request->m_nLength) {
      const int n = port->m_socket.Send(bytes + it->offset, request->m_nLength - it->offset);
      if (n < 0) {
        error = GetLastError();
        // The offset is kept; the rest goes when POLLOUT reports room. For example, 100000 bytes
        // with 65536 taken leaves offset 65536.
        if (error == WSAEWOULDBLOCK) return;
        break;
      }
      it->offset += n;
      // Each piece sent renews the deadline, so the limit measures time without progress, not the
      // length of the whole send.
      it->deadline = Clock::now() + kSendStallLimit;
    }
    m_sends.erase(it);
    Complete(request, error == ERROR_SUCCESS ? 1 : 0, error);
  }
}

void CSocketThread::FailPendingSends(CPortIO_Socket* port, std::uint32_t error) {
  std::vector<PortRequest*> failed;
  // Sends are removed before any is completed, so m_sends never holds a request whose caller may
  // already have freed it. A null port fails them all.
  std::erase_if(m_sends, [&](const PendingSend& s) {
    if (port && s.port != port) return false;
    failed.push_back(s.request);
    return true;
  });
  for (PortRequest* request : failed) Complete(request, 0, error);
}

void CSocketThread::OnPortCreate(CPortIO_Socket* port, PortRequest* request) {
  // "mail:2525:25" gives "mail", "2525", "25": piece 1 is not "server", so this is a client and
  // localPort stays 0. "8080:server" listens on 8080. A missing piece reads as an empty string.
  const QStringList pieces = request->m_strAddress.split(':');
  const bool server = pieces.value(1).compare(QLatin1String("server"), Qt::CaseInsensitive) == 0;
  std::uint16_t localPort = 0;
  port->m_bServer = server;
  if (server && !ParsePort(pieces.value(0), localPort)) return Complete(request, 0, WSAEINVAL);
  const bool ok = port->m_socket.Create(localPort, server ? kServerNotifications : kClientNotifications, server);
  // Taken straight after Create, before Register or Complete run.
  const std::uint32_t error = GetLastError();
  if (ok) Register(port);
  Complete(request, ok ? 1 : 0, error);
}

void CSocketThread::OnPortConnect(CPortIO_Socket* port, PortRequest* request) {
  const QStringList pieces = request->m_strAddress.split(':');
  std::uint16_t remotePort = 0;
  // "host" alone or "host:abc" leaves 0, which Connect then refuses.
  if (!ParsePort(pieces.value(1), remotePort)) remotePort = 0;  // Connect refuses it
  // What an earlier connection left (a close during its attempt) is not this one's outcome.
  port->m_socket.m_nConnectError = ERROR_SUCCESS;
  port->m_socket.m_hConnectEvent.Reset();
  const bool ok = port->m_socket.Connect(pieces.value(0).trimmed().toStdString(), remotePort);
  Complete(request, ok ? 1 : 0, GetLastError());
}

void CSocketThread::OnPortListen(CPortIO_Socket* port, PortRequest* request) {
  if (!port->m_socket.IsValid()) return Complete(request, 0, WSAENOTSOCK);
  const bool ok = port->m_socket.Listen(5);
  Complete(request, ok ? 1 : 0, GetLastError());
}

void CSocketThread::OnPortAccept(CPortIO_Socket* port, PortRequest* request) {
  if (!port->m_socket.IsValid()) return Complete(request, 0, WSAENOTSOCK);
  CPortIO_Socket* client = request->m_pAcceptInto;
  std::string peer;
  const bool ok = port->m_socket.Accept(client->m_socket, &peer);
  const std::uint32_t error = GetLastError();
  if (ok) {
    client->m_bServer = false;
    client->m_socket.AsyncSelect(kClientNotifications);
    // The accepted port's later requests are served by this same thread; CPortIO_Socket::Accept
    // counts it in g_nOpenSockets.
    Register(client);
    request->m_strPeerAddress = QString::fromStdString(peer);
  }
  Complete(request, ok ? 1 : 0, error);
}

void CSocketThread::OnPortReceive(CPortIO_Socket* port, PortRequest* request) {
  if (!port->m_socket.IsValid()) {
    request->m_nCount = 0;
    return Complete(request, 0, WSAENOTCONN);
  }
  // A negative count from Receive becomes a 0 result, telling the caller a socket error happened.
  request->m_nCount = port->m_socket.Receive(request->m_pBuffer, request->m_nLength);
  Complete(request, request->m_nCount >= 0 ? 1 : 0, GetLastError());
}

void CSocketThread::OnPortSend(CPortIO_Socket* port, PortRequest* request) {
  if (!port->m_socket.IsValid()) return Complete(request, 0, WSAENOTCONN);
  // Every send is queued, even one taken whole at once; PumpSends then completes it within this
  // same call.
  m_sends.push_back({port, request, 0, Clock::now() + kSendStallLimit});
  PumpSends(port);
}

void CSocketThread::OnPortClose(CPortIO_Socket* port, PortRequest* request) {
  CAsyncSocketMy& socket = port->m_socket;
  // Sends are failed before the socket closes, and the port is unregistered first so the next poll
  // does not list a closed descriptor.
  FailPendingSends(port, WSAENOTCONN);
  const bool connecting = socket.IsConnecting();
  Unregister(port);
  socket.Close();
  // A reopened port is a client until its next create reads the address.
  port->m_bServer = false;
  if (connecting) {
    // Someone still waits for this connection: tell them it is off instead of
    // leaving them on a cleared event.
    socket.m_nConnectError = WSAENOTCONN;
    socket.m_hConnectEvent.Set();
  } else {
    socket.m_hConnectEvent.Reset();
  }
  socket.m_nDataError = WSAENOTCONN;
  // Wakes WaitData and the reader thread, which then see 10057.
  socket.m_hDataEvent.Set();
  Complete(request, 1, ERROR_SUCCESS);
}

void CSocketThread::OnPortSelect(CPortIO_Socket* port, PortRequest* request) {
  const bool server = port->m_bServer;
  // A listening port answers 10038 and a client 10057, so the reader's error callback can tell
  // which kind was closed.
  if (!port->m_socket.IsValid()) return Complete(request, 0, server ? WSAENOTSOCK : WSAENOTCONN);
  // A client's read notification stays off after one fires, so each wait re-arms it here.
  const bool ok = port->m_socket.AsyncSelect(server ? kServerNotifications : kClientNotifications);
  Complete(request, ok ? 1 : 0, GetLastError());
}

}  // namespace net
