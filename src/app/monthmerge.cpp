/*
 * Merges a month the user corrected ("mine") with the server's month from a page, comparing both
 * against a base when one exists. The fields of a day, and those of the month itself, are split
 * into named parts held in tables of function pointers that compare, copy and describe each part.
 * Decide classifies one part, and MergeParts applies the outcome to an output record that starts
 * as the user's and collects any conflicts. MergeMonths merges the month's own fields first, then
 * each day matched by index and date. A conflicting part keeps the user's value unless the side
 * chosen for that day is Server.
 */
#include "app/monthmerge.h"

#include <array>

#include "app/monthimport.h"
#include "model/giustifdlg.h"

namespace app {
namespace {

using model::CDay;
using model::CHour;
using model::CTempex;

// An unset time reads "-".
QString TimeOrDash(CHour t) { return t.IsSet() ? t.Format() : QStringLiteral("-"); }

// A slot with kind GIUST_NONE and no time set reads "none". Otherwise it shows the kind's name
// (index 1 to size-1 of KindNames, else "kind N") followed by its times in parentheses, for
// example "X (08:00 -)".
QString SlotText(const CDay& day, int slot) {
  const std::int32_t kind = day.m_giustKind[slot];
  if (kind == model::GIUST_NONE) {
    bool anyTime = false;
    for (CHour t : day.m_giustTime[slot]) anyTime = anyTime || t.IsSet();
    if (!anyTime) return QStringLiteral("none");
  }
  const QStringList names = model::CGiustifDlg::KindNames();
  QString text = kind >= 1 && kind < names.size() ? names[kind] : QStringLiteral("kind %1").arg(kind);
  QStringList times;
  for (CHour t : day.m_giustTime[slot]) times << TimeOrDash(t);
  return text + QStringLiteral(" (") + times.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// One part of a day: whether two days hold the same, its copy from one day to
// another, and how a person reads it.
struct DayPart {
  // MergeParts finds a conflict's parts again by this name, so names must differ within a table.
  const char* name;
  bool (*same)(const CDay& a, const CDay& b);
  void (*copy)(const CDay& from, CDay& to);
  QString (*text)(const CDay& day);
};

// The slot index is a template argument because the table holds plain function pointers, which
// cannot capture a value.
template <int Slot>
bool SameSlot(const CDay& a, const CDay& b) {
  return a.m_giustKind[Slot] == b.m_giustKind[Slot] && a.m_giustTime[Slot] == b.m_giustTime[Slot];
}
template <int Slot>
void CopySlot(const CDay& from, CDay& to) {
  to.m_giustKind[Slot] = from.m_giustKind[Slot];
  to.m_giustTime[Slot] = from.m_giustTime[Slot];
}
template <int Slot>
QString SlotPartText(const CDay& day) {
  return SlotText(day, Slot);
}

// Every stored field of a day but its date and the computed values, each in
// exactly one part.
const std::array<DayPart, 7> kDayParts = {{
    {"stamps",
     [](const CDay& a, const CDay& b) {
       // The lunch-from-justification flag is compared and copied together with the stamps, so the
       // two never split between sides.
       return a.m_stamps == b.m_stamps && a.m_bLunchFromGiust == b.m_bLunchFromGiust;
     },
     [](const CDay& from, CDay& to) {
       to.m_stamps = from.m_stamps;
       to.m_bLunchFromGiust = from.m_bLunchFromGiust;
     },
     [](const CDay& day) { return day.m_stamps.isEmpty() ? QStringLiteral("no stamps") : DayStampsText(day); }},
    {"giust1", SameSlot<0>, CopySlot<0>, SlotPartText<0>},
    {"giust2", SameSlot<1>, CopySlot<1>, SlotPartText<1>},
    {"giust3", SameSlot<2>, CopySlot<2>, SlotPartText<2>},
    {"reason", [](const CDay& a, const CDay& b) { return a.m_strMotivo == b.m_strMotivo; },
     [](const CDay& from, CDay& to) { to.m_strMotivo = from.m_strMotivo; },
     [](const CDay& day) { return QLatin1Char('"') + day.m_strMotivo + QLatin1Char('"'); }},
    // A flexible time that was not typed is the day's computed one: no part.
    {"flex",
     [](const CDay& a, const CDay& b) {
       // When neither day has a typed value, m_elast is ignored, since it is computed: such days
       // count as the same.
       return a.m_bElastManual == b.m_bElastManual && (!a.m_bElastManual || a.m_elast == b.m_elast);
     },
     [](const CDay& from, CDay& to) {
       to.m_bElastManual = from.m_bElastManual;
       // An untyped source leaves the target's m_elast alone.
       if (from.m_bElastManual) to.m_elast = from.m_elast;
     },
     [](const CDay& day) {
       return day.m_bElastManual ? QStringLiteral("* ") + TimeOrDash(day.m_elast) : QStringLiteral("computed");
     }},
    {"server",
     [](const CDay& a, const CDay& b) {
       return a.m_srvElast == b.m_srvElast && a.m_srvAssenze == b.m_srvAssenze && a.m_srvPresenza == b.m_srvPresenza &&
              a.m_bServerError == b.m_bServerError && a.m_bServerJustified == b.m_bServerJustified &&
              a.m_bHoliday == b.m_bHoliday && a.m_bLunchDeclared == b.m_bLunchDeclared;
     },
     [](const CDay& from, CDay& to) {
       to.m_srvElast = from.m_srvElast;
       to.m_srvAssenze = from.m_srvAssenze;
       to.m_srvPresenza = from.m_srvPresenza;
       to.m_bServerError = from.m_bServerError;
       to.m_bServerJustified = from.m_bServerJustified;
       to.m_bHoliday = from.m_bHoliday;
       to.m_bLunchDeclared = from.m_bLunchDeclared;
     },
     [](const CDay& day) {
       QStringList notes = DayServerNotes(day);
       if (day.m_srvElast.IsSet()) notes << QStringLiteral("flex ") + day.m_srvElast.Format();
       if (day.m_srvPresenza.IsSet()) notes << QStringLiteral("presence ") + day.m_srvPresenza.Format();
       if (day.m_bHoliday) notes << QStringLiteral("holiday");
       if (day.m_bLunchDeclared) notes << QStringLiteral("lunch declared");
       return notes.isEmpty() ? QStringLiteral("nothing") : notes.join(QStringLiteral(", "));
     }},
}};

// The month-level counterpart of DayPart, for the month's own fields.
struct MonthPart {
  const char* name;
  bool (*same)(const CTempex& a, const CTempex& b);
  void (*copy)(const CTempex& from, CTempex& to);
  QString (*text)(const CTempex& month);
};

const std::array<MonthPart, 3> kMonthParts = {{
    {"name", [](const CTempex& a, const CTempex& b) { return a.m_strNome == b.m_strNome; },
     [](const CTempex& from, CTempex& to) { to.m_strNome = from.m_strNome; },
     [](const CTempex& m) { return QLatin1Char('"') + m.m_strNome + QLatin1Char('"'); }},
    {"saldoPrec", [](const CTempex& a, const CTempex& b) { return a.m_saldoPrec == b.m_saldoPrec; },
     [](const CTempex& from, CTempex& to) { to.m_saldoPrec = from.m_saldoPrec; },
     [](const CTempex& m) { return TimeOrDash(m.m_saldoPrec); }},
    {"overtime", [](const CTempex& a, const CTempex& b) { return a.m_straordinario == b.m_straordinario; },
     [](const CTempex& from, CTempex& to) { to.m_straordinario = from.m_straordinario; },
     [](const CTempex& m) { return TimeOrDash(m.m_straordinario); }},
}};

// What became of one part.
enum class Outcome { Same, Taken, Kept, Conflict };

// The three-way rule for one part. base null: no base.
template <class T, class Same>
Outcome Decide(const T* base, const T& mine, const T& server, Same same) {
  // The order decides: equal sides are Same even without a base. Base equal to mine means only the
  // server changed, so its value is Taken. Base equal to server means only the user changed, so
  // the user's value is Kept. Example: base 08:00, mine 08:00, server 09:00 gives Taken. Without a
  // base, any difference is a Conflict.
  if (same(mine, server)) return Outcome::Same;
  if (base != nullptr && same(*base, mine)) return Outcome::Taken;
  if (base != nullptr && same(*base, server)) return Outcome::Kept;
  return Outcome::Conflict;
}

// Merges the parts of one record (a day or the month's fields) into out,
// which starts as the user's; answers what happened.
template <class T, class Parts>
void MergeParts(const Parts& parts, const T* base, const T& mine, const T& server, T& out, MergeSide prefer,
                const std::map<int, MergeSide>& choices, int day, MergeResult& r, bool& taken, bool& kept) {
  MergeConflict conflict;
  conflict.day = day;
  // A choice is looked up by day number (kMergeMonthFields for the month's fields), and prefer
  // applies when there is none.
  const auto choice = choices.find(day);
  conflict.chosen = choice != choices.end() ? choice->second : prefer;
  for (const auto& part : parts) {
    switch (Decide(base, mine, server, part.same)) {
      case Outcome::Same: break;
      case Outcome::Taken:
        part.copy(server, out);
        taken = true;
        break;
      // Kept needs no copy because out already holds the user's value.
      case Outcome::Kept: kept = true; break;
      case Outcome::Conflict:
        conflict.parts << QString::fromLatin1(part.name);
        conflict.mine << part.text(mine);
        conflict.server << part.text(server);
        // Base texts are added only when there is a base, so conflict.base may be empty while
        // parts, mine and server stay aligned.
        if (base != nullptr) conflict.base << part.text(*base);
        break;
    }
  }
  // A record without conflicts adds no entry.
  if (conflict.parts.isEmpty()) return;
  // Choosing Server copies every conflicting part from the server; otherwise out keeps the user's
  // values.
  if (conflict.chosen == MergeSide::Server) {
    for (const auto& part : parts)
      if (conflict.parts.contains(QString::fromLatin1(part.name))) part.copy(server, out);
  }
  r.conflicts.push_back(std::move(conflict));
}

}  // namespace

QStringList MergeDayParts() {
  QStringList names;
  for (const auto& p : kDayParts) names << QString::fromLatin1(p.name);
  return names;
}

QStringList MergeMonthParts() {
  QStringList names;
  for (const auto& p : kMonthParts) names << QString::fromLatin1(p.name);
  return names;
}

// at() throws std::out_of_range for an index outside the table.
bool SameDayPart(const CDay& a, const CDay& b, int i) { return kDayParts.at(std::size_t(i)).same(a, b); }

bool SameMonthPart(const CTempex& a, const CTempex& b, int i) { return kMonthParts.at(std::size_t(i)).same(a, b); }

MergeResult MergeMonths(const CTempex* base, const CTempex& mine, const CTempex& server, MergeSide prefer,
                        const std::map<int, MergeSide>& choices) {
  MergeResult r;
  r.month = mine;
  // The merged copy does not keep the progress callback of mine.
  r.month.m_pfnProgress = nullptr;
  r.month.m_pProgressData = nullptr;
  bool monthTaken = false, monthKept = false;
  MergeParts(kMonthParts, base, mine, server, r.month, prefer, choices, kMergeMonthFields, r, monthTaken, monthKept);
  // Only whether the month's fields took the server's values is reported; monthKept goes unused.
  r.monthFieldsTaken = monthTaken;

  // The number of days follows the server: days of mine beyond the server's count are dropped.
  r.month.m_days = server.m_days;
  for (qsizetype d = 0; d < server.GetSize(); ++d) {
    const int dayNumber = int(d) + 1;
    // A day of another date on either side is not the same day: no base, or
    // the server's alone.
    const CDay& theirs = server.m_days[d];
    // If mine has no day at this index, or a day of another date, the server's day stands whole
    // and counts as taken.
    if (d >= mine.GetSize() || mine.m_days[d].m_date != theirs.m_date) {
      r.taken.push_back(dayNumber);
      continue;
    }
    const CDay& ours = mine.m_days[d];
    // The base day is used only when it exists at this index with the same date.
    const CDay* before =
        base != nullptr && d < base->GetSize() && base->m_days[d].m_date == theirs.m_date ? &base->m_days[d] : nullptr;
    CDay& out = r.month.m_days[d];
    // Each day's merge starts from the user's day.
    out = ours;
    bool taken = false, kept = false;
    MergeParts(kDayParts, before, ours, theirs, out, prefer, choices, dayNumber, r, taken, kept);
    // One day can be listed as both taken and kept, when different parts went different ways.
    if (taken) r.taken.push_back(dayNumber);
    if (kept) r.kept.push_back(dayNumber);
  }
  return r;
}

}  // namespace app
