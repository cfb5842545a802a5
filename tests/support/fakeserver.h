#pragma once

// A test peer: tests/fixtures/http/fakehttp.py run by /usr/bin/python3 on a free
// loopback port, with its request log read back over a pipe. Every wait is
// bounded; the server ends when its standard input closes.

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
  explicit FakeServer(std::vector<std::string> args = {}, std::vector<std::string> env = {}) {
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
    std::vector<std::string> argv = {"/usr/bin/python3", TEMPEX_FIXTURES_DIR "/http/fakehttp.py"};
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
    if (ReadLine(line) && line.rfind("PORT ", 0) == 0) m_port = std::stoi(line.substr(5));
  }

  ~FakeServer() {
    if (m_in >= 0) ::close(m_in);  // the server leaves on end of input
    if (m_pid > 0) {
      int status = 0;
      for (int i = 0; i < 100 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (::waitpid(m_pid, &status, WNOHANG) == 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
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
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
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
