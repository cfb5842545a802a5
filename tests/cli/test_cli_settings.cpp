// tempex config and tempex password, run as a user would, against settings and a
// key in a temporary folder.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/password.h"
#include "platform/settings.h"
#include "support/tempsettings.h"

extern char** environ;

namespace {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the tempex program with input on its standard input; bounded to 20 s.
Result Tempex(std::vector<std::string> args, const std::string& input = {}) {
  Result r;
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  args.insert(args.begin(), TEMPEX_CLI);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, TEMPEX_CLI, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (rc == 0) {
    (void)!::write(in[1], input.data(), input.size());
  }
  ::close(in[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int open = 2;
  while (open > 0 && std::chrono::steady_clock::now() < deadline) {
    if (::poll(fds, 2, 1000) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, std::size_t(n));
      } else {
        fds[i].fd = -1;
        --open;
      }
    }
  }
  ::close(out[0]);
  ::close(err[0]);
  if (rc == 0) {
    int status = 0;
    if (open > 0) ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return r;
}

class CliSettingsTest : public ::testing::Test {
 protected:
  testing_support::TempSettings m_settings;  // the child inherits XDG_CONFIG_HOME and XDG_DATA_HOME
};

TEST_F(CliSettingsTest, config_shows_sets_and_unsets) {
  Result r = Tempex({"config"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "NOME=\nPATH=\nSERVER=\nMAILTO=\nATTENDANCE_URL=http://cartellino\n");

  EXPECT_EQ(Tempex({"config", "NOME", "ROSSI MARIO"}).status, 0);
  EXPECT_EQ(Tempex({"config", "ATTENDANCE_URL", "https://presenze.example.org"}).status, 0);
  EXPECT_EQ(platform::GetSetting(platform::StringSetting::NOME), "ROSSI MARIO");
  EXPECT_EQ(Tempex({"config", "ATTENDANCE_URL"}).out, "https://presenze.example.org\n");

  EXPECT_EQ(Tempex({"config", "--unset", "ATTENDANCE_URL"}).status, 0);
  EXPECT_FALSE(platform::HasSetting(platform::StringSetting::ATTENDANCE_URL));
}

TEST_F(CliSettingsTest, config_refuses_what_it_does_not_know) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  for (const Case& c : {Case{{"config", "SETTING", "x"}, 2}, Case{{"config", "nome"}, 2},
                        Case{{"config", "NOME", "a\nNOME=b"}, 2}, Case{{"config", "NOME", "a", "b"}, 2},
                        Case{{"config", "--unset"}, 2}}) {
    const Result r = Tempex(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[1];
    EXPECT_FALSE(r.err.empty());
  }
  EXPECT_FALSE(platform::HasSetting(platform::StringSetting::NOME));
}

TEST_F(CliSettingsTest, password_from_standard_input_is_stored_under_nome) {
  const std::string password = "p&ss%w+rd=9";
  Result r = Tempex({"password"}, password + "\n");
  EXPECT_EQ(r.status, 1) << "no NOME yet";
  EXPECT_NE(r.err.find("NOME"), std::string::npos);

  ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::NOME, "ROSSI MARIO"));
  r = Tempex({"password"}, password + "\r\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find(password), std::string::npos);
  EXPECT_EQ(r.err.find(password), std::string::npos);
  EXPECT_EQ(LoadPassword("ROSSI MARIO"), QString::fromStdString(password));

  EXPECT_EQ(Tempex({"password"}, "").status, 1) << "no input, nothing stored";
  EXPECT_EQ(LoadPassword("ROSSI MARIO"), QString::fromStdString(password));
  EXPECT_EQ(Tempex({"password", "secret"}).status, 2) << "a password on the command line is refused";
}

}  // namespace
