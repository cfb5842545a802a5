#pragma once

#include <QString>

namespace platform {
class Keyring;
}

// The attendance server's password. It lives in the desktop's keyring when one
// answers, under the NOME setting as the account; otherwise protected under NOME
// in SETTING (the protected file). Only one place holds it: a store in the
// keyring empties SETTING, and a password still in SETTING moves to the keyring
// the first time the server accepts it.
//
// Whoever holds a returned text wipes it (platform::WipeString) when done.

enum class PasswordPlace {
  None,           // nothing stored, or it could not be stored
  Keyring,        // the desktop's keyring
  ProtectedFile,  // SETTING, protected for this user
};

struct StoredPassword {
  QString text;
  PasswordPlace place = PasswordPlace::None;
};

// The password stored under nome: SETTING's, when it holds one for nome (it is
// newer than the keyring's: a store in the keyring empties SETTING), else the
// keyring's. Empty with PasswordPlace::None when neither has one for nome (a
// NOME changed since, or a blob of another user).
StoredPassword LoadPassword(const QString& nome, platform::Keyring& keyring);

// Stores password under nome in the keyring and empties SETTING; when no keyring
// answers, replaces SETTING with one blob holding it. Answers where it went,
// None when it could be stored nowhere (SETTING is then unchanged).
PasswordPlace StorePassword(const QString& password, const QString& nome, platform::Keyring& keyring);

// The server accepted password: one that came from SETTING moves to the keyring
// when one answers. True when it moved.
bool PasswordAccepted(const StoredPassword& password, const QString& nome, platform::Keyring& keyring);

// "the desktop's keyring", "the protected file ~/.config/ZUNK/Tempex_ZUNK.conf".
QString DescribePlace(PasswordPlace place);
