/*
 * Keeps the server password in one of two places, the keyring or a protected blob in SETTING, and
 * moves it between them. LoadPassword looks in SETTING before the keyring, StorePassword tries the
 * keyring before SETTING, and PasswordAccepted moves a password found in SETTING into the keyring
 * once the server has accepted it.
 */
#include "password.h"

#include "app/bloblist.h"
#include "platform/keyring.h"
#include "platform/settings.h"

namespace {

// FindSecret gives an index; a negative one means no blob for nome was found.
bool FindInSetting(const QString& nome, QString& password) {
  CBlobList list;
  LoadBlobs(list, platform::GetSetting(platform::BinarySetting::SETTING));
  return FindSecret(list, nome, password) >= 0;
}

// Starts from an empty list, so the written SETTING holds this one blob and any earlier blobs are
// replaced.
bool WriteSetting(const QString& password, const QString& nome) {
  CBlobList list;
  if (ProtectSecret(list, password, nome) < 0) return false;
  QByteArray bytes;
  return SaveBlobs(list, bytes) && platform::WriteSetting(platform::BinarySetting::SETTING, bytes);
}

}  // namespace

StoredPassword LoadPassword(const QString& nome, platform::Keyring& keyring) {
  StoredPassword found;
  if (FindInSetting(nome, found.text)) {
    found.place = PasswordPlace::ProtectedFile;
  } else if (keyring.Read(nome, found.text) == platform::Keyring::Result::Done) {
    found.place = PasswordPlace::Keyring;
  } else {
    found.text.clear();
  }
  return found;
}

// SETTING is written only when the keyring write does not succeed.
PasswordPlace StorePassword(const QString& password, const QString& nome, platform::Keyring& keyring) {
  if (keyring.Write(nome, password) == platform::Keyring::Result::Done) {
    // A copy left in SETTING would be the one taken: the old password.
    return platform::RemoveSetting(platform::BinarySetting::SETTING) ? PasswordPlace::Keyring : PasswordPlace::None;
  }
  return WriteSetting(password, nome) ? PasswordPlace::ProtectedFile : PasswordPlace::None;
}

// Only a password read from SETTING moves. The result is true only when both the keyring write and
// the removal of SETTING succeed.
bool PasswordAccepted(const StoredPassword& password, const QString& nome, platform::Keyring& keyring) {
  if (password.place != PasswordPlace::ProtectedFile) return false;
  return keyring.Write(nome, password.text) == platform::Keyring::Result::Done &&
         platform::RemoveSetting(platform::BinarySetting::SETTING);
}

QString DescribePlace(PasswordPlace place) {
  switch (place) {
    case PasswordPlace::Keyring: return QStringLiteral("the desktop's keyring");
    case PasswordPlace::ProtectedFile: return QStringLiteral("the protected file %1").arg(platform::SettingsFileName());
    case PasswordPlace::None: break;
  }
  return QStringLiteral("nowhere");
}
