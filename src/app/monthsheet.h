#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

#include "app/sheetlayout.h"
#include "platform/colours.h"

namespace model {
class CTempex;
}

namespace app {

// Colours of the month sheet as 0xRRGGBB; the window turns them into its own.
// Backgrounds are red, yellow or white and carry black text; a figure in red
// (a negative balance, a Sunday) is written in SHEET_RED_TEXT, a red that reads
// on white and on yellow.
using SheetColor = std::uint32_t;
inline constexpr SheetColor SHEET_RED = platform::kSheetRed;
inline constexpr SheetColor SHEET_YELLOW = platform::kSheetYellow;
inline constexpr SheetColor SHEET_WHITE = platform::kSheetPaper;
inline constexpr SheetColor SHEET_BLACK = platform::kSheetText;
inline constexpr SheetColor SHEET_RED_TEXT = platform::kSheetRedText;

// How much of the sheet a refill rewrites.
enum UpdateHint : int {
  HINT_ALL = 0,         // every cell the month feeds
  HINT_KEEP_TYPED = 1,  // all but the stamp columns 1-6 and the trip columns 8, 9,
                        // which a cell commit has just written with its error marks
};

// What a refill writes into one cell. A cell the refill leaves alone (the
// headings, a cell of a column the hint keeps) has no text and no colours; a
// written cell may still keep the colours it has (nullopt).
struct SheetCell {
  bool written = false;
  QString text;
  std::optional<SheetColor> textColor;
  std::optional<SheetColor> background;
};

// One refill of the month view, the printed month sheet and `tempex show`, so
// the three always agree. Built from the month alone:
//  - the day label "LUN 05", red on Sundays; the label cells of missing days
//    are emptied;
//  - stamps in their entry and exit columns ("P 13:00" for a lunch exit), the
//    trip's start and end on a laboratory-trip day, each red when unset;
//  - the computed values; the flexible time "* 01:15" when typed; the lunch
//    "T 00:45" on a trip day, yellow when the day also declares a lunch break;
//  - the first justification cell yellow while the day needs a review and has
//    no justification; a weekday holiday's third cell "FE";
//  - balances red when negative; a day's balance on yellow when the day is
//    inconsistent;
//  - the rows of missing days (a month of fewer than 31) emptied.
class MonthSheet {
 public:
  MonthSheet(const model::CTempex& month, int hint);

  const SheetCell& At(int row, int col) const { return m_cells.at(row).at(col); }
  // The text of a cell, empty when the refill does not write it.
  const QString& Text(int row, int col) const { return At(row, col).text; }

 private:
  SheetCell& Cell(int row, int col) { return m_cells.at(row).at(col); }
  void Write(int row, int col, const QString& text) {
    Cell(row, col).written = true;
    Cell(row, col).text = text;
  }

  std::array<std::array<SheetCell, sheet::COLS>, sheet::ROWS> m_cells{};
};

// What a cell's background says, in words, for those who do not see colours:
// red on a typed cell is a refused entry (or a missing one when the cell is
// empty); yellow asks for a justification, flags a lunch break declared on a
// trip day, or an inconsistent day's balance. Empty on white.
QString SheetMarkNote(int row, int column, SheetColor background, const QString& text);

using SheetRow = std::array<SheetCell, sheet::COLS>;

// The cells of day d's row alone (any day of the month, also past the 31 rows
// of the sheet), as MonthSheet fills them.
SheetRow MonthSheetDayRow(const model::CTempex& month, int d, int hint);

}  // namespace app
