// tempex set: cells of a month file typed as in the grid, committed by the same
// rules, and the file rewritten only when every cell was accepted.

#include <QCommandLineParser>
#include <QTextStream>

#include <map>
#include <optional>
#include <set>

#include "app/document.h"
#include "app/monthsheet.h"
#include "app/sheetlayout.h"
#include "commands.h"
#include "model/giustifdlg.h"
#include "model/reviewhost.h"
#include "platform/ui.h"

namespace cli {
namespace {

// Stands in for the first line of Qt's help text when UsageText builds the usage message.
constexpr char kUsage[] = "Usage: tempex set FILE.tpx [DAY] COLUMN TEXT [COLUMN TEXT...]";

// Day columns are the SetColumns with a negative row, which is resolved to the chosen day's row
// later; month cells have a fixed row. The names come back in SetColumns order.
QStringList ColumnNames(bool dayColumns) {
  QStringList names;
  for (const app::SetColumn& c : app::SetColumns())
    if ((c.row < 0) == dayColumns) names << QString::fromLatin1(c.name);
  return names;
}

}  // namespace

// Every argument is checked before the file is opened. The cells are then committed in memory one
// after another, and the file is saved only when no commit marked a cell red. Returns 2 for wrong
// usage, 1 for a refused text or a read or write failure, and 0 after saving.
int RunSet(const QStringList& args) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Types TEXT into the cells of a month file as the month sheet takes them, then saves\n"
      "the file; a refused text leaves the file unchanged. Day columns (with DAY, 1-31):\n"
      "  " +
      ColumnNames(true).join(' ') +
      "\n"
      "Month cells (without DAY): " +
      ColumnNames(false).join(' ') +
      "\n"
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
  // The parser treats the first element as the program name, so the command's name goes in front
  // of the arguments.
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
  // DAY is taken only when the token after FILE parses as a whole number. For example, "may.tpx 5
  // COLUMN TEXT" sets day 5, while "may.tpx COLUMN TEXT" leaves the day unset. The day's range is
  // checked only once the file is open.
  if (!rest.isEmpty()) {
    bool isNumber = false;
    const int n = rest.first().toInt(&isNumber);
    if (isNumber) {
      day = n;
      rest.removeFirst();
    }
  }
  // What remains must be COLUMN TEXT pairs. Three tokens, such as "COL TEXT COL", are wrong usage
  // and return 2.
  if (rest.isEmpty() || rest.size() % 2 != 0) {
    err << "tempex set: give COLUMN TEXT pairs\n" << usage;
    return 2;
  }
  // Later cells of the same column win, as a second typing would.
  std::map<QString, QString> given;
  QStringList order;
  bool anyDayColumn = false;
  for (qsizetype i = 0; i < rest.size(); i += 2) {
    const QString& column = rest[i];
    const app::SetColumn* c = app::SetColumnByName(column);
    if (c == nullptr) {
      err << "tempex set: unknown column " << column << '\n' << usage;
      return 2;
    }
    // A DAY given with only month cells is accepted and has no effect on them.
    if (c->row < 0 && !day) {
      err << "tempex set: column " << column << " needs a DAY\n" << usage;
      return 2;
    }
    anyDayColumn = anyDayColumn || c->row < 0;
    // order keeps each column's first appearance, so the output lists it once, in typed order,
    // with the last text given.
    if (!given.count(column)) order << column;
    given[column] = rest[i + 1];
  }

  const QString file = MonthFileArgument(named, u"tempex set");
  if (file.isNull()) return 1;
  platform::ConsoleUi ui(QStringLiteral("tempex set"));
  model::NoReviewHost review;
  app::CTempex_ZUNKDoc doc(ui, review);
  if (!doc.OnOpenDocument(file)) return 1;
  // day is set here because a day column without DAY already returned 2. The day must fit both the
  // month's day count and the sheet's day rows; day 31 in a 30-day month returns 1.
  if (anyDayColumn && (*day < 1 || *day > doc.Month().GetSize() || *day > app::sheet::DAY_ROWS)) {
    err << "tempex set: " << file << " has no day " << *day << "; nothing was written\n";
    return 1;
  }
  const QString dayName = day ? QStringLiteral("day %1 ").arg(*day) : QString();
  // Day 1 maps to FIRST_DAY_ROW. Without DAY this value is never used, because only month cells
  // with fixed rows remain.
  const int dayRow = app::sheet::FIRST_DAY_ROW + (day ? *day - 1 : 0);
  auto rowOf = [&](const app::SetColumn& c) { return c.row < 0 ? dayRow : c.row; };
  // Returns null for a grid cell that no SetColumn names, such as a computed cell that a commit
  // rewrites.
  auto columnAt = [&](int row, int column) -> const app::SetColumn* {
    for (const app::SetColumn& c : app::SetColumns())
      if (rowOf(c) == row && c.column == column) return &c;
    return nullptr;
  };

  // Each cell is committed as the grid commits it; a day's stamps and its trip
  // go once, with the texts the sheet shows for the cells not given.
  QStringList refused;
  // shown holds the text each given column displays after its commit. committed holds the (row,
  // column) cells already written, so a group of stamps or trip times is committed only once.
  std::map<QString, QString> shown;
  std::set<std::pair<int, int>> committed;
  // Cells are committed in SetColumns order, not in the order they were typed.
  for (const app::SetColumn& c : app::SetColumns()) {
    if (!given.count(QString::fromLatin1(c.name))) continue;
    const int row = rowOf(c);
    if (committed.count({row, c.column})) continue;
    // The sheet is rebuilt on each pass, so the text it supplies for a cell not given reflects
    // earlier commits.
    const app::MonthSheet sheet(doc.Month(), app::HINT_ALL);
    // For each cell of the committed group, the callback returns the typed text if that cell was
    // given, and otherwise the text the sheet shows. A stamp that was not given is therefore
    // committed again as it stands.
    const auto writes = doc.CommitSheetCell(row, c.column, [&](int r, int col) {
      const app::SetColumn* at = columnAt(r, col);
      const auto it = at != nullptr ? given.find(QString::fromLatin1(at->name)) : given.end();
      return it != given.end() ? it->second : sheet.Text(r, col);
    });
    committed.insert({row, c.column});
    for (const auto& w : writes) {
      committed.insert({w.row, w.column});
      const app::SetColumn* at = columnAt(w.row, w.column);
      // Writes to cells with no column name are neither refused nor reported.
      if (at == nullptr) continue;
      const QString name = QString::fromLatin1(at->name);
      const auto it = given.find(name);
      // A cell not given can be refused too: the other trip time left empty.
      if (w.background == app::SHEET_RED)
        refused << QStringLiteral("%1%2 \"%3\"").arg(dayName, name, it != given.end() ? it->second : QString());
      // A text is recorded only for columns that were given and only when the write carries one.
      // Other given columns take the recomputed sheet's text below.
      if (it != given.end() && w.text) shown[name] = *w.text;
    }
  }
  // Nothing has been saved yet, so returning here leaves the file on disk as it was.
  if (!refused.isEmpty()) {
    err << "tempex set: refused " << refused.join(", ") << "; " << file << " is unchanged\n";
    return 1;
  }
  // The rest show as the recomputed sheet has them.
  const app::MonthSheet sheet(doc.Month(), app::HINT_ALL);
  for (const QString& name : order) {
    const app::SetColumn* c = app::SetColumnByName(name);
    // "nome" echoes the typed text itself; every other column echoes what the recomputed sheet
    // shows.
    if (!shown.count(name))
      shown[name] = name == QLatin1String("nome") ? given[name] : sheet.Text(rowOf(*c), c->column);
  }
  doc.SetSaveReason(app::HistoryReason::Set);
  // Nothing goes to standard output unless the save succeeded.
  if (!doc.OnSaveDocument(file)) return 1;
  for (const QString& column : order) out << column << ' ' << shown[column] << '\n';
  return 0;
}

}  // namespace cli
