#pragma once

#include <QString>
#include <memory>

// The desktop's keyring: the Secret Service of the user's session (GNOME Keyring,
// KWallet), where Linux programs keep their passwords. Entries belong to the
// service "Tempex_ZUNK" and are named by an account.
namespace platform {

class Keyring {
 public:
  enum class Result {
    Done,         // read, written or removed
    NotFound,     // the keyring answered: it holds no such entry
    Unavailable,  // no keyring answered (no session bus, no Secret Service, locked, refused)
  };

  virtual ~Keyring() = default;
  virtual Result Read(const QString& account, QString& secret) = 0;
  virtual Result Write(const QString& account, const QString& secret) = 0;
  virtual Result Remove(const QString& account) = 0;
};

// The session's keyring through QtKeychain. Each call waits for the keyring's
// answer (the keyring may ask the user to unlock it first). The calls run on the
// application's main thread, which must be running its event loop when they
// come from another thread; without a session bus nothing is asked and every
// call answers Unavailable, so no library starts a bus of its own.
std::unique_ptr<Keyring> DesktopKeyring();

}  // namespace platform
