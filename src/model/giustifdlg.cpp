/*
 * Runs the justification dialog without its window. LoadFromDay fills the stamp columns, server
 * values and warnings from a day and remembers the day in m_pDay; when a slot is edited, it first
 * copies the day and takes that slot's own effects out of it. OnSelchangeKind picks the visible
 * fields and, in a review pass, suggests times from the shown columns. OnOK refuses a misplaced
 * trip or holiday, the cancel paths put the copy back, and ApplyToDay parses the fields and writes
 * the slot.
 */
#include "model/giustifdlg.h"
#include "model/reviewhost.h"

#include <ctime>
#include <optional>
#include <string>

#include "model/calendar.h"
#include "model/ctimbratura.h"
#include "model/timetext.h"
#include "pattern/match.h"
#include "platform/exceptions.h"
#include "platform/leadinginteger.h"
#include "platform/ui.h"

namespace model {

namespace {

constexpr int kFriday = 6;  // GetWeekdayNumber: 1 = Sunday ... 7 = Saturday

// Flag words of the stamps a missing-stamp justification puts back.
constexpr std::uint32_t kEntryFlags = STAMP_VALID;
constexpr std::uint32_t kExitFlags = STAMP_VALID | STAMP_EXIT;
constexpr std::uint32_t kLunchExitFlags = STAMP_VALID | STAMP_EXIT | STAMP_LUNCH;

// A day without stamps and without hours given is a whole absence.
constexpr CHour kAbsentFriday{240};
constexpr CHour kAbsentOtherDay{480};

// Indexed by GIUST_* value, with KIND_COUNT entries; KindNames copies them in this order, so an
// item's index in the list is its kind.
const char16_t* const kKindNames[CGiustifDlg::KIND_COUNT] = {
    u"--Seleziona Giustificativo--",
    u"Ferie",
    u"Festività abolite",
    u"Trasferta",
    u"Trasferta Brusko",
    u"Malattia",
    u"Permessi da recuperare",
    u"Riposi compensativi",
    u"Permessi per studio",
    u"Permessi sindacali",
    u"Diversi",
    u"Timbratura mancante",
    u"Festivo",
};

const char16_t kTripFirstMessage[] = u"Traferta Brusko deve essere\nil primo giustificatvo";
const char16_t kHolidayLastMessage[] = u"Festivo deve essere\nl'ultimo giustificatvo";
const char16_t kServerErrorWarning[] = u"Errore di timbratura";
const char16_t kMissingCode30Warning[] = u"Probabile codice 30 mancante";

bool IsFriday(const CDay& day) noexcept { return GetWeekdayNumber(day) == kFriday; }

// atoi over UTF-16, but a value that does not fit 32 bits is nullopt instead of
// atoi's undefined one.
std::optional<std::int32_t> AtoI(QStringView text) {
  const std::int64_t value = platform::LeadingInteger(text);
  // A digit run too long for 32 bits, such as 9999999999, is rejected here instead of wrapping
  // around.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// The first character atoi does not skip as a blank.
bool StartsWithMinus(QStringView text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // Skips space and tab through carriage return, the blanks atoi skips: a tab followed by -0
    // counts as starting with a minus, while +-0 does not.
    if (u == u' ' || (u >= u'\t' && u <= u'\r')) continue;
    return u == u'-';
  }
  return false;
}

}  // namespace

QStringList CGiustifDlg::KindNames() {
  QStringList names;
  names.reserve(KIND_COUNT);
  for (const char16_t* name : kKindNames) names.append(QString::fromUtf16(name));
  return names;
}

int CGiustifDlg::CheckedSlot() const {
  if (m_nSlot < 0 || m_nSlot >= GIUST_SLOTS)
    throw platform::InvalidArgumentException("CGiustifDlg: justification slot " + std::to_string(m_nSlot) +
                                             " out of range");
  return m_nSlot;
}

void CGiustifDlg::LoadFromDay(CDay& day) {
  std::tm tm{};
  const std::time_t t = static_cast<std::time_t>(day.m_date);
  const QString weekday = GetWeekdayName(day);
  // The previous label is kept when the weekday name is empty or the date cannot be converted; day
  // 5 of the month adds " 05".
  if (!weekday.isEmpty() && localtime_r(&t, &tm) != nullptr)
    m_strDayLabel = weekday + QString::asprintf(" %02d", tm.tm_mday);

  for (QString& s : m_strShown) s.clear();
  for (QString& s : m_strTime) s.clear();
  m_strReason.clear();
  m_strWarning.clear();
  m_bCodice30First = 0;
  m_bCodice30Second = 0;
  m_bRestore = 0;

  if (m_bEditSlot) {
    const int s = CheckedSlot();
    const auto& times = day.m_giustTime[s];
    m_bRestore = 1;
    // The copy is taken before anything changes, so RestoreDay gives back the day with its slot
    // intact.
    m_dayBackup = day;
    switch (m_nKind) {
      case GIUST_FESTIVITA_ABOLITE:
      case GIUST_TRASFERTA:
      case GIUST_PERMESSO_RECUPERO:
      case GIUST_RIPOSO_COMPENSATIVO:
      case GIUST_PERMESSO_STUDIO:
      // Kinds with a single time show it in the second box, the one OnSelchangeKind labels Ore.
      case GIUST_PERMESSO_SINDACALE: m_strTime[1] = times[0].Format(); break;
      case GIUST_TRASFERTA_LAB:
        // The trip's three times go to boxes 0, 1 and 3 (Iniz, Fine, Pranzo); box 2 stays empty,
        // matching how ApplyToDay reads them.
        m_strTime[0] = times[0].Format();
        m_strTime[1] = times[1].Format();
        m_strTime[3] = times[2].Format();
        break;
      case GIUST_DIVERSI:
        m_strTime[1] = times[0].Format();
        m_strReason = day.m_strMotivo;
        break;
      case GIUST_FESTIVO: day.m_bHoliday = 0; break;
      case GIUST_TIMBRATURA_MANCANTE:
        for (int m = 0; m < GIUST_TIMES; ++m) m_strTime[m] = times[m].Format();
        // The slot's own stamps leave the day while it is edited; OK puts back
        // whatever the fields then say, cancel the copy.
        for (int m = 0; m < GIUST_TIMES; ++m) {
          if (!times[m].IsSet()) continue;
          for (qsizetype i = 0; i < day.GetSize(); ++i) {
            // The first stamp of the day that meets the slot time is removed. With stamps 8:00,
            // 12:00 lunch, 13:00 and 17:00 and slot times USC 12:00 and ENT 13:00, the day keeps
            // 8:00 and 17:00, and the first Codice30 box is ticked.
            if (!SameTime(day[i].GetTime(), times[m])) continue;
            if (day[i].IsLunch()) {
              (m < 2 ? m_bCodice30First : m_bCodice30Second) = 1;
              day.m_bLunchFromGiust = 0;
              day.m_bLunchDeclared = 0;
            }
            day.RemoveAt(i);
            break;
          }
        }
        // The lunch mark was put on a stamp of the day's own: take it off too and
        // show it as the first box, which puts it back on OK.
        if (day.m_bLunchFromGiust && !m_bCodice30First && !m_bCodice30Second) {
          // A negative index means no stamp was found; the day's lunch flags are cleared either
          // way.
          const qsizetype lunch = FindLunchExit(day, LunchExitRule::Justification);
          if (lunch >= 0) day[lunch].SetFlags(day[lunch].GetFlags() & ~STAMP_LUNCH);
          day.m_bLunchFromGiust = 0;
          day.m_bLunchDeclared = 0;
          m_bCodice30First = 1;
        }
        break;
      default: break;
    }
  }

  // Entries go under ENT (even columns), exits under USC (odd ones); a stamp of
  // the wrong kind for its column leaves that column empty.
  int c = 0;
  for (qsizetype i = 0; i < day.GetSize() && c < 6; ++i) {
    const bool exit = day[i].IsExit();
    const bool entryColumn = c % 2 == 0;
    // A day that starts with an exit at 8:00 leaves column 0 empty and shows 8:00 under the first
    // USC; two entries in a row put the second one in column 2.
    if (entryColumn == exit) ++c;
    if (c < 6) m_strShown[c++] = day[i].Format();
  }
  m_strShown[6] = day.m_srvPresenza.Format();
  m_strShown[7] = day.m_srvElast.Format();
  m_strShown[8] = day.m_srvAssenze.Format();

  m_bGiustif = day.m_bServerJustified;
  m_bPranzo = day.m_bLunchDeclared;

  if (day.m_bServerError) m_strWarning = QString::fromUtf16(kServerErrorWarning);
  // Assigned after the server error text, so a probable missing code 30 replaces it; this is the
  // same test as the last one in the month's NeedsReview.
  if (!day.m_bLunchDeclared && day.GetSize() >= 4 && !IsFriday(day))
    m_strWarning = QString::fromUtf16(kMissingCode30Warning);

  m_pDay = &day;
}

void CGiustifDlg::OnSelchangeKind() {
  m_visible = GiustifVisible{};
  // A slot being edited keeps the times LoadFromDay put in the boxes.
  if (!m_bEditSlot)
    for (QString& s : m_strTime) s.clear();

  // Suggestions are made only in a review pass with a day loaded, never over a slot's own values.
  const bool defaults = m_pDay != nullptr && !m_bEditSlot;
  auto show = [this](int field, const char16_t* label) {
    m_visible.timeField[field] = true;
    m_visible.timeLabel[field] = true;
    m_strTimeLabel[field] = QString::fromUtf16(label);
  };

  switch (m_nKind) {
    case GIUST_FESTIVITA_ABOLITE:
    case GIUST_PERMESSO_RECUPERO:
    case GIUST_PERMESSO_STUDIO:
    case GIUST_PERMESSO_SINDACALE: show(1, u"Ore"); break;
    case GIUST_TRASFERTA: show(1, u"Ore in più"); break;
    case GIUST_TRASFERTA_LAB:
      show(0, u"Iniz");
      show(1, u"Fine");
      show(3, u"Pranzo");
      // The trip most likely filled the gap between the first exit and the
      // second entry.
      if (defaults && m_pDay->GetSize() == 2) {
        // With two stamps the trip starts at the first USC time; with four it runs from the first
        // USC to the second ENT, columns 1 and 2.
        m_strTime[0] = m_strShown[1];
      } else if (defaults && m_pDay->GetSize() == 4) {
        m_strTime[0] = m_strShown[1];
        m_strTime[1] = m_strShown[2];
      }
      break;
    case GIUST_RIPOSO_COMPENSATIVO:
      show(1, u"Ore");
      // Compensatory rest defaults to the absence the server still counts.
      if (defaults) m_strTime[1] = m_strShown[8];
      break;
    case GIUST_DIVERSI:
      show(1, u"Ore");
      m_visible.reasonLabel = true;
      m_visible.reasonField = true;
      if (!m_bEditSlot) m_strReason.clear();
      break;
    case GIUST_TIMBRATURA_MANCANTE:
      show(0, u"ENT");
      show(1, u"USC");
      show(2, u"ENT");
      show(3, u"USC");
      m_visible.codice30 = {true, true};
      if (!m_bEditSlot) {
        m_bCodice30First = 0;
        m_bCodice30Second = 0;
      }
      break;
    default:  // none, "Ferie", "Malattia", "Festivo": nothing to enter
      break;
  }
  // Cleared here so that any later change of kind empties the boxes and offers defaults.
  m_bEditSlot = 0;
}

bool CGiustifDlg::OnOK(platform::UserInterface& ui) {
  if (m_nKind == GIUST_TRASFERTA_LAB && m_nSlot != 0) {
    ui.MessageBox(QString::fromUtf16(kTripFirstMessage), platform::MsgIcon::Error);
    return false;
  }
  if (m_nKind == GIUST_FESTIVO && m_nSlot != GIUST_SLOTS - 1) {
    ui.MessageBox(QString::fromUtf16(kHolidayLastMessage), platform::MsgIcon::Error);
    return false;
  }
  return true;
}

void CGiustifDlg::RestoreDay() {
  // Only a slot edit sets m_bRestore, so cancelling a day in a review pass changes nothing.
  if (m_bRestore && m_pDay != nullptr) *m_pDay = m_dayBackup;
}

int CGiustifDlg::OnCancel() {
  RestoreDay();
  return RESULT_IGNORA;
}

int CGiustifDlg::OnTermina() {
  RestoreDay();
  return RESULT_TERMINA;
}

int CGiustifDlg::OnClose() {
  RestoreDay();
  return RESULT_TERMINA;
}

void CGiustifDlg::ApplyToDay(CDay& day) const {
  const int s = CheckedSlot();
  auto& times = day.m_giustTime[s];
  day.m_giustKind[s] = m_nKind;

  switch (m_nKind) {
    case GIUST_FESTIVITA_ABOLITE:
    case GIUST_PERMESSO_RECUPERO:
    case GIUST_RIPOSO_COMPENSATIVO:
    case GIUST_PERMESSO_STUDIO:
    case GIUST_PERMESSO_SINDACALE:
      times[0] = ParseHours(m_strTime[1]);
      // Without hours, the absence: the whole day, or what the server counted.
      if (!times[0].IsSet()) {
        // On a Friday with no stamps and empty hours this gives 240, on another day 480; a day
        // with stamps takes the server's absence, which may be unset.
        if (day.GetSize() == 0)
          times[0] = IsFriday(day) ? kAbsentFriday : kAbsentOtherDay;
        else
          times[0] = day.m_srvAssenze;
      }
      break;
    case GIUST_TRASFERTA: times[0] = ParseHours(m_strTime[1]); break;
    case GIUST_TRASFERTA_LAB:
      times[0] = ParseHours(m_strTime[0]);
      times[1] = ParseHours(m_strTime[1]);
      times[2] = ParseHours(m_strTime[3]);
      break;
    case GIUST_DIVERSI:
      times[0] = ParseHours(m_strTime[1]);
      // The window's field takes no more; a longer text set by other means is cut
      // the same way.
      day.m_strMotivo = m_strReason.left(REASON_MAX_CHARS);
      break;
    case GIUST_TIMBRATURA_MANCANTE: {
      // Box m becomes time m, and unset boxes add no stamp; odd boxes are the USC columns, so they
      // add exits.
      for (int m = 0; m < GIUST_TIMES; ++m) times[m] = ParseHours(m_strTime[m]);
      const bool code30 = m_bCodice30First || m_bCodice30Second;
      for (int m = 0; m < GIUST_TIMES; ++m) {
        if (!times[m].IsSet()) continue;
        const bool exit = m % 2 != 0;
        qsizetype later = -1;
        for (qsizetype i = 0; i < day.GetSize(); ++i) {
          // Finds the first stamp strictly later, and an unset stamp never compares greater. For a
          // day of 8:00 and 17:00, a missing 12:00 exit goes in at index 1, which keeps the time
          // order.
          if (day[i].GetTime() > times[m]) {
            later = i;
            break;
          }
        }
        if (later < 0) {
          day.Add(CTimbratura(times[m], exit ? kExitFlags : kEntryFlags));
          continue;
        }
        std::uint32_t flags = exit ? kExitFlags : kEntryFlags;
        // Either Codice30 box makes each exit inserted before a later stamp a lunch exit and
        // records the lunch on the day.
        if (exit && code30) {
          flags = kLunchExitFlags;
          day.m_bLunchDeclared = 1;
          day.m_bLunchFromGiust = 1;
        }
        day.InsertAt(later, CTimbratura(times[m], flags));
      }
      // The break began at a stamp the clock did record.
      if (code30 && !day.m_bLunchFromGiust) {
        // No inserted exit took the mark, so FindLunchExit picks one of the day's own stamps; the
        // day records the lunch even when none is found.
        const qsizetype lunch = FindLunchExit(day, LunchExitRule::Justification);
        if (lunch >= 0) day[lunch].SetFlags(day[lunch].GetFlags() | STAMP_LUNCH);
        day.m_bLunchDeclared = 1;
        day.m_bLunchFromGiust = 1;
      }
      break;
    }
    case GIUST_FESTIVO: day.m_bHoliday = 1; break;
    default:  // none, "Ferie", "Malattia": the kind alone
      break;
  }
}

CHour CGiustifDlg::ParseHours(QStringView text) {
  if (text.isEmpty()) return CHour();
  qsizetype sep = -1;
  // Only ':' ',' and '.' split the text here; ';' is not a separator, unlike in CHour::Parse.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == u':' || c == u',' || c == u'.') {
      sep = i;
      break;
    }
  }
  const QStringView hourPart = sep < 0 ? text : text.left(sep);
  if (hourPart.isEmpty()) return CHour();
  CMatch digits(u"[+\\-0-9]+$", 0);
  if (!digits.Find(hourPart, 0)) return CHour();

  const std::optional<std::int32_t> h = AtoI(hourPart);
  if (!h) return CHour();
  // Widened to 64 bits so that 60 * h cannot overflow before FitMinutes checks the range.
  std::int64_t minutes = std::int64_t{60} * *h;
  const QStringView minutePart = sep < 0 ? QStringView() : text.mid(sep + 1);
  if (!minutePart.isEmpty()) {
    const std::optional<std::int32_t> m = AtoI(minutePart);
    if (!m) return CHour();
    // "-0:30" is half an hour less, though -0 reads as 0.
    if (*h > 0 || (*h == 0 && !StartsWithMinus(hourPart)))
      minutes += *m;
    else
      minutes -= *m;
  }
  const std::optional<std::int32_t> fit = detail::FitMinutes(minutes);
  return fit ? CHour(*fit) : CHour();
}

// Shows nothing, so a review pass run through it ends at its first day.
int NoReviewHost::RunModal(CGiustifDlg&) { return CGiustifDlg::RESULT_TERMINA; }

}  // namespace model
