#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/event.h"

namespace net {

// Notifications a socket can ask for. A notification, once delivered, stays off
// until the call that re-enables it: Receive for a read, Accept for an accept,
// AsyncSelect for every kind. A close is told once per AsyncSelect.
enum SocketNotification : unsigned {
  NOTIFY_READ = 0x01,
  NOTIFY_ACCEPT = 0x08,
  NOTIFY_CONNECT = 0x10,
  NOTIFY_CLOSE = 0x20,
};

// A non-blocking TCP socket (IPv4) that tells its owner, through the On*
// notifications, when data, a connection or a close arrived. Every member but
// IsValid runs on the socket thread only: the thread polls PollEvents and hands
// the outcome to OnPoll. Failures answer false (or -1) with the platform's last
// error set to the socket error code the rest of the program knows (10061 for a
// refused connection, 11001 for an unknown host ...).
class CAsyncSocket {
 public:
  CAsyncSocket() = default;
  CAsyncSocket(const CAsyncSocket&) = delete;
  CAsyncSocket& operator=(const CAsyncSocket&) = delete;
  virtual ~CAsyncSocket();

  // Safe from any thread.
  bool IsValid() const { return m_hSocket.load() >= 0; }
  int Handle() const { return m_hSocket.load(); }

  // A listening socket binds localPort on every local address; any other socket
  // stays unbound until it connects.
  bool Create(std::uint16_t localPort, unsigned notifications, bool listening);
  // Starts the connection. Answers false with 10035 while it goes on: OnConnect
  // tells the outcome either way.
  bool Connect(const std::string& host, std::uint16_t port);
  bool Listen(int backlog);
  // Takes one waiting connection into `into`, which must hold no socket.
  // `peer` receives "address:port" of the other end.
  bool Accept(CAsyncSocket& into, std::string* peer);
  // Bytes read (0 when the peer closed), -1 on an error.
  int Receive(void* buffer, int length);
  // Bytes the system took (maybe fewer than asked), -1 on an error; 10035 when
  // the system takes nothing for now.
  int Send(const void* buffer, int length);
  void Close();
  bool AsyncSelect(unsigned notifications);

  bool IsConnecting() const { return m_state == State::Connecting; }
  // poll(2) events to watch now; 0 when nothing is awaited.
  short PollEvents() const;
  void OnPoll(short revents);

 protected:
  virtual void OnReceive(std::uint32_t /*error*/) {}
  virtual void OnAccept(std::uint32_t /*error*/) {}
  virtual void OnConnect(std::uint32_t /*error*/) {}
  virtual void OnClose(std::uint32_t /*error*/) {}

 private:
  enum class State { Closed, Created, Connecting, Connected, Listening };

  std::atomic<int> m_hSocket{-1};
  State m_state = State::Closed;
  unsigned m_notifications = 0;
  bool m_bReadEnabled = false;
  bool m_bAcceptEnabled = false;
  bool m_bCloseEnabled = false;
};

// The socket of a port: its notifications become two events the port's callers
// wait on, each with the error code of the notification that set it.
class CAsyncSocketMy : public CAsyncSocket {
 public:
  platform::ManualResetEvent m_hConnectEvent;
  std::atomic<std::uint32_t> m_nConnectError{0};
  platform::ManualResetEvent m_hDataEvent;
  std::atomic<std::uint32_t> m_nDataError{0};

 protected:
  void OnReceive(std::uint32_t error) override;
  void OnAccept(std::uint32_t error) override;
  void OnConnect(std::uint32_t error) override;
  void OnClose(std::uint32_t error) override;
};

// The socket error code for an errno value.
std::uint32_t SocketErrorFromErrno(int err);

}  // namespace net
