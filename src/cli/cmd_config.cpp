// tempex config: shows and sets the settings a user types in.

#include <QCommandLineParser>
#include <QTextStream>
#include <array>
#include <optional>

#include "app/settingcheck.h"
#include "commands.h"
#include "platform/settings.h"

namespace cli {
namespace {

using platform::StringSetting;

constexpr std::array kShown = {StringSetting::NOME, StringSetting::PATH, StringSetting::SERVER, StringSetting::MAILTO,
                               StringSetting::ATTENDANCE_URL};

void Help(QTextStream& out) {
  out << "Usage: tempex config [NAME [VALUE]]\n"
         "       tempex config --unset NAME\n\n"
         "Shows or sets the settings NOME, PATH, SERVER, MAILTO and ATTENDANCE_URL.\n"
         "Without arguments every one is shown as NAME=value. A value is checked\n"
         "before it is stored: ATTENDANCE_URL an http or https address with a host,\n"
         "PATH an existing folder (a leading ~ is your home folder), MAILTO a mail\n"
         "address.\n\n"
         "Options:\n"
         "  --unset NAME  go back to the default\n"
         "  -h, --help    show this help and exit\n\n"
         "Exit status: 0 when shown or stored, 1 when the settings could not be\n"
         "written, 2 on wrong usage or a refused value.\n";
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
  QCommandLineParser parser;
  const QCommandLineOption unsetOption(QStringLiteral("unset"), QString(), QStringLiteral("NAME"));
  const QCommandLineOption help(QStringList{"h", "help"});
  parser.addOptions({unsetOption, help});
  const bool parsed = parser.parse(QStringList{QStringLiteral("tempex config")} + args);
  if (parser.isSet(help)) {
    Help(out);
    return 0;
  }
  if (!parsed) {
    err << "tempex config: "
        << (parser.unknownOptionNames().isEmpty() ? RefusedArgument(parser, args) + " needs a setting's name"
                                                  : "unknown option " + RefusedArgument(parser, args))
        << "\n\n";
    Help(err);
    return 2;
  }
  if (args.isEmpty()) {
    for (const auto which : kShown)
      out << platform::SettingName(which) << '=' << Quoted(platform::GetSetting(which)) << '\n';
    return 0;
  }
  const bool unset = parser.isSet(unsetOption);
  const QStringList rest =
      unset ? QStringList{parser.value(unsetOption)} + parser.positionalArguments() : parser.positionalArguments();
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
  QString value;
  if (!unset) {
    const app::CheckedSetting checked = app::CheckSetting(*which, rest[1]);
    if (!checked.Ok()) {
      err << "tempex config: " << rest.first() << ": " << checked.why << "; nothing was stored\n";
      return 2;
    }
    value = checked.value;
  }
  QString why;
  const bool written = unset ? platform::RemoveSetting(*which, &why) : platform::WriteSetting(*which, value, &why);
  if (!written) {
    err << "tempex config: cannot write " << platform::SettingsFileName();
    if (!why.isEmpty()) err << ": " << why;
    err << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

int RunConfig(const QStringList& args) { return Run(args); }

}  // namespace cli
