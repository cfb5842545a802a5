#include "settings.h"

#include <sys/resource.h>
#include <sys/statvfs.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <array>
#include <cerrno>

#include "platform/atomicfile.h"
#include "platform/errortext.h"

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
    StringDef{StringSetting::HTML_UpdatePage, "", "HTML_UpdatePage", "https://tempex.zunk.invalid/update.htm"},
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
    IntDef{IntSetting::HTTP_MaxBody, "", "HTTP_MaxBody", 16 * 1024 * 1024},
    IntDef{IntSetting::HistoryVersions, kWorkspace, "HistoryVersions", 100},
    IntDef{IntSetting::HistoryDays, kWorkspace, "HistoryDays", 90},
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
QSettings Store() { return QSettings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication); }

// QSettings saves through QSaveFile, whose commit renames a file whose last
// buffered write failed at close: on a full disk the settings would be emptied
// and the write reported good. So the store is written only with room to spare,
// and read back after: a file that lost what was written is put back as it was.
constexpr qint64 kHeadroom = 64 * 1024;

bool Fail(QString* why, int error) {
  if (why) *why = ErrnoWords(error);
  return false;
}

bool RoomFor(const QString& file, qint64 bytes, QString* why) {
  struct statvfs fs {};
  const QByteArray dir = QFile::encodeName(QFileInfo(file).absolutePath());
  if (::statvfs(dir.constData(), &fs) == 0 && qint64(fs.f_bavail) * qint64(fs.f_frsize) < bytes)
    return Fail(why, ENOSPC);
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && qint64(limit.rlim_cur) < bytes)
    return Fail(why, EFBIG);
  return true;
}

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes one change to the store and writes it. leaf: the value's own name, which
// must start a line of the file afterwards (null for a removal).
template <typename Change>
bool Changed(const char* leaf, QString* why, Change&& change) {
  QSettings s = Store();
  const QString path = s.fileName();
  QDir().mkpath(QFileInfo(path).absolutePath());
  const QByteArray before = FileBytes(path);
  if (!RoomFor(path, before.size() + kHeadroom, why)) return false;
  change(s);
  s.sync();
  if (s.status() != QSettings::NoError) {
    if (why) *why = QStringLiteral("the settings file cannot be written");
    return false;
  }
  if (!leaf) return true;
  const QByteArray after = FileBytes(path);
  const QByteArray line = QByteArray(leaf) + '=';
  if (after.startsWith(line) || after.contains('\n' + line)) return true;
  WriteFileAtomically(path, before);
  return Fail(why, ENOSPC);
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

std::optional<IntSetting> IntSettingByName(QStringView name) {
  for (const auto& d : kInts)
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

bool HasSetting(IntSetting which) {
  const auto& d = Def(kInts, which);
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

bool WriteSetting(StringSetting which, const QString& value, QString* why) {
  const auto& d = Def(kStrings, which);
  return Changed(d.name, why, [&](QSettings& s) { s.setValue(Key(d.group, d.name), value); });
}

bool WriteSetting(IntSetting which, int value, QString* why) {
  const auto& d = Def(kInts, which);
  return Changed(d.name, why, [&](QSettings& s) { s.setValue(Key(d.group, d.name), value); });
}

bool WriteSetting(BinarySetting, const QByteArray& value) {
  return Changed("SETTING", nullptr, [&](QSettings& s) { s.setValue(Key(kWorkspace, "SETTING"), value); });
}

bool RemoveSetting(StringSetting which, QString* why) {
  const auto& d = Def(kStrings, which);
  return Changed(nullptr, why, [&](QSettings& s) { s.remove(Key(d.group, d.name)); });
}

bool RemoveSetting(IntSetting which, QString* why) {
  const auto& d = Def(kInts, which);
  return Changed(nullptr, why, [&](QSettings& s) { s.remove(Key(d.group, d.name)); });
}

QVariant GetStoredValue(const QString& key) { return Store().value(key); }

bool WriteStoredValues(const std::vector<std::pair<QString, QVariant>>& values, QString* why) {
  // The check after the write looks for the first value written.
  QByteArray leaf;
  for (const auto& [key, value] : values) {
    if (value.isValid()) {
      leaf = key.section(QLatin1Char('/'), -1).toUtf8();
      break;
    }
  }
  return Changed(leaf.isEmpty() ? nullptr : leaf.constData(), why, [&](QSettings& s) {
    for (const auto& [key, value] : values) {
      if (value.isValid())
        s.setValue(key, value);
      else
        s.remove(key);
    }
  });
}

bool RemoveSetting(BinarySetting) {
  if (!Store().contains(Key(kWorkspace, "SETTING"))) return true;
  return Changed(nullptr, nullptr, [&](QSettings& s) { s.remove(Key(kWorkspace, "SETTING")); });
}

QString SettingsFileName() { return Store().fileName(); }

}  // namespace platform
