#pragma once

#include <QString>

#include "platform/settings.h"

namespace app {

// A setting the user typed, as it is to be stored, or why it is refused. The
// command line (`tempex config`) and the Preferences window refuse alike.
struct CheckedSetting {
  QString value;   // what to store: trimmed, a folder made absolute
  int number = 0;  // the value of a number setting
  QString why;     // empty when the text is taken; else why not, in words
  bool Ok() const { return why.isEmpty(); }
};

// Checks a typed value:
//   ATTENDANCE_URL  an http or https address with a host
//   PATH            empty (the current folder) or an existing folder; a leading
//                   "~" is the home folder; stored absolute
//   MAILTO          empty, or an address with a name and a domain around one "@"
//   every setting   no control characters (a value is one line of text)
// Other settings are stored as typed.
CheckedSetting CheckSetting(platform::StringSetting which, const QString& typed);

}  // namespace app
