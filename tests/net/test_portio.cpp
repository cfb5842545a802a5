// The socket port against plain POSIX peers on 127.0.0.1, and the socket thread
// that serves every port.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "loopback.h"
#include "net/portio.h"
#include "net/socketthread.h"
#include "platform/event.h"
#include "platform/lasterror.h"

using namespace std::chrono_literals;
using net::CPortIO;
using net::CPortIO_Socket;
using nettest::Listener;

namespace {

std::shared_ptr<net::CSocketThread> CurrentThread() {
  std::lock_guard lock(net::g_socketMutex);
  return net::g_pSocketThread;
}

// Counts sockets the ports have created and not yet closed, read under the same mutex. A socket
// counts from its creation, even when the connect then fails (see refused_connection).
int OpenSockets() {
  std::lock_guard lock(net::g_socketMutex);
  return net::g_nOpenSockets;
}

// Builds the "host:port" text that CPortIO_Socket::Open parses.
QString Loopback(std::uint16_t port) { return QStringLiteral("127.0.0.1:%1").arg(port); }

// Each test starts and must end with no socket thread.
class port_io : public ::testing::Test {
 protected:
  // Asserting here makes a thread leaked by an earlier test fail at once, rather than show up as a
  // wrong count later.
  void SetUp() override { ASSERT_EQ(CurrentThread(), nullptr); }
  void TearDown() override {
    EXPECT_EQ(CurrentThread(), nullptr) << "the socket thread outlived the last port";
    EXPECT_EQ(OpenSockets(), 0);
  }
};

// Every case opens a new port against one listening peer. The third case shows that only the first
// two colon-separated pieces are read. A missing, non-numeric or out-of-range port (70000 does not
// fit 16 bits) fails with WSAEADDRNOTAVAIL.
TEST_F(port_io, address_text_uses_its_first_two_pieces) {
  Listener peer;
  ASSERT_NE(peer.Port(), 0);
  struct Case {
    QString address;
    bool opens;
    std::uint32_t error;
  } const cases[] = {
      {Loopback(peer.Port()), true, 0},
      {QStringLiteral("localhost:%1").arg(peer.Port()), true, 0},
      {Loopback(peer.Port()) + ":25", true, 0},  // a port already written wins
      {QStringLiteral("127.0.0.1"), false, platform::WSAEADDRNOTAVAIL},
      {QStringLiteral("127.0.0.1:smtp"), false, platform::WSAEADDRNOTAVAIL},
      {QStringLiteral("127.0.0.1:70000"), false, platform::WSAEADDRNOTAVAIL},
  };
  for (const Case& c : cases) {
    CPortIO_Socket port;
    EXPECT_EQ(port.Open(c.address), c.opens) << c.address.toStdString();
    // On success the expected error is 0, so Open must leave the last error cleared, not stale.
    EXPECT_EQ(platform::GetLastError(), c.error) << c.address.toStdString();
    if (c.opens) {
      // A successful Open must have produced exactly one connection at the peer. It is closed so
      // the next case's Accept gets its own connection.
      const int accepted = peer.Accept(5000);
      EXPECT_GE(accepted, 0) << "no connection reached the peer for " << c.address.toStdString();
      nettest::CloseFd(accepted);
    }
    // The port is the only one open, so Close must end the thread even after a failed Open.
    port.Close();
    EXPECT_EQ(CurrentThread(), nullptr);
  }
}

// The first Open creates the thread and the second reuses the same object. Closing one port leaves
// it running with one socket counted. Closing the last port clears the global pointer and stops
// the thread.
TEST_F(port_io, ports_share_one_thread_that_ends_with_the_last_close) {
  Listener peer;
  CPortIO_Socket first, second;
  ASSERT_TRUE(first.Open(Loopback(peer.Port())));
  const auto thread = CurrentThread();
  ASSERT_NE(thread, nullptr);
  ASSERT_TRUE(second.Open(Loopback(peer.Port())));
  EXPECT_EQ(CurrentThread(), thread);
  EXPECT_EQ(OpenSockets(), 2);

  first.Close();
  EXPECT_EQ(CurrentThread(), thread);
  EXPECT_TRUE(thread->IsRunning());
  EXPECT_EQ(OpenSockets(), 1);

  second.Close();
  EXPECT_EQ(CurrentThread(), nullptr);
  EXPECT_FALSE(thread->IsRunning());
}

TEST_F(port_io, server_port_accepts_a_client_port) {
  // FreeLoopbackPort gives a port with no listener, so the server port can bind it.
  const std::uint16_t portNumber = nettest::FreeLoopbackPort();
  CPortIO_Socket server, client, accepted;
  ASSERT_TRUE(server.Open(QStringLiteral("%1:SERVER").arg(portNumber))) << platform::GetLastError();
  EXPECT_TRUE(server.IsServer());
  ASSERT_TRUE(client.Open(Loopback(portNumber))) << platform::GetLastError();
  // WaitData on a listening port reports a pending connection, not data.
  ASSERT_TRUE(server.WaitData(5000)) << "the server port was not told of the connection";
  QString peer;
  ASSERT_TRUE(server.Accept(accepted, &peer));
  EXPECT_TRUE(peer.startsWith(QStringLiteral("127.0.0.1:")));
  // Server, client and accepted socket each count.
  EXPECT_EQ(OpenSockets(), 3);

  ASSERT_TRUE(client.Write("hello", 5));
  char got[5] = {};
  ASSERT_TRUE(accepted.Read(got, 5, 5000));
  EXPECT_EQ(QByteArray(got, 5), "hello");
  ASSERT_TRUE(accepted.Write("ok", 2));
  char back[2] = {};
  ASSERT_TRUE(client.Read(back, 2, 5000));
  EXPECT_EQ(QByteArray(back, 2), "ok");

  accepted.Close();
  client.Close();
  // The server port is still open, so the thread must survive the other two closes.
  EXPECT_NE(CurrentThread(), nullptr);
  server.Close();
}

// The peer accepts but never sends. The check is ≥ 1500 ms, not 2000, to leave slack for timer
// granularity. The accepted descriptor stays open until after port.Close, so only the timeout can
// end the Read.
TEST_F(port_io, silent_peer_times_out_each_wait) {
  Listener peer;
  CPortIO_Socket port;
  ASSERT_TRUE(port.Open(Loopback(peer.Port())));
  const int quiet = peer.Accept(5000);
  char byte;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(port.Read(&byte, 1, 2000));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1500ms);
  port.Close();
  nettest::CloseFd(quiet);
}

// The peer sends "abc" and closes before the read begins. A 10-byte Read stores the 3 buffered
// bytes and then fails with WSAENOTCONN instead of waiting out its timeout.
TEST_F(port_io, peer_closing_during_a_read_ends_it_with_10057) {
  Listener peer;
  CPortIO_Socket port;
  ASSERT_TRUE(port.Open(Loopback(peer.Port())));
  const int other = peer.Accept(5000);
  ASSERT_TRUE(nettest::SendAll(other, "abc"));
  nettest::CloseFd(other);
  char buffer[10];
  EXPECT_FALSE(port.Read(buffer, sizeof buffer, 5000));
  EXPECT_EQ(platform::GetLastError(), platform::WSAENOTCONN);
  EXPECT_EQ(QByteArray(buffer, 3), "abc");
  // It stays so until the port is closed.
  EXPECT_FALSE(port.WaitData(2000));
  // GetError keeps reporting the close until the port itself is closed.
  EXPECT_EQ(port.GetError(), platform::WSAENOTCONN);
  port.Close();
}

TEST_F(port_io, refused_connection) {
  CPortIO_Socket port;
  // Nothing listens on a fresh free port, so connect is refused.
  EXPECT_FALSE(port.Open(Loopback(nettest::FreeLoopbackPort())));
  EXPECT_EQ(platform::GetLastError(), platform::WSAECONNREFUSED);
  EXPECT_EQ(OpenSockets(), 1) << "the socket was created, so it counts until Close";
  port.Close();
}

// In both addresses Open fails before any socket is counted, yet the thread has already started.
// Close must still release it.
TEST_F(port_io, close_after_a_failed_creation_ends_the_thread) {
  Listener taken;  // its port cannot be listened on again
  const QString cases[] = {QStringLiteral("%1:server").arg(taken.Port()), QStringLiteral("none:server")};
  for (const QString& address : cases) {
    CPortIO_Socket port;
    EXPECT_FALSE(port.Open(address)) << address.toStdString();
    EXPECT_NE(platform::GetLastError(), 0u);
    EXPECT_EQ(OpenSockets(), 0);
    ASSERT_NE(CurrentThread(), nullptr);
    port.Close();
    EXPECT_EQ(CurrentThread(), nullptr) << address.toStdString();
  }
}

TEST_F(port_io, operations_on_a_closed_port_fail) {
  Listener peer;
  CPortIO_Socket port, other;
  // Keeping another port open means the failures below come from this port's closed state, not
  // from a missing thread.
  ASSERT_TRUE(other.Open(Loopback(peer.Port())));  // keeps the thread running
  ASSERT_TRUE(port.Open(Loopback(peer.Port())));
  port.Close();
  char byte;
  EXPECT_FALSE(port.Write("x", 1));
  EXPECT_EQ(platform::GetLastError(), platform::WSASYSNOTREADY) << "a closed port has no thread to ask";
  // Receive on a closed port reports zero bytes rather than failing.
  EXPECT_EQ(port.Receive(&byte, 1), 0);
  EXPECT_EQ(port.GetDataEvent(), nullptr);
  EXPECT_FALSE(port.Read(&byte, 1, 2000));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_WAIT_FAILED) << "no data event to wait on";
  // And it opens again.
  ASSERT_TRUE(port.Open(Loopback(peer.Port())));
  port.Close();
  other.Close();
}

// Each byte is (i * 7) cast to char, so a lost or reordered chunk shows in the final comparison.
// The reader sleeps first, so Write must block on full buffers and resume as the reader drains
// them.
TEST_F(port_io, large_write_waits_for_a_slow_reader) {
  Listener peer;
  CPortIO_Socket port;
  ASSERT_TRUE(port.Open(Loopback(peer.Port())));
  const int other = peer.Accept(5000);
  QByteArray payload(8 * 1024 * 1024, '\0');
  for (qsizetype i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
  QByteArray received;
  std::thread reader([&] {
    std::this_thread::sleep_for(300ms);  // let the system buffers fill first
    received = nettest::ReadSome(other, static_cast<int>(payload.size()), 10000);
  });
  EXPECT_TRUE(port.Write(payload.constData(), static_cast<int>(payload.size()))) << platform::GetLastError();
  reader.join();
  // Equality proves every byte of the payload arrived in order.
  EXPECT_TRUE(received == payload);
  port.Close();
  nettest::CloseFd(other);
}

// Shared by the reader thread's callbacks and the test thread. The counters are atomic because
// both sides touch them. The events let the test wait for data and for the error report.
struct ReaderLog {
  std::atomic<int> dataCalls{0};
  std::atomic<std::uint32_t> error{0};
  QByteArray bytes;
  platform::ManualResetEvent gotData;
  platform::ManualResetEvent gotError;
};

TEST_F(port_io, reader_thread_reports_data_then_the_close) {
  Listener peer;
  CPortIO_Socket port;
  ASSERT_TRUE(port.Open(Loopback(peer.Port())));
  const int other = peer.Accept(5000);
  ReaderLog log;
  // Runs on the reader thread. Data may arrive in several pieces, so each call pulls up to 64
  // bytes and appends them. The event is set only once all four bytes of "ping" are in.
  auto onData = [](CPortIO* p, void* arg) {
    auto* l = static_cast<ReaderLog*>(arg);
    char buffer[64];
    const int n = p->Receive(buffer, sizeof buffer);
    if (n > 0) l->bytes.append(buffer, n);
    ++l->dataCalls;
    if (l->bytes.size() >= 4) l->gotData.Set();
  };
  // Records the error the reader stopped with and signals the test.
  auto onError = [](CPortIO*, std::uint32_t error, void* arg) -> int {
    auto* l = static_cast<ReaderLog*>(arg);
    l->error = error;
    l->gotError.Set();
    return 0;
  };
  // Each callback gets its own context pointer. Both point at the same log here.
  ASSERT_TRUE(port.StartReader(onData, &log, onError, &log));
  ASSERT_TRUE(nettest::SendAll(other, "ping"));
  ASSERT_TRUE(log.gotData.WaitFor(5s));
  EXPECT_EQ(log.bytes, "ping");

  port.Close();  // wakes the reader and waits for its end
  // A zero wait checks the event is already set. This proves Close returned only after the error
  // callback had run.
  EXPECT_TRUE(log.gotError.WaitFor(0ms)) << "the reader stopped without telling of the close";
  // 10057 when the close woke a waiting reader; a wait begun after it finds no
  // socket to re-arm.
  EXPECT_THAT(log.error.load(), ::testing::AnyOf(platform::WSAENOTCONN, platform::ERROR_WAIT_FAILED));
  // The reader's exit code is the same error it passed to the callback.
  EXPECT_EQ(port.ReaderExitCode(), log.error.load());
  nettest::CloseFd(other);
}

// The socket thread cannot start when the process has no descriptor left for
// it: Open fails instead of waiting, and the port's Close lets the thread go.
TEST(port_io_death, thread_that_cannot_start_fails_the_open) {
  // In the threadsafe style the death test re-runs the test binary for its child instead of only
  // forking, because this process already runs other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // dup(0) returns the lowest free descriptor. Closing it and setting the soft RLIMIT_NOFILE to
  // that number leaves no descriptor for the thread's start. The child exits 0 only if Open failed
  // with WSASYSNOTREADY and Close cleared the thread. Its stderr must contain the quoted message.
  // std::_Exit skips destructors and exit handlers.
  EXPECT_EXIT(
      {
        CPortIO_Socket port;
        // A first round with descriptors to spare: the sanitizers' runtime needs
        // one to check an object the first time it meets it.
        port.Open(Loopback(nettest::FreeLoopbackPort()));
        port.Close();
        const int lowestFree = dup(0);
        close(lowestFree);
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(lowestFree);
        setrlimit(RLIMIT_NOFILE, &limit);
        const bool opened = port.Open(QStringLiteral("127.0.0.1:25"));
        const std::uint32_t error = platform::GetLastError();
        port.Close();
        const bool gone = CurrentThread() == nullptr;
        std::_Exit(!opened && error == platform::WSASYSNOTREADY && gone ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "Windows sockets initialization failed.");
}

}  // namespace
