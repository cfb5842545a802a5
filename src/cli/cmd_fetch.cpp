// tempex fetch: logs into the attendance server with the stored name and password
// and saves a month's page, for `tempex import` to read.

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include "app/password.h"
#include "app/webfetch.h"
#include "commands.h"
#include "import/webpage.h"
#include "model/ctempex.h"
#include "net/httpclient.h"
#include "platform/errortext.h"
#include "platform/keyring.h"
#include "platform/protect.h"
#include "platform/secret.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace cli {
namespace {

// Printed after every usage error as well as at the head of the help.
constexpr char kUsage[] = "Usage: tempex fetch YYYY-MM [-o PAGE] [--giust] [--force]\n";

void Help(QTextStream& out) {
  out << kUsage
      << "\n"
         "Logs into the attendance server as NOME with the password stored by\n"
         "'tempex password' and saves the month's time-card page.\n\n"
         "Options:\n"
         "  -o, --output PAGE  where to save the page (default: YYYY_MM.htm, or\n"
         "                     YYYY_MM_giust.htm with --giust, in the current folder)\n"
         "  --giust            save the justification page instead of the time card\n"
         "  --force            replace PAGE when it exists\n"
         "  -h, --help         show this help and exit\n\n"
         "The page arrives in a private file beside PAGE and is renamed to PAGE only\n"
         "when complete. An incomplete time-card page is kept under that file's name.\n\n"
         "Exit status: 0 when the page was saved, 1 when it was not, 2 on wrong usage.\n";
}

// The parsed command line; year and month are set only once the month argument has matched and
// passed the range check.
struct Options {
  int year = 0;
  int month = 0;
  QString output;
  bool giust = false;
  bool force = false;
};

// Null text when the arguments are fine, else what is wrong with them; help is
// set for -h and --help.
QString Parse(const QStringList& args, Options& o, bool& help) {
  QCommandLineParser parser;
  const QCommandLineOption output(QStringList{"o", "output"}, QString(), QStringLiteral("PAGE"));
  const QCommandLineOption giust(QStringLiteral("giust"));
  const QCommandLineOption force(QStringLiteral("force"));
  const QCommandLineOption helpOption(QStringList{"h", "help"});
  parser.addOptions({output, giust, force, helpOption});
  // The program name is put first because the parser skips the first element.
  const bool parsed = parser.parse(QStringList{QStringLiteral("tempex fetch")} + args);
  // Help wins over whatever else is on the line.
  help = parser.isSet(helpOption);
  if (help) return {};
  if (!parsed) {
    const QString refused = RefusedArgument(parser, args);
    // A failed parse is either an unknown option or -o given without its value, which is the only
    // option here taking one.
    return parser.unknownOptionNames().isEmpty() ? QStringLiteral("%1 needs a file name").arg(refused)
                                                 : QStringLiteral("unknown option %1").arg(refused);
  }
  const QStringList months = parser.positionalArguments();
  if (months.isEmpty()) return QStringLiteral("which month? (YYYY-MM)");
  if (months.size() > 1) return QStringLiteral("one month only");
  // Exactly four digits, a dash and two digits: "2024-3" is refused and "2024-03" passes.
  static const QRegularExpression kMonth(QStringLiteral("^(\\d{4})-(\\d{2})$"));
  const auto m = kMonth.match(months.first());
  if (!m.hasMatch()) return QStringLiteral("month %1 is not YYYY-MM").arg(months.first());
  // The captures are digits only, so toInt cannot fail. "2024-13" matches the pattern but is
  // stopped by the range check below.
  o.year = m.captured(1).toInt();
  o.month = m.captured(2).toInt();
  // The form carries the year as two digits after 2000.
  if (o.month < 1 || o.month > 12 || o.year < 2000 || o.year > 2099)
    return QStringLiteral("month %1 is outside 2000-01 .. 2099-12").arg(months.first());
  o.giust = parser.isSet(giust);
  o.force = parser.isSet(force);
  o.output = parser.value(output);
  // An explicitly empty -o is refused rather than silently falling back to the default name.
  if (parser.isSet(output) && o.output.isEmpty()) return QStringLiteral("-o needs a file name");
  // For example, 2024-03 gives "2024_03.htm", or "2024_03_giust.htm" with --giust. The name is
  // relative, so it lands in the current folder.
  if (o.output.isEmpty()) o.output = QString::asprintf("%d_%02d%s.htm", o.year, o.month, o.giust ? "_giust" : "");
  return {};
}

int Run(const QStringList& args) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  Options o;
  bool help = false;
  const QString why = Parse(args, o, help);
  if (help) {
    Help(out);
    return 0;
  }
  if (!why.isNull()) {
    err << "tempex fetch: " << why << '\n' << kUsage;
    return 2;
  }
  // The existing target is refused before any network traffic. The same condition is tested again
  // after a failed commit, to word that error.
  if (!o.force && QFileInfo::exists(o.output)) {
    err << "tempex fetch: " << o.output << " exists (use --force to replace it)\n";
    return 1;
  }
  const QString nome = platform::GetSetting(platform::StringSetting::NOME);
  // WebLoginName derives the login from NOME; an empty result means no usable name is set.
  if (WebLoginName(nome).isEmpty()) {
    err << "tempex fetch: Impostazioni per il login non definite\n"
           "set the name first with: tempex config NOME \"SURNAME NAME\"\n";
    return 1;
  }

  const std::unique_ptr<platform::Keyring> keyring = platform::DesktopKeyring();
  // LoadPassword reports both the password text and where it was found.
  StoredPassword password = LoadPassword(nome, *keyring);
  // Any place other than the keyring, including no password at all, needs the protection key. If
  // ProtectKeyProblem reports a problem, the text is wiped before returning 1.
  if (password.place != PasswordPlace::Keyring) {
    if (const QString problem = platform::ProtectKeyProblem(); !problem.isEmpty()) {
      platform::WipeString(password.text);
      err << "tempex fetch: " << problem << '\n';
      return 1;
    }
  }
  // Without a stored password the fetch still goes ahead with an empty password; this is only a
  // warning.
  if (password.place == PasswordPlace::None)
    err << "tempex fetch: no password stored for " << nome << " (tempex password); trying without\n";
  model::CTempex month;
  platform::ConsoleUi ui(QStringLiteral("tempex fetch"));
  // The page arrives in a private file beside its target and takes the target's
  // name only when it is complete: a kill, a full disk or a cut reply never
  // leaves a half page under the user's name.
  CWebPageFile page(o.output);
  // The page is written through the temporary file object. checkComplete asks FetchMonthPage to
  // verify the page, which is what can produce the Incomplete result.
  const app::PageFetch f = app::FetchMonthPage(WebLoginName(nome), password.text, o.month, o.year,
                                               o.giust ? WebService::Justification : WebService::TimeCard, page, month,
                                               ui, /*checkComplete=*/true);
  // Only after a successful fetch may PasswordAccepted move the password into the keyring; the
  // move is reported when it returns true.
  if (f.result == app::PageFetch::Result::Fetched && PasswordAccepted(password, nome, *keyring))
    err << "tempex fetch: the password moved to " << DescribePlace(PasswordPlace::Keyring) << '\n';
  // The password is wiped right after its last use and before any exit in the switch.
  platform::WipeString(password.text);
  using Result = app::PageFetch::Result;
  // Every result except Fetched reports and exits 1; only Fetched falls through to the commit.
  switch (f.result) {
    case Result::Fetched: break;
    case Result::CannotWrite: err << "tempex fetch: cannot save " << o.output << ": " << f.why << '\n'; return 1;
    case Result::Failed: err << "tempex fetch: " << f.why << '\n'; return 1;
    case Result::Refused:
      err << "tempex fetch: " << net::AttendanceScriptAddress() << " answered status " << f.status << '\n';
      return 1;
    case Result::NoReply:
      err << "tempex fetch: no page from " << net::AttendanceScriptAddress() << ": " << platform::DescribeError(f.error)
          << '\n';
      return 1;
    case Result::NoTempFile:
      err << "tempex fetch: cannot save " << o.output << ": no temporary file could be made beside it\n";
      return 1;
    case Result::ErrorPage:
      err << "tempex fetch: Errore di impostazione nei dati: the server refused the name, the "
             "password or the month\n";
      return 1;
    case Result::Incomplete: {
      // Keep preserves the temporary file for inspection and returns the name it is kept under.
      const QString kept = page.Keep();
      err << "tempex fetch: the page from " << net::AttendanceScriptAddress()
          << " is incomplete; nothing was replaced, the page is kept as " << kept << " for inspection\n";
      return 1;
    }
  }
  // Commit gives the temporary file the target's name, replacing an existing file only with
  // --force. If that fails because the target exists, the reason is replaced by the --force hint.
  if (QString why; !page.Commit(o.force, &why)) {
    if (!o.force && QFileInfo::exists(o.output)) why = QStringLiteral("exists (use --force to replace it)");
    err << "tempex fetch: cannot save " << o.output << ": " << why << '\n';
    return 1;
  }
  err << "tempex fetch: saved " << o.output << '\n';
  return 0;
}

}  // namespace

// The public entry point forwards to the file-local Run.
int RunFetch(const QStringList& args) { return Run(args); }

}  // namespace cli
