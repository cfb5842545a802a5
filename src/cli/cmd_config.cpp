// tempex config: shows and sets the settings a user types in.

#include <QCommandLineParser>
#include <QTextStream>
#include <array>
#include <optional>
#include <variant>

#include "app/settingcheck.h"
#include "commands.h"
#include "platform/settings.h"

namespace cli {
namespace {

using platform::IntSetting;
using platform::StringSetting;

// Every setting a user may type, in the order of the settings page; SETTING,
// the protected password, is stored by `tempex password` alone.
using Setting = std::variant<StringSetting, IntSetting>;
// The size 13 must match the number of entries. This order is the order of the full NAME=value
// listing and of the names offered when a setting is unknown.
constexpr std::array<Setting, 13> kShown = {
    StringSetting::NOME,           StringSetting::PATH,
    StringSetting::SERVER,         StringSetting::MAILTO,
    StringSetting::ATTENDANCE_URL, IntSetting::ApplicationLook,
    IntSetting::GridColor,         StringSetting::HTML_UpdatePage,
    StringSetting::InstallDir,     StringSetting::UpdatePublicKey,
    IntSetting::HTTP_MaxBody,      IntSetting::HistoryVersions,
    IntSetting::HistoryDays,
};

// std::visit calls the SettingName overload for whichever enum the variant holds, so string and
// integer settings are named the same way.
QString Name(const Setting& s) {
  return std::visit([](auto which) { return platform::SettingName(which); }, s);
}

// Every shown name joined with commas, as listed in the unknown-setting error.
QString Names() {
  QStringList names;
  for (const Setting& s : kShown) names << Name(s);
  return names.join(QStringLiteral(", "));
}

void Help(QTextStream& out) {
  out << "Usage: tempex config [NAME [VALUE]]\n"
         "       tempex config --unset NAME\n\n"
         "Shows or sets the settings the window and the commands share:\n"
         "  NOME             your name as the attendance server knows it, surname first\n"
         "  PATH             folder of the month files (empty: the current folder)\n"
         "  SERVER           the mail server, HOST or HOST:PORT (port 25 when none is given)\n"
         "  MAILTO           your supervisor's mail address\n"
         "  ATTENDANCE_URL   the attendance server, an http or https address with a host\n"
         "  ApplicationLook  the window's look, 210 to 218\n"
         "  GridColor        the grid's colour, 0xBBGGRR (decimal, or 0x and hex digits)\n"
         "  HTML_UpdatePage  the update page, an http or https address with a host\n"
         "  InstallDir       the folder that holds tempex_zunk, for the update\n"
         "  UpdatePublicKey  the key an updater's signature must hold under (base64)\n"
         "  HTTP_MaxBody     the largest reply body taken from a web server, in bytes\n"
         "                   (at least 4096)\n"
         "  HistoryVersions  a month file's history keeps at least its newest this many\n"
         "                   versions (1 to 100000, default 100)\n"
         "  HistoryDays      ... and every version of the last this many days (0 to 36500,\n"
         "                   default 90)\n"
         "Without arguments every one is shown as NAME=value; with NAME alone, its value.\n"
         "A value is checked before it is stored, as the Preferences window checks it:\n"
         "PATH must be an existing folder (a leading ~ is your home folder; it is stored\n"
         "as a full path) and MAILTO a mail address. The password is stored with\n"
         "'tempex password', never here.\n\n"
         "Options:\n"
         "  --unset NAME  go back to the default\n"
         "  -h, --help    show this help and exit\n\n"
         "Exit status: 0 when shown or stored, 1 when the settings could not be\n"
         "written, 2 on wrong usage or a refused value.\n";
}

// Control characters are shown escaped, so a value cannot fake a line.
QString Quoted(const QString& value) {
  // For example, a value holding a newline prints as "\x0a" on the same line. A backslash is
  // doubled, so a value that literally contains the text "\x0a" prints as "\\x0a" and cannot be
  // taken for an escaped control character.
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

QString Value(const Setting& s) {
  // String values go through Quoted. Integers print in decimal, so a GridColor typed as 0x hex
  // digits is shown as its decimal number.
  if (const auto* text = std::get_if<StringSetting>(&s)) return Quoted(platform::GetSetting(*text));
  return QString::number(platform::GetSetting(std::get<IntSetting>(s)));
}

// Exact, case-sensitive lookup among the shown settings; SETTING is not among them, so it yields
// nullopt.
std::optional<Setting> Shown(const QString& name) {
  for (const Setting& s : kShown)
    if (Name(s) == name) return s;
  return std::nullopt;
}

int Run(const QStringList& args) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  QCommandLineParser parser;
  const QCommandLineOption unsetOption(QStringLiteral("unset"), QString(), QStringLiteral("NAME"));
  const QCommandLineOption help(QStringList{"h", "help"});
  parser.addOptions({unsetOption, help});
  // The parse result is kept but acted on only after the help check, so -h wins even beside a bad
  // argument.
  const bool parsed = parser.parse(QStringList{QStringLiteral("tempex config")} + args);
  if (parser.isSet(help)) {
    Help(out);
    return 0;
  }
  if (!parsed) {
    // Parsing fails either on an unknown option or on an option missing its value. --unset is the
    // only option taking a value, so an empty unknownOptionNames means --unset came without a
    // name.
    err << "tempex config: "
        << (parser.unknownOptionNames().isEmpty() ? RefusedArgument(parser, args) + " needs a setting's name"
                                                  : "unknown option " + RefusedArgument(parser, args))
        << "\n\n";
    Help(err);
    return 2;
  }
  // No arguments at all lists every shown setting as NAME=value.
  if (args.isEmpty()) {
    for (const Setting& s : kShown) out << Name(s) << '=' << Value(s) << '\n';
    return 0;
  }
  const bool unset = parser.isSet(unsetOption);
  // With --unset, its value becomes the name and any positional argument follows it. "--unset
  // NAME" therefore gives one element, and anything extra makes the list too long; without --unset
  // the list is NAME or NAME VALUE.
  const QStringList rest =
      unset ? QStringList{parser.value(unsetOption)} + parser.positionalArguments() : parser.positionalArguments();
  if (rest.isEmpty() || rest.size() > (unset ? 1 : 2)) {
    Help(err);
    return 2;
  }
  const auto which = Shown(rest.first());
  if (!which) {
    err << "tempex config: ";
    // The password setting gets a pointer to `tempex password` instead of the generic
    // unknown-setting message.
    if (rest.first() == platform::SettingName(platform::BinarySetting::SETTING))
      err << "SETTING holds the protected password; store it with: tempex password\n";
    else
      err << "unknown setting '" << Quoted(rest.first()) << "' (" << Names() << ")\n";
    return 2;
  }
  // NAME alone prints just the value, without the NAME= prefix used by the full listing.
  if (!unset && rest.size() == 1) {
    out << Value(*which) << '\n';
    return 0;
  }
  QString why;
  bool written = false;
  if (unset) {
    // RemoveSetting is chosen per enum through std::visit, like the other overloaded calls here.
    written = std::visit([&](auto s) { return platform::RemoveSetting(s, &why); }, *which);
  } else {
    // CheckSetting validates the typed text first; a refused value exits 2 before anything is
    // written. Only the checked value or number is stored, not the raw text.
    const app::CheckedSetting checked = std::visit([&](auto s) { return app::CheckSetting(s, rest[1]); }, *which);
    if (!checked.Ok()) {
      err << "tempex config: " << rest.first() << ": " << checked.why << "; nothing was stored\n";
      return 2;
    }
    // The variant decides whether the checked string or the checked number is written.
    if (const auto* text = std::get_if<StringSetting>(&*which))
      written = platform::WriteSetting(*text, checked.value, &why);
    else
      written = platform::WriteSetting(std::get<IntSetting>(*which), checked.number, &why);
  }
  // A failed write or removal exits 1, naming the settings file and adding the reason when one was
  // given.
  if (!written) {
    err << "tempex config: cannot write " << platform::SettingsFileName();
    if (!why.isEmpty()) err << ": " << why;
    err << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

// The public entry point forwards to the file-local Run.
int RunConfig(const QStringList& args) { return Run(args); }

}  // namespace cli
