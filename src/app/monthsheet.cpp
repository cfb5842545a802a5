/*
 * Builds what one refill writes into the month sheet, working from the month alone: the month and
 * year labels, one row for each day, and the totals and balance rows. The constructor passes each
 * day the month holds to MonthSheetDayRow and each row past the month's end to MissingDayRow. Both
 * build a local row through a RowWriter, and the constructor copies that row into the grid. Any
 * hint other than HINT_ALL leaves the stamp and trip cells unwritten, so the text and error marks
 * a cell commit just wrote stay in place. SheetMarkNote reads a cell's background back as words,
 * using the layout's role for that cell.
 */
#include "app/monthsheet.h"

#include "model/calendar.h"
#include "model/ctempex.h"
#include "model/sheettext.h"

#include <QCoreApplication>

namespace app {
namespace {

// The sheet has this many day rows: a longer month is cut to fit, and a shorter one is padded with
// empty rows.
constexpr int kSheetDays = sheet::DAY_ROWS;

// Writes the cells of one day row.
struct RowWriter {
  // A reference into the caller's row, so the writer must not outlive that row.
  SheetRow& cells;
  SheetCell& Cell(int col) { return cells[col]; }
  // A cell written with empty text still counts as written, so the refill clears it. A cell never
  // written is left as it is.
  void Write(int col, const QString& text) {
    cells[col].written = true;
    cells[col].text = text;
  }
};

// Only values below zero get red text; zero and positive values get black.
SheetColor SignColor(model::CHour h) { return h < model::CHour(0) ? SHEET_RED_TEXT : SHEET_BLACK; }

// Declared here so the constructor can use it; it is defined after SheetMarkNote.
SheetRow MissingDayRow(int hint);

}  // namespace

MonthSheet::MonthSheet(const model::CTempex& month, int hint) {
  using namespace sheet;
  Write(MONTH_ROW, COL_LABEL, model::MonthName(month.GetMonth()));
  Write(YEAR_ROW, COL_LABEL, QString::number(month.GetYear()));

  // A damaged file may hold more than 31 days; the sheet has no rows for them.
  const int shown = static_cast<int>(std::min<qsizetype>(month.GetSize(), kSheetDays));
  // Day d goes to row FIRST_DAY_ROW + d. For a 30-day month, rows 0-29 after the first hold days
  // and the next loop empties the last one.
  for (int d = 0; d < shown; ++d) m_cells[FIRST_DAY_ROW + d] = MonthSheetDayRow(month, d, hint);
  for (int d = shown; d < kSheetDays; ++d) m_cells[FIRST_DAY_ROW + d] = MissingDayRow(hint);

  // The five totals get only text; their colours are left unset, so the cells keep the colours
  // they already have.
  for (auto [col, value] : {std::pair{COL_ORE_LAVORO, month.m_totOreLavoro},
                            {COL_ALTRE_DIUR, month.m_totAltreDiur},
                            {COL_DELT_TRASF, month.m_totDeltTrasf},
                            {COL_TRASF, month.m_totTrasf},
                            {COL_DIURNO, month.m_totDiurno}})
    Write(TOTALS_ROW, col, value.Format());
  Write(TOTALS_ROW, COL_SALDO, month.m_totSaldo.Format());
  Cell(TOTALS_ROW, COL_SALDO).textColor = SignColor(month.m_totSaldo);
  Write(OVERTIME_ROW, COL_SALDO, month.m_straordinario.Format());
  Write(BALANCE_ROW, COL_SALDO_PREC, month.m_saldoPrec.Format());
  Cell(BALANCE_ROW, COL_SALDO_PREC).textColor = SignColor(month.m_saldoPrec);
  Write(BALANCE_ROW, COL_NOME, month.m_strNome);
  Write(BALANCE_ROW, COL_SALDO, month.m_saldoSucc.Format());
  Cell(BALANCE_ROW, COL_SALDO).textColor = SignColor(month.m_saldoSucc);
}

// Always writes the label, computed values, flexible time, lunch, balance and the justification
// slots. The stamps and trip times are written only for HINT_ALL.
SheetRow MonthSheetDayRow(const model::CTempex& month, int d, int hint) {
  using namespace sheet;
  const model::CDay& day = month.GetAt(d);
  SheetRow cells{};
  RowWriter w{cells};

  w.Write(COL_LABEL, model::SheetDayLabel(day));
  // Weekday number 1 gets red text and every other day black.
  w.Cell(COL_LABEL).textColor = model::GetWeekdayNumber(day) == 1 ? SHEET_RED_TEXT : SHEET_BLACK;

  w.Write(COL_ORE_LAVORO, day.m_oreLavoro.Format());
  w.Write(COL_ALTRE_DIUR, day.m_altreDiur.Format());
  w.Write(COL_ELAST, model::SheetFlexText(day));
  w.Cell(COL_ELAST).background = SHEET_WHITE;
  w.Write(COL_PRANZO, model::SheetLunchText(day));
  // A laboratory trip in slot 0 with its third time (the trip lunch) set. The lunch cell turns
  // yellow only when the day also declares a lunch break.
  const bool tripLunch = day.m_giustKind[0] == model::GIUST_TRASFERTA_LAB && day.m_giustTime[0][2].IsSet();
  w.Cell(COL_PRANZO).background = tripLunch && day.m_bLunchDeclared ? SHEET_YELLOW : SHEET_WHITE;
  w.Write(COL_DIURNO, day.m_diurno.Format());
  w.Write(COL_SALDO, day.m_saldo.Format());
  w.Cell(COL_SALDO).textColor = SignColor(day.m_saldo);
  // An inconsistent day turns yellow only when it has a balance; an unset balance stays white.
  w.Cell(COL_SALDO).background = day.m_saldo.IsSet() && !day.m_bValid ? SHEET_YELLOW : SHEET_WHITE;
  w.Write(COL_DELT_TRASF, day.m_deltTrasf.Format());
  w.Write(COL_TRASF, day.m_trasf.Format());

  // Only the first justification cell carries the mark. All three cells get their text.
  const bool unjustified = month.NeedsReview(d) && !month.HasGiust(d);
  for (int slot = 0; slot < model::GIUST_SLOTS; ++slot)
    w.Write(COL_GIUST_FIRST + slot, model::SheetGiustText(day, slot));
  w.Cell(COL_GIUST_FIRST).background = unjustified ? SHEET_YELLOW : SHEET_WHITE;

  // Returning here leaves the stamp and trip cells unwritten, so a commit's typed text and red
  // marks survive the refill.
  if (hint != HINT_ALL) return cells;
  const auto stamps = model::SheetStampColumns(day);
  // Every stamp cell is reset to white, which clears any red an earlier commit left.
  for (int i = 0; i < 6; ++i) {
    w.Write(COL_STAMP_FIRST + i, stamps[i]);
    w.Cell(COL_STAMP_FIRST + i).background = SHEET_WHITE;
  }
  // On a trip day the first two times of slot 0 are the trip's start and end. For example, a start
  // set and an end unset gives a white start cell and a red end cell.
  if (day.m_giustKind[0] == model::GIUST_TRASFERTA_LAB) {
    for (int i = 0; i < 2; ++i) {
      const model::CHour t = day.m_giustTime[0][i];
      w.Write(COL_TRIP_IN + i, t.Format());
      w.Cell(COL_TRIP_IN + i).background = t.IsSet() ? SHEET_WHITE : SHEET_RED;
    }
  } else {
    // On other days the trip cells are emptied and whitened, so a trip that was removed leaves
    // nothing behind.
    for (int col : {COL_TRIP_IN, COL_TRIP_OUT}) {
      w.Write(col, QString());
      w.Cell(col).background = SHEET_WHITE;
    }
  }
  return cells;
}

// Red is checked first, whatever the cell's role. Text that is empty or only spaces reads as
// missing, anything else as refused. Yellow is worded by the cell's role, and any other colour
// gives an empty note.
QString SheetMarkNote(int row, int column, SheetColor background, const QString& text) {
  // The context matches the QT_TRANSLATE_NOOP markers, so each marked string finds its
  // translation.
  auto note = [](const char* words) { return QCoreApplication::translate("app::MonthSheet", words); };
  if (background == SHEET_RED) {
    return text.trimmed().isEmpty() ? note(QT_TRANSLATE_NOOP("app::MonthSheet", "Missing: this time must be entered"))
                                    : note(QT_TRANSLATE_NOOP("app::MonthSheet", "Refused: not a valid entry"));
  }
  if (background != SHEET_YELLOW) return {};
  switch (RoleAt(row, column).role) {
    case SheetRole::Giust: return note(QT_TRANSLATE_NOOP("app::MonthSheet", "Needs a justification"));
    case SheetRole::Lunch: return note(QT_TRANSLATE_NOOP("app::MonthSheet", "Lunch break declared on a trip day"));
    case SheetRole::DayBalance: return note(QT_TRANSLATE_NOOP("app::MonthSheet", "Inconsistent day"));
    default: return {};
  }
}

namespace {

// Writes empty text over the label, the computed columns from COL_ORE_LAVORO to COL_DIURNO, the
// three justification cells and the balance. It whitens the cells a day row colours, so nothing
// from an earlier, longer month stays.
SheetRow MissingDayRow(int hint) {
  using namespace sheet;
  SheetRow cells{};
  RowWriter w{cells};
  w.Write(COL_LABEL, QString());
  for (int col = COL_ORE_LAVORO; col <= COL_DIURNO; ++col) w.Write(col, QString());
  for (int col = COL_GIUST_FIRST; col < COL_GIUST_FIRST + 3; ++col) w.Write(col, QString());
  w.Write(COL_SALDO, QString());
  for (int col : {COL_ELAST, COL_PRANZO, COL_GIUST_FIRST, COL_SALDO}) w.Cell(col).background = SHEET_WHITE;
  if (hint != HINT_ALL) return cells;
  // Columns 1-6 are the stamp cells. Like the trip cells, they are cleared only for HINT_ALL.
  for (int col : {1, 2, 3, 4, 5, 6, COL_TRIP_IN, COL_TRIP_OUT}) {
    w.Write(col, QString());
    w.Cell(col).background = SHEET_WHITE;
  }
  return cells;
}

}  // namespace

}  // namespace app
