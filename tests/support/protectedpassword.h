#pragma once

// The password as the settings keep it when no keyring answers (SETTING), for
// tests that put one there first or read it back. Compiles in targets that link
// tempex_app.

#include <QString>

#include "app/password.h"
#include "support/fakekeyring.h"

namespace testing_support {

inline bool StoreProtected(const QString& password, const QString& nome) {
  FakeKeyring none(false);
  return StorePassword(password, nome, none) == PasswordPlace::ProtectedFile;
}

inline QString LoadProtected(const QString& nome) {
  FakeKeyring none(false);
  return LoadPassword(nome, none).text;
}

}  // namespace testing_support
