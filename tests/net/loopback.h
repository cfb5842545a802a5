#pragma once

#include <QByteArray>
#include <cstdint>

// Plain POSIX helpers for the port tests: a peer on 127.0.0.1 that is not our
// own code, and free port numbers. Every wait here is bounded.
namespace nettest {

// A port number on 127.0.0.1 that nothing listens on (just released).
std::uint16_t FreeLoopbackPort();

// A listening socket on 127.0.0.1 at a port the system picks.
class Listener {
 public:
  Listener();
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  std::uint16_t Port() const { return m_port; }
  // The next connection, or -1 when none came within timeoutMs. The caller owns
  // the descriptor (close it with CloseFd).
  int Accept(int timeoutMs);

 private:
  int m_fd = -1;
  std::uint16_t m_port = 0;
};

bool SendAll(int fd, const QByteArray& bytes);
// Reads until `count` bytes came, the peer closed, or timeoutMs passed without data.
QByteArray ReadSome(int fd, int count, int timeoutMs);
void CloseFd(int fd);

}  // namespace nettest
