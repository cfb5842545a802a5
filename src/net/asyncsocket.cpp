/*
 * Runs a non-blocking IPv4 TCP socket on POSIX calls, reporting failures as Winsock-style codes
 * through the platform's last error. The socket moves from Closed to Created, then to Connecting
 * and Connected or to Listening. PollEvents picks the poll(2) events for the current state, and
 * OnPoll turns what poll saw into one OnConnect, OnAccept, OnReceive or OnClose call. Read and
 * accept notifications switch themselves off when delivered and are re-armed by Receive, Accept or
 * AsyncSelect. CAsyncSocketMy records each notification as an error code and an event.
 */
#include "asyncsocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/lasterror.h"

namespace net {

using namespace platform;

std::uint32_t SocketErrorFromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    // Where EWOULDBLOCK equals EAGAIN a second case label would not compile, hence the guard.
    // EINPROGRESS joins them because an unfinished non-blocking connect is reported as
    // would-block.
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case ENOTSOCK:
    case EBADF: return WSAENOTSOCK;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETUNREACH:
    case ENETDOWN: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH:
    case EHOSTDOWN: return WSAEHOSTUNREACH;
    default: return WSASYSCALLFAILURE;
  }
}

namespace {

bool Fail(int err) {
  SetLastError(SocketErrorFromErrno(err));
  return false;
}

std::uint32_t PendingSocketError(int fd) {
  int err = 0;
  socklen_t len = sizeof err;
  // SO_ERROR holds the outcome of the pending connect; if getsockopt itself fails, its own errno
  // is reported instead.
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  return SocketErrorFromErrno(err);
}

struct AddrInfoDeleter {
  void operator()(addrinfo* p) const { freeaddrinfo(p); }
};

}  // namespace

CAsyncSocket::~CAsyncSocket() { Close(); }

bool CAsyncSocket::Create(std::uint16_t localPort, unsigned notifications, bool listening) {
  if (IsValid()) return Fail(EISCONN);
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return Fail(errno);
  if (listening) {
    // Lets a server port reopen at once on a port whose last connections linger
    // in TIME_WAIT; on Linux it never lets two live listeners share the port.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(localPort);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
      // errno is saved before close, which may overwrite it.
      const int err = errno;
      ::close(fd);
      return Fail(err);
    }
  }
  m_hSocket = fd;
  m_state = State::Created;
  // This runs once the state is Created, so accepts stay off until Listen arms them.
  AsyncSelect(notifications);
  SetLastError(ERROR_SUCCESS);
  return true;
}

bool CAsyncSocket::Connect(const std::string& host, std::uint16_t port) {
  if (!IsValid()) return Fail(ENOTSOCK);
  // Only a socket in the Created state may connect: a freshly created one, or one whose earlier
  // connect failed.
  if (m_state != State::Created) return Fail(EISCONN);
  if (port == 0) {
    SetLastError(WSAEADDRNOTAVAIL);
    return false;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  // owned frees the result list on every return below, the failing ones included.
  std::unique_ptr<addrinfo, AddrInfoDeleter> owned(found);
  if (rc != 0 || !found) {
    SetLastError(rc == EAI_AGAIN ? WSATRY_AGAIN : rc == EAI_SYSTEM ? SocketErrorFromErrno(errno) : WSAHOST_NOT_FOUND);
    return false;
  }
  sockaddr_in remote{};
  // With hints asking for AF_INET, ai_addr holds a sockaddr_in, and only the first result is used.
  // The port is set afterwards because getaddrinfo was given no service.
  std::memcpy(&remote, found->ai_addr, sizeof remote);
  remote.sin_port = htons(port);
  if (::connect(m_hSocket, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0 && errno != EINPROGRESS)
    return Fail(errno);
  // Even a connection made at once is told through OnConnect, as callers wait
  // for that notification in every case.
  m_state = State::Connecting;
  SetLastError(WSAEWOULDBLOCK);
  return false;
}

bool CAsyncSocket::Listen(int backlog) {
  if (!IsValid()) return Fail(ENOTSOCK);
  if (::listen(m_hSocket, backlog) != 0) return Fail(errno);
  m_state = State::Listening;
  // AsyncSelect cannot arm accepts before the state is Listening, so the accept notification is
  // armed here.
  m_bAcceptEnabled = (m_notifications & NOTIFY_ACCEPT) != 0;
  SetLastError(ERROR_SUCCESS);
  return true;
}

bool CAsyncSocket::Accept(CAsyncSocket& into, std::string* peer) {
  if (!IsValid() || m_state != State::Listening) return Fail(ENOTSOCK);
  if (into.IsValid()) return Fail(EISCONN);
  sockaddr_in remote{};
  socklen_t len = sizeof remote;
  const int fd = accept4(m_hSocket, reinterpret_cast<sockaddr*>(&remote), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
  // The accept notification is re-armed whether or not a connection was taken.
  m_bAcceptEnabled = (m_notifications & NOTIFY_ACCEPT) != 0;
  if (fd < 0) return Fail(errno);
  into.m_hSocket = fd;
  into.m_state = State::Connected;
  // The accepted socket takes the listener's notification mask, which arms its own read and close
  // notifications.
  into.AsyncSelect(m_notifications);
  if (peer) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &remote.sin_addr, text, sizeof text);
    *peer = std::string(text) + ":" + std::to_string(ntohs(remote.sin_port));
  }
  SetLastError(ERROR_SUCCESS);
  return true;
}

int CAsyncSocket::Receive(void* buffer, int length) {
  if (!IsValid()) {
    Fail(ENOTCONN);
    return -1;
  }
  const ssize_t n = ::recv(m_hSocket, buffer, static_cast<size_t>(length), MSG_DONTWAIT);
  // errno is saved straight after recv so that nothing called later can change the code reported.
  const int err = errno;
  // The read notification is re-armed even after an error or a 0, so the next OnPoll can report
  // more data or the close.
  m_bReadEnabled = (m_notifications & NOTIFY_READ) != 0;
  if (n < 0) {
    Fail(err);
    return -1;
  }
  SetLastError(ERROR_SUCCESS);
  return static_cast<int>(n);
}

int CAsyncSocket::Send(const void* buffer, int length) {
  if (!IsValid()) {
    Fail(ENOTCONN);
    return -1;
  }
  // MSG_NOSIGNAL: a peer that went away is an error code here, not SIGPIPE.
  const ssize_t n = ::send(m_hSocket, buffer, static_cast<size_t>(length), MSG_DONTWAIT | MSG_NOSIGNAL);
  if (n < 0) {
    Fail(errno);
    return -1;
  }
  SetLastError(ERROR_SUCCESS);
  return static_cast<int>(n);
}

void CAsyncSocket::Close() {
  // exchange takes the descriptor and marks the socket invalid in one step, so a repeated Close,
  // such as the destructor's, finds -1 and closes nothing.
  const int fd = m_hSocket.exchange(-1);
  if (fd >= 0) ::close(fd);
  m_state = State::Closed;
  m_notifications = 0;
  m_bReadEnabled = m_bAcceptEnabled = m_bCloseEnabled = false;
}

bool CAsyncSocket::AsyncSelect(unsigned notifications) {
  if (!IsValid()) return Fail(ENOTSOCK);
  m_notifications = notifications;
  m_bReadEnabled = (notifications & NOTIFY_READ) != 0;
  m_bAcceptEnabled = (notifications & NOTIFY_ACCEPT) != 0 && m_state == State::Listening;
  m_bCloseEnabled = (notifications & NOTIFY_CLOSE) != 0;
  SetLastError(ERROR_SUCCESS);
  return true;
}

short CAsyncSocket::PollEvents() const {
  switch (m_state) {
    case State::Connecting: return POLLOUT;
    case State::Listening: return m_bAcceptEnabled ? POLLIN : 0;
    // A close shows as end of data, so it is watched for through reading; while
    // a read notification waits for its Receive the socket is left alone.
    case State::Connected: return m_bReadEnabled ? POLLIN : 0;
    default: return 0;
  }
}

void CAsyncSocket::OnPoll(short revents) {
  if (!IsValid() || revents == 0) return;
  switch (m_state) {
    case State::Connecting:
      // POLLERR and POLLHUP also end the wait, so a refused connect is reported instead of waiting
      // for writability.
      if (revents & (POLLOUT | POLLERR | POLLHUP)) {
        const std::uint32_t error = PendingSocketError(m_hSocket);
        // A failed connect goes back to Created, so Connect's state check accepts a later call.
        m_state = error == ERROR_SUCCESS ? State::Connected : State::Created;
        if (m_notifications & NOTIFY_CONNECT) OnConnect(error);
      }
      return;
    case State::Listening:
      if (m_bAcceptEnabled && (revents & POLLIN)) {
        m_bAcceptEnabled = false;
        // Accepts stay off until Accept is called, so one waiting connection raises one OnAccept.
        OnAccept(ERROR_SUCCESS);
      }
      return;
    case State::Connected: {
      if (!(revents & (POLLIN | POLLERR | POLLHUP))) return;
      char probe;
      // Peeking one byte tells waiting data (n > 0) from an orderly end (n == 0) or an error, and
      // leaves that byte for Receive.
      const ssize_t n = ::recv(m_hSocket, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
      if (n > 0) {
        if (m_bReadEnabled) {
          m_bReadEnabled = false;
          OnReceive(ERROR_SUCCESS);
        }
        return;
      }
      // A wakeup with nothing to read yet changes nothing.
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
      const std::uint32_t error = n == 0 ? ERROR_SUCCESS : SocketErrorFromErrno(errno);
      // Reads are switched off either way, so PollEvents returns 0 and the socket is not polled
      // again until AsyncSelect.
      if (m_bCloseEnabled) {
        m_bCloseEnabled = false;
        m_bReadEnabled = false;
        OnClose(error);
      } else {
        m_bReadEnabled = false;
      }
      return;
    }
    default: return;
  }
}

void CAsyncSocketMy::OnReceive(std::uint32_t error) {
  m_nDataError = error;
  m_hDataEvent.Set();
}

// An accept reuses the data event, so a listening port's callers wait on the same event as
// readers.
void CAsyncSocketMy::OnAccept(std::uint32_t error) { OnReceive(error); }

void CAsyncSocketMy::OnConnect(std::uint32_t error) {
  // Each error is stored before its event is set, so a caller woken by the event reads that
  // notification's code.
  m_nConnectError = error;
  m_hConnectEvent.Set();
}

void CAsyncSocketMy::OnClose(std::uint32_t error) {
  m_nConnectError = error;
  // The connect event is cleared, and the data event is set with WSAENOTCONN, so anyone waiting
  // for data wakes and learns the connection is gone.
  m_hConnectEvent.Reset();
  m_nDataError = WSAENOTCONN;
  m_hDataEvent.Set();
}

}  // namespace net
