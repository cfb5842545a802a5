/*
 * Tests CGiustifDlg, the dialog model that justifies one of a day's three slots. A session runs in
 * a fixed order: set m_nSlot, m_nKind and m_bEditSlot, then LoadFromDay, OnInitDialog, any number
 * of OnSelchangeKind, then either OnOK(ui) followed by ApplyToDay, or a closing call that puts an
 * edited day back. LoadFromDay fills display strings from the day's stamps and server values and
 * keeps a pointer to that day. ApplyToDay writes the slot's kind and times, and for missing stamps
 * it inserts the typed stamps. Helpers build December 2026 days and compare stamps as minute and
 * flag pairs.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "model/giustifdlg.h"
#include "platform/exceptions.h"
#include "platform/ui.h"
#include "support/casename.h"
#include "support/daybuilder.h"
#include "support/scriptedreview.h"

namespace {

using daytest::In;
using daytest::Out;
using daytest::T;
using model::CDay;
using model::CGiustifDlg;
using model::CHour;
using model::CTimbratura;
using model::GIUST_DIVERSI;
using model::GIUST_FERIE;
using model::GIUST_FESTIVITA_ABOLITE;
using model::GIUST_FESTIVO;
using model::GIUST_MALATTIA;
using model::GIUST_NONE;
using model::GIUST_PERMESSO_RECUPERO;
using model::GIUST_PERMESSO_SINDACALE;
using model::GIUST_PERMESSO_STUDIO;
using model::GIUST_RIPOSO_COMPENSATIVO;
using model::GIUST_TIMBRATURA_MANCANTE;
using model::GIUST_TRASFERTA;
using model::GIUST_TRASFERTA_LAB;
using model::GiustifVisible;
using testing_support::CaseName;
namespace rt = reviewtest;

// Minutes reported by an unset CHour; the cases use it wherever they expect "no time".
constexpr std::int32_t NONE = model::HOUR_NONE;
// Flag words that stamps carry, compared through GetFlags. In the expectations In(...) yields
// kEntry, Out(...) yields kExit, and a stamp marked as the lunch exit yields kLunch.
constexpr std::uint32_t kEntry = 0x80000000;
constexpr std::uint32_t kExit = 0x80000001;
constexpr std::uint32_t kLunch = 0x80000003;

// December 2026 in Europe/Rome.
enum Weekday { kSun = 13, kMon = 14, kTue = 15, kWed = 16, kThu = 17, kFri = 18, kSat = 19 };

// Passes the enum value as the day of the month of December 2026. Stamps are added with CDay::Add
// in the order given.
CDay Day(Weekday d, std::initializer_list<CTimbratura> stamps = {}) {
  CDay day(2026, 12, d);
  for (const auto& s : stamps) day.Add(s);
  return day;
}

// A kind's name in case names and failure messages; a number no kind has, as
// "kind_13" or "kind_minus_1".
std::string KindName(int kind) {
  // Linear lookup: the first pair whose kind matches supplies the name, so the table order only
  // matters if a kind were listed twice.
  static constexpr std::pair<int, const char*> kNames[] = {{GIUST_NONE, "none"},
                                                           {GIUST_FERIE, "ferie"},
                                                           {GIUST_FESTIVITA_ABOLITE, "festivita_abolite"},
                                                           {GIUST_TRASFERTA, "trasferta"},
                                                           {GIUST_TRASFERTA_LAB, "trasferta_lab"},
                                                           {GIUST_MALATTIA, "malattia"},
                                                           {GIUST_PERMESSO_RECUPERO, "permesso_recupero"},
                                                           {GIUST_RIPOSO_COMPENSATIVO, "riposo_compensativo"},
                                                           {GIUST_PERMESSO_STUDIO, "permesso_studio"},
                                                           {GIUST_PERMESSO_SINDACALE, "permesso_sindacale"},
                                                           {GIUST_DIVERSI, "diversi"},
                                                           {GIUST_TIMBRATURA_MANCANTE, "timbratura_mancante"},
                                                           {GIUST_FESTIVO, "festivo"}};
  for (const auto& [k, name] : kNames)
    if (k == kind) return name;
  return kind < 0 ? "kind_minus_" + std::to_string(-kind) : "kind_" + std::to_string(kind);
}

// A moment no local calendar can break down.
constexpr std::int64_t kBadDate = std::numeric_limits<std::int64_t>::max();

// A stamp reduced to its minutes and flag word. The defaulted == and the PrintTo below let gtest
// compare whole stamp lists and print any that differ.
struct StampWant {
  std::int32_t minutes;
  std::uint32_t flags;
  friend bool operator==(const StampWant&, const StampWant&) = default;
};

// Reads stamps by index from 0 to GetSize()-1, so the vector keeps the day's stored order; a day
// with no stamps gives an empty vector.
std::vector<StampWant> StampsOf(const CDay& day) {
  std::vector<StampWant> out;
  for (qsizetype i = 0; i < day.GetSize(); ++i) out.push_back({day[i].GetMinutes(), day[i].GetFlags()});
  return out;
}

// Everything a day stores apart from its computed values.
void ExpectSameDay(const CDay& got, const CDay& want) {
  // Comparing the StampWant lists checks both the times and the entry, exit or lunch flags of
  // every stamp in one assertion.
  EXPECT_EQ(StampsOf(got), StampsOf(want));
  EXPECT_EQ(got.m_strMotivo, want.m_strMotivo);
  EXPECT_EQ(got.m_giustTime, want.m_giustTime);
  EXPECT_EQ(got.m_giustKind, want.m_giustKind);
  EXPECT_EQ(got.m_bServerError, want.m_bServerError);
  EXPECT_EQ(got.m_date, want.m_date);
  EXPECT_EQ(got.m_bLunchFromGiust, want.m_bLunchFromGiust);
  EXPECT_EQ(got.m_bHoliday, want.m_bHoliday);
  EXPECT_EQ(got.m_bLunchDeclared, want.m_bLunchDeclared);
  EXPECT_EQ(got.m_bServerJustified, want.m_bServerJustified);
  EXPECT_EQ(got.m_srvElast, want.m_srvElast);
  EXPECT_EQ(got.m_srvAssenze, want.m_srvAssenze);
  EXPECT_EQ(got.m_srvPresenza, want.m_srvPresenza);
}

// Prints the flags in hex, e.g. {750, 0x80000003}, and then switches the stream back to decimal so
// later output is not affected.
void PrintTo(const StampWant& s, std::ostream* os) {
  *os << "{" << s.minutes << ", 0x" << std::hex << s.flags << std::dec << "}";
}

using Texts6 = std::array<const char*, 6>;

// Copies only m_strShown[0..5], the six stamp columns. Entries 6 to 8 hold server values and are
// checked on their own.
std::array<QString, 6> FirstSix(const CGiustifDlg& dlg) {
  std::array<QString, 6> out;
  for (int i = 0; i < 6; ++i) out[i] = dlg.m_strShown[i];
  return out;
}

// Turns UTF-8 literals into QStrings so a whole row of expected column texts can be compared with
// FirstSix in one EXPECT_EQ.
std::array<QString, 6> Q6(const Texts6& t) {
  std::array<QString, 6> out;
  for (int i = 0; i < 6; ++i) out[i] = QString::fromUtf8(t[i]);
  return out;
}

// ---------------------------------------------------------------------------
// ParseHours

struct HoursCase {
  const char16_t* text;
  std::int32_t want;
};

class ParseHoursTest : public testing::TestWithParam<HoursCase> {};

// Case names are built from the typed text, so every input string must give a distinct name.
void PrintTo(const HoursCase& c, std::ostream* os) { *os << "text_" << testing_support::SpelledName(c.text); }

// ParseHours is static and returns a CHour. The failure message repeats the input, because the
// minute values alone do not show which text failed.
TEST_P(ParseHoursTest, Reads) {
  const HoursCase& c = GetParam();
  EXPECT_EQ(CGiustifDlg::ParseHours(c.text).GetMinutes(), c.want)
      << "text \"" << QString::fromUtf16(c.text).toStdString() << "\"";
}

// Worked values: "7:30" is 7*60+30=450, and "8,5" is 480+5=485 because the part after the
// separator counts as minutes, not as a fraction. "12:75" gives 795, so minutes are not capped at
// 59. The sign applies to the whole value: "-1:30" is -90. For the range: 35791394*60=2147483640
// still fits in int32, while 35791395*60 does not and yields NONE. "-35791394:8" would give
// -2147483648, so it is rejected.
INSTANTIATE_TEST_SUITE_P(giustifdlg, ParseHoursTest,
                         testing::Values(HoursCase{u"7:30", 450}, HoursCase{u"7.30", 450}, HoursCase{u"7,30", 450},
                                         HoursCase{u"7", 420}, HoursCase{u"7:", 420}, HoursCase{u"-0:30", -30},
                                         HoursCase{u"8,5", 485}, HoursCase{u"abc", NONE}, HoursCase{u"", NONE},
                                         HoursCase{u":30", NONE},    // no hour part
                                         HoursCase{u"7h", NONE},     // the digits must end the hour part
                                         HoursCase{u"7 :30", NONE},  // a blank before the separator, too
                                         HoursCase{u"a1", 0},        // found at index 1, but atoi stops at the letter
                                         HoursCase{u" 7:30", 450},   // atoi skips leading blanks
                                         HoursCase{u"-1:30", -90}, HoursCase{u"-2", -120}, HoursCase{u"+2:15", 135},
                                         HoursCase{u"0:45", 45}, HoursCase{u"12:75", 795},
                                         HoursCase{u"7:30:15", 450},  // the minute part stops at the second separator
                                         HoursCase{u"7:xx", 420},     // minutes without digits read as 0
                                         HoursCase{u"7:-30", 390},    // a signed minute part counts with its sign
                                         HoursCase{u" -0:30", -30},   // the minus after a blank still subtracts
                                         HoursCase{u"35791394", 2147483640}, HoursCase{u"35791395", NONE},
                                         HoursCase{u"-35791394:7", -2147483647},
                                         HoursCase{u"-35791394:8", NONE},  // would be the unset marker itself
                                         HoursCase{u"99999999999", NONE}, HoursCase{u"1:99999999999", NONE}),
                         CaseName());

// ---------------------------------------------------------------------------
// LoadFromDay

TEST(giustifdlg, kind_names_are_the_list_in_order) {
  // The dialog's kind list must hold exactly these thirteen texts in this order, which is the same
  // order as the kNames table above.
  const QStringList want = {"--Seleziona Giustificativo--",
                            "Ferie",
                            "Festività abolite",
                            "Trasferta",
                            "Trasferta Brusko",
                            "Malattia",
                            "Permessi da recuperare",
                            "Riposi compensativi",
                            "Permessi per studio",
                            "Permessi sindacali",
                            "Diversi",
                            "Timbratura mancante",
                            "Festivo"};
  EXPECT_EQ(CGiustifDlg::KindNames(), want);
}

struct ColumnsCase {
  std::string name;
  std::vector<CTimbratura> stamps;
  Texts6 want;
};

class StampColumnsTest : public testing::TestWithParam<ColumnsCase> {};

void PrintTo(const ColumnsCase& c, std::ostream* os) { *os << c.name; }

// Columns alternate entry, exit, entry and so on. A stamp that does not fit the next column skips
// it and leaves a blank. In missing_second_entry, Out 17:00 cannot go into column 2, an entry
// column, so it lands in column 3. A stamp that would need column 6 or later is not shown.
TEST_P(StampColumnsTest, EntriesUnderEntAndExitsUnderUsc) {
  CDay day = Day(kTue);
  for (const auto& s : GetParam().stamps) day.Add(s);
  CGiustifDlg dlg;
  dlg.LoadFromDay(day);
  EXPECT_EQ(FirstSix(dlg), Q6(GetParam().want));
}

INSTANTIATE_TEST_SUITE_P(
    giustifdlg, StampColumnsTest,
    testing::Values(ColumnsCase{"missing_second_entry",
                                {In(u"8:00"), Out(u"12:30"), Out(u"17:00")},
                                {"08:00", "12:30", "", "17:00", "", ""}},
                    ColumnsCase{"first_stamp_an_exit",
                                {Out(u"9:00"), In(u"10:00"), Out(u"12:00")},
                                {"", "09:00", "10:00", "12:00", "", ""}},
                    ColumnsCase{"two_entries", {In(u"8:00"), In(u"9:00")}, {"08:00", "", "09:00", "", "", ""}},
                    ColumnsCase{"two_pairs_with_lunch",
                                {In(u"8:00"), Out(u"P12:30"), In(u"13:00"), Out(u"17:00")},
                                {"08:00", "12:30", "13:00", "17:00", "", ""}},
                    ColumnsCase{"more_than_six",
                                {In(u"7:00"), Out(u"8:00"), In(u"9:00"), Out(u"10:00"), In(u"11:00"), Out(u"12:00"),
                                 In(u"13:00"), Out(u"14:00")},
                                {"07:00", "08:00", "09:00", "10:00", "11:00", "12:00"}},
                    ColumnsCase{"entry_pushed_past_the_last_column",
                                {In(u"7:00"), Out(u"8:00"), In(u"9:00"), Out(u"10:00"), In(u"11:00"), In(u"12:00")},
                                {"07:00", "08:00", "09:00", "10:00", "11:00", ""}},
                    ColumnsCase{"no_stamps", {}, {"", "", "", "", "", ""}}),
    [](const auto& info) { return info.param.name; });

// The dialog is first filled with values from an imagined earlier day. This proves LoadFromDay
// resets each of them rather than only writing the ones the new day has.
TEST(giustifdlg, load_shows_label_server_values_and_flags) {
  CDay day = Day(kMon, {In(u"8:00"), Out(u"17:00")});
  day.m_srvPresenza = T(u"0:20");
  day.m_srvAssenze = T(u"1:10");
  day.m_bServerJustified = 1;
  day.m_bLunchDeclared = 1;
  CGiustifDlg dlg;
  // Leftovers of an earlier day must not survive.
  dlg.m_strTime = {"1", "2", "3", "4"};
  dlg.m_strReason = "old";
  dlg.m_strWarning = "old";
  dlg.m_bCodice30First = dlg.m_bCodice30Second = 1;
  dlg.m_bRestore = 1;
  // Entry 7 is the flexible-time column. It must be cleared even though this day gives it no
  // value.
  dlg.m_strShown[7] = "old";

  dlg.LoadFromDay(day);
  // The label is an Italian weekday abbreviation followed by the two-digit day of the month.
  EXPECT_EQ(dlg.m_strDayLabel, "LUN 14");
  EXPECT_EQ(dlg.m_strShown[6], "00:20");
  EXPECT_EQ(dlg.m_strShown[7], "");  // flexible time unset
  EXPECT_EQ(dlg.m_strShown[8], "01:10");
  EXPECT_TRUE(dlg.IsAbsenceHighlighted());
  // m_bGiustif copies the day's m_bServerJustified, and m_bPranzo copies m_bLunchDeclared.
  EXPECT_EQ(dlg.m_bGiustif, 1);
  EXPECT_EQ(dlg.m_bPranzo, 1);
  // All four time fields come back as empty QStrings.
  EXPECT_EQ(dlg.m_strTime, (std::array<QString, 4>{}));
  EXPECT_EQ(dlg.m_strReason, "");
  EXPECT_EQ(dlg.m_strWarning, "");
  EXPECT_EQ(dlg.m_bCodice30First + dlg.m_bCodice30Second + dlg.m_bRestore, 0);
  // The dialog keeps the address of the day passed in, not a copy. ApplyToDay and the restore
  // paths therefore need that same day object.
  EXPECT_EQ(dlg.m_pDay, &day);

  // With an unset absence value, the highlight goes off on the next load.
  day.m_srvAssenze = CHour();
  dlg.LoadFromDay(day);
  EXPECT_FALSE(dlg.IsAbsenceHighlighted());
}

// CDay(2026, 12, 1) is a Tuesday, and its day number is zero-padded to "01".
TEST(giustifdlg, day_label_by_weekday_and_kept_for_a_bad_date) {
  const std::vector<std::pair<CDay, const char*>> cases = {{CDay(2026, 12, kSun), "DOM 13"},
                                                           {CDay(2026, 12, kFri), "VEN 18"},
                                                           {CDay(2026, 12, kSat), "SAB 19"},
                                                           {CDay(2026, 12, 1), "MAR 01"}};
  CGiustifDlg dlg;
  for (auto [day, want] : cases) {
    dlg.LoadFromDay(day);
    EXPECT_EQ(dlg.m_strDayLabel, want);
  }
  // A date the calendar cannot break down leaves the label from the previous load. That is why the
  // bad date is loaded right after the "MAR 01" case.
  CDay bad;
  bad.m_date = kBadDate;
  dlg.LoadFromDay(bad);
  EXPECT_EQ(dlg.m_strDayLabel, "MAR 01");
}

struct WarningCase {
  std::string name;
  Weekday weekday;
  bool badDate;
  int stamps;  // 2 or 4
  bool serverError;
  bool lunchDeclared;
  const char* want;
};

class WarningTest : public testing::TestWithParam<WarningCase> {};

void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

// Worked rules: a four-stamp day, which has a 12:00-13:00 break, gets the code-30 warning unless
// it is a Friday or lunch was declared, and that warning replaces the server-error text. A bad
// date is not treated as a Friday, so it still warns.
TEST_P(WarningTest, Line) {
  const WarningCase& c = GetParam();
  CDay day = c.stamps == 4 ? Day(c.weekday, {In(u"8:00"), Out(u"12:00"), In(u"13:00"), Out(u"17:00")})
                           : Day(c.weekday, {In(u"8:00"), Out(u"17:00")});
  if (c.badDate) day.m_date = kBadDate;
  day.m_bServerError = c.serverError;
  day.m_bLunchDeclared = c.lunchDeclared;
  CGiustifDlg dlg;
  dlg.LoadFromDay(day);
  EXPECT_EQ(dlg.m_strWarning, c.want);
}

INSTANTIATE_TEST_SUITE_P(
    giustifdlg, WarningTest,
    testing::Values(WarningCase{"none", kThu, false, 2, false, false, ""},
                    WarningCase{"server_error", kThu, false, 2, true, false, "Errore di timbratura"},
                    WarningCase{"code30_thursday", kThu, false, 4, false, false, "Probabile codice 30 mancante"},
                    WarningCase{"code30_replaces_error", kThu, false, 4, true, false, "Probabile codice 30 mancante"},
                    WarningCase{"code30_not_on_friday", kFri, false, 4, false, false, ""},
                    WarningCase{"error_on_friday", kFri, false, 4, true, false, "Errore di timbratura"},
                    WarningCase{"lunch_declared", kThu, false, 4, false, true, ""},
                    WarningCase{"bad_date_is_not_friday", kFri, true, 4, false, false, "Probabile codice 30 mancante"}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Layout by kind

struct LayoutCase {
  int kind;
  std::array<const char*, 4> labels;  // nullptr: field hidden
  bool reason;
  bool codice30;
};

class LayoutTest : public testing::TestWithParam<LayoutCase> {};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << KindName(c.kind); }

// Every time field starts visible, so the test proves OnSelchangeKind recomputes each flag for the
// new kind instead of only switching some on. No day is loaded here.
TEST_P(LayoutTest, ShowsTheKindsFields) {
  const LayoutCase& c = GetParam();
  CGiustifDlg dlg;
  dlg.m_visible.timeField = {true, true, true, true};  // left over from an earlier kind
  dlg.m_nKind = c.kind;
  dlg.OnSelchangeKind();
  // want starts from GiustifVisible's defaults and is filled from the case. Each label shares its
  // field's visibility, the reason label matches the reason field, and both code-30 boxes go
  // together. Comparing with == checks every flag at once.
  GiustifVisible want;
  for (int i = 0; i < 4; ++i) {
    want.timeField[i] = want.timeLabel[i] = c.labels[i] != nullptr;
    // Label texts are checked only for visible fields; a hidden field's label may hold anything.
    if (c.labels[i]) {
      EXPECT_EQ(dlg.m_strTimeLabel[i], QString::fromUtf8(c.labels[i])) << "label " << i;
    }
  }
  want.reasonLabel = want.reasonField = c.reason;
  want.codice30 = {c.codice30, c.codice30};
  EXPECT_EQ(dlg.m_visible, want) << "kind " << c.kind;
}

INSTANTIATE_TEST_SUITE_P(
    giustifdlg, LayoutTest,
    testing::Values(LayoutCase{GIUST_NONE, {}, false, false}, LayoutCase{GIUST_FERIE, {}, false, false},
                    LayoutCase{GIUST_MALATTIA, {}, false, false}, LayoutCase{GIUST_FESTIVO, {}, false, false},
                    LayoutCase{GIUST_FESTIVITA_ABOLITE, {nullptr, "Ore", nullptr, nullptr}, false, false},
                    LayoutCase{GIUST_PERMESSO_RECUPERO, {nullptr, "Ore", nullptr, nullptr}, false, false},
                    LayoutCase{GIUST_RIPOSO_COMPENSATIVO, {nullptr, "Ore", nullptr, nullptr}, false, false},
                    LayoutCase{GIUST_PERMESSO_STUDIO, {nullptr, "Ore", nullptr, nullptr}, false, false},
                    LayoutCase{GIUST_PERMESSO_SINDACALE, {nullptr, "Ore", nullptr, nullptr}, false, false},
                    LayoutCase{GIUST_TRASFERTA, {nullptr, "Ore in più", nullptr, nullptr}, false, false},
                    LayoutCase{GIUST_TRASFERTA_LAB, {"Iniz", "Fine", nullptr, "Pranzo"}, false, false},
                    LayoutCase{GIUST_DIVERSI, {nullptr, "Ore", nullptr, nullptr}, true, false},
                    LayoutCase{GIUST_TIMBRATURA_MANCANTE, {"ENT", "USC", "ENT", "USC"}, false, true},
                    LayoutCase{13, {}, false, false}, LayoutCase{-1, {}, false, false}),
    CaseName());

struct DefaultsCase {
  std::string name;
  std::vector<CTimbratura> stamps;
  int kind;
  std::array<const char*, 4> want;
};

class DefaultsTest : public testing::TestWithParam<DefaultsCase> {};

void PrintTo(const DefaultsCase& c, std::ostream* os) { *os << c.name; }

// The "x" values stand for text typed under an earlier kind; the layout for the new kind must
// replace them.
TEST_P(DefaultsTest, ReviewPassSuggests) {
  const DefaultsCase& c = GetParam();
  CDay day = Day(kThu);
  for (const auto& s : c.stamps) day.Add(s);
  // The server absence is what the riposo_takes_the_absence case expects to see suggested, as
  // "00:40".
  day.m_srvAssenze = T(u"0:40");
  CGiustifDlg dlg;
  dlg.LoadFromDay(day);
  dlg.OnInitDialog();
  dlg.m_strTime = {"x", "x", "x", "x"};  // typed under the previous kind
  dlg.m_nKind = c.kind;
  dlg.OnSelchangeKind();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dlg.m_strTime[i], QString::fromUtf8(c.want[i])) << "field " << i;
}

// Traces: with four stamps the trip kind proposes the first exit and the following entry, 10:00
// and 15:00, in fields 0 and 1. With two stamps it proposes only 10:00. With an odd count of three
// it proposes nothing.
INSTANTIATE_TEST_SUITE_P(
    giustifdlg, DefaultsTest,
    testing::Values(
        DefaultsCase{"trip_four_stamps",
                     {In(u"8:00"), Out(u"10:00"), In(u"15:00"), Out(u"17:00")},
                     GIUST_TRASFERTA_LAB,
                     {"10:00", "15:00", "", ""}},
        DefaultsCase{"trip_two_stamps", {In(u"8:00"), Out(u"10:00")}, GIUST_TRASFERTA_LAB, {"10:00", "", "", ""}},
        DefaultsCase{
            "trip_three_stamps", {In(u"8:00"), Out(u"10:00"), In(u"15:00")}, GIUST_TRASFERTA_LAB, {"", "", "", ""}},
        DefaultsCase{
            "riposo_takes_the_absence", {In(u"8:00"), Out(u"16:20")}, GIUST_RIPOSO_COMPENSATIVO, {"", "00:40", "", ""}},
        DefaultsCase{"permesso_has_none", {In(u"8:00"), Out(u"16:20")}, GIUST_PERMESSO_RECUPERO, {"", "", "", ""}}),
    [](const auto& info) { return info.param.name; });

// With no day loaded, riposo does not copy the absence column even though m_strShown[8] holds
// text. The suggestion therefore comes from a loaded day, not from the shown string.
TEST(giustifdlg, layout_without_a_day_suggests_nothing) {
  CGiustifDlg dlg;
  dlg.m_strShown[8] = "00:40";
  dlg.m_nKind = GIUST_RIPOSO_COMPENSATIVO;
  dlg.OnSelchangeKind();
  EXPECT_EQ(dlg.m_strTime[1], "");
}

// Outside an edit, every kind change clears the reason and both code-30 boxes, even when the new
// kind shows them.
TEST(giustifdlg, layout_clears_reason_and_boxes_in_review) {
  CDay day = Day(kThu);
  CGiustifDlg dlg;
  dlg.LoadFromDay(day);
  dlg.m_strReason = "typed";
  dlg.m_nKind = GIUST_DIVERSI;
  dlg.OnSelchangeKind();
  EXPECT_EQ(dlg.m_strReason, "");
  dlg.m_bCodice30First = dlg.m_bCodice30Second = 1;
  dlg.m_nKind = GIUST_TIMBRATURA_MANCANTE;
  dlg.OnSelchangeKind();
  EXPECT_EQ(dlg.m_bCodice30First + dlg.m_bCodice30Second, 0);
}

// Slot, kind and edit flag are set before LoadFromDay, which then reads slot 1's times and the
// reason into the fields. The layout done by OnInitDialog keeps those values and clears
// m_bEditSlot.
TEST(giustifdlg, only_the_first_layout_of_an_edit_keeps_the_loaded_values) {
  CDay day = Day(kThu, {In(u"8:00"), Out(u"17:00")});
  day.m_giustKind[1] = GIUST_DIVERSI;
  day.m_giustTime[1][0] = T(u"1:30");
  day.m_strMotivo = "Visita";
  CGiustifDlg dlg;
  dlg.m_nSlot = 1;
  dlg.m_nKind = GIUST_DIVERSI;
  dlg.m_bEditSlot = 1;
  dlg.LoadFromDay(day);
  dlg.OnInitDialog();
  EXPECT_EQ(dlg.m_strTime[1], "01:30");
  EXPECT_EQ(dlg.m_strReason, "Visita");
  EXPECT_EQ(dlg.m_bEditSlot, 0);

  // With m_bEditSlot already 0, even picking the same kind again empties the fields like any other
  // change.
  dlg.OnSelchangeKind();  // the user picks the same kind again
  EXPECT_EQ(dlg.m_strTime[1], "");
  EXPECT_EQ(dlg.m_strReason, "");
}

// ---------------------------------------------------------------------------
// OnOK

struct OrderCase {
  int kind;
  int slot;
  const char* message;  // nullptr: accepted
};

class OrderTest : public testing::TestWithParam<OrderCase> {};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << KindName(c.kind) << "_in_slot_" << c.slot; }

// Rules checked: the trip kind is accepted only in slot 0 and the holiday kind only in slot 2; all
// other kinds pass in any slot. A refusal returns false and shows exactly one error box with an OK
// button. An acceptance shows nothing.
TEST_P(OrderTest, TripFirstHolidayLast) {
  const OrderCase& c = GetParam();
  // ScriptedUi records every message box, so the test can count them and read their text, icon and
  // buttons.
  platform::ScriptedUi ui;
  CGiustifDlg dlg;
  dlg.m_nKind = c.kind;
  dlg.m_nSlot = c.slot;
  EXPECT_EQ(dlg.OnOK(ui), c.message == nullptr);
  const auto asked = ui.Messages();
  if (c.message == nullptr) {
    EXPECT_TRUE(asked.empty());
  } else {
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(asked[0].icon, platform::MsgIcon::Error);
    EXPECT_EQ(asked[0].buttons, platform::MsgButtons::Ok);
  }
}

constexpr const char* kTripMsg = "Traferta Brusko deve essere\nil primo giustificatvo";
constexpr const char* kHolidayMsg = "Festivo deve essere\nl'ultimo giustificatvo";

INSTANTIATE_TEST_SUITE_P(
    giustifdlg, OrderTest,
    testing::Values(OrderCase{GIUST_TRASFERTA_LAB, 0, nullptr}, OrderCase{GIUST_TRASFERTA_LAB, 1, kTripMsg},
                    OrderCase{GIUST_TRASFERTA_LAB, 2, kTripMsg}, OrderCase{GIUST_FESTIVO, 0, kHolidayMsg},
                    OrderCase{GIUST_FESTIVO, 1, kHolidayMsg}, OrderCase{GIUST_FESTIVO, 2, nullptr},
                    OrderCase{GIUST_NONE, 1, nullptr}, OrderCase{GIUST_FERIE, 2, nullptr},
                    OrderCase{GIUST_TIMBRATURA_MANCANTE, 1, nullptr}, OrderCase{GIUST_TRASFERTA, 2, nullptr}),
    CaseName());

// ---------------------------------------------------------------------------
// ApplyToDay

struct ApplyCase {
  std::string name;
  Weekday weekday;
  bool stamps;              // the day has a pair 8:00-12:00
  std::int32_t srvAssenze;  // NONE: unset
  int kind;
  int slot;
  std::array<const char16_t*, 4> fields;
  std::array<std::int32_t, 4> want;  // the slot's times afterwards
  bool holiday = false;
  const char* motivo = "";
};

class ApplyTest : public testing::TestWithParam<ApplyCase> {};

void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }

// Every slot is filled with this marker first, so any time ApplyToDay did not write still reads
// 999.
constexpr std::int32_t kOld = 999;  // a time already in the slot

// After ApplyToDay: the slot holds the kind, its four times match the case, the other two slots
// are untouched, the holiday flag and reason match the case, and stamps change only for the
// missing-stamp kind.
TEST_P(ApplyTest, WritesTheSlot) {
  const ApplyCase& c = GetParam();
  CDay day = c.stamps ? Day(c.weekday, {In(u"8:00"), Out(u"12:00")}) : Day(c.weekday);
  // CHour(NONE) builds an unset absence value.
  day.m_srvAssenze = CHour(c.srvAssenze);
  for (auto& slot : day.m_giustTime) slot.fill(CHour(kOld));
  const CDay before = day;

  CGiustifDlg dlg;
  dlg.m_nKind = c.kind;
  dlg.m_nSlot = c.slot;
  for (int i = 0; i < 4; ++i) dlg.m_strTime[i] = QString::fromUtf16(c.fields[i]);
  dlg.m_strReason = "Visita medica";
  dlg.ApplyToDay(day);

  EXPECT_EQ(day.m_giustKind[c.slot], c.kind);
  std::array<std::int32_t, 4> got{};
  for (int i = 0; i < 4; ++i) got[i] = day.m_giustTime[c.slot][i].GetMinutes();
  EXPECT_EQ(got, c.want);
  for (int s = 0; s < 3; ++s) {
    if (s != c.slot) {
      EXPECT_EQ(day.m_giustTime[s], before.m_giustTime[s]) << "slot " << s;
    }
  }
  EXPECT_EQ(day.m_bHoliday, c.holiday ? 1 : 0);
  EXPECT_EQ(day.m_strMotivo, c.motivo);
  if (c.kind != GIUST_TIMBRATURA_MANCANTE) {
    EXPECT_EQ(StampsOf(day), StampsOf(before));
  }
}

const std::array<const char16_t*, 4> kNoFields = {u"", u"", u"", u""};
std::array<const char16_t*, 4> Field1(const char16_t* text) { return {u"", text, u"", u""}; }

// Traces: a single-hour kind stores field 1 in time 0, so "1:30" becomes 90. Permesso recupero
// with no stamps and empty fields takes 480, or 240 on Friday. With stamps it takes the server
// absence, 75, or NONE if that is unset. Unreadable "xx" falls back like an empty field. A typed
// "2" wins over the absence: 120, not 75. Trasferta has no default, so it stays NONE. The trip
// kind stores fields 0, 1 and 3 in times 0, 1 and 2, skips field 2 and keeps time 3 as kOld. The
// missing-stamp kind overwrites all four times, with NONE for empty or unreadable fields.
INSTANTIATE_TEST_SUITE_P(
    giustifdlg, ApplyTest,
    testing::Values(
        ApplyCase{"none", kTue, false, NONE, GIUST_NONE, 0, Field1(u"1:00"), {kOld, kOld, kOld, kOld}},
        ApplyCase{"ferie", kTue, false, NONE, GIUST_FERIE, 1, Field1(u"1:00"), {kOld, kOld, kOld, kOld}},
        ApplyCase{"malattia", kTue, false, NONE, GIUST_MALATTIA, 2, Field1(u"1:00"), {kOld, kOld, kOld, kOld}},
        ApplyCase{
            "festivita_hours", kTue, false, NONE, GIUST_FESTIVITA_ABOLITE, 0, Field1(u"1:30"), {90, kOld, kOld, kOld}},
        ApplyCase{"recupero_friday_no_stamps",
                  kFri,
                  false,
                  NONE,
                  GIUST_PERMESSO_RECUPERO,
                  0,
                  kNoFields,
                  {240, kOld, kOld, kOld}},
        ApplyCase{"recupero_tuesday_no_stamps",
                  kTue,
                  false,
                  NONE,
                  GIUST_PERMESSO_RECUPERO,
                  0,
                  kNoFields,
                  {480, kOld, kOld, kOld}},
        ApplyCase{"recupero_saturday_no_stamps",
                  kSat,
                  false,
                  NONE,
                  GIUST_PERMESSO_RECUPERO,
                  0,
                  kNoFields,
                  {480, kOld, kOld, kOld}},
        ApplyCase{
            "recupero_with_stamps", kTue, true, 75, GIUST_PERMESSO_RECUPERO, 0, kNoFields, {75, kOld, kOld, kOld}},
        ApplyCase{"recupero_stamps_no_absence",
                  kFri,
                  true,
                  NONE,
                  GIUST_PERMESSO_RECUPERO,
                  0,
                  kNoFields,
                  {NONE, kOld, kOld, kOld}},
        ApplyCase{"recupero_unreadable_hours",
                  kTue,
                  false,
                  NONE,
                  GIUST_PERMESSO_RECUPERO,
                  0,
                  Field1(u"xx"),
                  {480, kOld, kOld, kOld}},
        ApplyCase{"riposo_typed", kTue, true, 75, GIUST_RIPOSO_COMPENSATIVO, 1, Field1(u"2"), {120, kOld, kOld, kOld}},
        ApplyCase{
            "riposo_default", kWed, false, NONE, GIUST_RIPOSO_COMPENSATIVO, 1, kNoFields, {480, kOld, kOld, kOld}},
        ApplyCase{"studio_default", kFri, false, NONE, GIUST_PERMESSO_STUDIO, 2, kNoFields, {240, kOld, kOld, kOld}},
        ApplyCase{"sindacale_default", kTue, true, 30, GIUST_PERMESSO_SINDACALE, 0, kNoFields, {30, kOld, kOld, kOld}},
        ApplyCase{"trasferta_no_default", kTue, false, NONE, GIUST_TRASFERTA, 0, kNoFields, {NONE, kOld, kOld, kOld}},
        ApplyCase{"trasferta_hours", kTue, false, NONE, GIUST_TRASFERTA, 1, Field1(u"2:00"), {120, kOld, kOld, kOld}},
        ApplyCase{"trip",
                  kThu,
                  false,
                  NONE,
                  GIUST_TRASFERTA_LAB,
                  0,
                  {u"7:00", u"15:00", u"9:99", u"0:30"},
                  {420, 900, 30, kOld}},
        ApplyCase{"diversi",
                  kTue,
                  false,
                  NONE,
                  GIUST_DIVERSI,
                  1,
                  Field1(u"1:00"),
                  {60, kOld, kOld, kOld},
                  false,
                  "Visita medica"},
        ApplyCase{"festivo", kTue, false, NONE, GIUST_FESTIVO, 2, Field1(u"1:00"), {kOld, kOld, kOld, kOld}, true},
        ApplyCase{"missing_fields_overwrite",
                  kTue,
                  false,
                  NONE,
                  GIUST_TIMBRATURA_MANCANTE,
                  0,
                  {u"", u"12:00", u"x", u""},
                  {NONE, 720, NONE, NONE}},
        ApplyCase{"unknown_kind", kTue, false, NONE, 13, 0, Field1(u"1:00"), {kOld, kOld, kOld, kOld}}),
    [](const auto& info) { return info.param.name; });

// The cut counts QString characters: 60 copies of à become 50 copies, though each takes two bytes
// in UTF-8.
TEST(giustifdlg, reason_is_cut_at_fifty_characters) {
  CDay day = Day(kTue);
  CGiustifDlg dlg;
  dlg.m_nKind = GIUST_DIVERSI;
  dlg.m_strReason = QString(60, u'à');
  dlg.ApplyToDay(day);
  EXPECT_EQ(day.m_strMotivo, QString(50, u'à'));
}

// Only slots 0 to 2 exist. ApplyToDay refuses slot 3 in any case, while LoadFromDay refuses it
// once m_bEditSlot asks it to open that slot.
TEST(giustifdlg, slot_out_of_range_is_refused) {
  CDay day = Day(kTue);
  CGiustifDlg dlg;
  dlg.m_nSlot = 3;
  EXPECT_THROW(dlg.ApplyToDay(day), platform::InvalidArgumentException);
  dlg.m_bEditSlot = 1;
  EXPECT_THROW(dlg.LoadFromDay(day), platform::InvalidArgumentException);
}

// ---------------------------------------------------------------------------
// Missing stamps

struct MissingCase {
  std::string name;
  std::vector<CTimbratura> stamps;
  std::array<const char16_t*, 4> fields;
  bool box1, box2;
  std::vector<StampWant> want;
  int lunchFlags;  // m_bLunchDeclared and m_bLunchFromGiust afterwards
};

class MissingStampTest : public testing::TestWithParam<MissingCase> {};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

// The four fields are entry, exit, entry, exit, and typed stamps join the day in time order.
// Ticking either code-30 box sets both lunch flags on the day, even when no stamp gets the lunch
// mark.
TEST_P(MissingStampTest, Inserts) {
  const MissingCase& c = GetParam();
  CDay day = Day(kTue);
  for (const auto& s : c.stamps) day.Add(s);
  CGiustifDlg dlg;
  dlg.m_nKind = GIUST_TIMBRATURA_MANCANTE;
  for (int i = 0; i < 4; ++i) dlg.m_strTime[i] = QString::fromUtf16(c.fields[i]);
  dlg.m_bCodice30First = c.box1;
  dlg.m_bCodice30Second = c.box2;
  dlg.ApplyToDay(day);
  EXPECT_EQ(StampsOf(day), c.want);
  EXPECT_EQ(day.m_bLunchDeclared, c.lunchFlags);
  EXPECT_EQ(day.m_bLunchFromGiust, c.lunchFlags);
}

// Traces: an inserted 12:30 exit between 8:00 and 17:00 becomes the lunch exit when a box is
// ticked, and a plain exit without one. A typed 13:30 entry makes the recorded 12:30 exit before
// it the lunch exit, and a 11:30 entry does the same to an 11:00 exit. If an exit is itself
// inserted, as 16:00 is, only that exit is marked and 12:45 stays plain. When only a final 18:00
// is appended, the recorded 12:45 exit is marked but a 15:00 exit is not.
INSTANTIATE_TEST_SUITE_P(
    giustifdlg, MissingStampTest,
    testing::Values(
        MissingCase{"lunch_exit_with_code30",
                    {In(u"8:00"), Out(u"17:00")},
                    {u"", u"12:30", u"", u""},
                    true,
                    false,
                    {{480, kEntry}, {750, kLunch}, {1020, kExit}},
                    1},
        MissingCase{"second_box_counts_too",
                    {In(u"8:00"), Out(u"17:00")},
                    {u"", u"12:30", u"13:00", u""},
                    false,
                    true,
                    {{480, kEntry}, {750, kLunch}, {780, kEntry}, {1020, kExit}},
                    1},
        MissingCase{"exit_without_code30",
                    {In(u"8:00"), Out(u"17:00")},
                    {u"", u"12:30", u"13:00", u""},
                    false,
                    false,
                    {{480, kEntry}, {750, kExit}, {780, kEntry}, {1020, kExit}},
                    0},
        MissingCase{"appended_exit_is_plain",
                    {In(u"8:00")},
                    {u"", u"17:00", u"", u""},
                    true,
                    false,
                    {{480, kEntry}, {1020, kExit}},
                    1},  // no exit before the last stamp to mark, the flags are set anyway
        MissingCase{"missing_entry_marks_the_days_lunch_exit",
                    {In(u"8:00"), Out(u"12:30"), Out(u"17:00")},
                    {u"", u"", u"13:30", u""},
                    true,
                    false,
                    {{480, kEntry}, {750, kLunch}, {810, kEntry}, {1020, kExit}},
                    1},
        MissingCase{"short_day_marks_the_first_exit_at_any_hour",
                    {In(u"8:00"), Out(u"11:00"), Out(u"17:00")},
                    {u"", u"", u"11:30", u""},
                    true,
                    false,
                    {{480, kEntry}, {660, kLunch}, {690, kEntry}, {1020, kExit}},
                    1},
        MissingCase{"inserted_lunch_exit_is_the_only_mark",
                    {In(u"7:00"), Out(u"9:00"), In(u"9:30"), Out(u"12:45"), In(u"13:30"), Out(u"18:00")},
                    {u"", u"", u"16:30", u"16:00"},
                    false,
                    true,
                    {{420, kEntry},
                     {540, kExit},
                     {570, kEntry},
                     {765, kExit},
                     {810, kEntry},
                     {960, kLunch},
                     {990, kEntry},
                     {1080, kExit}},
                    1},
        MissingCase{"long_day_marks_the_midday_exit",
                    {In(u"7:00"), Out(u"9:00"), In(u"9:30"), Out(u"12:45"), In(u"13:30")},
                    {u"", u"", u"", u"18:00"},
                    true,
                    false,
                    {{420, kEntry}, {540, kExit}, {570, kEntry}, {765, kLunch}, {810, kEntry}, {1080, kExit}},
                    1},
        MissingCase{"long_day_without_a_midday_exit",
                    {In(u"7:00"), Out(u"9:00"), In(u"9:30"), Out(u"15:00"), In(u"15:30")},
                    {u"", u"", u"", u"18:00"},
                    true,
                    false,
                    {{420, kEntry}, {540, kExit}, {570, kEntry}, {900, kExit}, {930, kEntry}, {1080, kExit}},
                    1},
        MissingCase{"first_entry_goes_first",
                    {Out(u"12:00")},
                    {u"8:00", u"", u"", u""},
                    false,
                    false,
                    {{480, kEntry}, {720, kExit}},
                    0},
        MissingCase{"empty_day", {}, {u"8:00", u"12:00", u"", u""}, false, false, {{480, kEntry}, {720, kExit}}, 0},
        MissingCase{"unreadable_fields_add_nothing",
                    {In(u"8:00"), Out(u"17:00")},
                    {u"x", u"", u"", u""},
                    false,
                    false,
                    {{480, kEntry}, {1020, kExit}},
                    0}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Editing a slot: backup, removal, restore

// A missing-stamp justification applied to a day the way a review pass would.
CDay WithMissingStamps(CDay day, std::array<const char16_t*, 4> fields, bool box1) {
  CGiustifDlg dlg;
  dlg.m_nKind = GIUST_TIMBRATURA_MANCANTE;
  for (int i = 0; i < 4; ++i) dlg.m_strTime[i] = QString::fromUtf16(fields[i]);
  dlg.m_bCodice30First = box1;
  dlg.ApplyToDay(day);
  return day;
}

// The order matters: LoadFromDay in edit mode reads m_nSlot and the slot's kind, so both must be
// set before the load.
void OpenSlot(CGiustifDlg& dlg, CDay& day, int slot) {
  dlg.m_nSlot = slot;
  dlg.m_nKind = day.m_giustKind[slot];
  dlg.m_bEditSlot = 1;
  dlg.LoadFromDay(day);
}

struct EditCase {
  std::string name;
  std::vector<CTimbratura> stamps;
  std::array<const char16_t*, 4> fields;
  std::vector<StampWant> whileOpen;
  Texts6 shown;
};

class EditMissingTest : public testing::TestWithParam<EditCase> {};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// While the slot is open, the day has lost the justification's own stamps and lunch marks. The
// dialog holds the slot's times, box 1 as ticked, and m_bRestore. Each way of closing must put the
// applied day back field by field.
TEST_P(EditMissingTest, TakesOutThenPutsBack) {
  const EditCase& c = GetParam();
  CDay original = Day(kTue);
  for (const auto& s : c.stamps) original.Add(s);
  const CDay applied = WithMissingStamps(original, c.fields, true);
  ASSERT_EQ(applied.m_bLunchFromGiust, 1);

  using Close = int (CGiustifDlg::*)();
  const std::vector<std::pair<Close, int>> closings = {
      {&CGiustifDlg::OnCancel, 2}, {&CGiustifDlg::OnTermina, 8}, {&CGiustifDlg::OnClose, 8}};
  for (auto [close, result] : closings) {
    // Each closing starts from a fresh copy of the applied day, so one restore cannot hide a
    // failure in the next.
    CDay day = applied;
    CGiustifDlg dlg;
    OpenSlot(dlg, day, 0);
    EXPECT_EQ(StampsOf(day), c.whileOpen);
    EXPECT_EQ(day.m_bLunchDeclared, 0);
    EXPECT_EQ(day.m_bLunchFromGiust, 0);
    EXPECT_EQ(dlg.m_bCodice30First, 1);
    EXPECT_EQ(dlg.m_bCodice30Second, 0);
    EXPECT_EQ(dlg.m_bRestore, 1);
    EXPECT_EQ(dlg.m_bPranzo, 0);
    EXPECT_EQ(FirstSix(dlg), Q6(c.shown));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dlg.m_strTime[i], applied.m_giustTime[0][i].Format()) << "field " << i;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_strTime[1], applied.m_giustTime[0][1].Format()) << "the first layout keeps them";

    EXPECT_EQ((dlg.*close)(), result);
    ExpectSameDay(day, applied);
  }

  // OK without a change writes the same justification back.
  CDay day = applied;
  CGiustifDlg dlg;
  OpenSlot(dlg, day, 0);
  dlg.OnInitDialog();
  platform::ScriptedUi ui;
  ASSERT_TRUE(dlg.OnOK(ui));
  dlg.ApplyToDay(day);
  ExpectSameDay(day, applied);
}

INSTANTIATE_TEST_SUITE_P(giustifdlg, EditMissingTest,
                         testing::Values(
                             // The justification's own exit carries the lunch mark.
                             EditCase{"own_lunch_exit",
                                      {In(u"8:00"), Out(u"17:00")},
                                      {u"", u"12:30", u"13:00", u""},
                                      {{480, kEntry}, {1020, kExit}},
                                      {"08:00", "17:00", "", "", "", ""}},
                             // The mark went onto an exit the clock recorded.
                             EditCase{"lunch_on_a_recorded_exit",
                                      {In(u"8:00"), Out(u"12:30"), Out(u"17:00")},
                                      {u"", u"", u"13:30", u""},
                                      {{480, kEntry}, {750, kExit}, {1020, kExit}},
                                      {"08:00", "12:30", "", "17:00", "", ""}}),
                         [](const auto& info) { return info.param.name; });

// Opening a holiday slot clears m_bHoliday on the day while the dialog is open, and OnCancel sets
// it again.
TEST(giustifdlg, edit_holiday_clears_the_flag_while_open) {
  CDay day = Day(kTue);
  day.m_giustKind[2] = GIUST_FESTIVO;
  day.m_bHoliday = 1;
  CGiustifDlg dlg;
  OpenSlot(dlg, day, 2);
  EXPECT_EQ(day.m_bHoliday, 0);
  EXPECT_EQ(dlg.OnCancel(), CGiustifDlg::RESULT_IGNORA);
  EXPECT_EQ(day.m_bHoliday, 1);

  // Changed to "Ferie" and confirmed: the day is no longer a holiday.
  OpenSlot(dlg, day, 2);
  dlg.OnInitDialog();
  dlg.m_nKind = GIUST_FERIE;
  dlg.OnSelchangeKind();
  platform::ScriptedUi ui;
  ASSERT_TRUE(dlg.OnOK(ui));
  dlg.ApplyToDay(day);
  EXPECT_EQ(day.m_bHoliday, 0);
  EXPECT_EQ(day.m_giustKind[2], GIUST_FERIE);
}

struct LoadSlotCase {
  int kind;
  std::array<const char*, 4> fields;
  const char* reason;
};

class LoadSlotTest : public testing::TestWithParam<LoadSlotCase> {};

void PrintTo(const LoadSlotCase& c, std::ostream* os) { *os << KindName(c.kind); }

// Kinds with one hour field show time 0 in field 1. The trip kind shows times 0, 1 and 2 in fields
// 0, 1 and 3. The missing-stamp kind shows all four times. Only diversi shows the stored reason,
// and opening any slot sets m_bRestore.
TEST_P(LoadSlotTest, FillsTheFieldsOfTheKind) {
  const LoadSlotCase& c = GetParam();
  CDay day = Day(kThu);
  day.m_giustKind[1] = c.kind;
  day.m_giustTime[1] = {T(u"7:00"), T(u"15:00"), T(u"0:30"), T(u"16:00")};
  day.m_strMotivo = "Visita";
  CGiustifDlg dlg;
  OpenSlot(dlg, day, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dlg.m_strTime[i], QString::fromUtf8(c.fields[i])) << "field " << i;
  EXPECT_EQ(dlg.m_strReason, c.reason);
  EXPECT_EQ(dlg.m_bRestore, 1);
}

INSTANTIATE_TEST_SUITE_P(
    giustifdlg, LoadSlotTest,
    testing::Values(LoadSlotCase{GIUST_NONE, {"", "", "", ""}, ""}, LoadSlotCase{GIUST_FERIE, {"", "", "", ""}, ""},
                    LoadSlotCase{GIUST_MALATTIA, {"", "", "", ""}, ""},
                    LoadSlotCase{GIUST_FESTIVO, {"", "", "", ""}, ""},
                    LoadSlotCase{GIUST_FESTIVITA_ABOLITE, {"", "07:00", "", ""}, ""},
                    LoadSlotCase{GIUST_TRASFERTA, {"", "07:00", "", ""}, ""},
                    LoadSlotCase{GIUST_PERMESSO_RECUPERO, {"", "07:00", "", ""}, ""},
                    LoadSlotCase{GIUST_RIPOSO_COMPENSATIVO, {"", "07:00", "", ""}, ""},
                    LoadSlotCase{GIUST_PERMESSO_STUDIO, {"", "07:00", "", ""}, ""},
                    LoadSlotCase{GIUST_PERMESSO_SINDACALE, {"", "07:00", "", ""}, ""},
                    LoadSlotCase{GIUST_TRASFERTA_LAB, {"07:00", "15:00", "", "00:30"}, ""},
                    LoadSlotCase{GIUST_DIVERSI, {"", "07:00", "", ""}, "Visita"},
                    LoadSlotCase{GIUST_TIMBRATURA_MANCANTE, {"07:00", "15:00", "00:30", "16:00"}, ""}),
    CaseName());

// The same dialog object is reused after a finished edit. A plain load of another day must reset
// m_bRestore to 0, so that cancelling does not write the first day's backup into the second.
TEST(giustifdlg, review_after_an_edit_keeps_no_stale_backup) {
  CDay edited = Day(kMon);
  edited.m_giustKind[0] = GIUST_FESTIVO;
  edited.m_bHoliday = 1;
  CGiustifDlg dlg;
  OpenSlot(dlg, edited, 0);
  dlg.OnInitDialog();
  platform::ScriptedUi ui;
  dlg.m_nKind = GIUST_FERIE;
  dlg.OnSelchangeKind();
  ASSERT_TRUE(dlg.OnOK(ui));
  dlg.ApplyToDay(edited);

  // The review pass then skips another day: it must stay as it is.
  CDay other = Day(kTue, {In(u"8:00"), Out(u"17:00")});
  const CDay before = other;
  dlg.m_nKind = GIUST_NONE;
  dlg.LoadFromDay(other);
  EXPECT_EQ(dlg.m_bRestore, 0);
  EXPECT_EQ(dlg.OnCancel(), CGiustifDlg::RESULT_IGNORA);
  ExpectSameDay(other, before);
}

// ---------------------------------------------------------------------------
// A modal run played by a script, as the review pass drives it

struct RunCase {
  std::string name;
  Weekday weekday;
  std::vector<rt::Step> script;
  int slot;
  int result;
  int messages;
  int wantKind;  // slot kind afterwards
  std::int32_t wantTime0;
};

class ScriptedRunTest : public testing::TestWithParam<RunCase> {};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// The host plays the queued steps against the dialog and returns its result. Only a RESULT_OK
// result is applied to the day, which is how the review pass uses the dialog.
TEST_P(ScriptedRunTest, OneDay) {
  const RunCase& c = GetParam();
  platform::ScriptedUi ui;
  rt::ScriptedReviewHost host(ui);
  host.Queue(c.script);
  CDay day = Day(c.weekday);
  CGiustifDlg dlg;
  dlg.m_nSlot = c.slot;
  dlg.m_nKind = GIUST_NONE;
  dlg.LoadFromDay(day);
  const int result = host.RunModal(dlg);
  if (result == CGiustifDlg::RESULT_OK) dlg.ApplyToDay(day);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(ui.Messages().size(), static_cast<size_t>(c.messages));
  EXPECT_EQ(day.m_giustKind[c.slot], c.wantKind);
  EXPECT_EQ(day.m_giustTime[c.slot][0].GetMinutes(), c.wantTime0);
  // A run shows the dialog once, even after a refused OK; the host records the label it showed.
  EXPECT_EQ(host.Shown(), QStringList{dlg.m_strDayLabel});
}

// Traces: a refused holiday in slot 0 shows one message, then Ignora returns 2 and the slot stays
// unjustified. changed_kind_empties_the_fields stores 480, not 120, because switching to permesso
// recupero cleared the typed 2:00. Closing the window, or running out of script, returns 8 and
// applies nothing.
INSTANTIATE_TEST_SUITE_P(
    giustifdlg, ScriptedRunTest,
    testing::Values(
        RunCase{
            "recupero_ok", kTue, {rt::Kind(GIUST_PERMESSO_RECUPERO), rt::Ok()}, 0, 1, 0, GIUST_PERMESSO_RECUPERO, 480},
        RunCase{"recupero_friday_ok",
                kFri,
                {rt::Kind(GIUST_PERMESSO_RECUPERO), rt::Ok()},
                0,
                1,
                0,
                GIUST_PERMESSO_RECUPERO,
                240},
        RunCase{"typed_hours",
                kTue,
                {rt::Kind(GIUST_FESTIVITA_ABOLITE), rt::Time(1, "1:15"), rt::Ok()},
                0,
                1,
                0,
                GIUST_FESTIVITA_ABOLITE,
                75},
        RunCase{"festivo_refused_then_ignored",
                kTue,
                {rt::Kind(GIUST_FESTIVO), rt::Ok(), rt::Ignora()},
                0,
                2,
                1,
                GIUST_NONE,
                NONE},
        RunCase{"festivo_refused_then_moved_on",
                kTue,
                {rt::Kind(GIUST_FESTIVO), rt::Ok(), rt::Kind(GIUST_FERIE), rt::Ok()},
                1,
                1,
                1,
                GIUST_FERIE,
                NONE},
        RunCase{"festivo_in_the_last_slot", kTue, {rt::Kind(GIUST_FESTIVO), rt::Ok()}, 2, 1, 0, GIUST_FESTIVO, NONE},
        RunCase{"trip_refused_in_slot_1",
                kTue,
                {rt::Kind(GIUST_TRASFERTA_LAB), rt::Ok(), rt::Termina()},
                1,
                8,
                1,
                GIUST_NONE,
                NONE},
        RunCase{"changed_kind_empties_the_fields",
                kTue,
                {rt::Kind(GIUST_TRASFERTA), rt::Time(1, "2:00"), rt::Kind(GIUST_PERMESSO_RECUPERO), rt::Ok()},
                0,
                1,
                0,
                GIUST_PERMESSO_RECUPERO,
                480},
        RunCase{"closed", kTue, {rt::Kind(GIUST_PERMESSO_RECUPERO), rt::Close()}, 0, 8, 0, GIUST_NONE, NONE},
        RunCase{"script_runs_out", kTue, {rt::Kind(GIUST_PERMESSO_RECUPERO)}, 0, 8, 0, GIUST_NONE, NONE}),
    [](const auto& info) { return info.param.name; });

}  // namespace
