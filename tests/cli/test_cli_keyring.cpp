// The attendance password in a real GNOME Keyring: gnome-keyring-daemon on a
// private session bus made by dbus-run-session, its login keyring made from a
// password on its input; and the same commands with no session bus at all.
// secret-tool (libsecret) reads the keyring independently of the program.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "platform/settings.h"
#include "support/fakeserver.h"
#include "support/protectedpassword.h"
#include "support/run.h"
#include "support/tempsettings.h"

namespace {

using testing_support::FakeServer;
using testing_support::RunProgram;
using testing_support::RunTempex;
using testing_support::TempexRun;

constexpr char kSecretsName[] = "org.freedesktop.secrets";

// A session bus of our own with gnome-keyring-daemon's Secret Service on it.
// Both end with the object: the daemon is ours to stop, and dbus-run-session
// ends its bus when the shell it runs sees its input close.
class PrivateKeyringSession {
 public:
  // Empty when the session runs; otherwise what went wrong.
  QString Start(const QProcessEnvironment& base) {
    m_bus.start(QStringLiteral("dbus-run-session"),
                {"--", "sh", "-c", "echo \"$DBUS_SESSION_BUS_ADDRESS\"; exec cat >/dev/null"});
    if (!m_bus.waitForStarted(10000)) return QStringLiteral("dbus-run-session does not start");
    QElapsedTimer clock;
    clock.start();
    while (!m_bus.canReadLine() && clock.elapsed() < 10000) m_bus.waitForReadyRead(500);
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    if (m_address.isEmpty())
      return QStringLiteral("dbus-run-session gave no bus address: ") + QString::fromUtf8(m_bus.readAllStandardError());

    m_env = base;
    m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    m_daemon.setProcessEnvironment(m_env);
    // --unlock reads the login password from its input and makes the login
    // keyring with it, which becomes the default collection.
    m_daemon.start(QStringLiteral("gnome-keyring-daemon"), {"--foreground", "--unlock", "--components=secrets"});
    if (!m_daemon.waitForStarted(10000)) return QStringLiteral("gnome-keyring-daemon does not start");
    m_daemon.write("login-keyring-password");
    m_daemon.waitForBytesWritten(5000);  // no event loop here writes it otherwise
    m_daemon.closeWriteChannel();

    // Asked with dbus-send: QtDBus wants an application object, which these tests have not.
    const QStringList hasOwner = {"--session",
                                  "--dest=org.freedesktop.DBus",
                                  "--type=method_call",
                                  "--print-reply",
                                  "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus.NameHasOwner",
                                  QStringLiteral("string:") + QLatin1String(kSecretsName)};
    bool registered = false;
    QByteArray reply, why;
    for (clock.restart(); !registered && clock.elapsed() < 15000; QThread::msleep(100))
      registered = testing_support::RunProgram(QStringLiteral("dbus-send"), hasOwner, &reply, &why, 5000, m_env) == 0 &&
                   reply.contains("boolean true");
    if (!registered)
      return QStringLiteral("gnome-keyring-daemon did not offer the Secret Service (%1%2): %3")
          .arg(QString::fromUtf8(reply.trimmed()), QString::fromUtf8(why.trimmed()),
               QString::fromUtf8(m_daemon.readAllStandardError()));
    return {};
  }

  ~PrivateKeyringSession() {
    for (QProcess* p : {&m_daemon, &m_bus}) {
      if (p->state() == QProcess::NotRunning) continue;
      if (p == &m_daemon)
        p->terminate();
      else
        p->closeWriteChannel();
      if (!p->waitForFinished(10000)) {
        p->kill();
        p->waitForFinished(5000);
      }
    }
  }

  // The environment of a program of this session.
  const QProcessEnvironment& Env() const { return m_env; }

 private:
  QProcess m_bus;
  QProcess m_daemon;
  QString m_address;
  QProcessEnvironment m_env;
};

class KeyringCliTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_server = FakeServer::Demo(); }
  static void TearDownTestSuite() { s_server.reset(); }

  void SetUp() override {
    ASSERT_GT(s_server->Port(), 0) << "the demo server did not start";
    ASSERT_TRUE(m_home.isValid() && m_runtime.isValid() && m_work.isValid());
    ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::ATTENDANCE_URL, s_server->Url("")));
    ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::NOME, "Rossi Mario"));

    // No session bus: no address, and no bus socket in the runtime folder.
    m_noBus = QProcessEnvironment::systemEnvironment();
    m_noBus.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_noBus.remove(QStringLiteral("DISPLAY"));
    m_noBus.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_noBus.insert(QStringLiteral("HOME"), m_home.path());
    m_noBus.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    m_noBus.insert(QStringLiteral("no_proxy"), QStringLiteral("127.0.0.1,localhost,::1"));

    const QString why = m_session.Start(m_noBus);
    if (!why.isEmpty()) GTEST_SKIP() << "no Secret Service can run here: " << why.toStdString();
  }

  TempexRun Password(const QProcessEnvironment& env, const QByteArray& input) {
    QByteArray out, err;
    TempexRun run;
    run.exitCode = RunProgram(testing_support::TempexProgram(), {"password"}, &out, &err, 60000, env, {}, input);
    run.out = QString::fromUtf8(out);
    run.err = QString::fromUtf8(err);
    return run;
  }
  TempexRun Fetch(const QProcessEnvironment& env) {
    return RunTempex({"fetch", "2024-03", "-o", "page.htm", "--force"}, m_work.path(), env);
  }
  // What secret-tool finds in the keyring for the program's entry of the name.
  QString InKeyring(const QString& nome) {
    QByteArray out;
    const int code = RunProgram(QStringLiteral("secret-tool"), {"lookup", "user", nome, "server", "Tempex_ZUNK"}, &out,
                                nullptr, 30000, m_session.Env());
    return code == 0 ? QString::fromUtf8(out) : QString();
  }
  bool SettingHoldsAPassword() { return !platform::GetSetting(platform::BinarySetting::SETTING).isEmpty(); }
  // Whether any file of the settings, the key or the home holds text in the clear.
  bool AnyFileHolds(const QByteArray& text) {
    for (const QString& root : {m_settings.Path(), m_home.path()}) {
      QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text)) return true;
      }
    }
    return false;
  }

  testing_support::TempSettings m_settings;
  QTemporaryDir m_home;
  QTemporaryDir m_runtime;
  QTemporaryDir m_work;
  QProcessEnvironment m_noBus;
  PrivateKeyringSession m_session;
  static inline std::unique_ptr<FakeServer> s_server;
};

TEST_F(KeyringCliTest, password_goes_to_the_keyring_when_one_answers_else_to_the_protected_file) {
  TempexRun run = Password(m_noBus, "first-pw\n");
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("stored for Rossi Mario in the protected file")) << run.err.toStdString();
  EXPECT_TRUE(SettingHoldsAPassword());
  EXPECT_EQ(InKeyring("Rossi Mario"), "");

  run = Password(m_session.Env(), "second-pw\n");
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("stored for Rossi Mario in the desktop's keyring")) << run.err.toStdString();
  EXPECT_EQ(InKeyring("Rossi Mario"), "second-pw");
  EXPECT_FALSE(SettingHoldsAPassword()) << "one password is kept, in one place";
  EXPECT_FALSE(AnyFileHolds("second-pw")) << "the keyring's files keep it sealed";
  EXPECT_FALSE(AnyFileHolds("first-pw"));
}

TEST_F(KeyringCliTest, a_password_in_the_protected_file_moves_to_the_keyring_on_its_first_accepted_login) {
  // Refused by the server: it stays where it is.
  ASSERT_TRUE(testing_support::StoreProtected("rossi2025", "Rossi Mario"));
  TempexRun run = Fetch(m_session.Env());
  EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
  EXPECT_TRUE(SettingHoldsAPassword());
  EXPECT_EQ(InKeyring("Rossi Mario"), "");

  ASSERT_TRUE(testing_support::StoreProtected("rossi2024", "Rossi Mario"));
  run = Fetch(m_session.Env());
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("the password moved to the desktop's keyring")) << run.err.toStdString();
  EXPECT_EQ(InKeyring("Rossi Mario"), "rossi2024");
  EXPECT_FALSE(SettingHoldsAPassword());

  // From now on the keyring gives it, and only the keyring has it.
  run = Fetch(m_session.Env());
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_FALSE(run.err.contains("moved")) << run.err.toStdString();
  run = Fetch(m_noBus);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("no password stored for Rossi Mario")) << run.err.toStdString();
  EXPECT_FALSE(run.err.contains("rossi2024"));
}

}  // namespace
