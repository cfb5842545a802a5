// tempex config: shows and sets the settings a user types in.

#include <QTextStream>
#include <algorithm>
#include <array>
#include <optional>

#include "commands.h"
#include "platform/settings.h"

namespace cli {
namespace {

using platform::StringSetting;

constexpr std::array kShown = {StringSetting::NOME, StringSetting::PATH, StringSetting::SERVER,
                               StringSetting::MAILTO, StringSetting::ATTENDANCE_URL};

void Help(QTextStream& out) {
  out << "Usage: tempex config [NAME [VALUE]]\n"
         "       tempex config --unset NAME\n\n"
         "Shows or sets the settings NOME, PATH, SERVER, MAILTO and ATTENDANCE_URL.\n"
         "Without arguments every one is shown as NAME=value.\n\n"
         "Options:\n"
         "  --unset NAME  go back to the default\n"
         "  -h, --help    show this help and exit\n";
}

// Control characters are shown escaped, so a value cannot fake a line.
QString Quoted(const QString& value) {
  QString out;
  for (const QChar c : value) {
    if (c == '\\')
      out += QStringLiteral("\\\\");
    else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
      out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar('0'));
    else
      out += c;
  }
  return out;
}

std::optional<StringSetting> Shown(const QString& name) {
  const auto which = platform::StringSettingByName(name);
  for (const auto s : kShown)
    if (which == s) return which;
  return std::nullopt;
}

int Run(const QStringList& args) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  if (args.contains("-h") || args.contains("--help")) {
    Help(out);
    return 0;
  }
  if (args.isEmpty()) {
    for (const auto which : kShown)
      out << platform::SettingName(which) << '=' << Quoted(platform::GetSetting(which)) << '\n';
    return 0;
  }
  const bool unset = args.first() == "--unset";
  const QStringList rest = unset ? args.mid(1) : args;
  if (rest.isEmpty() || rest.size() > (unset ? 1 : 2)) {
    Help(err);
    return 2;
  }
  const auto which = Shown(rest.first());
  if (!which) {
    err << "tempex config: unknown setting '" << Quoted(rest.first())
        << "' (NOME, PATH, SERVER, MAILTO, ATTENDANCE_URL)\n";
    return 2;
  }
  if (!unset && rest.size() == 1) {
    out << Quoted(platform::GetSetting(*which)) << '\n';
    return 0;
  }
  if (!unset && std::any_of(rest[1].cbegin(), rest[1].cend(),
                            [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; })) {
    err << "tempex config: " << rest.first() << ": the value holds a control character\n";
    return 2;
  }
  const bool written = unset ? platform::RemoveSetting(*which) : platform::WriteSetting(*which, rest[1]);
  if (!written) {
    err << "tempex config: cannot write " << platform::SettingsFileName() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

int RunConfig(const QStringList& args) { return Run(args); }

}  // namespace cli
