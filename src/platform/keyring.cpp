#include "keyring.h"

#include <qt6keychain/keychain.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

namespace platform {
namespace {

constexpr char kService[] = "Tempex_ZUNK";

// A keyring that must first be unlocked waits for the user; past this the
// call gives up (the job ends on its own later and deletes itself).
constexpr int kAnswerTimeoutMs = 120'000;

// Without a session bus the libraries would try to start one ("autolaunch"),
// which leaves a stray bus behind; so nothing is asked at all. An address set
// but empty says there is none (the tests run so, away from the user's keyring).
bool SessionBusExists() {
  if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// Starts the job and waits for its end; the job deletes itself afterwards.
// On the application's thread only: QtKeychain queues its jobs in an object of
// that thread, and the Secret Service's answers arrive through its event loop.
Keyring::Result RunJob(QKeychain::Job* job, QString* text) {
  Keyring::Result result = Keyring::Result::Unavailable;
  QEventLoop loop;
  QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
    switch (done->error()) {
      case QKeychain::NoError:
        result = Keyring::Result::Done;
        if (text) *text = static_cast<QKeychain::ReadPasswordJob*>(done)->textData();
        break;
      case QKeychain::EntryNotFound: result = Keyring::Result::NotFound; break;
      default: result = Keyring::Result::Unavailable; break;
    }
    loop.quit();
  });
  QTimer::singleShot(kAnswerTimeoutMs, &loop, &QEventLoop::quit);
  job->setAutoDelete(true);
  job->start();
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  return result;
}

template <typename Call>
Keyring::Result OnApplicationThread(Call call) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || !SessionBusExists()) return Keyring::Result::Unavailable;
  if (QThread::currentThread() == app->thread()) return call();
  Keyring::Result result = Keyring::Result::Unavailable;
  QMetaObject::invokeMethod(
      app, [&] { result = call(); }, Qt::BlockingQueuedConnection);
  return result;
}

class QtKeychainKeyring final : public Keyring {
 public:
  Result Read(const QString& account, QString& secret) override {
    return OnApplicationThread([&] {
      auto* job = new QKeychain::ReadPasswordJob(QLatin1String(kService));
      job->setKey(account);
      return RunJob(job, &secret);
    });
  }

  Result Write(const QString& account, const QString& secret) override {
    return OnApplicationThread([&] {
      auto* job = new QKeychain::WritePasswordJob(QLatin1String(kService));
      job->setKey(account);
      job->setTextData(secret);
      return RunJob(job, nullptr);
    });
  }

  Result Remove(const QString& account) override {
    return OnApplicationThread([&] {
      auto* job = new QKeychain::DeletePasswordJob(QLatin1String(kService));
      job->setKey(account);
      return RunJob(job, nullptr);
    });
  }
};

}  // namespace

std::unique_ptr<Keyring> DesktopKeyring() { return std::make_unique<QtKeychainKeyring>(); }

}  // namespace platform
