/*
 * Checks a typed setting before it is stored and gives back either the value to store or the
 * reason it was refused. String settings with a control character are refused first; each setting
 * then gets its own check, and the value kept is the trimmed or absolute form. Number settings are
 * parsed, in hex only for GridColor, and checked against a range. An accepted number carries both
 * the int and its decimal text.
 */
#include "app/settingcheck.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <limits>

namespace app {
namespace {

using platform::IntSetting;
using platform::StringSetting;

// The ApplicationLook values accepted, both ends included.
constexpr int kLookFirst = 210;
constexpr int kLookLast = 218;
// The smallest HTTP_MaxBody accepted, in bytes.
constexpr int kSmallestBody = 4096;
constexpr int kMostHistoryVersions = 100000;
constexpr int kMostHistoryDays = 36500;
// A public key decodes to exactly this many bytes.
constexpr qsizetype kPublicKeyBytes = 32;

// A refusal has no value and number 0, with only the reason set.
CheckedSetting Refused(QString why) { return CheckedSetting{{}, 0, std::move(why)}; }
CheckedSetting Taken(QString value) { return CheckedSetting{std::move(value), 0, {}}; }

// Any character below 0x20 counts, tab and newline included, as well as 0x7f.
bool HasControlCharacter(const QString& text) {
  return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

CheckedSetting WebAddress(const QString& typed, const char* example) {
  const QString text = typed.trimmed();
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
    return Refused(QCoreApplication::translate("app::Settings", "not an http or https address with a host (like %1)")
                       .arg(QLatin1String(example)));
  return Taken(text);
}

// A leading ~ is the home folder, as the shell would have it.
QString Expanded(const QString& typed) {
  // "~" gives the home folder and "~/x" gives home + "/x". "~user" is left as typed.
  if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/"))) return QDir::homePath() + typed.mid(1);
  return typed;
}

CheckedSetting Folder(const QString& typed, const char* requiredFile) {
  const QString path = Expanded(typed);
  // An empty path is taken as empty, with no folder check.
  if (path.isEmpty()) return Taken(path);
  const QFileInfo info(path);
  if (!info.isDir())
    return Refused(info.exists() ? QStringLiteral("%1 is not a folder").arg(path)
                                 : QCoreApplication::translate("app::Settings", "no folder %1").arg(path));
  if (requiredFile && !QFileInfo(QDir(path).filePath(QLatin1String(requiredFile))).isFile())
    return Refused(
        QCoreApplication::translate("app::Settings", "%1 does not hold %2").arg(path, QLatin1String(requiredFile)));
  // An accepted folder is stored in absolute form.
  return Taken(info.absoluteFilePath());
}

}  // namespace

CheckedSetting CheckSetting(StringSetting which, const QString& typed) {
  if (HasControlCharacter(typed))
    return Refused(QCoreApplication::translate("app::Settings", "the value holds a control character"));
  switch (which) {
    case StringSetting::ATTENDANCE_URL: return WebAddress(typed, "http://cartellino");
    case StringSetting::HTML_UpdatePage: return WebAddress(typed, "https://updates.example.org/tempex/update.htm");
    case StringSetting::PATH: return Folder(typed, nullptr);
    case StringSetting::InstallDir: return Folder(typed, platform::kInstalledProgramFile);
    case StringSetting::MAILTO: {
      // Exactly one @, with no whitespace, angle brackets, commas, semicolons or quotes on either
      // side. An empty text is taken as empty.
      static const QRegularExpression kAddress(QStringLiteral("^[^@\\s<>,;\"]+@[^@\\s<>,;\"]+$"));
      const QString text = typed.trimmed();
      if (!text.isEmpty() && !kAddress.match(text).hasMatch())
        return Refused(QCoreApplication::translate("app::Settings", "not a mail address (like name@example.org)"));
      return Taken(text);
    }
    case StringSetting::UpdatePublicKey: {
      const QString text = typed.trimmed();
      // Padded, as the update reads it (libsodium's original variant).
      const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
      // The length check refuses unpadded text. 32 bytes encode as 44 characters ending in one
      // '='.
      if (text.size() % 4 != 0 || !decoded || decoded.decoded.size() != kPublicKeyBytes)
        return Refused(QCoreApplication::translate(
            "app::Settings", "not the base64 text of a 32-byte public key (as tempex-sign public prints it)"));
      return Taken(text);
    }
    // These are taken exactly as typed, untrimmed, once the control-character check has passed.
    case StringSetting::NOME:
    case StringSetting::SERVER: break;
  }
  return Taken(typed);
}

CheckedSetting CheckSetting(IntSetting which, const QString& typed) {
  const QString text = typed.trimmed();
  bool ok = false;
  // The 0x prefix is read as hex only for GridColor. "0xd8e9ec" gives 14215660, and that decimal
  // text is what gets stored.
  const bool hex = which == IntSetting::GridColor && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
  // Parsed as a 64-bit value, so a number past the int range is caught by the checks below before
  // the cast.
  const qlonglong n = hex ? text.mid(2).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
  CheckedSetting result;
  switch (which) {
    case IntSetting::ApplicationLook:
      if (!ok || n < kLookFirst || n > kLookLast)
        return Refused(
            QCoreApplication::translate("app::Settings", "not a look from %1 to %2").arg(kLookFirst).arg(kLookLast));
      break;
    case IntSetting::GridColor:
      if (!ok || n < 0 || n > 0xffffff)
        return Refused(QCoreApplication::translate("app::Settings", "not a colour 0xBBGGRR (like 0xd8e9ec)"));
      break;
    case IntSetting::HTTP_MaxBody:
      if (!ok || n < kSmallestBody || n > std::numeric_limits<int>::max())
        return Refused(QCoreApplication::translate("app::Settings", "not a number of bytes from %1 to %2")
                           .arg(kSmallestBody)
                           .arg(std::numeric_limits<int>::max()));
      break;
    case IntSetting::HistoryVersions:
      if (!ok || n < 1 || n > kMostHistoryVersions)
        return Refused(QStringLiteral("not a number of versions from 1 to %1").arg(kMostHistoryVersions));
      break;
    case IntSetting::HistoryDays:
      if (!ok || n < 0 || n > kMostHistoryDays)
        return Refused(QStringLiteral("not a number of days from 0 to %1").arg(kMostHistoryDays));
      break;
  }
  // Every case above either refuses or leaves n in the int range. The value is stored as decimal
  // text, so " 0300 " becomes "300".
  result.number = int(n);
  result.value = QString::number(n);
  return result;
}

}  // namespace app
