#pragma once

// A test peer run by /usr/bin/python3 on a free loopback port: by default
// tests/fixtures/http/fakehttp.py, with its request log read back over a pipe;
// FakeServer::Demo() runs the demo attendance server. Every wait is bounded; the
// server ends when its standard input closes, or else on SIGTERM.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testing_support {

struct LoggedRequest {
  QString method;
  QString path;
  QByteArray body;  // as received, one byte per character
  std::vector<std::pair<QString, QString>> headers;

  // The value of the first header called name (case-insensitive), or a null text.
  QString Header(const QString& name) const {
    for (const auto& [k, v] : headers)
      if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
  }
};

class FakeServer {
 public:
  // args follow the script's name; env adds NAME=value lines to its environment.
  explicit FakeServer(std::vector<std::string> args = {}, std::vector<std::string> env = {})
      : FakeServer(TEMPEX_FIXTURES_DIR "/http/fakehttp.py", std::move(args), std::move(env), "PORT ") {}

  // The demo attendance server with the example data; its first line is the port.
  static std::unique_ptr<FakeServer> Demo(std::vector<std::string> args = {}) {
    std::vector<std::string> all = {"--data", TEMPEX_FIXTURES_DIR "/attendance", "--port", "0", "--quiet"};
    all.insert(all.end(), args.begin(), args.end());
    return std::unique_ptr<FakeServer>(
        new FakeServer(TEMPEX_SOURCE_DIR "/tools/attendance-demo-server", std::move(all), {}, ""));
  }

 private:
  FakeServer(const char* script, std::vector<std::string> args, std::vector<std::string> env,
             const std::string& portPrefix) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> argv = {"/usr/bin/python3", script};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    envStore.insert(envStore.end(), env.begin(), env.end());
    std::vector<char*> cenv;
    for (auto& e : envStore) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    const int rc = posix_spawn(&m_pid, argv[0].c_str(), &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    m_in = in[1];
    m_out = out[0];
    if (rc != 0) {
      m_pid = -1;
      return;
    }
    std::string line;
    if (ReadLine(line) && line.rfind(portPrefix, 0) == 0) {
      try {
        m_port = std::stoi(line.substr(portPrefix.size()));
      } catch (const std::exception&) {
        m_port = 0;
      }
    }
  }

 public:
  ~FakeServer() {
    if (m_in >= 0) ::close(m_in);  // the test server leaves on end of input
    if (m_pid > 0) {
      int status = 0;
      auto exited = [&](int tries) {
        for (int i = 0; i < tries; ++i) {
          if (::waitpid(m_pid, &status, WNOHANG) != 0) return true;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
      };
      if (!exited(10)) {
        ::kill(m_pid, SIGTERM);  // the demo server stops cleanly on it
        if (!exited(250)) {
          ::kill(m_pid, SIGKILL);
          ::waitpid(m_pid, &status, 0);
        }
      }
    }
    if (m_out >= 0) ::close(m_out);
  }

  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  int Port() const { return m_port; }
  QString Url(const QString& path, const char* scheme = "http") const {
    return QString::fromLatin1(scheme) + QStringLiteral("://127.0.0.1:") + QString::number(m_port) + path;
  }

  std::vector<LoggedRequest> Requests() {
    std::vector<LoggedRequest> out;
    if (!Send("log\n")) return out;
    std::string line;
    while (ReadLine(line) && line != "END") {
      const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
      LoggedRequest r;
      r.method = o["method"].toString();
      r.path = o["path"].toString();
      r.body = o["body"].toString().toLatin1();
      for (const auto& h : o["headers"].toArray())
        r.headers.emplace_back(h.toArray()[0].toString(), h.toArray()[1].toString());
      out.push_back(std::move(r));
    }
    return out;
  }

  void Clear() {
    std::string line;
    if (Send("clear\n")) ReadLine(line);
  }

 private:
  bool Send(const char* text) {
    const std::size_t n = std::strlen(text);
    return m_in >= 0 && ::write(m_in, text, n) == ssize_t(n);
  }

  // One line from the server within 10 s.
  bool ReadLine(std::string& line) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      const auto nl = m_buffer.find('\n');
      if (nl != std::string::npos) {
        line = m_buffer.substr(0, nl);
        m_buffer.erase(0, nl + 1);
        return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || m_out < 0) return false;
      pollfd p{m_out, POLLIN, 0};
      if (::poll(&p, 1, int(left.count())) <= 0) return false;
      char chunk[4096];
      const ssize_t n = ::read(m_out, chunk, sizeof chunk);
      if (n <= 0) return false;
      m_buffer.append(chunk, std::size_t(n));
    }
  }

  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  int m_port = 0;
  std::string m_buffer;
};

}  // namespace testing_support
