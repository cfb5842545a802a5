// tempex fetch: logs into the attendance server with the stored name and password
// and saves a month's page, for `tempex import` to read.

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <system_error>

#include "app/password.h"
#include "commands.h"
#include "import/htmlreader.h"
#include "import/webpage.h"
#include "model/ctempex.h"
#include "net/httpclient.h"
#include "platform/errortext.h"
#include "platform/lasterror.h"
#include "platform/protect.h"
#include "platform/secret.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace cli {
namespace {

void Help(QTextStream& out) {
  out << "Usage: tempex fetch YYYY-MM [-o PAGE] [--giust] [--force]\n\n"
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

struct Options {
  int year = 0;
  int month = 0;
  QString output;
  bool giust = false;
  bool force = false;
};

// Null text when the arguments are fine, else what is wrong with them.
QString Parse(const QStringList& args, Options& o) {
  static const QRegularExpression kMonth(QStringLiteral("^(\\d{4})-(\\d{2})$"));
  QString monthText;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == "-o" || a == "--output") {
      if (i + 1 >= args.size()) return QStringLiteral("%1 needs a file name").arg(a);
      o.output = args[++i];
    } else if (a.startsWith("--output=")) {
      o.output = a.mid(9);
    } else if (a == "--giust") {
      o.giust = true;
    } else if (a == "--force") {
      o.force = true;
    } else if (a.startsWith('-') && a.size() > 1) {
      return QStringLiteral("unknown option %1").arg(a);
    } else if (monthText.isNull()) {
      monthText = a;
    } else {
      return QStringLiteral("one month only");
    }
  }
  if (monthText.isNull()) return QStringLiteral("which month? (YYYY-MM)");
  const auto m = kMonth.match(monthText);
  if (!m.hasMatch()) return QStringLiteral("month %1 is not YYYY-MM").arg(monthText);
  o.year = m.captured(1).toInt();
  o.month = m.captured(2).toInt();
  // The form carries the year as two digits after 2000.
  if (o.month < 1 || o.month > 12 || o.year < 2000 || o.year > 2099)
    return QStringLiteral("month %1 is outside 2000-01 .. 2099-12").arg(monthText);
  if (o.output.isEmpty() && args.contains("-o")) return QStringLiteral("-o needs a file name");
  if (o.output.isEmpty())
    o.output = QString::asprintf("%d_%02d%s.htm", o.year, o.month, o.giust ? "_giust" : "");
  return {};
}

// A time-card page that the reader cannot read to its last day was cut short on
// the way (a reply without a length ends where the connection broke).
bool CompletePage(const QString& path) {
  model::CTempex scratch;
  platform::ScriptedUi quiet;
  try {
    return importer::ReadHtml(scratch, path, quiet);
  } catch (const std::exception&) {
    return false;
  }
}

int Run(const QStringList& args) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  if (args.contains("-h") || args.contains("--help")) {
    Help(out);
    return 0;
  }
  Options o;
  if (const QString why = Parse(args, o); !why.isNull()) {
    err << "tempex fetch: " << why << "\nUsage: tempex fetch YYYY-MM [-o PAGE] [--giust] [--force]\n";
    return 2;
  }
  if (!o.force && QFileInfo::exists(o.output)) {
    err << "tempex fetch: " << o.output << " exists (use --force to replace it)\n";
    return 1;
  }
  const QString nome = platform::GetSetting(platform::StringSetting::NOME);
  if (WebLoginName(nome).isEmpty()) {
    err << "tempex fetch: Impostazioni per il login non definite\n"
           "set the name first with: tempex config NOME \"SURNAME NAME\"\n";
    return 1;
  }

  if (const QString problem = platform::ProtectKeyProblem(); !problem.isEmpty()) {
    err << "tempex fetch: " << problem << '\n';
    return 1;
  }
  QString password = LoadPassword(nome);
  if (password.isEmpty())
    err << "tempex fetch: no password stored for " << nome << " (tempex password); trying without\n";
  model::CTempex month;
  platform::ConsoleUi ui(QStringLiteral("tempex fetch"));
  // The page arrives in a private file beside its target and takes the target's
  // name only when it is complete: a kill, a full disk or a cut reply never
  // leaves a half page under the user's name.
  CWebPageFile page(o.output);
  int fetched = 0;
  int status = 0;
  try {
    fetched = GetWebPage(password, page, month, WebLoginName(nome), o.month, o.year, ui,
                         o.giust ? WebService::Justification : WebService::TimeCard, &status);
  } catch (const std::system_error& e) {
    platform::WipeString(password);
    err << "tempex fetch: cannot save " << o.output << ": " << platform::ErrnoWords(e.code().value()) << '\n';
    return 1;
  } catch (const std::exception& e) {
    platform::WipeString(password);
    err << "tempex fetch: " << e.what() << '\n';
    return 1;
  }
  platform::WipeString(password);
  if (!fetched) {
    const std::uint32_t error = platform::GetLastError();
    if (status != 200 && status != 0)
      err << "tempex fetch: " << net::AttendanceScriptAddress() << " answered status " << status << '\n';
    else if (error != 0)
      err << "tempex fetch: no page from " << net::AttendanceScriptAddress() << ": "
          << platform::DescribeError(error) << '\n';
    else if (page.Path().isEmpty() && status == 0)
      err << "tempex fetch: cannot save " << o.output << ": no temporary file could be made beside it\n";
    else
      err << "tempex fetch: Errore di impostazione nei dati: the server refused the name, the "
             "password or the month\n";
    return 1;
  }
  if (!o.giust && !CompletePage(page.Path())) {
    const QString kept = page.Keep();
    err << "tempex fetch: the page from " << net::AttendanceScriptAddress()
        << " is incomplete; nothing was replaced, the page is kept as " << kept << " for inspection\n";
    return 1;
  }
  if (QString why; !page.Commit(o.force, &why)) {
    if (!o.force && QFileInfo::exists(o.output)) why = QStringLiteral("exists (use --force to replace it)");
    err << "tempex fetch: cannot save " << o.output << ": " << why << '\n';
    return 1;
  }
  err << "tempex fetch: saved " << o.output << '\n';
  return 0;
}

}  // namespace

int RunFetch(const QStringList& args) { return Run(args); }

}  // namespace cli
