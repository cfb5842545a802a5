#pragma once

#include <QString>

#include "platform/settings.h"

// What a user types for a setting, checked before it is stored, so that the
// command line and the window refuse the same texts with the same words. A
// refused text is never stored: a wrong PATH or MAILTO would only show up
// later, in the middle of an import or a mail.
namespace app {

struct CheckedSetting {
  QString value;   // what to store: blanks around it dropped, a folder made absolute
  int number = 0;  // the value of a number setting
  QString why;     // empty when the text is taken; else why not, in words
  bool Ok() const { return why.isEmpty(); }
};

// NOME and SERVER take any text without a control character; PATH, MAILTO and
// InstallDir take an empty text too, which means "not set" (PATH: the current
// folder).
//  ATTENDANCE_URL, HTML_UpdatePage: an http or https address with a host
//  PATH: an existing folder (a leading ~ is the home folder)
//  MAILTO: a mail address
//  InstallDir: an existing folder that holds the program
//  UpdatePublicKey: the base64 text of a 32-byte Ed25519 public key
CheckedSetting CheckSetting(platform::StringSetting which, const QString& typed);

//  ApplicationLook: 210 to 218
//  GridColor: 0xBBGGRR, written in decimal or as 0x and six hex digits
//  HTTP_MaxBody: a number of bytes, at least 4096
//  HistoryVersions: 1 to 100000 versions; HistoryDays: 0 to 36500 days
CheckedSetting CheckSetting(platform::IntSetting which, const QString& typed);

}  // namespace app
