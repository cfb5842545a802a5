#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

// The program's settings store: QSettings for organisation "ZUNK" and application
// "Tempex_ZUNK" (on Linux $XDG_CONFIG_HOME/ZUNK/Tempex_ZUNK.conf, on Windows the
// registry key Software\ZUNK\Tempex_ZUNK). The workspace values live in the group
// "Workspace"; the update's values lie directly under the application. Each value
// has one type and one default, kept in a table in settings.cpp, so every reader
// sees the same default.
namespace platform {

enum class StringSetting {
  NOME,             // employee name, surname first; also the password's description
  PATH,             // save folder of month files
  SERVER,           // SMTP server host
  MAILTO,           // supervisor's mail address
  ATTENDANCE_URL,   // the attendance server: scheme, host and optional port
  HTML_UpdatePage,  // the update page's address
  InstallDir,       // folder that holds the installed program
  UpdatePublicKey,  // base64 of the Ed25519 key an updater's signature must verify under
};

enum class IntSetting {
  ApplicationLook,  // chosen application look, 210-218
  GridColor,        // grid colour as 0xBBGGRR
  HTTP_MaxBody,     // the largest HTTP reply body taken, in bytes (a page is far smaller)
  HistoryVersions,  // a month file's history keeps at least its newest this many versions
  HistoryDays,      // ... and every version of the last this many days
};

enum class BinarySetting {
  SETTING,  // the protected password list
};

// Used when ATTENDANCE_URL is not set: the institute's server on its intranet.
inline constexpr char kDefaultAttendanceUrl[] = "http://cartellino";

// The program InstallDir must hold: the folder the update asks for is the one
// with this file in it.
inline constexpr char kInstalledProgramFile[] = "tempex_zunk";

// Used when UpdatePublicKey is not set: the public half of the key the project
// signs its updaters with.
inline constexpr char kDefaultUpdatePublicKey[] = "OmMq91dDWRoo6svoZ9pI3dPM0MXq7NaJ5qmV1pbgvr8=";

QString SettingName(StringSetting which);
QString SettingName(IntSetting which);
QString SettingName(BinarySetting which);
// For the command line: the setting called name (exact, case-sensitive).
std::optional<StringSetting> StringSettingByName(QStringView name);
std::optional<IntSetting> IntSettingByName(QStringView name);

// Readers answer the default when the value is absent or of the wrong type.
QString GetSetting(StringSetting which);
int GetSetting(IntSetting which);
// Absent answers an empty array.
QByteArray GetSetting(BinarySetting which);
bool HasSetting(StringSetting which);
bool HasSetting(IntSetting which);

// Writers answer false when the store could not be written; why (optional)
// then receives the reason in words ("No space left on device"), and the store
// is as it was.
bool WriteSetting(StringSetting which, const QString& value, QString* why = nullptr);
bool WriteSetting(IntSetting which, int value, QString* why = nullptr);
bool WriteSetting(BinarySetting which, const QByteArray& value);
// Back to the default.
bool RemoveSetting(StringSetting which, QString* why = nullptr);
bool RemoveSetting(IntSetting which, QString* why = nullptr);
// Absent afterwards (true when it was absent already).
bool RemoveSetting(BinarySetting which);

// Values the program keeps for itself beside the settings (the recent files,
// the window's geometry), by their key in the store ("Recent File List/File1").
// Written with the same care as the settings: one write for all the values,
// an invalid QVariant removing its key; false (why told) and the store as it
// was when it cannot be written.
QVariant GetStoredValue(const QString& key);
bool WriteStoredValues(const std::vector<std::pair<QString, QVariant>>& values, QString* why = nullptr);

// The file that holds the settings, for users who want to look.
QString SettingsFileName();

}  // namespace platform
