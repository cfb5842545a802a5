// The time-card page reader over pages written by tools/attendance_pages.py.

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "import/htmlreader.h"
#include "model/cday.h"
#include "model/ctempex.h"
#include "platform/exceptions.h"
#include "platform/progress.h"
#include "platform/ui.h"
#include "support/files.h"
#include "support/pages.h"
#include "support/run.h"

namespace {

using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::WriteFile;

using model::CTempex;
using platform::ScriptedUi;

// Compared against each stamp's GetFlags(): entries carry kIn, exits kOut, and the exit picked as
// the lunch exit carries kLunch in place of kOut.
constexpr std::uint32_t kIn = 0x80000000;
constexpr std::uint32_t kOut = 0x80000001;
constexpr std::uint32_t kLunch = 0x80000003;

// March 2024 of ROSSI MARIO with the given day entries (1 March is a Friday).
QByteArray March(const char* days, const char* extra = "") {
  // Builds the page description handed to PageMaker; extra is pasted just before the days list, so
  // it must end with a comma and a space, as every caller's does, and days is the inside of a JSON
  // array.
  return QByteArray(R"({"name": "ROSSI MARIO", "year": 2024, "month": 3, )") + extra + R"("days": [)" + days + "]}";
}

// One read's outcome: the flag ReadHtml returned, the month it filled and every message the
// scripted UI was asked to show.
struct Read {
  bool ok = false;
  // Allocated up front so ReadPage can fill it in place, and held by pointer so a Read moves into
  // a vector without copying the month.
  std::unique_ptr<CTempex> month = std::make_unique<CTempex>();
  std::vector<ScriptedUi::Asked> messages;
};

// Each call builds its own ScriptedUi and month, so no two reads share either; the thread test
// relies on this to call it from several threads at once.
Read ReadPage(const QString& path) {
  Read r;
  ScriptedUi ui;
  r.ok = importer::ReadHtml(*r.month, path, ui);
  r.messages = ui.Messages();
  return r;
}

// Stamp times in minutes, in day order, so a whole day compares in one expectation.
std::vector<int> Minutes(const model::CDay& day) {
  std::vector<int> v;
  for (const auto& s : day.m_stamps) v.push_back(s.GetMinutes());
  return v;
}

std::vector<std::uint32_t> Flags(const model::CDay& day) {
  std::vector<std::uint32_t> v;
  for (const auto& s : day.m_stamps) v.push_back(s.GetFlags());
  return v;
}

// Everything the reader writes into a month.
void ExpectSameMonth(const CTempex& got, const CTempex& expected) {
  EXPECT_EQ(got.m_strNome, expected.m_strNome);
  // ASSERT stops this helper on a length mismatch before the loop could index past the shorter
  // month; the calling test carries on.
  ASSERT_EQ(got.GetSize(), expected.GetSize());
  for (qsizetype i = 0; i < expected.GetSize(); ++i) {
    const model::CDay& a = expected[i];
    const model::CDay& b = got[i];
    // Stamps compare as whole lists, times and flags together, while the server totals compare by
    // their minutes.
    EXPECT_EQ(a.m_stamps, b.m_stamps) << "day " << i + 1;
    EXPECT_EQ(a.m_date, b.m_date);
    EXPECT_EQ(a.m_bHoliday, b.m_bHoliday) << "day " << i + 1;
    EXPECT_EQ(a.m_bServerError, b.m_bServerError) << "day " << i + 1;
    EXPECT_EQ(a.m_bServerJustified, b.m_bServerJustified) << "day " << i + 1;
    EXPECT_EQ(a.m_bLunchDeclared, b.m_bLunchDeclared) << "day " << i + 1;
    EXPECT_EQ(a.m_srvAssenze.GetMinutes(), b.m_srvAssenze.GetMinutes());
    EXPECT_EQ(a.m_srvElast.GetMinutes(), b.m_srvElast.GetMinutes());
    EXPECT_EQ(a.m_srvPresenza.GetMinutes(), b.m_srvPresenza.GetMinutes());
  }
}

class ReaderTest : public ::testing::Test {
 protected:
  // Every test here writes pages, so a PageMaker that failed to set up stops the test before any
  // page is made.
  void SetUp() override { ASSERT_TRUE(pages.IsValid()); }

  // Writes a page from the description and options; on failure the PageMaker error is reported,
  // but the empty path is still returned and the test goes on with it.
  QString MustPage(const QString& name, const QByteArray& json, const QStringList& options = {}) {
    const QString path = pages.Page(name, json, options);
    EXPECT_FALSE(path.isEmpty()) << pages.LastError().toStdString();
    return path;
  }

  PageMaker pages;
};

// ---- Pages that read whole ------------------------------------------------

struct WholeCase {
  const char* name;
  QByteArray json;  // empty: the fixture rossi-2024-03.json
  QStringList options;
  // Assertions on the month read from this case's page, run only after the read has succeeded.
  std::function<void(const CTempex&)> check;
};

// gtest prints a parameter through PrintTo, so a failing case shows its name in place of its raw
// bytes.
void PrintTo(const WholeCase& c, std::ostream* os) { *os << c.name; }

// Days are numbered from 1 on the page and from 0 in the month, so day 1 is index 0.
const model::CDay& Day(const CTempex& m, int d) { return m[d - 1]; }

std::vector<WholeCase> WholeCases() {
  return {
      {"ordinary_month",
       {},
       {},
       [](const CTempex& m) {
         EXPECT_EQ(m.m_strNome, "ROSSI MARIO");
         EXPECT_EQ(m.GetYear(), 2024);
         EXPECT_EQ(m.GetMonth(), 3);
         EXPECT_EQ(Minutes(Day(m, 1)), (std::vector<int>{473, 847}));
         EXPECT_EQ(Flags(Day(m, 1)), (std::vector<std::uint32_t>{kIn, kOut}));
         EXPECT_EQ(Day(m, 4).m_srvAssenze.GetMinutes(), 90);
         EXPECT_EQ(Day(m, 4).m_srvElast.GetMinutes(), 10);
         EXPECT_FALSE(Day(m, 4).m_srvPresenza.IsSet());
         EXPECT_EQ(Day(m, 4).m_bLunchDeclared, 0);
         EXPECT_EQ(Flags(Day(m, 5)), (std::vector<std::uint32_t>{kIn, kLunch, kIn, kOut}));
         EXPECT_EQ(Day(m, 13).GetSize(), 6);
         EXPECT_EQ(Day(m, 25).m_bServerError, 1);
         EXPECT_EQ(Day(m, 25).m_srvAssenze.GetMinutes(), 432);
         EXPECT_EQ(Day(m, 29).m_bServerJustified, 1);
         EXPECT_EQ(Day(m, 28).m_bServerJustified, 0);
         EXPECT_EQ(Day(m, 2).GetSize(), 0);
       }},
      {"fridays_and_weekends",
       March(R"({"day": 1, "stamps": ["8:00", "14:30"]})"),
       {},
       [](const CTempex& m) {
         // 1 March 2024 is a Friday, so 2, 3, 9, 10, 30 and 31 fall on weekends and must read as
         // holidays, while the weekdays 1, 4, 8 and 29 must not.
         for (int d : {1, 4, 8, 29}) EXPECT_EQ(Day(m, d).m_bHoliday, 0) << d;
         for (int d : {2, 3, 9, 10, 30, 31}) EXPECT_EQ(Day(m, d).m_bHoliday, 1) << d;
         // 8:00 gives 8×60 = 480 minutes and 14:30 gives 14×60+30 = 870.
         EXPECT_EQ(Minutes(Day(m, 1)), (std::vector<int>{480, 870}));
       }},
      {"holidays_any_case_unquoted",
       March(R"({"day": 4, "holiday": "ON"}, {"day": 5, "holiday": "On"}, {"day": 6, "holiday": "oN"},
                {"day": 7, "holiday": ""}, {"day": 8, "holiday": "off"}, {"day": 9, "holiday": false})"),
       {"--quotes", "never"},
       [](const CTempex& m) {
         // Any case of ON marks a holiday even with the quotes left out; an empty value, off or
         // false marks none, and day 9, a Saturday, then reads as a working day.
         for (int d : {4, 5, 6}) EXPECT_EQ(Day(m, d).m_bHoliday, 1) << d;
         for (int d : {7, 8, 9}) EXPECT_EQ(Day(m, d).m_bHoliday, 0) << d;
       }},
      {"error_colour_capitals_and_near_miss",
       March(R"({"day": 4, "error": true}, {"day": 5, "color": "ffaaab"}, {"day": 6, "color": "FfAaAa"},
                {"day": 7, "color": "ffaaaa0"})"),
       {"--error-color", "FFAAAA"},
       [](const CTempex& m) {
         // Only the error colour given in the options counts, matched regardless of case: FfAaAa
         // matches, ffaaab differs in one digit, ffaaaa0 has one digit too many, and day 8 carries
         // no entry at all.
         EXPECT_EQ(Day(m, 4).m_bServerError, 1);
         EXPECT_EQ(Day(m, 5).m_bServerError, 0);
         EXPECT_EQ(Day(m, 6).m_bServerError, 1);
         EXPECT_EQ(Day(m, 7).m_bServerError, 0);
         EXPECT_EQ(Day(m, 8).m_bServerError, 0);
       }},
      {"stamp_texts",
       March(R"({"day": 4, "stamps": ["8:05", "8:", "", "0805", "12:00", "13:00"]},
                              {"day": 5, "stamps": ["7:5", "99:99"], "presenza": "1:00", "elast": "0805", "assenze": "2:"})"),
       {},
       [](const CTempex& m) {
         // Columns 1, 5 and 6: the entry flag follows the column, not the count.
         EXPECT_EQ(Minutes(Day(m, 4)), (std::vector<int>{485, 720, 780}));
         // 8:05 gives 485 minutes, 12:00 gives 720 and 13:00 gives 780; the texts 8:, the empty
         // one and 0805 yield no stamp.
         EXPECT_EQ(Flags(Day(m, 4)), (std::vector<std::uint32_t>{kIn, kIn, kOut}));
         // 7:5 reads as 7×60+5 = 425 and 99:99 as 99×60+99 with no range check; of the totals only
         // 1:00 becomes a time (60), while 0805 and 2: leave elast and assenze unset.
         EXPECT_EQ(Minutes(Day(m, 5)), (std::vector<int>{425, 99 * 60 + 99}));
         EXPECT_EQ(Day(m, 5).m_srvPresenza.GetMinutes(), 60);
         EXPECT_FALSE(Day(m, 5).m_srvElast.IsSet());
         EXPECT_FALSE(Day(m, 5).m_srvAssenze.IsSet());
       }},
      {"lunch_exit_choice",
       March(R"({"day": 4, "stamps": ["8:00", "17:00"], "lunch": true},
                {"day": 5, "stamps": ["8:00", "12:30", "13:15", "17:00"], "lunch": true},
                {"day": 6, "stamps": ["", "12:30", "13:00", "17:00"], "lunch": true},
                {"day": 7, "stamps": ["8:00", "11:50", "12:30", "14:00", "15:00"], "lunch": true},
                {"day": 8, "stamps": ["8:00", "10:00", "10:30", "12:40", "13:20", "17:00"], "lunch": true},
                {"day": 11, "stamps": ["8:00", "10:00", "10:30", "14:30", "15:00", "17:00"], "lunch": true},
                {"day": 12, "stamps": ["8:00", "12:30", "13:15", "17:00"]},
                {"day": 13, "stamps": ["8:00", "17:00"]},
                {"day": 14, "stamps": ["8:00", "10:00", "10:30", "12:40", "13:20", "17:00"]})"),
       {"--lunch-form", "mixed", "--seed", "5"},
       [](const CTempex& m) {
         // With lunch declared, a two-stamp day turns its only exit into the lunch exit, and day
         // 6, whose first cell is empty, still marks its first exit.
         EXPECT_EQ(Flags(Day(m, 4)), (std::vector<std::uint32_t>{kIn, kLunch}));
         EXPECT_EQ(Flags(Day(m, 5)), (std::vector<std::uint32_t>{kIn, kLunch, kIn, kOut}));
         EXPECT_EQ(Flags(Day(m, 6)), (std::vector<std::uint32_t>{kLunch, kIn, kOut}));
         // Day 7 has an odd count of stamps and gets no lunch exit, though lunch is declared.
         EXPECT_EQ(Flags(Day(m, 7)), (std::vector<std::uint32_t>{kIn, kOut, kIn, kOut, kIn}));
         // Days 8 and 11 differ only in their middle pair of stamps: day 8 marks its 12:40 exit,
         // while day 11, leaving at 10:00 and 14:30, marks none, so the choice follows the times
         // and not the column alone.
         EXPECT_EQ(Flags(Day(m, 8)), (std::vector<std::uint32_t>{kIn, kOut, kIn, kLunch, kIn, kOut}));
         EXPECT_EQ(Flags(Day(m, 11)), (std::vector<std::uint32_t>{kIn, kOut, kIn, kOut, kIn, kOut}));
         for (int d : {4, 5, 6, 7, 8, 11}) EXPECT_EQ(Day(m, d).m_bLunchDeclared, 1) << d;
         // Without the lunch field the same stamps keep plain exits and m_bLunchDeclared stays 0.
         EXPECT_EQ(Flags(Day(m, 12)), (std::vector<std::uint32_t>{kIn, kOut, kIn, kOut}));
         EXPECT_EQ(Flags(Day(m, 13)), (std::vector<std::uint32_t>{kIn, kOut}));
         EXPECT_EQ(Flags(Day(m, 14)), (std::vector<std::uint32_t>{kIn, kOut, kIn, kOut, kIn, kOut}));
         for (int d : {12, 13, 14}) EXPECT_EQ(Day(m, d).m_bLunchDeclared, 0) << d;
       }},
      {"radio_forms",
       March(R"({"day": 4, "justified": true}, {"day": 5, "justified": true},
                              {"day": 6, "justified": true}, {"day": 7, "justified": true})"),
       {"--radio-form", "mixed", "--seed", "11", "--case", "mixed"},
       [](const CTempex& m) {
         // Whatever form and case seed 11 gives each radio, every justified day reads as justified
         // and the unmarked day 8 does not.
         for (int d : {4, 5, 6, 7}) EXPECT_EQ(Day(m, d).m_bServerJustified, 1) << d;
         EXPECT_EQ(Day(m, 8).m_bServerJustified, 0);
       }},
      {"year_07", March("", R"("anno": "07", )"), {}, [](const CTempex& m) { EXPECT_EQ(m.GetYear(), 2007); }},
      {"year_89", March("", R"("anno": "89", )"), {}, [](const CTempex& m) { EXPECT_EQ(m.GetYear(), 2089); }},
      {"year_90", March("", R"("anno": "90", )"), {}, [](const CTempex& m) { EXPECT_EQ(m.GetYear(), 1990); }},
      {"year_99", March("", R"("anno": "99", )"), {}, [](const CTempex& m) { EXPECT_EQ(m.GetYear(), 1999); }},
      {"name_with_apostrophe",
       R"({"name": "D'AMICO GIULIA", "year": 2024, "month": 2, "days": []})",
       {},
       [](const CTempex& m) {
         EXPECT_EQ(m.m_strNome, "D'AMICO GIULIA");
         // February 2024 is a leap month, so a page with no day entries still yields 29 days.
         EXPECT_EQ(m.GetSize(), 29);
       }},
      {"name_with_latin1_letters_hyphen_period",
       QString(R"({"name": "DELL'ACQUA-RÈ NICCOLÒ J.", "year": 2024, "month": 3, "days": []})").toUtf8(),
       {},
       [](const CTempex& m) { EXPECT_EQ(m.m_strNome, QString("DELL'ACQUA-RÈ NICCOLÒ J.")); }},
      {"fewer_days_than_the_month",
       March(R"({"day": 3, "stamps": ["9:00", "10:00"]})", R"("mday": 3, )"),
       {},
       [](const CTempex& m) {
         // The page's own day count, 3 here, decides how many days are read.
         EXPECT_EQ(m.GetSize(), 3);
         EXPECT_EQ(Day(m, 3).GetSize(), 2);
       }},
  };
}

class WholePageTest : public ReaderTest, public ::testing::WithParamInterface<WholeCase> {};

TEST_P(WholePageTest, reads_every_day) {
  const WholeCase& c = GetParam();
  // An empty description selects the shared fixture in place of a generated page.
  const QString page = c.json.isEmpty() ? pages.FixturePage(c.name, "rossi-2024-03.json", c.options)
                                        : MustPage(c.name, c.json, c.options);
  ASSERT_FALSE(page.isEmpty()) << pages.LastError().toStdString();
  const Read r = ReadPage(page);
  ASSERT_TRUE(r.ok);
  // A whole read must not ask the UI for anything.
  EXPECT_TRUE(r.messages.empty());
  // Expected length: 29 for the February case, 3 for the only case with an mday field, and 31 for
  // every other March page.
  ASSERT_EQ(r.month->GetSize(), r.month->GetMonth() == 2 ? 29 : (c.json.contains("mday") ? 3 : 31));
  c.check(*r.month);
}

// Each instance is named after its case, so case names must stay unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pages, WholePageTest, ::testing::ValuesIn(WholeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The page's freedom of case, quoting, spacing and line ends changes nothing read.
TEST_F(ReaderTest, every_way_of_writing_reads_the_same_month) {
  // The plain fixture read is the reference that every other writing must match field by field.
  const Read plain = ReadPage(pages.FixturePage("plain", "rossi-2024-03.json"));
  ASSERT_TRUE(plain.ok);
  const std::vector<QStringList> writings = {
      {"--vary", "--seed", "1"}, {"--vary", "--seed", "2"}, {"--vary", "--seed", "3", "--crlf"},
      {"--case", "lower"},       {"--quotes", "never"},     {"--spacing", "mixed", "--seed", "4"},
      {"--radio-form", "0"},     {"--lunch-form", "value"},
  };
  for (const QStringList& options : writings) {
    // The options are attached to every failure inside the loop, so the failing writing can be
    // told apart.
    SCOPED_TRACE(options.join(' ').toStdString());
    const Read r = ReadPage(pages.FixturePage("varied", "rossi-2024-03.json", options));
    ASSERT_TRUE(r.ok);
    ExpectSameMonth(*r.month, *plain.month);
  }
}

// Readers on several threads at once (each with its month, the compiled
// patterns shared) read what one reader reads alone, a page that stops the
// read included.
TEST_F(ReaderTest, readers_on_several_threads_read_what_one_reads_alone) {
  const std::vector<QString> paths = {
      pages.FixturePage("plain", "rossi-2024-03.json"),
      pages.FixturePage("varied", "rossi-2024-03.json", {"--vary", "--seed", "2"}),
      MustPage("broken", March(R"({"day": 6, "stamps": ["8:00", "17:00"]})"), {"--drop-label", "5"}),
  };
  // Reads each page in sequence first; the third must fail, so the comparison also covers a
  // stopped read and its message.
  std::vector<Read> alone;
  for (const QString& path : paths) alone.push_back(ReadPage(path));
  ASSERT_FALSE(alone[2].ok);

  constexpr int kThreads = 4;
  constexpr int kRounds = 5;
  // Sized before any thread starts, and each thread pushes only into its own slot, so no two
  // threads touch the same vector.
  std::vector<std::vector<Read>> together(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value so each thread keeps its own index while the loop moves on.
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        for (const QString& path : paths) together[static_cast<std::size_t>(t)].push_back(ReadPage(path));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::vector<Read>& reads : together) {
    // Each thread reads the three paths in order five times, so read i belongs to path i % 3.
    ASSERT_EQ(reads.size(), kRounds * paths.size());
    for (std::size_t i = 0; i < reads.size(); ++i) {
      const Read& expected = alone[i % paths.size()];
      SCOPED_TRACE(paths[i % paths.size()].toStdString());
      EXPECT_EQ(reads[i].ok, expected.ok);
      ASSERT_EQ(reads[i].messages.size(), expected.messages.size());
      for (std::size_t m = 0; m < expected.messages.size(); ++m) {
        EXPECT_EQ(reads[i].messages[m].text, expected.messages[m].text);
      }
      ExpectSameMonth(*reads[i].month, *expected.month);
    }
  }
}

// ---- Pages that stop the read ---------------------------------------------

struct BrokenCase {
  const char* name;
  QByteArray json;
  QStringList options;
  // daysKept is the number of days left in the month when the read stops, and message is the
  // single error text expected.
  int daysKept;
  const char* message;
};

std::vector<BrokenCase> BrokenCases() {
  // The day 6 entry gives the generated month a lunch day with four stamps; each case's options
  // then break the page.
  const QByteArray month = March(R"({"day": 6, "stamps": ["8:00", "12:30", "13:15", "17:00"], "lunch": true})");
  return {
      {"missing_day_label", month, {"--drop-label", "5"}, 4, "Error on CTempex::ReadError() day=5\r\n"},
      {"day_out_of_order", month, {"--swap", "5"}, 5, "Error on CTempex::ReadError() day=6\r\n"},
      {"name_with_other_signs",
       R"({"name": "ROSSI@MARIO", "year": 2024, "month": 3, "days": []})",
       {},
       0,
       "Errore Nome non trovato\nfile non valido\n"},
      {"error_page", month, {"--page", "error"}, 0, "Errore Nome non trovato\nfile non valido\n"},
  };
}

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenPageTest : public ReaderTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenPageTest, stops_with_the_missing_fields_message) {
  const BrokenCase& c = GetParam();
  const Read r = ReadPage(MustPage(c.name, c.json, c.options));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.month->GetSize(), c.daysKept);
  // Exactly one message, shown with the error icon, and no month total may be left set after a
  // stopped read.
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].text, QString(c.message));
  EXPECT_EQ(r.messages[0].icon, platform::MsgIcon::Error);
  EXPECT_FALSE(r.month->m_totSaldo.IsSet());
}

INSTANTIATE_TEST_SUITE_P(Pages, BrokenPageTest, ::testing::ValuesIn(BrokenCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReaderTest, a_page_cut_in_a_row_keeps_the_days_before_it) {
  // Cutting inside day 7's row keeps the six complete days before it; only the message's start and
  // end are checked, leaving open which step it names.
  const Read r = ReadPage(pages.FixturePage("cut", "rossi-2024-03.json", {"--cut-in-day", "7"}));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.month->GetSize(), 6);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_TRUE(r.messages[0].text.startsWith("Error on CTempex::")) << r.messages[0].text.toStdString();
  EXPECT_TRUE(r.messages[0].text.endsWith("day=7\r\n")) << r.messages[0].text.toStdString();
}

// Every hundredth byte: the reader names the same missing field as an independent
// reading of the same bytes (tests/tools/reader_model.py), and keeps as many days.
TEST_F(ReaderTest, a_page_cut_at_every_hundredth_byte_names_the_missing_field) {
  const QString full = pages.FixturePage("whole", "rossi-2024-03.json", {"--vary", "--seed", "7"});
  ASSERT_FALSE(full.isEmpty());
  QByteArray oracle;
  // The oracle prints one line per cut, every hundredth byte: the cut length, the days kept, the
  // failing step or -, and the day or -.
  ASSERT_EQ(RunProgram("/usr/bin/python3", {TEMPEX_SOURCE_DIR "/tests/import/cut_oracle.py", full, "100"}, &oracle,
                       nullptr, 120000),
            0);
  const QByteArray bytes = ReadFile(full);
  const QString cutPath = pages.Dir() + "/cut.htm";
  int cuts = 0;
  for (const QByteArray& line : oracle.split('\n')) {
    const QList<QByteArray> f = line.split(' ');
    // Lines without four fields, such as the empty one after the final newline, are skipped.
    if (f.size() != 4) continue;
    const int cut = f[0].toInt();
    SCOPED_TRACE(cut);
    ASSERT_TRUE(WriteFile(cutPath, bytes.left(cut)));
    const Read r = ReadPage(cutPath);
    EXPECT_EQ(r.month->GetSize(), f[1].toInt());
    // A - step means the cut page still reads whole: success and no message.
    if (f[2] == "-") {
      EXPECT_TRUE(r.ok);
      EXPECT_TRUE(r.messages.empty());
      continue;
    }
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.messages.size(), 1u);
    QString expected;
    const QString step = QString::fromLatin1(f[2]);
    // The name step has its own two-line message; the others name the method and, when the oracle
    // gives one, the day.
    if (step == "ReadNome")
      expected = "Errore Nome non trovato\nfile non valido\n";
    else if (f[3] == "-")
      expected = QString("Error on CTempex::%1()\r\n").arg(step);
    else  // the radio's failure carries the cell reader's message
      expected = QString("Error on CTempex::%1() day=%2\r\n")
                     .arg(step == "ReadRadio" ? QString("ReadNextCell") : step, QString::fromLatin1(f[3]));
    EXPECT_EQ(r.messages[0].text, expected);
    ++cuts;
  }
  // Only failing cuts are counted, since whole reads continue before the increment; more than 400
  // guards against an oracle that printed few lines.
  EXPECT_GT(cuts, 400);
}

TEST_F(ReaderTest, a_missing_file_is_told_and_leaves_the_month) {
  Read r;
  // A name set beforehand must survive the failed open, showing the month is left as it was.
  r.month->m_strNome = "KEPT";
  ScriptedUi ui;
  EXPECT_FALSE(importer::ReadHtml(*r.month, pages.Dir() + "/none.htm", ui));
  ASSERT_EQ(ui.Messages().size(), 1u);
  // The message carries the full path and ends in CR LF.
  EXPECT_EQ(ui.Messages()[0].text, "File not found: " + pages.Dir() + "/none.htm\r\n");
  EXPECT_EQ(r.month->m_strNome, "KEPT");
}

// A day count beyond the month reaches a date the calendar refuses: the days
// before it stay, and the refusal reaches the caller.
TEST_F(ReaderTest, a_day_count_beyond_the_month_is_refused_by_the_calendar) {
  const QString page = MustPage("mday", March("", R"("mday": 32, )"));
  CTempex month;
  ScriptedUi ui;
  // ReadHtml lets the calendar's exception through after 31 days are in, and shows no message for
  // it.
  EXPECT_THROW(importer::ReadHtml(month, page, ui), platform::InvalidArgumentException);
  EXPECT_EQ(month.GetSize(), 31);

  CTempex shown;
  // LoadPageIntoMonth turns the same throw into false and one error message; the UI is the one
  // used above, so the single message counted shows the throwing read added none.
  EXPECT_FALSE(importer::LoadPageIntoMonth(page, shown, ui));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].icon, platform::MsgIcon::Error);
}

// ---- Progress -------------------------------------------------------------

struct ProgressLog {
  struct Call {
    // One callback's arguments, recorded in call order.
    std::int64_t total, done, streamTotal, streamDone;
    std::uint32_t stream, reason;
    void* source;
    void* destination;
  };
  std::vector<Call> calls;
  int cancelAfter = 0;  // 0: never
};

std::uint32_t Record(std::int64_t total, std::int64_t done, std::int64_t streamTotal, std::int64_t streamDone,
                     std::uint32_t stream, std::uint32_t reason, void* source, void* destination, void* data) {
  auto* log = static_cast<ProgressLog*>(data);
  log->calls.push_back({total, done, streamTotal, streamDone, stream, reason, source, destination});
  // Asks the reader to cancel once done reaches cancelAfter; the nonzero test keeps the first
  // call, whose done is 0, from cancelling when cancelAfter is 0.
  return (log->cancelAfter != 0 && done == log->cancelAfter) ? platform::PROGRESS_CANCEL : platform::PROGRESS_CONTINUE;
}

TEST_F(ReaderTest, progress_hears_the_day_count_then_each_day) {
  const QString page = pages.FixturePage("progress", "rossi-2024-03.json");
  ProgressLog log;
  CTempex month;
  month.m_pfnProgress = &Record;
  month.m_pProgressData = &log;
  ScriptedUi ui;
  ASSERT_TRUE(importer::ReadHtml(month, page, ui));
  // 32 calls: one stream switch with done 0, then one chunk per day with done 1 to 31, the totals
  // fixed at 31 throughout.
  ASSERT_EQ(log.calls.size(), 32u);
  EXPECT_EQ(log.calls[0].reason, platform::CALLBACK_STREAM_SWITCH);
  EXPECT_EQ(log.calls[0].done, 0);
  for (std::size_t i = 0; i < log.calls.size(); ++i) {
    const auto& c = log.calls[i];
    EXPECT_EQ(c.total, 31);
    EXPECT_EQ(c.streamTotal, 31);
    EXPECT_EQ(c.done, static_cast<std::int64_t>(i));
    EXPECT_EQ(c.streamDone, c.done);
    EXPECT_EQ(c.stream, 1u);
    EXPECT_NE(c.source, nullptr);
    EXPECT_EQ(c.source, log.calls[0].source);  // one open file for the whole read
    EXPECT_EQ(c.destination, nullptr);
    if (i > 0) {
      EXPECT_EQ(c.reason, platform::CALLBACK_CHUNK_FINISHED);
    }
  }
}

TEST_F(ReaderTest, progress_cancelling_after_day_10_keeps_ten_days_silently) {
  const QString page = pages.FixturePage("cancel", "rossi-2024-03.json");
  ProgressLog log;
  log.cancelAfter = 10;
  CTempex month;
  month.m_pfnProgress = &Record;
  month.m_pProgressData = &log;
  ScriptedUi ui;
  // The cancel returned at done 10 ends the read with false and no message: ten days stay, the
  // name is kept, and no call follows, 11 calls in all with done 0 to 10.
  EXPECT_FALSE(importer::ReadHtml(month, page, ui));
  EXPECT_EQ(month.GetSize(), 10);
  EXPECT_EQ(month.m_strNome, "ROSSI MARIO");
  EXPECT_TRUE(ui.Messages().empty());
  EXPECT_EQ(log.calls.size(), 11u);
}

// A new read empties the month first: nothing of an earlier month survives.
TEST_F(ReaderTest, reading_again_replaces_the_month) {
  const QString page = MustPage("again", March("", R"("mday": 2, )"));
  CTempex month;
  // A balance set before the read must not survive it.
  month.m_saldoPrec = model::CHour(600);
  ScriptedUi ui;
  ASSERT_TRUE(importer::ReadHtml(month, page, ui));
  // Reading the same two-day page a second time leaves 2 days, not 4.
  ASSERT_TRUE(importer::ReadHtml(month, page, ui));
  EXPECT_EQ(month.GetSize(), 2);
  EXPECT_FALSE(month.m_saldoPrec.IsSet());
}

}  // namespace
