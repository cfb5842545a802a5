#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "net/asyncsocket.h"
#include "platform/event.h"

namespace net {

class CSocketThread;
struct PortRequest;
enum PortMessage : unsigned;

// A wait without a time-out.
inline constexpr std::uint32_t INFINITE = 0xFFFFFFFFu;

// A blocking byte-stream port. Order of use: Open, then the data operations,
// then Close; a closed port may be opened again. Failures answer 0 (false,
// null) with the platform's last error telling why.
class CPortIO {
 public:
  // Called by the reader thread when data arrived.
  using OnDataFn = void (*)(CPortIO* port, void* arg);
  // Called by the reader thread when a wait failed; non-zero goes on reading.
  using OnErrorFn = int (*)(CPortIO* port, std::uint32_t error, void* userData);

  virtual ~CPortIO() = default;
  // "host:port" for a client, "port:server" for a listening port. Only the first
  // two pieces between colons count: "mail:2525:25" is port 2525 of "mail".
  virtual bool Open(const QString& address) = 0;
  virtual void Close() = 0;
  // Bytes received, -1 on a socket error, 0 when nothing could be asked.
  virtual int Receive(void* buffer, int length) = 0;
  // True when exactly `length` bytes were read. The time-out holds for each
  // wait for data, not for the whole read: a peer that trickles a byte a
  // second never times out. 1460 on a time-out, 10057 when the peer closed.
  virtual bool Read(void* buffer, int length, std::uint32_t timeoutMs) = 0;
  virtual bool Write(const void* buffer, int length) = 0;
  // The data event, cleared and re-armed: it is set again at once when data is
  // already waiting. Null on failure.
  virtual platform::ManualResetEvent* GetDataEvent() = 0;
  // The error code of the last data notification (10057 after a close).
  virtual std::uint32_t GetError() = 0;
  virtual void ResetDataEvent(platform::ManualResetEvent* event) = 0;
  // True when data (or, listening, a connection) arrived without error.
  virtual bool WaitData(std::uint32_t timeoutMs) = 0;
  // Starts (once) a thread that waits for data and calls onData, or onError
  // when a wait fails. The callbacks may read and write the port, and close it,
  // but must not destroy it. True when a reader thread runs.
  virtual bool StartReader(OnDataFn onData, void* dataArg, OnErrorFn onError, void* errorData) = 0;
};

// A TCP port whose socket lives on the shared socket thread.
class CPortIO_Socket : public CPortIO {
 public:
  CPortIO_Socket() = default;
  ~CPortIO_Socket() override;
  CPortIO_Socket(const CPortIO_Socket&) = delete;
  CPortIO_Socket& operator=(const CPortIO_Socket&) = delete;

  bool Open(const QString& address) override;
  void Close() override;
  int Receive(void* buffer, int length) override;
  bool Read(void* buffer, int length, std::uint32_t timeoutMs) override;
  bool Write(const void* buffer, int length) override;
  platform::ManualResetEvent* GetDataEvent() override;
  std::uint32_t GetError() override;
  void ResetDataEvent(platform::ManualResetEvent* event) override;
  bool WaitData(std::uint32_t timeoutMs) override;
  bool StartReader(OnDataFn onData, void* dataArg, OnErrorFn onError, void* errorData) override;

  // Listening ports only: takes a waiting connection (WaitData tells when one
  // arrived) into `client`, a port that is not open. `client` then reads and
  // writes like an opened client port and must be closed like one.
  bool Accept(CPortIO_Socket& client, QString* peerAddress = nullptr);

  bool IsServer() const { return m_bServer; }
  // The reader thread's last error when it stopped.
  std::uint32_t ReaderExitCode() const { return m_nReaderExitCode; }

 private:
  friend class CSocketThread;

  std::shared_ptr<CSocketThread> Thread() const;
  void SetThread(std::shared_ptr<CSocketThread> thread);
  // Hands the request to this port's socket thread and waits for its answer;
  // the last error is then the request's. False when the thread could not take
  // it (it has ended): the last error is 10091.
  bool PostRequest(PortMessage message, PortRequest& request);
  void StopReader();
  void ReaderThreadProc();

  std::thread m_hReaderThread;
  std::thread::id m_dwReaderThreadId;
  OnDataFn m_pfnOnData = nullptr;
  void* m_pOnDataArg = nullptr;
  OnErrorFn m_pfnOnError = nullptr;
  void* m_pOnErrorData = nullptr;
  std::mutex m_mutex;  // guards the four callback members
  std::atomic<bool> m_bServer{false};
  CAsyncSocketMy m_socket;

  // Not in the callback set: how the reader is told to stop, and how Close
  // waits for it within a bound.
  std::atomic<bool> m_bStopReader{false};
  platform::ManualResetEvent m_readerEnded;
  std::atomic<std::uint32_t> m_nReaderExitCode{0};

  // The socket thread this port's socket lives on; requests go there, so a port
  // never reads the global thread pointer outside g_socketMutex.
  mutable std::mutex m_threadMutex;
  std::shared_ptr<CSocketThread> m_pThread;
};

}  // namespace net
