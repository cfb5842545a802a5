#include "portio.h"

#include <chrono>
#include <system_error>

#include "net/socketthread.h"
#include "platform/lasterror.h"

namespace net {

using namespace platform;

namespace {

// How long Close waits for a reader thread, and for the socket thread's end.
// Neither is ever killed: a thread still running then is left to finish.
constexpr std::chrono::milliseconds kThreadEndWait{10000};

constexpr std::uint32_t kAnyError = ERROR_WAIT_FAILED;

}  // namespace

CPortIO_Socket::~CPortIO_Socket() {
  Close();
  // A reader still inside one of its callbacks after Close's bounded wait uses
  // this port: the port cannot go before it does.
  if (m_hReaderThread.joinable()) {
    if (m_hReaderThread.get_id() != std::this_thread::get_id())
      m_hReaderThread.join();
    else
      m_hReaderThread.detach();  // never: a callback must not destroy its own port
  }
}

std::shared_ptr<CSocketThread> CPortIO_Socket::Thread() const {
  std::lock_guard lock(m_threadMutex);
  return m_pThread;
}

void CPortIO_Socket::SetThread(std::shared_ptr<CSocketThread> thread) {
  std::lock_guard lock(m_threadMutex);
  m_pThread = std::move(thread);
}

bool CPortIO_Socket::PostRequest(PortMessage message, PortRequest& request) {
  const std::shared_ptr<CSocketThread> thread = Thread();
  if (!thread || !thread->Post(message, this, &request)) {
    SetLastError(WSASYSNOTREADY);
    return false;
  }
  // Not bounded here, and needs not be: the thread answers every request it
  // took, at the latest when it ends.
  request.m_hEvent.Wait();
  SetLastError(request.m_nError);
  return true;
}

bool CPortIO_Socket::Open(const QString& address) {
  if (m_socket.IsValid()) {
    SetLastError(WSAEISCONN);
    return false;
  }
  {
    std::lock_guard lock(g_socketMutex);
    if (!g_pSocketThread || !g_pSocketThread->IsRunning()) {
      // A thread that ended on its own (its start-up failed) is let go first.
      if (g_pSocketThread) g_pSocketThread->End(kThreadEndWait);
      g_pSocketThread.reset();
      g_nOpenSockets = 0;
      g_pSocketThread = CSocketThread::Start();
      if (!g_pSocketThread) {
        SetLastError(WSASYSNOTREADY);
        return false;
      }
    }
    SetThread(g_pSocketThread);
  }

  PortRequest create;
  create.m_strAddress = address;
  const bool posted = PostRequest(WM_PORT_CREATE, create);
  {
    std::lock_guard lock(g_socketMutex);
    if (m_socket.IsValid()) ++g_nOpenSockets;
  }
  if (!posted || !create.m_nResult) return false;

  if (m_bServer) {
    PortRequest listen;
    return PostRequest(WM_PORT_LISTEN, listen) && listen.m_nResult;
  }

  PortRequest connect;
  connect.m_strAddress = address;
  if (!PostRequest(WM_PORT_CONNECT, connect)) return false;
  if (!connect.m_nResult && connect.m_nError != WSAEWOULDBLOCK) return false;
  // Set by the connect notification; by Close, or by the socket thread's end,
  // should either come first. The system bounds a connection attempt.
  m_socket.m_hConnectEvent.Wait();
  const std::uint32_t error = m_socket.m_nConnectError;
  SetLastError(error);
  return error == ERROR_SUCCESS;
}

void CPortIO_Socket::Close() {
  std::lock_guard lock(g_socketMutex);
  const bool wasValid = m_socket.IsValid();
  const std::shared_ptr<CSocketThread> thread = Thread();
  m_bStopReader = true;

  bool closedByThread = false;
  if (thread) {
    PortRequest close;
    if (thread->IsRunning() && PostRequest(WM_PORT_CLOSE, close))
      closedByThread = true;
    else
      thread->WaitEnded(kThreadEndWait);  // its end closes the socket
  }
  if (!closedByThread) {
    // No socket thread to tell a waiting reader that the port is gone.
    m_socket.m_nDataError = WSAENOTCONN;
    m_socket.m_hDataEvent.Set();
  }
  StopReader();

  if (wasValid && g_nOpenSockets > 0) --g_nOpenSockets;
  // A port that never had a thread (never opened, or closed already) leaves
  // the thread alone: another port may be opening on it.
  if (thread && g_pSocketThread && (g_nOpenSockets == 0 || !g_pSocketThread->IsRunning())) {
    g_pSocketThread->End(kThreadEndWait);
    g_pSocketThread.reset();
    g_nOpenSockets = 0;
  }
  SetThread(nullptr);
}

void CPortIO_Socket::StopReader() {
  if (!m_hReaderThread.joinable()) return;
  // Close called from a callback on the reader itself: it stops on its return.
  if (m_hReaderThread.get_id() == std::this_thread::get_id()) return;
  if (m_readerEnded.WaitFor(kThreadEndWait)) {
    m_hReaderThread.join();
    m_dwReaderThreadId = {};
  }
}

int CPortIO_Socket::Receive(void* buffer, int length) {
  PortRequest receive;
  receive.m_pBuffer = buffer;
  receive.m_nLength = length;
  if (!PostRequest(WM_PORT_RECEIVE, receive)) return 0;
  return receive.m_nCount;
}

bool CPortIO_Socket::Read(void* buffer, int length, std::uint32_t timeoutMs) {
  char* bytes = static_cast<char*>(buffer);
  int count = 0;
  while (count < length) {
    if (!WaitData(timeoutMs)) return false;
    const int n = Receive(bytes + count, length - count);
    if (n == -1) return false;
    count += n;
  }
  return true;
}

bool CPortIO_Socket::Write(const void* buffer, int length) {
  PortRequest send;
  send.m_pData = buffer;
  send.m_nLength = length;
  return PostRequest(WM_PORT_SEND, send) && send.m_nResult;
}

platform::ManualResetEvent* CPortIO_Socket::GetDataEvent() {
  m_socket.m_hDataEvent.Reset();
  PortRequest select;
  if (!PostRequest(WM_PORT_SELECT, select) || !select.m_nResult) return nullptr;
  return &m_socket.m_hDataEvent;
}

std::uint32_t CPortIO_Socket::GetError() { return m_socket.m_nDataError; }

void CPortIO_Socket::ResetDataEvent(platform::ManualResetEvent* /*event*/) { m_socket.m_hDataEvent.Reset(); }

bool CPortIO_Socket::WaitData(std::uint32_t timeoutMs) {
  platform::ManualResetEvent* event = GetDataEvent();
  std::uint32_t error = kAnyError;
  if (event) {
    bool set = true;
    if (timeoutMs == INFINITE)
      event->Wait();  // set by data, by a close of either end, or by the thread's end
    else
      set = event->WaitFor(std::chrono::milliseconds(timeoutMs));
    if (set) {
      error = m_socket.m_nDataError;
      ResetDataEvent(event);
    } else {
      error = ERROR_TIMEOUT;
    }
  }
  SetLastError(error);
  return error == ERROR_SUCCESS;
}

bool CPortIO_Socket::StartReader(OnDataFn onData, void* dataArg, OnErrorFn onError, void* errorData) {
  {
    std::lock_guard lock(m_mutex);
    m_pfnOnData = onData;
    m_pOnDataArg = dataArg;
    m_pfnOnError = onError;
    m_pOnErrorData = errorData;
  }
  if (m_hReaderThread.joinable() && m_readerEnded.IsSet() && m_hReaderThread.get_id() != std::this_thread::get_id()) {
    m_hReaderThread.join();
    m_dwReaderThreadId = {};
  }
  if (!m_hReaderThread.joinable()) {
    m_bStopReader = false;
    m_readerEnded.Reset();
    try {
      m_hReaderThread = std::thread(&CPortIO_Socket::ReaderThreadProc, this);
      m_dwReaderThreadId = m_hReaderThread.get_id();
    } catch (const std::system_error&) {
      return false;
    }
  }
  return m_hReaderThread.joinable();
}

void CPortIO_Socket::ReaderThreadProc() {
  for (;;) {
    OnDataFn onData;
    void* dataArg;
    OnErrorFn onError;
    void* errorData;
    {
      std::lock_guard lock(m_mutex);
      onData = m_pfnOnData;
      dataArg = m_pOnDataArg;
      onError = m_pfnOnError;
      errorData = m_pOnErrorData;
    }
    bool goOn = WaitData(INFINITE);
    if (!goOn) {
      if (!onError) break;
      goOn = onError(this, GetLastError(), errorData) != 0;
      // After Close every wait fails at once, so the error callback has been
      // told of the close before the reader stops.
      if (!goOn || m_bStopReader) break;
    }
    if (!onData) break;
    onData(this, dataArg);
  }
  m_nReaderExitCode = GetLastError();
  m_readerEnded.Set();
}

bool CPortIO_Socket::Accept(CPortIO_Socket& client, QString* peerAddress) {
  if (client.m_socket.IsValid()) {
    SetLastError(WSAEISCONN);
    return false;
  }
  const std::shared_ptr<CSocketThread> thread = Thread();
  if (!thread) {
    SetLastError(WSASYSNOTREADY);
    return false;
  }
  client.SetThread(thread);
  PortRequest accept;
  accept.m_pAcceptInto = &client;
  const bool posted = PostRequest(WM_PORT_ACCEPT, accept);
  {
    std::lock_guard lock(g_socketMutex);
    if (client.m_socket.IsValid()) ++g_nOpenSockets;
  }
  if (!posted || !accept.m_nResult) {
    client.SetThread(nullptr);
    return false;
  }
  if (peerAddress) *peerAddress = accept.m_strPeerAddress;
  return true;
}

}  // namespace net
