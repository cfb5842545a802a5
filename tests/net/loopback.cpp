/*
 * POSIX helpers that give the port tests a real peer on 127.0.0.1. Ports come from binding to port
 * 0 and reading back the number the system chose. The listener polls before accepting, and the
 * reads poll before each recv, so no wait lasts longer than the given timeout.
 */
#include "loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

namespace {

sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

// If getsockname fails, the zero-filled address gives port 0.
std::uint16_t BoundPort(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

}  // namespace

std::uint16_t FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = Loopback(0);
  // Binding to port 0 makes the system pick a port; closing the socket releases it for the caller.
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  const std::uint16_t port = BoundPort(fd);
  close(fd);
  return port;
}

Listener::Listener() {
  m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = Loopback(0);
  // The port is recorded only when both bind and listen succeed, so Port() returns 0 on failure.
  if (bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(m_fd, 5) == 0) m_port = BoundPort(m_fd);
}

Listener::~Listener() {
  if (m_fd >= 0) close(m_fd);
}

int Listener::Accept(int timeoutMs) {
  pollfd p{m_fd, POLLIN, 0};
  // A timeout (0) and a poll error (-1) both return -1.
  if (poll(&p, 1, timeoutMs) != 1) return -1;
  return accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
}

bool SendAll(int fd, const QByteArray& bytes) {
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL makes a closed peer show up as an error return instead of a SIGPIPE that would
    // end the test process.
    const ssize_t n = send(fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += n;
  }
  return true;
}

QByteArray ReadSome(int fd, int count, int timeoutMs) {
  QByteArray got;
  char buffer[65536];
  while (got.size() < count) {
    pollfd p{fd, POLLIN, 0};
    // The timeout applies to each wait for data, not to the whole read; one recv may take up to 64
    // KiB and so go past count.
    if (poll(&p, 1, timeoutMs) != 1) break;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.append(buffer, n);
  }
  return got;
}

void CloseFd(int fd) {
  if (fd >= 0) close(fd);
}

}  // namespace nettest
