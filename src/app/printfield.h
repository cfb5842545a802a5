#pragma once

namespace app {

// The rows of the statement's list of missing stamps, and of its list of
// "Diversi": what does not fit is left off the page.
inline constexpr int STATEMENT_LIST_ROWS = 4;

// The variable texts of the three printed pages, as the document's
// GetPrintField gives them for a day row. The numbers are those of the forms'
// field table; the printed month sheet's day fields (PF_SHEET_*) are the texts
// the month sheet shows in the matching cells (app/sheetlayout.h maps them).
enum PrintField : int {
  PF_NAME = 0,        // the employee's name
  PF_MONTH_YEAR = 1,  // "Marzo 2024"

  // The statement's absence columns for the day: "X", a time, "X +01:30".
  PF_FERIE = 2,
  PF_FESTIVITA_ABOLITE = 3,
  PF_TRASFERTA = 4,  // on a laboratory-trip day, the day's trip time instead
  PF_MALATTIA = 5,
  PF_PERMESSO_RECUPERO = 6,  // 6-9 follow the kinds GIUST_PERMESSO ... GIUST_SINDACALE
  PF_RIPOSO_COMPENSATIVO = 7,
  PF_STUDIO = 8,
  PF_SINDACALE = 9,
  PF_DIVERSI = 10,     // or "Cod30" for a missing stamp that fixed the lunch
  PF_TRIP_LUNCH = 11,  // the lunch interval of a laboratory trip

  // The statement's list of missing stamps and of "Diversi": row r is the r-th
  // of the month, not day r, for STATEMENT_LIST_ROWS rows.
  PF_MISSING_DAY = 12,
  PF_MISSING_ENTRY = 13,  // 13-16: the slot's four times
  PF_MISSING_EXIT = 14,
  PF_MISSING_ENTRY2 = 15,
  PF_MISSING_EXIT2 = 16,
  PF_MISSING_TIME_FIRST = PF_MISSING_ENTRY,
  PF_MISSING_TIME_LAST = PF_MISSING_EXIT2,
  PF_DIVERSI_DAY = 17,
  PF_DIVERSI_REASON = 18,

  PF_OVERTIME = 19,
  // The statement's totals, one a column; 24-27 follow the kinds 6-9.
  PF_TOTAL_FERIE = 20,
  PF_TOTAL_FESTIVITA_ABOLITE = 21,
  PF_TOTAL_TRASFERTA = 22,
  PF_TOTAL_MALATTIA = 23,
  PF_TOTAL_PERMESSO_RECUPERO = 24,
  PF_TOTAL_RIPOSO_COMPENSATIVO = 25,
  PF_TOTAL_STUDIO = 26,
  PF_TOTAL_SINDACALE = 27,

  // The trip claim form, and the month sheet's trip columns.
  PF_TRIP_START = 28,
  PF_TRIP_END = 29,
  PF_TRIP_TIME = 30,
  PF_TRIP_KM = 31,
  PF_TRIP_KM_TOTAL = 32,

  // The printed month sheet.
  PF_WEEKDAY = 33,
  PF_SHEET_ENT1 = 34,  // 34-39: the six stamp cells
  PF_SHEET_USC1 = 35,
  PF_SHEET_ENT2 = 36,
  PF_SHEET_USC2 = 37,
  PF_SHEET_ENT3 = 38,
  PF_SHEET_USC3 = 39,
  PF_SHEET_STAMP_FIRST = PF_SHEET_ENT1,
  PF_SHEET_STAMP_LAST = PF_SHEET_USC3,
  PF_SHEET_ORE_LAVORO = 40,  // 40-46: the computed cells from worked time to daytime
  PF_SHEET_ALTRE_DIUR = 41,
  PF_SHEET_ELAST = 42,
  PF_SHEET_PRANZO = 43,
  PF_SHEET_DELT_TRASF = 44,
  PF_SHEET_TRASF = 45,
  PF_SHEET_DIURNO = 46,
  PF_SHEET_GIUST1 = 47,  // 47-49: the three justification cells
  PF_SHEET_GIUST2 = 48,
  PF_SHEET_GIUST3 = 49,
  PF_SHEET_GIUST_FIRST = PF_SHEET_GIUST1,
  PF_SHEET_GIUST_LAST = PF_SHEET_GIUST3,
  PF_SHEET_SALDO = 50,

  // The month's totals and balances; the row is only checked.
  PF_TOT_ORE_LAVORO = 51,
  PF_TOT_ALTRE_DIUR = 52,
  PF_TOT_DELT_TRASF = 53,
  PF_TOT_TRASF = 54,
  PF_TOT_DIURNO = 55,
  PF_TOT_SALDO = 56,
  PF_SALDO_PREC = 57,
  PF_STRAORDINARIO = 58,
  PF_SALDO_SUCC = 59,

  PF_COUNT = 60,
};

}  // namespace app
