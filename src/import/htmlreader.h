#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <memory>

#include "model/chour.h"

class CByteFile;

namespace model {
class CDay;
class CTempex;
}  // namespace model

namespace platform {
class UserInterface;
}

namespace pattern {
class CompiledPattern;
}

namespace importer {

using Compiled = std::shared_ptr<const pattern::CompiledPattern>;

// The patterns of one day's row, its number filled in.
struct DayPatterns {
  Compiled error;
  Compiled fest;
  std::array<Compiled, 6> timbr;
  Compiled startCell;
  Compiled nextCell;
  Compiled radio;
  Compiled intPranzo;

  static DayPatterns For(int day);
};

// Reads a saved time-card page of the attendance server into a month.
//
// The page is not parsed as HTML: each field is found by one pattern, compiled
// without regard to case (once for the process: readers on several threads
// share the compiled patterns) and searched forward in the page file with the
// month's m_match. The name, year, month and day count are searched from the start of
// the file; the day rows are then consumed strictly in order from a scan
// position that each successful search moves to the end of its match, so a row
// that is missing or out of place stops the read at that day.
//
// A field that cannot be found is told through the user interface (error icon)
// with the reader's own message, and the read stops. The month then keeps the
// name and the days read before the stop, and no totals. A date the calendar
// refuses (year, month or day count from a damaged page) raises
// platform::InvalidArgumentException, which the caller reports.
//
// The month's progress routine, when installed, hears the day count first
// (CALLBACK_STREAM_SWITCH) and then each finished day (CALLBACK_CHUNK_FINISHED);
// answering PROGRESS_CANCEL to a day stops the read silently after that day.
class CTempexHtmlReader {
 public:
  CTempexHtmlReader(model::CTempex& month, platform::UserInterface& ui) : m_month(month), m_ui(ui) {}

  // True when every day of the page was read; false when the file cannot be
  // opened (the month is then left as it was), a field is missing, or the
  // progress routine cancelled.
  bool ReadHtml(const QString& path);

  // For the benchmark only: reads the file without a window, one seek and one
  // read for every byte looked at, and tries every position.
  void SetByteAtATime(bool on) { m_byteAtATime = on; }

 private:
  QString ReadNome(CByteFile& file);
  int ReadAnno(CByteFile& file);
  int ReadMese(CByteFile& file);
  int ReadMDay(CByteFile& file);
  bool ReadError(CByteFile& file, qint64& pos, int day);
  bool ReadFest(CByteFile& file, qint64& pos, int day);
  model::CHour ReadTimbr(CByteFile& file, qint64& pos, int day, int column);
  void StartCell(CByteFile& file, qint64& pos, int day);
  model::CHour ReadNextCell(CByteFile& file, qint64& pos, int day);
  bool ReadRadio(CByteFile& file, qint64& pos, int day);
  bool ReadIntPranzo(CByteFile& file, qint64& pos, int day);

  const DayPatterns& Day(int day);
  bool Find(CByteFile& file, const Compiled& pattern, qint64& pos);
  int ReadHeaderNumber(CByteFile& file, const Compiled& pattern, const QString& failure);
  model::CHour CellTime(CByteFile& file) const;
  [[noreturn]] void Abandon(const QString& message);
  std::uint32_t Progress(CByteFile& file, int days, int done, std::uint32_t reason) const;

  model::CTempex& m_month;
  platform::UserInterface& m_ui;
  bool m_byteAtATime = false;
  std::unique_ptr<DayPatterns> m_otherDay;  // a day beyond 31, should a page ask for one
  int m_otherDayNumber = 0;
};

// CTempexHtmlReader(month, ui).ReadHtml(path).
bool ReadHtml(model::CTempex& month, const QString& path, platform::UserInterface& ui);

// Marks the exit that began the lunch break on a day whose lunch box was
// checked, over the exits in stamp order (model::LunchExitRule::PageLunchBox):
//   one exit                         -> that exit
//   two exits and four stamps        -> the first exit
//   otherwise                        -> the first exit strictly between 11:50 and
//                                       14:00 (710 and 840 minutes), or none
void ChooseLunchExit(model::CDay& day);

// The page read into the month and the month computed, as `tempex import` and
// `tempex show` need it: every failure, a refused date included, is told
// through ui. True when the whole page was read.
bool LoadPageIntoMonth(const QString& path, model::CTempex& month, platform::UserInterface& ui);

}  // namespace importer
