#include "import/htmlreader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "model/cday.h"
#include "model/ctempex.h"
#include "model/ctimbratura.h"
#include "pattern/bytefile.h"
#include "pattern/match.h"
#include "platform/exceptions.h"
#include "platform/leadinginteger.h"
#include "platform/progress.h"
#include "platform/ui.h"

namespace importer {

namespace {

// The server writes names in capitals, surname first. Besides letters, digits,
// blanks and tabs, names carry apostrophes (D'Amico), hyphens, periods and the
// accented letters of code page 1252's Latin-1 half (Niccolò); × and ÷ are not
// letters and stay out.
constexpr const char* kNome =
    "NAME=\"NOME\"[ \t]+VALUE=\"\\c[a-z0-9 \t'.\\-\\192-\\214\\216-\\246\\248-\\255]+\\c\"[ \t]*";
constexpr const char* kAnno = "NAME=\"ANNO\"[ \t]+VALUE=\"\\c[0-9]+\\c\"";
constexpr const char* kMese = "NAME=\"MESE\"[ \t]+VALUE=\"\\c[0-9]+\\c\"";
constexpr const char* kMDay = "NAME=\"MDAY\"[ \t]+VALUE=\"\\c[0-9]+\\c\"";
constexpr const char* kError =
    "<TR[ \t]+BGCOLOR=\"?#\\c[0-9a-f]+\\c\"?>[^<]*<[^>]+><TT><[^>]+>"
    "(DOM|LUN|MAR|MER|GIO|VEN|SAB)[ \t]+%d</FONT></TT>";
constexpr const char* kFest = "NAME=\"FEST_%d\"[ \t]+VALUE=\"?\\c[a-z]*\\c\"?";
constexpr const char* kTimbr = "NAME=\"TIMBR_%d_%d\"[ \t]+VALUE=\"\\c[0-9]*\\c:?\\c[0-9]*\\c\"";
constexpr const char* kStartCell = "NAME=\"TIMBRMAGN_%d_6\"[ \t]+VALUE=\"[0-9:]*\"";
constexpr const char* kNextCell = "(VALUE=\"\\c[0-9]*\\c:?\\c[0-9]*\\c\"|TIMBR_%d_7)";
constexpr const char* kRadio =
    "(<input[ \t]+checked=\"?checked\"?[ \t]+type=\"?radio\"?[ \t]*>"
    "|<input[ \t]+checked[ \t]+type=\"?radio\"?[ \t]*>"
    "|<input[ \t]+type=\"?radio\"?[ \t]+checked=\"?checked\"?[ \t]*>"
    "|<input[ \t]+type=\"?radio\"?[ \t]+checked[ \t]*>"
    "|<input[ \t]+type=\"?radio\"?[ \t]*>"
    "|TIMBR_%d_7)";
constexpr const char* kIntPranzo =
    "(NAME=\"TIMBR_%d_7\"[ \t]+CHECKED=\"CHECKED\""
    "|NAME=\"TIMBR_%d_7\"[ \t]+CHECKED"
    "|NAME=\"TIMBR_%d_7\")";

// Thrown after a missing field has been told; only ReadHtml catches it.
struct ReadAbandoned {};

// A number field of the page (its patterns capture digits only) as the run-time
// library's conversion reads it: an empty text gives 0, and a value beyond the
// int range saturates.
int DecimalValue(const QString& text) {
  return static_cast<int>(std::min<std::int64_t>(platform::LeadingInteger(text), INT_MAX));
}

// A day's pattern: the formats hold nothing but ASCII and numbers go in, so the
// C library's formatting does, at a fraction of the cost of QString's.
__attribute__((format(printf, 1, 2))) QString DayPattern(const char* format, ...) {
  std::array<char, 512> text;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::max(std::vsnprintf(text.data(), text.size(), format, args), 0);
  va_end(args);
  QString pattern;
  if (static_cast<std::size_t>(n) < text.size()) {
    pattern = QString::fromLatin1(text.data(), n);
  } else {  // longer than any pattern of ours today: never cut one short
    std::vector<char> longer(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(longer.data(), longer.size(), format, again);
    pattern = QString::fromLatin1(longer.data(), n);
  }
  va_end(again);
  return pattern;
}

QString DayMessage(const char* reader, int day) {
  return QString::asprintf("Error on CTempex::%s() day=%d\r\n", reader, day);
}

Compiled Compile(const QString& pattern) { return pattern::Compile(pattern, 1); }

// The reader's patterns never change: they are compiled once for the process,
// when a page is first read, and shared by the readers of every thread, each
// of which searches with its own month's m_match.
struct PagePatterns {
  Compiled nome = Compile(QString::fromLatin1(kNome));
  Compiled anno = Compile(QString::fromLatin1(kAnno));
  Compiled mese = Compile(QString::fromLatin1(kMese));
  Compiled mday = Compile(QString::fromLatin1(kMDay));
  std::array<DayPatterns, 31> days = [] {
    std::array<DayPatterns, 31> all;
    for (int d = 1; d <= 31; ++d) all[static_cast<std::size_t>(d - 1)] = DayPatterns::For(d);
    return all;
  }();
};

const PagePatterns& Patterns() {
  static const PagePatterns patterns;
  return patterns;
}

}  // namespace

DayPatterns DayPatterns::For(int day) {
  DayPatterns p;
  p.error = Compile(DayPattern(kError, day));
  p.fest = Compile(DayPattern(kFest, day));
  for (int c = 1; c <= 6; ++c) p.timbr[static_cast<std::size_t>(c - 1)] = Compile(DayPattern(kTimbr, day, c));
  p.startCell = Compile(DayPattern(kStartCell, day));
  p.nextCell = Compile(DayPattern(kNextCell, day));
  p.radio = Compile(DayPattern(kRadio, day));
  p.intPranzo = Compile(DayPattern(kIntPranzo, day, day, day));
  return p;
}

const DayPatterns& CTempexHtmlReader::Day(int day) {
  if (day >= 1 && day <= 31) return Patterns().days[static_cast<std::size_t>(day - 1)];
  // No month has such a day, and the calendar refuses it before any of its
  // fields is read; should one come, its patterns are made for it alone.
  if (!m_otherDay || m_otherDayNumber != day) {
    m_otherDay = std::make_unique<DayPatterns>(DayPatterns::For(day));
    m_otherDayNumber = day;
  }
  return *m_otherDay;
}

bool CTempexHtmlReader::Find(CByteFile& file, const Compiled& pattern, qint64& pos) {
  m_month.m_match.Use(pattern);
  qint64 end = pos;
  if (!m_month.m_match.FindInFile(file, pos, &end)) return false;
  pos = end;
  return true;
}

void CTempexHtmlReader::Abandon(const QString& message) {
  m_ui.MessageBox(message, platform::MsgIcon::Error);
  throw ReadAbandoned{};
}

model::CHour CTempexHtmlReader::CellTime(CByteFile& file) const {
  const QString minutes = m_month.m_match.GetFileText(file, 3, 4);
  // "8:" and "0805" alike leave the minutes empty: no time.
  if (minutes.isEmpty()) return model::CHour();
  model::CHour time;
  time.SetHourMinute(DecimalValue(m_month.m_match.GetFileText(file, 1, 2)), DecimalValue(minutes));
  return time;
}

QString CTempexHtmlReader::ReadNome(CByteFile& file) {
  qint64 pos = 0;
  if (!Find(file, Patterns().nome, pos)) Abandon("Errore Nome non trovato\nfile non valido\n");
  return m_month.m_match.GetFileText(file, 1, 2);
}

int CTempexHtmlReader::ReadHeaderNumber(CByteFile& file, const Compiled& pattern, const QString& failure) {
  qint64 pos = 0;
  if (!Find(file, pattern, pos)) Abandon(failure);
  return DecimalValue(m_month.m_match.GetFileText(file, 1, 2));
}

int CTempexHtmlReader::ReadAnno(CByteFile& file) {
  const int n = ReadHeaderNumber(file, Patterns().anno, "Error on CTempex::ReadAnno()\r\n");
  // Two digits: 90-99 are the last century. Anything longer is out of any
  // calendar the day record accepts and is refused there.
  const long long year = (n < 90 ? 2000LL : 1900LL) + n;
  return static_cast<int>(std::min<long long>(year, INT_MAX));
}

int CTempexHtmlReader::ReadMese(CByteFile& file) {
  return ReadHeaderNumber(file, Patterns().mese, "Error on CTempex::ReadMese()\r\n");
}

int CTempexHtmlReader::ReadMDay(CByteFile& file) {
  return ReadHeaderNumber(file, Patterns().mday, "Error on CTempex::ReadMDay()\r\n");
}

bool CTempexHtmlReader::ReadError(CByteFile& file, qint64& pos, int day) {
  if (!Find(file, Day(day).error, pos)) Abandon(DayMessage("ReadError", day));
  return m_month.m_match.GetFileText(file, 1, 2).compare(u"ffaaaa", Qt::CaseInsensitive) == 0;
}

bool CTempexHtmlReader::ReadFest(CByteFile& file, qint64& pos, int day) {
  if (!Find(file, Day(day).fest, pos)) Abandon(DayMessage("ReadFest", day));
  return m_month.m_match.GetFileText(file, 1, 2).compare(u"on", Qt::CaseInsensitive) == 0;
}

model::CHour CTempexHtmlReader::ReadTimbr(CByteFile& file, qint64& pos, int day, int column) {
  if (!Find(file, Day(day).timbr[static_cast<std::size_t>(column - 1)], pos)) Abandon(DayMessage("ReadTimbr", day));
  return CellTime(file);
}

void CTempexHtmlReader::StartCell(CByteFile& file, qint64& pos, int day) {
  if (!Find(file, Day(day).startCell, pos)) Abandon(DayMessage("StartCell", day));
}

model::CHour CTempexHtmlReader::ReadNextCell(CByteFile& file, qint64& pos, int day) {
  // Reaching the day's lunch box first means the row has fewer cells.
  if (!Find(file, Day(day).nextCell, pos) || m_month.m_match.GetAlt(1) != 0) Abandon(DayMessage("ReadNextCell", day));
  return CellTime(file);
}

bool CTempexHtmlReader::ReadRadio(CByteFile& file, qint64& pos, int day) {
  // The server's own message for a missing radio names the cell reader.
  if (!Find(file, Day(day).radio, pos)) Abandon(DayMessage("ReadNextCell", day));
  const int alt = m_month.m_match.GetAlt(1);
  if (alt < 0 || alt > 4) Abandon(DayMessage("ReadNextCell", day));
  return alt < 4;
}

bool CTempexHtmlReader::ReadIntPranzo(CByteFile& file, qint64& pos, int day) {
  if (!Find(file, Day(day).intPranzo, pos)) Abandon(DayMessage("ReadIntPranzo", day));
  return m_month.m_match.GetAlt(1) < 2;
}

std::uint32_t CTempexHtmlReader::Progress(CByteFile& file, int days, int done, std::uint32_t reason) const {
  if (m_month.m_pfnProgress == nullptr) return platform::PROGRESS_CONTINUE;
  return m_month.m_pfnProgress(days, done, days, done, 1, reason, &file, nullptr, m_month.m_pProgressData);
}

bool CTempexHtmlReader::ReadHtml(const QString& path) {
  CByteFile file;
  if (!file.Open(path)) {
    m_ui.MessageBox(QStringLiteral("File not found: %1\r\n").arg(path), platform::MsgIcon::Error);
    return false;
  }
  if (m_byteAtATime) file.SetUnbuffered(true);
  m_month.m_match.SetSkipping(!m_byteAtATime);
  struct RestoreSkipping {
    CMatch& match;
    ~RestoreSkipping() { match.SetSkipping(true); }
  } restore{m_month.m_match};

  m_month.Clear();
  try {
    m_month.m_strNome = ReadNome(file);
    const int year = ReadAnno(file);
    const int month = ReadMese(file);
    const int days = ReadMDay(file);
    Progress(file, days, 0, platform::CALLBACK_STREAM_SWITCH);

    qint64 pos = 0;
    for (int d = 1; d <= days; ++d) {
      model::CDay day(year, month, d);
      day.m_bServerError = ReadError(file, pos, d) ? 1 : 0;
      day.m_bHoliday = ReadFest(file, pos, d) ? 1 : 0;
      for (int c = 1; c <= 6; ++c) {
        const model::CHour time = ReadTimbr(file, pos, d, c);
        if (!time.IsSet()) continue;
        const std::uint32_t flags = (c % 2 == 1) ? model::STAMP_VALID : model::STAMP_VALID | model::STAMP_EXIT;
        day.Add(model::CTimbratura(time, flags));
      }
      StartCell(file, pos, d);
      day.m_srvPresenza = ReadNextCell(file, pos, d);
      day.m_srvElast = ReadNextCell(file, pos, d);
      day.m_srvAssenze = ReadNextCell(file, pos, d);
      day.m_bServerJustified = ReadRadio(file, pos, d) ? 1 : 0;
      day.m_bLunchDeclared = ReadIntPranzo(file, pos, d) ? 1 : 0;
      if (day.m_bLunchDeclared) ChooseLunchExit(day);
      m_month.Add(day);
      if (Progress(file, days, d, platform::CALLBACK_CHUNK_FINISHED) == platform::PROGRESS_CANCEL) return false;
    }
  } catch (const ReadAbandoned&) {
    return false;
  }
  return true;
}

bool ReadHtml(model::CTempex& month, const QString& path, platform::UserInterface& ui) {
  return CTempexHtmlReader(month, ui).ReadHtml(path);
}

void ChooseLunchExit(model::CDay& day) {
  const qsizetype lunch = model::FindLunchExit(day, model::LunchExitRule::PageLunchBox);
  if (lunch >= 0) day[lunch].SetFlags(day[lunch].GetFlags() | model::STAMP_LUNCH);
}

bool LoadPageIntoMonth(const QString& path, model::CTempex& month, platform::UserInterface& ui) {
  bool read = false;
  try {
    read = ReadHtml(month, path, ui);
  } catch (const platform::InvalidArgumentException& e) {
    ui.MessageBox(QString::fromUtf8(e.what()), platform::MsgIcon::Error);
    return false;
  }
  month.Compute();
  return read;
}

}  // namespace importer
