// Three months from arbitrary bytes, a base, the user's and the server's, each
// day's parts drawn from a few values so that sides often agree: the merge
// always gives a month that writes and reads back whole, with the server's
// days; a part both sides hold alike stays; a part only one side changed since
// the base takes that side's; and every part both changed differently (or
// that differs without a base) is reported as a conflict of its day, settled
// as chosen. No conflict is lost.

#include <cstddef>
#include <cstdint>

#include <QStringList>

#include "app/monthmerge.h"
#include "model/calendar.h"
#include "model/cday.h"
#include "model/ctempex.h"
#include "model/monthfile.h"
#include "platform/ui.h"

namespace {

using model::CDay;
using model::CHour;
using model::CTempex;
using model::CTimbratura;

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  std::uint8_t Next() { return m_at < m_size ? m_data[m_at++] : 0; }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

// Variant v (0-3) of each part of a day; 0 is the blank day's.
void SetPart(CDay& day, int part, int v) {
  switch (part) {
    case 0:
      day.m_stamps.clear();
      for (int i = 0; i < v * 2; ++i)
        day.m_stamps.append(CTimbratura(CHour(420 + 60 * i + v), model::STAMP_VALID | std::uint32_t(i % 2)));
      day.m_bLunchFromGiust = v == 3;
      break;
    case 1:
    case 2:
    case 3:
      day.m_giustKind[part - 1] = v * 3;
      day.m_giustTime[part - 1] = {};
      if (v) day.m_giustTime[part - 1][v - 1] = CHour(30 * v);
      break;
    case 4: day.m_strMotivo = v ? QStringLiteral("motivo %1").arg(v) : QString(); break;
    case 5:
      day.m_bElastManual = v != 0;
      day.m_elast = CHour(v * 10);
      break;
    case 6:
      day.m_srvAssenze = v ? CHour(v * 60) : CHour();
      day.m_bHoliday = v == 2;
      day.m_bServerError = v == 3;
      break;
  }
}

void SetMonthPart(CTempex& month, int part, int v) {
  switch (part) {
    case 0: month.m_strNome = v ? QStringLiteral("NOME %1").arg(v) : QString(); break;
    case 1: month.m_saldoPrec = v ? CHour(v * 45 - 90) : CHour(); break;
    case 2: month.m_straordinario = v ? CHour(v * 30) : CHour(); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  const int monthNumber = 1 + in.Next() % 12;
  const int days = model::DaysInMonth(2024, monthNumber);
  const bool hasBase = (in.Next() & 1) != 0;
  const app::MergeSide prefer = (in.Next() & 1) ? app::MergeSide::Server : app::MergeSide::Mine;
  const int dayParts = int(app::MergeDayParts().size());
  const int monthParts = int(app::MergeMonthParts().size());

  CTempex sides[3];  // base, mine, server
  for (CTempex& m : sides)
    for (int d = 1; d <= days; ++d) m.Add(CDay(2024, monthNumber, d));
  for (int p = 0; p < monthParts; ++p) {
    const std::uint8_t b = in.Next();
    for (int s = 0; s < 3; ++s) SetMonthPart(sides[s], p, (b >> (2 * s)) & 3);
  }
  for (int d = 0; d < days; ++d)
    for (int p = 0; p < dayParts; ++p) {
      const std::uint8_t b = in.Next();
      for (int s = 0; s < 3; ++s) SetPart(sides[s].m_days[d], p, (b >> (2 * s)) & 3);
    }
  const CTempex& base = sides[0];
  const CTempex& mine = sides[1];
  const CTempex& server = sides[2];

  const app::MergeResult r = app::MergeMonths(hasBase ? &base : nullptr, mine, server, prefer);

  const QByteArray bytes = model::SerializeMonth(r.month);
  CTempex again;
  platform::QuietUi quiet;
  if (model::DeserializeMonth(bytes, again, quiet) != model::MonthFileResult::Ok) __builtin_trap();
  if (model::SerializeMonth(again) != bytes || again.GetSize() != server.GetSize()) __builtin_trap();

  // What the rule says of one part; a conflict must be listed, and settled.
  auto check = [&](int day, const QString& part, bool sameMS, bool sameBM, bool sameBS, bool resultIsMine,
                   bool resultIsServer) {
    const app::MergeConflict* conflict = nullptr;
    for (const app::MergeConflict& c : r.conflicts)
      if (c.day == day && c.parts.contains(part)) conflict = &c;
    if (sameMS) {
      if (conflict != nullptr || !resultIsMine) __builtin_trap();
    } else if (hasBase && sameBM) {
      if (conflict != nullptr || !resultIsServer) __builtin_trap();
    } else if (hasBase && sameBS) {
      if (conflict != nullptr || !resultIsMine) __builtin_trap();
    } else {
      if (conflict == nullptr) __builtin_trap();
      if (conflict->chosen == app::MergeSide::Mine ? !resultIsMine : !resultIsServer) __builtin_trap();
    }
  };
  const QStringList monthNames = app::MergeMonthParts();
  for (int p = 0; p < monthParts; ++p)
    check(app::kMergeMonthFields, monthNames[p], app::SameMonthPart(mine, server, p), app::SameMonthPart(base, mine, p),
          app::SameMonthPart(base, server, p), app::SameMonthPart(again, mine, p),
          app::SameMonthPart(again, server, p));
  const QStringList dayNames = app::MergeDayParts();
  for (int d = 0; d < days; ++d)
    for (int p = 0; p < dayParts; ++p)
      check(d + 1, dayNames[p], app::SameDayPart(mine[d], server[d], p), app::SameDayPart(base[d], mine[d], p),
            app::SameDayPart(base[d], server[d], p), app::SameDayPart(again[d], mine[d], p),
            app::SameDayPart(again[d], server[d], p));
  return 0;
}
