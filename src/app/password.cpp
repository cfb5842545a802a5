#include "password.h"

#include "app/bloblist.h"
#include "platform/settings.h"

QString LoadPassword(const QString& nome) {
  CBlobList list;
  LoadBlobs(list, platform::GetSetting(platform::BinarySetting::SETTING));
  QString password;
  FindSecret(list, nome, password);
  return password;
}

bool StorePassword(const QString& password, const QString& nome) {
  CBlobList list;
  if (ProtectSecret(list, password, nome) < 0) return false;
  QByteArray bytes;
  return SaveBlobs(list, bytes) && platform::WriteSetting(platform::BinarySetting::SETTING, bytes);
}
