#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

#include "model/ctempex.h"

// The three-way merge of a month the attendance server sent again into the
// month the user corrected since, against the server's month of the last
// import or merge (the base).
//
// A day is merged part by part; every stored field of a day belongs to exactly
// one part, so nothing falls between them:
//   stamps  the stamps with their flags (and the lunch mark a missing-stamp
//           justification added to them)
//   giust1  justification slot 1: its kind and four times (a laboratory
//           trip's start, end and lunch live here, as the month file keeps them)
//   giust2, giust3  the other two slots
//   reason  the reason of a "Diversi" justification
//   flex    the typed flexible time (or none typed)
//   server  what the server says of the day: its three cells, the error and
//           justified marks, the holiday and the declared lunch
// and the month's own fields: name, saldoPrec (the balance carried in) and
// overtime. For each part:
//   - the same on both sides: that;
//   - unchanged by the user since the base: the server's;
//   - unchanged by the server since the base: the user's;
//   - changed on both sides, differently: a conflict, settled as chosen;
//   - without a base (never imported, history gone, a day the base lacks):
//     every part that differs is a conflict.
// The computed values are not parts: the caller computes the merged month.
namespace app {

enum class MergeSide { Mine, Server };

inline constexpr int kMergeMonthFields = 0;  // the "day" of the month's own fields

struct MergeConflict {
  int day = kMergeMonthFields;  // 1-31, or kMergeMonthFields
  QStringList parts;            // the parts in conflict, in the order above
  // Each part in conflict as the user reads it, one line per part ("stamps
  // 08:00 P12:30 13:00 17:00"); base is empty without a base.
  QStringList mine, server, base;
  MergeSide chosen = MergeSide::Mine;
};

struct MergeResult {
  model::CTempex month;                  // not computed
  std::vector<int> taken;                // days (1-31) where a change of the server came in
  std::vector<int> kept;                 // days where a change of the user stayed against the server's month
  std::vector<MergeConflict> conflicts;  // days in order, the month's fields first
  bool monthFieldsTaken = false;         // a month field of the server's came in
};

// base may be null (no base). The result has the server's days (its month);
// a day the user's month lacks is the server's. Conflicts are settled by
// prefer, except those whose day choices names.
MergeResult MergeMonths(const model::CTempex* base, const model::CTempex& mine, const model::CTempex& server,
                        MergeSide prefer, const std::map<int, MergeSide>& choices = {});

// The names of the parts, in order: the day's, then the month's.
QStringList MergeDayParts();
QStringList MergeMonthParts();
// Whether two days (two months) hold the same in part i of the lists above.
bool SameDayPart(const model::CDay& a, const model::CDay& b, int i);
bool SameMonthPart(const model::CTempex& a, const model::CTempex& b, int i);

}  // namespace app
