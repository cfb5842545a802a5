#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/event.h"

namespace net {

class CPortIO_Socket;

// What a caller asks of the socket thread.
enum PortMessage : unsigned {
  WM_PORT_CONNECT = 0x401,
  WM_PORT_LISTEN = 0x402,
  WM_PORT_ACCEPT = 0x403,
  WM_PORT_RECEIVE = 0x404,
  WM_PORT_SEND = 0x405,
  WM_PORT_CLOSE = 0x406,
  WM_PORT_CREATE = 0x407,
  WM_PORT_SELECT = 0x408,
};

// One request handed to the socket thread. The caller keeps it (on its stack)
// until m_hEvent is set; after setting it the thread never touches it again.
struct PortRequest {
  platform::ManualResetEvent m_hEvent;
  int m_nResult = 0;
  std::uint32_t m_nError = 0;
  // The operation's fields.
  QString m_strAddress;                     // create, connect
  void* m_pBuffer = nullptr;                // receive: where the bytes go
  const void* m_pData = nullptr;            // send: the bytes to go
  int m_nLength = 0;                        // receive, send
  int m_nCount = 0;                         // receive: bytes read
  CPortIO_Socket* m_pAcceptInto = nullptr;  // accept: the port that takes the connection
  QString m_strPeerAddress;                 // accept: "address:port" of the other end
};

// The one thread that owns every socket of the program. Callers Post a request
// and wait on its event; the thread runs it between rounds of poll(2) over its
// sockets, whose notifications set the ports' events.
//
// POSIX sockets and poll on a std::thread rather than QTcpSocket in a QThread:
// the ports' callers are plain threads that block on events, the notifications
// must be re-armed exactly when a port asks (a read notification stays off until
// the next Receive or re-arm), and an end that fails every waiting request is
// simple to see through in one loop of our own.
//
// The thread ends when told to quit, or at once when its start-up fails; either
// way every request it took is answered (with 10091 when it never ran), every
// socket it held is closed and its ports' events are set, and later posts fail.
// So no caller ever waits on a thread that is gone.
class CSocketThread : public std::enable_shared_from_this<CSocketThread> {
 public:
  // Null when the thread could not be created.
  static std::shared_ptr<CSocketThread> Start();
  ~CSocketThread();
  CSocketThread(const CSocketThread&) = delete;
  CSocketThread& operator=(const CSocketThread&) = delete;

  bool IsRunning() const;
  // False when the thread has ended: the request will never be answered.
  bool Post(PortMessage message, CPortIO_Socket* port, PortRequest* request);
  // Tells the thread to quit and waits for its end at most `timeout`. A thread
  // that is still busy then (a name lookup that hangs) is left to end by itself:
  // it keeps what it uses alive, and nothing waits on it. Never kills it.
  void End(std::chrono::milliseconds timeout);
  // True when the thread has let go of every socket and request within `timeout`.
  bool WaitEnded(std::chrono::milliseconds timeout) const { return m_ended.WaitFor(timeout); }

 private:
  CSocketThread() = default;
  struct Posted {
    PortMessage message;
    CPortIO_Socket* port;
    PortRequest* request;
  };
  // A send the system could not take whole at once, finished as the socket
  // drains. One with no progress for kSendStallLimit fails with 1460.
  struct PendingSend {
    CPortIO_Socket* port;
    PortRequest* request;
    int offset;
    std::chrono::steady_clock::time_point deadline;
  };

  void Run();
  bool InitInstance();
  void ExitInstance();
  void Dispatch(const Posted& posted);
  void PollSockets();
  void PumpSends(CPortIO_Socket* port);
  void FailPendingSends(CPortIO_Socket* port, std::uint32_t error);
  void Register(CPortIO_Socket* port);
  void Unregister(CPortIO_Socket* port);

  void OnPortCreate(CPortIO_Socket* port, PortRequest* request);
  void OnPortConnect(CPortIO_Socket* port, PortRequest* request);
  void OnPortListen(CPortIO_Socket* port, PortRequest* request);
  void OnPortAccept(CPortIO_Socket* port, PortRequest* request);
  void OnPortReceive(CPortIO_Socket* port, PortRequest* request);
  void OnPortSend(CPortIO_Socket* port, PortRequest* request);
  void OnPortClose(CPortIO_Socket* port, PortRequest* request);
  void OnPortSelect(CPortIO_Socket* port, PortRequest* request);

  // Shared with the callers, under m_queueMutex.
  mutable std::mutex m_queueMutex;
  std::deque<Posted> m_queue;
  bool m_bAccepting = true;
  bool m_bQuit = false;
  int m_wakeFd = -1;

  platform::ManualResetEvent m_ended;
  std::thread m_thread;

  // The thread's own.
  std::vector<CPortIO_Socket*> m_ports;  // ports whose socket is valid
  std::vector<PendingSend> m_sends;
};

// The socket thread and the count of ports whose socket was created. Both are
// guarded by g_socketMutex; the thread starts with the first port that opens and
// ends when the count drops to 0.
extern std::mutex g_socketMutex;
extern std::shared_ptr<CSocketThread> g_pSocketThread;
extern int g_nOpenSockets;

}  // namespace net
