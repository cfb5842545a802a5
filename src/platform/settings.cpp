#include "settings.h"

#include <QSettings>
#include <array>

namespace platform {
namespace {

constexpr char kOrganisation[] = "ZUNK";
constexpr char kApplication[] = "Tempex_ZUNK";
constexpr char kWorkspace[] = "Workspace";

struct StringDef {
  StringSetting which;
  const char* group;  // empty: directly under the application
  const char* name;
  const char* fallback;
};

// The update page defaults to a reserved name that never resolves: the program
// downloads and starts what it finds there, so it must be set on purpose.
constexpr std::array kStrings = {
    StringDef{StringSetting::NOME, kWorkspace, "NOME", ""},
    StringDef{StringSetting::PATH, kWorkspace, "PATH", ""},
    StringDef{StringSetting::SERVER, kWorkspace, "SERVER", ""},
    StringDef{StringSetting::MAILTO, kWorkspace, "MAILTO", ""},
    StringDef{StringSetting::ATTENDANCE_URL, kWorkspace, "ATTENDANCE_URL", kDefaultAttendanceUrl},
    StringDef{StringSetting::HTML_UpdatePage, "", "HTML_UpdatePage",
              "https://tempex.zunk.invalid/update.htm"},
    StringDef{StringSetting::InstallDir, "", "InstallDir", ""},
    // The public half of the project's update signing key.
    StringDef{StringSetting::UpdatePublicKey, "", "UpdatePublicKey", kDefaultUpdatePublicKey},
};

struct IntDef {
  IntSetting which;
  const char* group;
  const char* name;
  int fallback;
};

constexpr std::array kInts = {
    IntDef{IntSetting::ApplicationLook, kWorkspace, "ApplicationLook", 214},
    IntDef{IntSetting::GridColor, kWorkspace, "GridColor", 0xd8e9ec},  // red 236, green 233, blue 216
};

template <typename Table, typename Which>
const auto& Def(const Table& table, Which which) {
  for (const auto& d : table)
    if (d.which == which) return d;
  return table.front();  // unreachable: every enumerator has a row
}

QString Key(const char* group, const char* name) {
  return *group ? QString::fromLatin1(group) + '/' + QLatin1String(name) : QString::fromLatin1(name);
}

// QSettings honours XDG_CONFIG_HOME on Linux, and QSettings::setPath for tests.
QSettings Store() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
}

bool Written(QSettings& s) {
  s.sync();
  return s.status() == QSettings::NoError;
}

}  // namespace

QString SettingName(StringSetting which) { return QString::fromLatin1(Def(kStrings, which).name); }
QString SettingName(IntSetting which) { return QString::fromLatin1(Def(kInts, which).name); }
QString SettingName(BinarySetting) { return QStringLiteral("SETTING"); }

std::optional<StringSetting> StringSettingByName(QStringView name) {
  for (const auto& d : kStrings)
    if (name == QLatin1String(d.name)) return d.which;
  return std::nullopt;
}

QString GetSetting(StringSetting which) {
  const auto& d = Def(kStrings, which);
  const QVariant v = Store().value(Key(d.group, d.name));
  if (!v.isValid() || !v.canConvert<QString>()) return QString::fromLatin1(d.fallback);
  return v.toString();
}

bool HasSetting(StringSetting which) {
  const auto& d = Def(kStrings, which);
  return Store().contains(Key(d.group, d.name));
}

int GetSetting(IntSetting which) {
  const auto& d = Def(kInts, which);
  bool ok = false;
  const int value = Store().value(Key(d.group, d.name)).toInt(&ok);
  return ok ? value : d.fallback;
}

QByteArray GetSetting(BinarySetting) {
  const QVariant v = Store().value(Key(kWorkspace, "SETTING"));
  return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

bool WriteSetting(StringSetting which, const QString& value) {
  const auto& d = Def(kStrings, which);
  QSettings s = Store();
  s.setValue(Key(d.group, d.name), value);
  return Written(s);
}

bool WriteSetting(IntSetting which, int value) {
  const auto& d = Def(kInts, which);
  QSettings s = Store();
  s.setValue(Key(d.group, d.name), value);
  return Written(s);
}

bool WriteSetting(BinarySetting, const QByteArray& value) {
  QSettings s = Store();
  s.setValue(Key(kWorkspace, "SETTING"), value);
  return Written(s);
}

bool RemoveSetting(StringSetting which) {
  const auto& d = Def(kStrings, which);
  QSettings s = Store();
  s.remove(Key(d.group, d.name));
  return Written(s);
}

QString SettingsFileName() { return Store().fileName(); }

}  // namespace platform
