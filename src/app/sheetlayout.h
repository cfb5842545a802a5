#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "app/printfield.h"

// The month sheet described once. The window lays its grid out from this table
// and routes every commit and activation by a cell's role; the printed month
// sheet takes its columns, headings and day fields from it; `tempex set` takes
// its column names from it. Nothing here knows a widget.
//
//   row 0-2    the column headings, each three rows tall from column 1 on;
//              column 0 holds "Data", the month (a choice of the twelve
//              names) and the year
//   row 3-33   the days 1-31, day d (0-based) in row d + 3
//   row 34     "Totali:" over columns 0-10, the month's totals in 11-23
//   row 35     "Straordinario" over 0-22, the overtime (typed) in 23
//   row 36     the balance carried in (typed, column 2), the name (typed,
//              columns 11-17) and the balance carried out (column 23)
//
// Columns: 0 the day, 1-6 stamps in/out, 8-9 the trip's start and end, 11-17
// the day's computed values (13 flexible time and 14 lunch can be typed), 19-21
// the three justifications, 23 the balance; 7, 10, 18 and 22 are thin gaps
// that set the groups apart.
namespace app {
namespace sheet {
inline constexpr int ROWS = 37;
inline constexpr int COLS = 24;
inline constexpr int HEADING_ROW = 0;
inline constexpr int MONTH_ROW = 1;
inline constexpr int YEAR_ROW = 2;
inline constexpr int FIRST_DAY_ROW = 3;
inline constexpr int LAST_DAY_ROW = 33;
inline constexpr int DAY_ROWS = LAST_DAY_ROW - FIRST_DAY_ROW + 1;
inline constexpr int TOTALS_ROW = 34;
inline constexpr int OVERTIME_ROW = 35;
inline constexpr int BALANCE_ROW = 36;

inline constexpr int COL_LABEL = 0;        // month, year, day label
inline constexpr int COL_STAMP_FIRST = 1;  // 1-6: in, out, in, out, in, out
inline constexpr int COL_STAMP_LAST = 6;
inline constexpr int COL_TRIP_IN = 8;
inline constexpr int COL_TRIP_OUT = 9;
inline constexpr int COL_ORE_LAVORO = 11;
inline constexpr int COL_ALTRE_DIUR = 12;
inline constexpr int COL_ELAST = 13;
inline constexpr int COL_PRANZO = 14;
inline constexpr int COL_DELT_TRASF = 15;
inline constexpr int COL_TRASF = 16;
inline constexpr int COL_DIURNO = 17;
inline constexpr int COL_GIUST_FIRST = 19;  // 19-21: the three justification slots
inline constexpr int COL_GIUST_LAST = 21;
inline constexpr int COL_SALDO = 23;
inline constexpr int COL_SALDO_PREC = 2;  // in BALANCE_ROW
inline constexpr int COL_NOME = 11;       // in BALANCE_ROW, spanning 11-17

inline constexpr int STAMPS = COL_STAMP_LAST - COL_STAMP_FIRST + 1;
}  // namespace sheet

// What a cell of the sheet is for.
enum class SheetRole {
  Fixed,  // a heading, a label, a gap, a missing day's cell: the month never writes it
  MonthName,
  Year,
  DayLabel,
  Stamp,  // index 0-5: entries at even, exits at odd indices
  TripIn,
  TripOut,
  Computed,  // a day's computed value that cannot be typed
  Flex,
  Lunch,
  Giust,  // index 0-2: the justification slot
  DayBalance,
  Total,
  Overtime,
  PreviousBalance,
  Name,
  NextBalance,
};

struct SheetCellRole {
  SheetRole role = SheetRole::Fixed;
  int day = -1;   // day index 0-30 on a day row, -1 elsewhere
  int index = 0;  // the stamp 0-5 or the justification slot 0-2
};

// Whether a cell of the role is typed into (and so has an editor).
bool RoleTakesTyping(SheetRole role);

// The role of the cell at row, column (a member of a span answers as the
// span's first cell); Fixed outside the sheet.
SheetCellRole RoleAt(int row, int column);

// How a cell is edited in place.
enum class SheetEditor { None, Edit, Choice };
enum class SheetAlign { Left, Center, Right };

struct SheetColumnSpec {
  QString heading;  // "Ent", "Trasf.\nKTB\nEnt", ...; empty for a gap
  int widthPx;
  bool sizable;
  bool gap;  // a thin column that only sets groups apart
};

struct SheetCellLayout {
  QString text;  // fixed texts only: headings, labels, day numbers
  SheetAlign align = SheetAlign::Left;
  SheetEditor editor = SheetEditor::None;
  QStringList choices;  // of a Choice cell
};

// A run of cells that shows and edits the data of its first cell.
struct SheetSpan {
  int row;
  int column;
  int count;
  bool vertical;
};

class SheetLayout {
 public:
  static const SheetLayout& Month();

  int Rows() const { return sheet::ROWS; }
  int Columns() const { return sheet::COLS; }
  const SheetColumnSpec& Column(int column) const { return m_columns.at(column); }
  const SheetCellLayout& Cell(int row, int column) const { return m_cells.at(row).at(column); }
  const std::vector<SheetSpan>& Spans() const { return m_spans; }
  // The whole sheet's width: a 14-pixel strip and the columns.
  int WidthPx() const;

 private:
  SheetLayout();

  std::vector<SheetColumnSpec> m_columns;
  std::vector<std::vector<SheetCellLayout>> m_cells;
  std::vector<SheetSpan> m_spans;
};

// The twelve month names of the month cell's list, "Gennaio" ... "Dicembre",
// as the calendar spells them, so a chosen name always finds its month.
const QStringList& SheetMonthChoices();
// 1-12 for one of those names (exact, case-sensitive), 0 for any other text.
int SheetMonthNumber(const QString& name);

// The printed month sheet: a field per sheet column of a day row (none for the
// day label, the gaps and columns that do not print), and back.
std::optional<PrintField> DayPrintField(int column);
// The sheet column a day field shows (PF_SHEET_* and the trip's start and end),
// or -1.
int SheetColumnOfField(PrintField field);

// The cells `tempex set` can type: a day's cells by column name (ent1 ... usc3,
// trip-in, trip-out, elast, lunch) and the month's own (saldo-prec,
// straordinario, nome).
struct SetColumn {
  const char* name;
  int row;  // -1: a day row, the day given apart
  int column;
};
const std::vector<SetColumn>& SetColumns();
const SetColumn* SetColumnByName(const QString& name);

}  // namespace app
