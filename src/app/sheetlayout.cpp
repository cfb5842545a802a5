/*
 * Builds the single month-sheet layout that the header describes: the column widths and headings,
 * each cell's fixed text, alignment and editor, and the spans that merge cells. DayColumnRole and
 * RoleAt answer what a cell holds. The constructor uses the same day-column roles, through
 * RoleTakesTyping, to decide which day cells get an editor, so the typing rules and the editors
 * follow one table. Month builds the layout once on first use and then hands out the same
 * read-only object. The month names, the print-field pairs and the `tempex set` columns are static
 * tables searched linearly.
 */
#include "app/sheetlayout.h"

#include <array>

#include "model/calendar.h"

namespace app {
namespace {

using namespace sheet;

// Widths in pixels. kStripWidth is not a column; only WidthPx adds it.
constexpr int kStripWidth = 14;
constexpr int kColumnWidth = 50;
constexpr int kGapWidth = 5;
constexpr int kDateWidth = 100;

// The columns as they stand on the sheet; an empty heading is a gap.
// clang-format off
constexpr std::array<const char*, COLS> kHeadings = {
    "Data",     "Ent",      "Usc",          "Ent",           "Usc",
    "Ent",      "Usc",      "",             "Trasf.\nKTB\nEnt", "Trasf.\nKTB\nUsc",
    "",         "Temp.\nLav", "Altre\nDiur.", "Elast.",       "Pausa\nPranzo",
    "Delt.\nTrasf.\nKTB", "Trasf.\nKTB", "Diurno", "",          "Giustif.",
    "Giustif.", "Giustif.", "",             "Saldo"};
// clang-format on

// What each column of a day row holds.
SheetCellRole DayColumnRole(int column, int day) {
  if (column == COL_LABEL) return {SheetRole::DayLabel, day, 0};
  // The index is the stamp's place among the six: column 4 gives index 3, an odd index and so an
  // exit.
  if (column >= COL_STAMP_FIRST && column <= COL_STAMP_LAST) return {SheetRole::Stamp, day, column - COL_STAMP_FIRST};
  if (column == COL_TRIP_IN) return {SheetRole::TripIn, day, 0};
  if (column == COL_TRIP_OUT) return {SheetRole::TripOut, day, 0};
  // Flex and Lunch must be tested before the Computed range below, which also covers columns 13
  // and 14. Placed after it, they would turn Computed and lose their editors in the constructor.
  // The gap columns 7, 10, 18 and 22 match nothing and fall through to Fixed.
  if (column == COL_ELAST) return {SheetRole::Flex, day, 0};
  if (column == COL_PRANZO) return {SheetRole::Lunch, day, 0};
  if (column >= COL_GIUST_FIRST && column <= COL_GIUST_LAST) return {SheetRole::Giust, day, column - COL_GIUST_FIRST};
  if (column == COL_SALDO) return {SheetRole::DayBalance, day, 0};
  if (column >= COL_ORE_LAVORO && column <= COL_DIURNO) return {SheetRole::Computed, day, 0};
  return {};
}

// The printed month sheet's day fields by sheet column.
struct FieldColumn {
  int column;
  PrintField field;
};
// Each column and each field appears once here, so DayPrintField and SheetColumnOfField undo each
// other over these 19 pairs. The label column and the gaps have no entry and print nothing.
constexpr std::array<FieldColumn, 19> kDayFields = {{
    {1, PF_SHEET_STAMP_FIRST},
    {2, PF_SHEET_USC1},
    {3, PF_SHEET_ENT2},
    {4, PF_SHEET_USC2},
    {5, PF_SHEET_ENT3},
    {6, PF_SHEET_STAMP_LAST},
    {COL_TRIP_IN, PF_TRIP_START},
    {COL_TRIP_OUT, PF_TRIP_END},
    {COL_ORE_LAVORO, PF_SHEET_ORE_LAVORO},
    {COL_ALTRE_DIUR, PF_SHEET_ALTRE_DIUR},
    {COL_ELAST, PF_SHEET_ELAST},
    {COL_PRANZO, PF_SHEET_PRANZO},
    {COL_DELT_TRASF, PF_SHEET_DELT_TRASF},
    {COL_TRASF, PF_SHEET_TRASF},
    {COL_DIURNO, PF_SHEET_DIURNO},
    {COL_GIUST_FIRST, PF_SHEET_GIUST_FIRST},
    {COL_GIUST_FIRST + 1, PF_SHEET_GIUST2},
    {COL_GIUST_LAST, PF_SHEET_GIUST_LAST},
    {COL_SALDO, PF_SHEET_SALDO},
}};

// A cell that shows a fixed text and takes no typing.
SheetCellLayout Fixed(const QString& text, SheetAlign align) {
  // The editor stays None, so the cell cannot be edited.
  SheetCellLayout cell;
  cell.text = text;
  cell.align = align;
  return cell;
}

}  // namespace

// Ten roles take typing. Computed values, justification slots, totals, the day and next balances,
// day labels and Fixed cells do not, and the constructor gives those day cells no editor.
bool RoleTakesTyping(SheetRole role) {
  switch (role) {
    case SheetRole::MonthName:
    case SheetRole::Year:
    case SheetRole::Stamp:
    case SheetRole::TripIn:
    case SheetRole::TripOut:
    case SheetRole::Flex:
    case SheetRole::Lunch:
    case SheetRole::Overtime:
    case SheetRole::PreviousBalance:
    case SheetRole::Name: return true;
    default: return false;
  }
}

SheetCellRole RoleAt(int row, int column) {
  // Anything outside the 37x24 grid answers Fixed, so a caller may pass -1 or an edge index
  // without checking first.
  if (row < 0 || row >= ROWS || column < 0 || column >= COLS) return {};
  // Day rows are tested first, so every column of rows 3-33 is answered by DayColumnRole. For
  // example, row 10, column 4 gives day index 7 (the 8th) and stamp index 3.
  if (row >= FIRST_DAY_ROW && row <= LAST_DAY_ROW) return DayColumnRole(column, row - FIRST_DAY_ROW);
  if (column == COL_LABEL && row == MONTH_ROW) return {SheetRole::MonthName, -1, 0};
  if (column == COL_LABEL && row == YEAR_ROW) return {SheetRole::Year, -1, 0};
  if (row == TOTALS_ROW) {
    // Flex, lunch and the justifications have no total, so their cells in this row stay Fixed.
    for (int c : {COL_ORE_LAVORO, COL_ALTRE_DIUR, COL_DELT_TRASF, COL_TRASF, COL_DIURNO, COL_SALDO})
      if (column == c) return {SheetRole::Total, -1, 0};
  }
  if (row == OVERTIME_ROW && column == COL_SALDO) return {SheetRole::Overtime, -1, 0};
  if (row == BALANCE_ROW && column == COL_SALDO_PREC) return {SheetRole::PreviousBalance, -1, 0};
  // Every column of the name's span, 11-17, answers Name, matching the span set up in the
  // constructor.
  if (row == BALANCE_ROW && column >= COL_NOME && column <= COL_DIURNO) return {SheetRole::Name, -1, 0};
  if (row == BALANCE_ROW && column == COL_SALDO) return {SheetRole::NextBalance, -1, 0};
  return {};
}

SheetLayout::SheetLayout() : m_cells(ROWS, std::vector<SheetCellLayout>(COLS)) {
  for (int c = 0; c < COLS; ++c) {
    const QString heading = QString::fromUtf8(kHeadings[c]);
    const bool gap = heading.isEmpty();
    // Column 0 is 100 px wide, each of the four gaps is 5 px and the other 19 columns are 50 px.
    // No column is sizable.
    m_columns.push_back({heading, c == COL_LABEL ? kDateWidth : gap ? kGapWidth : kColumnWidth, false, gap});
    m_cells[HEADING_ROW][c] = Fixed(heading, SheetAlign::Center);
    // From column 1 on, each heading spans rows 0-2 vertically. Column 0 keeps rows 1 and 2 for
    // the month and year cells set just below.
    if (c != COL_LABEL) m_spans.push_back({HEADING_ROW, c, 3, true});
  }

  m_cells[MONTH_ROW][COL_LABEL].editor = SheetEditor::Choice;
  m_cells[MONTH_ROW][COL_LABEL].choices = SheetMonthChoices();
  m_cells[YEAR_ROW][COL_LABEL].editor = SheetEditor::Edit;

  for (int r = FIRST_DAY_ROW; r <= LAST_DAY_ROW; ++r) {
    // Each day row gets the label 1-31, row 3 giving "1". Cells that take typing keep the default
    // left alignment, and the others are centred.
    m_cells[r][COL_LABEL] = Fixed(QString::number(r - FIRST_DAY_ROW + 1), SheetAlign::Center);
    for (int c = 1; c < COLS; ++c) {
      if (RoleTakesTyping(DayColumnRole(c, r - FIRST_DAY_ROW).role))
        m_cells[r][c].editor = SheetEditor::Edit;
      else
        m_cells[r][c].align = SheetAlign::Center;
    }
  }

  // A span count of COL_ORE_LAVORO (11) covers columns 0-10, so the totals start at column 11. The
  // trailing spaces keep the right-aligned text off the totals.
  m_spans.push_back({TOTALS_ROW, 0, COL_ORE_LAVORO, false});
  m_cells[TOTALS_ROW][0] = Fixed(QStringLiteral("Totali:   "), SheetAlign::Right);

  // A count of COL_SALDO (23) covers columns 0-22, leaving column 23 for the typed overtime.
  m_spans.push_back({OVERTIME_ROW, 0, COL_SALDO, false});
  m_cells[OVERTIME_ROW][0] = Fixed(QStringLiteral("Straordinario   "), SheetAlign::Right);
  m_cells[OVERTIME_ROW][COL_SALDO].editor = SheetEditor::Edit;

  // A count of 2 puts the label over columns 0-1 and the typed balance in column 2. The "Nome"
  // label then spans 3-9, and column 10 stays on its own.
  m_spans.push_back({BALANCE_ROW, 0, COL_SALDO_PREC, false});
  m_cells[BALANCE_ROW][0].text = QStringLiteral("Saldo mese precedente");
  m_cells[BALANCE_ROW][COL_SALDO_PREC].editor = SheetEditor::Edit;
  m_spans.push_back({BALANCE_ROW, 3, 7, false});
  m_cells[BALANCE_ROW][3].text = QStringLiteral("Nome");
  m_spans.push_back({BALANCE_ROW, COL_NOME, COL_DIURNO - COL_NOME + 1, false});
  m_cells[BALANCE_ROW][COL_NOME].editor = SheetEditor::Edit;
  // A count of 4 covers columns 19-22. Column 23 (NextBalance) keeps no editor.
  m_spans.push_back({BALANCE_ROW, COL_GIUST_FIRST, COL_SALDO - COL_GIUST_FIRST, false});
  m_cells[BALANCE_ROW][COL_GIUST_FIRST] = Fixed(QStringLiteral("Saldo mese sucessivo   "), SheetAlign::Right);
}

const SheetLayout& SheetLayout::Month() {
  // A function-local static is built on the first call, with thread-safe initialisation. Every
  // later call returns the same object.
  static const SheetLayout layout;
  return layout;
}

// With the widths above: 14 + 100 + 4×5 + 19×50 = 1084 pixels.
int SheetLayout::WidthPx() const {
  int width = kStripWidth;
  for (const SheetColumnSpec& c : m_columns) width += c.widthPx;
  return width;
}

const QStringList& SheetMonthChoices() {
  // The names come from model::MonthName, so SheetMonthNumber can find any name the choice list
  // offers.
  static const QStringList names = [] {
    QStringList list;
    for (int m = 1; m <= 12; ++m) list << model::MonthName(m);
    return list;
  }();
  return names;
}

int SheetMonthNumber(const QString& name) {
  const qsizetype i = SheetMonthChoices().indexOf(name);
  // The match is exact and case-sensitive. The third name gives index 2 and returns 3; a missing
  // name gives -1 and returns 0.
  return i < 0 ? 0 : int(i) + 1;
}

std::optional<PrintField> DayPrintField(int column) {
  // This is a linear search over the 19 pairs. The label and gap columns give nullopt.
  for (const FieldColumn& f : kDayFields)
    if (f.column == column) return f.field;
  return std::nullopt;
}

int SheetColumnOfField(PrintField field) {
  for (const FieldColumn& f : kDayFields)
    if (f.field == field) return f.column;
  return -1;
}

// The ten day entries carry row -1 and take their day from the caller. The last three name a fixed
// cell in the overtime or balance row. Together they cover every typed cell except the month and
// year.
const std::vector<SetColumn>& SetColumns() {
  static const std::vector<SetColumn> columns = {
      {"ent1", -1, COL_STAMP_FIRST},
      {"usc1", -1, COL_STAMP_FIRST + 1},
      {"ent2", -1, COL_STAMP_FIRST + 2},
      {"usc2", -1, COL_STAMP_FIRST + 3},
      {"ent3", -1, COL_STAMP_FIRST + 4},
      {"usc3", -1, COL_STAMP_LAST},
      {"trip-in", -1, COL_TRIP_IN},
      {"trip-out", -1, COL_TRIP_OUT},
      {"elast", -1, COL_ELAST},
      {"lunch", -1, COL_PRANZO},
      {"saldo-prec", BALANCE_ROW, COL_SALDO_PREC},
      {"straordinario", OVERTIME_ROW, COL_SALDO},
      {"nome", BALANCE_ROW, COL_NOME},
  };
  return columns;
}

const SetColumn* SetColumnByName(const QString& name) {
  for (const SetColumn& c : SetColumns())
    if (name == QLatin1String(c.name)) return &c;
  return nullptr;
}

}  // namespace app
