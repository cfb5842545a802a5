#include "app/settingcheck.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace app {

namespace {

CheckedSetting Refused(QString why) { return CheckedSetting{{}, 0, std::move(why)}; }
CheckedSetting Taken(QString value) { return CheckedSetting{std::move(value), 0, {}}; }

}  // namespace

CheckedSetting CheckSetting(platform::StringSetting which, const QString& typed) {
  using platform::StringSetting;
  if (std::any_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }))
    return Refused(QStringLiteral("the value holds a control character"));
  switch (which) {
    case StringSetting::ATTENDANCE_URL: {
      const QUrl url(typed.trimmed(), QUrl::StrictMode);
      const QString scheme = url.scheme().toLower();
      if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        return Refused(QStringLiteral("not an http or https address with a host (like http://cartellino)"));
      return Taken(typed.trimmed());
    }
    case StringSetting::PATH: {
      QString path = typed;
      if (path == "~" || path.startsWith("~/")) path = QDir::homePath() + path.mid(1);
      if (path.isEmpty()) return Taken(path);  // the current folder
      const QFileInfo info(path);
      if (!info.isDir())
        return Refused(info.exists() ? QStringLiteral("%1 is not a folder").arg(path)
                                     : QStringLiteral("no folder %1").arg(path));
      return Taken(info.absoluteFilePath());
    }
    case StringSetting::MAILTO: {
      static const QRegularExpression kAddress(QStringLiteral("^[^@\\s<>,;\"]+@[^@\\s<>,;\"]+$"));
      if (!typed.isEmpty() && !kAddress.match(typed.trimmed()).hasMatch())
        return Refused(QStringLiteral("not a mail address (like name@example.org)"));
      return Taken(typed.trimmed());
    }
    default: return Taken(typed);
  }
}

}  // namespace app
