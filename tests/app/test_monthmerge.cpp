// The three-way merge of a month sent again by the server into the month the
// user corrected: a table of cases for every part of a day and of the month.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/monthmerge.h"
#include "model/cday.h"
#include "model/ctempex.h"
#include "model/monthfile.h"
#include "support/casename.h"

namespace {

using app::MergeSide;
using model::CDay;
using model::CHour;
using model::CTempex;
using model::CTimbratura;

// The day every merge case changes. Comments and expectations count it from 1, so 5 is index 4 in
// m_days. It stays apart from day 20 (index 19), which carries the server's separate change.
constexpr int kDay = 5;  // the day the cases change (1-based)

// Minutes since midnight, as the conflict texts below show: 480 prints as "08:00" and 960 as
// "16:00".
CTimbratura Stamp(int minutes, std::uint32_t flags) { return CTimbratura(CHour(minutes), flags); }

// Three values of a part: 0 is the base's, 1 and 2 two others.
struct PartValues {
  // The name the test looks for in a conflict's parts list, so two entries may share one.
  const char* part;
  // True for a month field. Its conflict is then filed under app::kMergeMonthFields instead of a
  // day, and monthFieldsTaken is checked instead of the taken and kept lists.
  bool monthField;
  // Writes value 0, 1 or 2 of the part into a month. The three values must differ pairwise, or a
  // case such as "both changed it differently" would merge as Same.
  std::function<void(CTempex&, int)> set;
};

// Day kDay of a month, by reference, so the setters edit it in place.
CDay& Day(CTempex& m) { return m.m_days[kDay - 1]; }

// Two entries share "stamps" and two share "server". AllCases adds each entry's 1-based index to
// the case names, so their tests still get distinct names.
const PartValues kParts[] = {
    {"stamps", false,
     [](CTempex& m, int v) {
       // Only the first stamp moves: 0 gives 480, 1 gives 485, 2 gives 490.
       Day(m).m_stamps = {Stamp(480 + v * 5, model::STAMP_VALID), Stamp(1020, model::STAMP_VALID | model::STAMP_EXIT)};
     }},
    // A flag alone is a change of the stamps too.
    {"stamps", false,
     [](CTempex& m, int v) {
       // Value 1 adds STAMP_LUNCH to the 750 stamp. Value 2 moves the third stamp from 780 to 800.
       // Value 0 does neither, so each value differs from the others in exactly one place.
       Day(m).m_stamps = {Stamp(480, model::STAMP_VALID),
                          Stamp(750, model::STAMP_VALID | model::STAMP_EXIT | (v == 1 ? model::STAMP_LUNCH : 0u)),
                          Stamp(v == 2 ? 800 : 780, model::STAMP_VALID),
                          Stamp(1020, model::STAMP_VALID | model::STAMP_EXIT)};
     }},
    {"giust1", false,
     [](CTempex& m, int v) {
       // 0: no trip; 1 and 2: a laboratory trip ending at two times.
       Day(m).m_giustKind[0] = v == 0 ? model::GIUST_NONE : model::GIUST_TRASFERTA_LAB;
       // Values 1 and 2 share the start 450 and the 45 of lunch, and differ only in the end: 1080
       // or 1110.
       Day(m).m_giustTime[0] = v == 0
                                   ? std::array<CHour, 4>{}
                                   : std::array<CHour, 4>{CHour(450), CHour(v == 1 ? 1080 : 1110), CHour(45), CHour()};
     }},
    {"giust2", false,
     [](CTempex& m, int v) {
       // Values 1 and 2 have the same kind. They differ only in the first time, which is 240 for
       // value 2 and unset for value 1.
       Day(m).m_giustKind[1] = v == 0 ? model::GIUST_NONE : model::GIUST_FERIE;
       Day(m).m_giustTime[1][0] = v == 2 ? CHour(240) : CHour();
     }},
    {"giust3", false,
     [](CTempex& m, int v) {
       // Raw kind numbers, picked only so the three values differ.
       Day(m).m_giustKind[2] = std::array{0, 5, 10}[v];
     }},
    {"reason", false,
     [](CTempex& m, int v) {
       // The reason text. The base's value is empty.
       Day(m).m_strMotivo = std::array{"", "visita", "corso"}[v];
     }},
    {"flex", false,
     [](CTempex& m, int v) {
       // The manual flag and the minutes move together: 0 gives off and 0, 1 gives on and 15, 2
       // gives on and 30.
       Day(m).m_bElastManual = v != 0;
       Day(m).m_elast = CHour(v * 15);
     }},
    {"server", false,
     [](CTempex& m, int v) {
       // Unset for the base, 60 or 90 minutes for the others.
       Day(m).m_srvAssenze = std::array{CHour(), CHour(60), CHour(90)}[v];
     }},
    {"server", false,
     [](CTempex& m, int v) {
       // At most one of the two flags is set per value, so the base has neither, 1 has the holiday
       // and 2 has the server error.
       Day(m).m_bHoliday = v == 1;
       Day(m).m_bServerError = v == 2;
     }},
    {"name", true,
     [](CTempex& m, int v) {
       // Value 1 differs from the base only in letter case. "Only the user changed it" still
       // expects Kept, so names are compared exactly.
       m.m_strNome = std::array{"ROSSI MARIO", "Rossi Mario", "ROSSI M."}[v];
     }},
    {"saldoPrec", true,
     [](CTempex& m, int v) {
       // The balance carried in: unset, -90 or 30 minutes.
       m.m_saldoPrec = std::array{CHour(), CHour(-90), CHour(30)}[v];
     }},
    {"overtime", true,
     [](CTempex& m, int v) {
       // Overtime: unset, 120 or 60 minutes.
       m.m_straordinario = std::array{CHour(), CHour(120), CHour(60)}[v];
     }},
};

// What becomes of the part, and whose value the merged month holds.
enum class Expect { Same, Taken, Kept, Conflict };

// One row of the three-way table, applied to every part.
struct ThreeWay {
  const char* name;
  // With base -1 the merge gets no base month. The base month is still built with value 0, but it
  // is never passed.
  int base, mine, server;  // values of the part; base -1: no base
  Expect expect;
  // Example: "both changed it differently" has mine 1 and server 2, and merges to 1 when mine is
  // preferred.
  int merged;              // the value after the merge, with --prefer mine
  int mergedPreferServer;  // ... and with --prefer server
};

// Without a base, any difference is a conflict. Matching sides still merge as Same.
const ThreeWay kCases[] = {
    {"unchanged on both sides", 0, 0, 0, Expect::Same, 0, 0},
    {"both changed alike", 0, 1, 1, Expect::Same, 1, 1},
    {"only the user changed it", 0, 1, 0, Expect::Kept, 1, 1},
    {"only the server changed it", 0, 0, 1, Expect::Taken, 1, 1},
    {"both changed it differently", 0, 1, 2, Expect::Conflict, 1, 2},
    {"no base, the same", -1, 1, 1, Expect::Same, 1, 1},
    {"no base, different", -1, 0, 1, Expect::Conflict, 0, 1},
};

// One parameter of the suite: a part crossed with a row of the table.
struct MergeCase {
  std::string name;
  PartValues part;
  ThreeWay way;
};
// Lets gtest print a failing parameter by its name instead of its bytes.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

// 12 parts times 7 rows make 84 cases. The index counts parts from 1, so "stamps_2_..." is the
// stamp-flag entry.
std::vector<MergeCase> AllCases() {
  std::vector<MergeCase> cases;
  int index = 0;
  for (const PartValues& p : kParts) {
    ++index;
    for (const ThreeWay& w : kCases)
      cases.push_back({std::string(p.part) + "_" + std::to_string(index) + "_" + w.name, p, w});
  }
  return cases;
}

// Every month the tests build starts equal, so only what a case sets differs. Each day has two
// stamps, which keeps m_stamps[0] valid on any day.
CTempex Month() {
  CTempex m;
  for (int d = 1; d <= 30; ++d) m.Add(CDay(2024, 4, d));
  m.m_strNome = "ROSSI MARIO";
  for (CDay& day : m.m_days) day.m_stamps = {Stamp(480, model::STAMP_VALID), Stamp(960, model::STAMP_VALID | 1u)};
  return m;
}

// A day as the month file keeps it.
QByteArray DayBytes(const CDay& day) {
  CTempex one;
  one.Add(day);
  return model::SerializeMonth(one);
}

bool Contains(const std::vector<int>& days, int day) { return std::find(days.begin(), days.end(), day) != days.end(); }

class MergePartTest : public ::testing::TestWithParam<MergeCase> {};

// Base, mine and server come from the same Month(), so the part under test and day 20 are the only
// differences.
TEST_P(MergePartTest, follows_the_three_way_rule) {
  const MergeCase& c = GetParam();
  CTempex base = Month(), mine = Month(), server = Month();
  // Clamped to 0 because set indexes its arrays by the value, and -1 would read before them.
  c.part.set(base, std::max(c.way.base, 0));
  c.part.set(mine, c.way.mine);
  c.part.set(server, c.way.server);
  // Another day the server alone changed comes in whatever happens to this one.
  server.m_days[19].m_stamps[0] = Stamp(470, model::STAMP_VALID);

  // Both preferences run on the same three inputs, since only a conflict's outcome depends on
  // them.
  for (const MergeSide prefer : {MergeSide::Mine, MergeSide::Server}) {
    const app::MergeResult r = app::MergeMonths(c.way.base < 0 ? nullptr : &base, mine, server, prefer);
    // The expected month lacks the server's day-20 change. That is why only day kDay, or the month
    // fields, are compared, never the whole month.
    CTempex expected = Month();
    c.part.set(expected, prefer == MergeSide::Mine ? c.way.merged : c.way.mergedPreferServer);
    // The key a conflict on this part is filed under.
    const int day = c.part.monthField ? app::kMergeMonthFields : kDay;
    if (c.part.monthField)
      EXPECT_TRUE(r.month.m_strNome == expected.m_strNome && r.month.m_saldoPrec == expected.m_saldoPrec &&
                  r.month.m_straordinario == expected.m_straordinario);
    else
      EXPECT_EQ(DayBytes(r.month.m_days[kDay - 1]), DayBytes(expected.m_days[kDay - 1]))
          << "prefer " << (prefer == MergeSide::Mine ? "mine" : "server");

    // A conflict counts only if it is filed under this part's key and names this part.
    const bool conflict = std::any_of(r.conflicts.begin(), r.conflicts.end(), [&](const app::MergeConflict& k) {
      return k.day == day && k.parts.contains(QString::fromLatin1(c.part.part));
    });
    EXPECT_EQ(conflict, c.way.expect == Expect::Conflict);
    // The taken and kept lists hold 1-based day numbers. Month fields report a taken change
    // through monthFieldsTaken.
    if (!c.part.monthField) {
      EXPECT_EQ(Contains(r.taken, kDay), c.way.expect == Expect::Taken);
      EXPECT_EQ(Contains(r.kept, kDay), c.way.expect == Expect::Kept);
    } else {
      EXPECT_EQ(r.monthFieldsTaken, c.way.expect == Expect::Taken);
    }
    // The conflict record keeps one text per conflicting part on each side, and no base texts when
    // there was no base. Its chosen side follows prefer, since no per-day choice was given.
    if (conflict) {
      const app::MergeConflict& k = *std::find_if(r.conflicts.begin(), r.conflicts.end(),
                                                  [&](const app::MergeConflict& x) { return x.day == day; });
      EXPECT_EQ(k.chosen, prefer);
      EXPECT_EQ(k.mine.size(), k.parts.size());
      EXPECT_EQ(k.server.size(), k.parts.size());
      EXPECT_EQ(k.base.size(), c.way.base < 0 ? 0 : k.parts.size());
      EXPECT_NE(k.mine, k.server);
    }
    // With a base, day 20 changed only on the server, so its stamp comes in and day 20 is listed
    // as taken.
    if (c.way.base >= 0) {
      EXPECT_EQ(r.month.m_days[19].m_stamps[0], Stamp(470, model::STAMP_VALID)) << "the server's other change";
      EXPECT_TRUE(Contains(r.taken, 20));
    } else {
      EXPECT_FALSE(Contains(r.taken, 20)) << "without a base the other change is a conflict";
    }
  }
}

// Instantiates the 84 cases built by AllCases.
INSTANTIATE_TEST_SUITE_P(parts, MergePartTest, testing::ValuesIn(AllCases()), testing_support::CaseName());

// A day chosen on its own takes the choice; the others follow prefer.
TEST(MergeChoices, a_choice_per_conflict_overrides_prefer_for_that_day_only) {
  // Days 2 and 3 both change on both sides, to different times, so each becomes a conflict.
  CTempex base = Month(), mine = Month(), server = Month();
  for (int d : {2, 3}) {
    mine.m_days[d - 1].m_stamps[0] = Stamp(485, model::STAMP_VALID);
    server.m_days[d - 1].m_stamps[0] = Stamp(490, model::STAMP_VALID);
  }
  // The per-day choice {3, Server} overrides prefer for day 3 only. Day 2 still follows Mine.
  const app::MergeResult r = app::MergeMonths(&base, mine, server, MergeSide::Mine, {{3, MergeSide::Server}});
  // The checks read conflicts[0] as day 2 and conflicts[1] as day 3, in day order.
  ASSERT_EQ(r.conflicts.size(), 2u);
  EXPECT_EQ(r.conflicts[0].chosen, MergeSide::Mine);
  EXPECT_EQ(r.conflicts[1].chosen, MergeSide::Server);
  // Day 2 keeps the user's 485, and day 3 takes the server's 490.
  EXPECT_EQ(r.month.m_days[1].m_stamps[0].GetMinutes(), 485);
  EXPECT_EQ(r.month.m_days[2].m_stamps[0].GetMinutes(), 490);
  // The stamps of a day are shown as times joined by a space: 485 and 960 give "08:05 16:00".
  EXPECT_EQ(r.conflicts[0].mine, QStringList{"08:05 16:00"});
  EXPECT_EQ(r.conflicts[0].server, QStringList{"08:10 16:00"});
  EXPECT_EQ(r.conflicts[0].base, QStringList{"08:00 16:00"});
}

// The server's month decides which days there are: a day the user's month
// lacks, or holds under another date, is the server's.
TEST(MergeChoices, days_the_users_month_lacks_are_the_servers) {
  // The user's month is cut to 28 days, and day 1 loses its stamps. The server's month is passed
  // as the base too, so only the user changed anything.
  CTempex mine = Month();
  mine.m_days.resize(28);
  mine.m_days[0].m_stamps.clear();
  CTempex server = Month();
  const app::MergeResult r = app::MergeMonths(&server, mine, server, MergeSide::Mine);
  // The result has the server's 30 days, with days 29 and 30 taken from the server.
  ASSERT_EQ(r.month.GetSize(), 30);
  EXPECT_EQ(r.month.m_days[29].m_date, server.m_days[29].m_date);
  EXPECT_TRUE(r.month.m_days[0].m_stamps.isEmpty()) << "the user removed them; the server did not change them";
  // Only day 1 is kept. The two days the user's month lacked are not counted as kept.
  EXPECT_EQ(r.kept, std::vector<int>{1});
}

}  // namespace
