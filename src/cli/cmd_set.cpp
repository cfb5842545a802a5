// tempex set: cells of a month file typed as in the grid, committed by the same
// rules, and the file rewritten only when every cell was accepted.

#include <QCommandLineParser>
#include <QTextStream>

#include <map>
#include <optional>

#include "app/document.h"
#include "app/monthsheet.h"
#include "commands.h"
#include "model/giustifdlg.h"
#include "model/reviewhost.h"
#include "platform/ui.h"

namespace cli {
namespace {

constexpr char kUsage[] = "Usage: tempex set FILE.tpx [DAY] COLUMN TEXT [COLUMN TEXT...]";

// The columns of a day row, in the sheet's order, and the month's own cells.
constexpr const char* kStampColumns[] = {"ent1", "usc1", "ent2", "usc2", "ent3", "usc3"};
constexpr const char* kTripColumns[] = {"trip-in", "trip-out"};
constexpr const char* kDayColumns[] = {"ent1", "usc1",    "ent2",     "usc2",  "ent3",
                                       "usc3", "trip-in", "trip-out", "elast", "lunch"};
constexpr const char* kMonthColumns[] = {"saldo-prec", "straordinario", "nome"};

template <std::size_t N>
int IndexOf(const char* const (&names)[N], const QString& name) {
  for (std::size_t i = 0; i < N; ++i)
    if (name == QLatin1String(names[i])) return static_cast<int>(i);
  return -1;
}

}  // namespace

int RunSet(const QStringList& args) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Types TEXT into the cells of a month file as the month sheet takes them, then saves\n"
      "the file; a refused text leaves the file unchanged. Day columns (with DAY, 1-31):\n"
      "  ent1 usc1 ent2 usc2 ent3 usc3 trip-in trip-out elast lunch\n"
      "Month cells (without DAY): saldo-prec straordinario nome\n"
      "The stamps of one day, and its two trip times, are committed together; the cells not\n"
      "given keep what the sheet shows. Prints each cell as the sheet then shows it.\n"
      "FILE.tpx named without a folder is the one in the current folder, else the one\n"
      "in the PATH setting's folder.");
  parser.addPositionalArgument("FILE.tpx", "the month file");
  parser.addPositionalArgument("CELLS", "[DAY] COLUMN TEXT [COLUMN TEXT...]: the cells to type");
  const QCommandLineOption help(QStringList{"h", "help"}, "show this help and exit");
  parser.addOption(help);
  // A text such as "-1:30" is a cell's text, not an option.
  parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
  const QString usage = UsageText(parser, QString::fromLatin1(kUsage)) +
                        "\nExit status: 0 when every cell was taken and the file saved, 1 when a text\n"
                        "was refused or the file could not be read or written (it is then unchanged),\n"
                        "2 on wrong usage.\n";
  if (!parser.parse(QStringList{"tempex set"} + args)) {
    err << "tempex set: " << parser.errorText() << '\n' << usage;
    return 2;
  }
  if (parser.isSet(help)) {
    out << usage;
    return 0;
  }
  QStringList rest = parser.positionalArguments();
  if (rest.isEmpty()) {
    err << "tempex set: which month file?\n" << usage;
    return 2;
  }
  const QString named = rest.takeFirst();
  std::optional<int> day;
  if (!rest.isEmpty()) {
    bool isNumber = false;
    const int n = rest.first().toInt(&isNumber);
    if (isNumber) {
      day = n;
      rest.removeFirst();
    }
  }
  if (rest.isEmpty() || rest.size() % 2 != 0) {
    err << "tempex set: give COLUMN TEXT pairs\n" << usage;
    return 2;
  }
  // Later cells of the same column win, as a second typing would.
  std::map<QString, QString> cells;
  QStringList order;
  for (qsizetype i = 0; i < rest.size(); i += 2) {
    const QString& column = rest[i];
    const bool dayColumn = IndexOf(kDayColumns, column) >= 0;
    if (!dayColumn && IndexOf(kMonthColumns, column) < 0) {
      err << "tempex set: unknown column " << column << '\n' << usage;
      return 2;
    }
    if (dayColumn && !day) {
      err << "tempex set: column " << column << " needs a DAY\n" << usage;
      return 2;
    }
    if (!cells.count(column)) order << column;
    cells[column] = rest[i + 1];
  }

  const QString file = MonthFileArgument(named, u"tempex set");
  if (file.isNull()) return 1;
  platform::ConsoleUi ui(QStringLiteral("tempex set"));
  NoReview review;
  app::CTempex_ZUNKDoc doc(ui, review);
  if (!doc.OnOpenDocument(file)) return 1;
  const QString dayName = day ? QStringLiteral("day %1 ").arg(*day) : QString();
  const bool anyDayColumn =
      std::any_of(order.cbegin(), order.cend(), [](const QString& c) { return IndexOf(kDayColumns, c) >= 0; });
  if (anyDayColumn && (*day < 1 || *day > doc.m_month.GetSize())) {
    err << "tempex set: " << file << " has no day " << *day << "; nothing was written\n";
    return 1;
  }
  const int d = day ? *day - 1 : 0;
  const int row = app::sheet::FIRST_DAY_ROW + d;
  QStringList refused;
  std::map<QString, QString> shown;

  // The stamps and the trip times, each group with the texts the sheet shows
  // for the cells not given.
  auto commitGroup = [&](const auto& names, int firstColumn, auto commit) {
    constexpr std::size_t n = std::size(std::remove_reference_t<decltype(names)>{});
    bool given = false;
    for (const char* name : names) given = given || cells.count(name);
    if (!given) return;
    const app::MonthSheet sheet(doc.m_month, app::HINT_ALL);
    std::array<QString, n> texts;
    std::array<bool, n> errors{};
    for (std::size_t i = 0; i < n; ++i) {
      const auto it = cells.find(names[i]);
      texts[i] = it != cells.end() ? it->second : sheet.Text(row, firstColumn + int(i));
    }
    commit(texts, errors);
    // A cell not given can be refused too: the other trip time left empty.
    for (std::size_t i = 0; i < n; ++i) {
      const auto it = cells.find(names[i]);
      if (errors[i])
        refused << QStringLiteral("%1%2 \"%3\"").arg(dayName, names[i], it != cells.end() ? it->second : QString());
      if (it != cells.end()) shown[names[i]] = texts[i];
    }
  };
  commitGroup(kStampColumns, app::sheet::COL_STAMP_FIRST,
              [&](std::array<QString, 6>& t, std::array<bool, 6>& e) { doc.SetDayStamps(d, t, e); });
  commitGroup(kTripColumns, app::sheet::COL_TRIP_IN,
              [&](std::array<QString, 2>& t, std::array<bool, 2>& e) { doc.SetDayTripTimes(d, t, e); });
  auto single = [&](const char* name, auto commit) {
    const auto it = cells.find(name);
    if (it == cells.end()) return;
    QString text = it->second;
    if (commit(text)) refused << QStringLiteral("%1%2 \"%3\"").arg(dayName, name, it->second);
    shown[name] = text;
  };
  single("elast", [&](QString& t) { return doc.SetDayFlexTime(t, d); });
  single("lunch", [&](QString& t) { return doc.SetDayTripLunch(t, d); });
  single("saldo-prec", [&](QString& t) { return doc.SetPreviousBalance(t); });
  single("straordinario", [&](QString& t) { return doc.SetOvertime(t); });
  single("nome", [&](QString& t) {
    doc.CommitName(t);
    return false;
  });

  if (!refused.isEmpty()) {
    err << "tempex set: refused " << refused.join(", ") << "; " << file << " is unchanged\n";
    return 1;
  }
  // The flexible time and the lunch show as the recomputed sheet has them.
  const app::MonthSheet sheet(doc.m_month, app::HINT_ALL);
  if (cells.count("elast")) shown["elast"] = sheet.Text(row, app::sheet::COL_ELAST);
  if (cells.count("lunch")) shown["lunch"] = sheet.Text(row, app::sheet::COL_PRANZO);
  if (!doc.OnSaveDocument(file)) return 1;
  for (const QString& column : order) out << column << ' ' << shown[column] << '\n';
  return 0;
}

}  // namespace cli
