// The month-close check: months made through the document's operations and read
// from time-card pages, each with the findings it must give, the balance chain
// across two month files, and the questions before mailing.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/document.h"
#include "app/monthcheck.h"
#include "app/monthimport.h"
#include "app/sheetlayout.h"
#include "model/monthfile.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "support/files.h"
#include "support/monthedit.h"
#include "support/monthfiles.h"
#include "support/pages.h"
#include "support/scriptedreview.h"
#include "support/tempsettings.h"

namespace {

using app::CTempex_ZUNKDoc;
using app::Finding;
using model::CHour;

// What a test expects of a finding: the day of the month (0 for the month's
// own) and the kind's name.
using Seen = std::vector<std::pair<int, std::string>>;

// Finding.day is zero-based, so adding one gives the day of the month, and a month-wide finding
// (day -1) becomes 0. For example, a finding on index 4 reads as {5, "unpaired-stamps"}.
Seen Found(const std::vector<Finding>& findings) {
  Seen seen;
  for (const Finding& f : findings) seen.emplace_back(f.day + 1, app::FindingKindName(f.kind).toStdString());
  return seen;
}

// Builds one line per finding, with the day, kind and message. It is streamed after a failed
// expectation so the mismatch shows the full messages, not just the pairs.
std::string Describe(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& f : findings)
    text += std::to_string(f.day + 1) + " " + app::FindingKindName(f.kind).toStdString() + ": " +
            f.message.toStdString() + "\n";
  return text;
}

// The document's stamps commit, as six cells typed in a day row.
void TypeStamps(CTempex_ZUNKDoc& doc, int dayOfMonth, std::array<QString, 6> texts) {
  // The document sets an entry in errors for each cell it refuses, so they must start false for
  // the check below to mean anything.
  std::array<bool, 6> errors{};
  doc.SetDayStamps(dayOfMonth - 1, texts, errors);
  // Being a fatal assertion in a helper, it ends only this helper; the calling test goes on and
  // reports the failure.
  for (bool e : errors) ASSERT_FALSE(e) << "a stamp of the test was refused";
}

// Writes the kind into the slot and then the given times from index 0 in order. An empty list
// leaves the slot's times as they were, which the "without a time" cases rely on.
void SetGiust(model::CDay& day, int slot, std::int32_t kind, std::initializer_list<CHour> times = {}) {
  day.m_giustKind[slot] = kind;
  int i = 0;
  for (CHour t : times) day.m_giustTime[slot][i++] = t;
}

// March 2024 as an import leaves a month that is ready: ROSSI MARIO, every
// weekday 8:00-12:30, 13:00-17:00 with the lunch declared, nothing to justify.
class MonthCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The document's folder setting points at a months subfolder of the temporary settings,
    // created before any test writes month files into it.
    platform::WriteSetting(platform::StringSetting::PATH, Months());
    ASSERT_TRUE(QDir().mkpath(Months()));
    doc.ReplaceMonth(testing_support::MakeMonth(2024, 3, 31, std::nullopt));
  }
  QString Months() const { return settings.Path() + "/months"; }
  // Passing the document's path lets the check look for the previous month's file beside it; with
  // an empty path there is no balance-chain finding.
  std::vector<Finding> Check() const { return app::CheckMonth(doc.Month(), doc.GetPathName()); }

  // Members are built in declaration order: settings first, then ui, then review (which takes ui),
  // then doc (which takes both), so this order must be kept.
  testing_support::TempSettings settings;
  platform::ScriptedUi ui;
  reviewtest::ScriptedReviewHost review{ui};
  CTempex_ZUNKDoc doc{ui, review};
};

// March 2024: Friday the 1st, Monday the 4th ... Thursday the 7th, Friday the 8th.
TEST_F(MonthCheckTest, months_made_through_the_document_give_their_findings) {
  struct Case {
    const char* name;
    std::function<void(CTempex_ZUNKDoc&)> edit;
    Seen want;
  };
  // Turns an edit of the model into an edit of the document through EditMonth, so the table below
  // holds both kinds of edit as one function type.
  const auto giust = [](std::function<void(model::CTempex&)> edit) {
    return [edit](CTempex_ZUNKDoc& d) { testing_support::EditMonth(d, edit); };
  };
  const Case cases[] = {
      {"a month ready to go out", [](CTempex_ZUNKDoc&) {}, {}},
      {"the name typed away", [](CTempex_ZUNKDoc& d) { d.CommitName(""); }, {{0, "no-name"}}},
      {"a name of blanks", [](CTempex_ZUNKDoc& d) { d.CommitName("   "); }, {{0, "no-name"}}},
      {"three stamps on a Tuesday",
       [](CTempex_ZUNKDoc& d) {
         // Only three stamps on the 5th cannot pair into entries and exits; "P 12:30" must be
         // accepted as a stamp, or TypeStamps fails first.
         TypeStamps(d, 5, {"8:00", "P 12:30", "13:00", "", "", ""});
       },
       {{5, "unpaired-stamps"}}},
      {"two pairs and no lunch declared on a Thursday",
       [](CTempex_ZUNKDoc& d) {
         // Two pairs with no lunch declared must be justified on a Thursday, while the next case
         // shows that the same on a Friday gives nothing.
         TypeStamps(d, 7, {"8:00", "12:30", "13:00", "17:00", "", ""});
       },
       {{7, "to-justify"}}},
      {"the same on a Friday",
       [](CTempex_ZUNKDoc& d) {
         TypeStamps(d, 8, {"8:00", "12:30", "13:00", "17:00", "", ""});
       },
       {}},
      {"an absence on the server, not justified",
       giust([](model::CTempex& m) { m[10].m_srvAssenze = CHour(90); }),
       {{11, "to-justify"}}},
      {"an absence on a holiday",
       giust([](model::CTempex& m) {
         // Model indices are zero-based, so m[10] is the 11th, a Monday; 90 minutes of absence
         // there is expected as {11, "to-justify"}.
         m[10].m_srvAssenze = CHour(90);
         // The same absence on a day marked as holiday gives no finding.
         m[10].m_bHoliday = 1;
       }),
       {}},
      {"a server error, already justified",
       giust([](model::CTempex& m) {
         m[10].m_bServerError = 1;
         // A justification already in slot 0 is enough to clear the server error's finding.
         SetGiust(m[10], 0, model::GIUST_PERMESSO_RECUPERO, {CHour(60)});
       }),
       {}},
      {"a trip without its end",
       giust([](model::CTempex& m) { SetGiust(m[11], 0, model::GIUST_TRASFERTA_LAB, {CHour(450)}); }),
       {{12, "trip-unset"}}},
      {"a trip without its times on a day of three stamps",
       giust([](model::CTempex& m) {
         // The trip has no times at all; dropping the fourth stamp leaves three, and the day's
         // unpaired-stamps finding is listed before its trip-unset.
         SetGiust(m[12], 0, model::GIUST_TRASFERTA_LAB);
         m[12].RemoveAt(3);
       }),
       {{13, "unpaired-stamps"}, {13, "trip-unset"}}},
      {"a trip with both times",
       [](CTempex_ZUNKDoc& d) {
         std::array<QString, 2> texts{"7:30", "18:00"};
         std::array<bool, 2> errors{};
         // The document takes a zero-based day index, as TypeStamps shows by subtracting one, so
         // 13 is the 14th.
         d.SetDayTripTimes(13, texts, errors);
       },
       {}},
      {"four missing stamps, as many as the statement lists",
       giust([](model::CTempex& m) {
         // Four missing-stamp slots with a time reach the limit without a finding; the fifth, in
         // the next case, gives a finding for the month.
         for (int d : {3, 4, 5, 6}) SetGiust(m[d], 1, model::GIUST_TIMBRATURA_MANCANTE, {CHour(480)});
       }),
       {}},
      {"five missing stamps",
       giust([](model::CTempex& m) {
         for (int d : {3, 4, 5, 6, 7}) SetGiust(m[d], 1, model::GIUST_TIMBRATURA_MANCANTE, {CHour(480)});
       }),
       {{0, "too-many-missing-stamps"}}},
      {"five missing-stamp slots without a time are not listed",
       giust([](model::CTempex& m) {
         // Without a time the slots are not counted, so even five give no finding.
         for (int d : {3, 4, 5, 6, 7}) SetGiust(m[d], 1, model::GIUST_TIMBRATURA_MANCANTE);
       }),
       {}},
      {"five Diversi",
       giust([](model::CTempex& m) {
         // Three slots on the 4th to the 6th plus two more on the 5th and 6th make five Diversi
         // over only three days, so the count is per slot and not per day.
         for (int d : {3, 4, 5}) SetGiust(m[d], 1, model::GIUST_DIVERSI, {CHour(60)});
         for (int d : {4, 5}) SetGiust(m[d], 2, model::GIUST_DIVERSI, {CHour(30)});
       }),
       {{0, "too-many-diversi"}}},
      {"every kind at once, the month's first and the days in order",
       [&giust](CTempex_ZUNKDoc& d) {
         // The expectation fixes the order: the month's own findings (name, missing stamps,
         // Diversi) first, then the days ascending. Here the 4th comes from the 240-minute absence
         // and the 20th from both its three stamps and a trip with only an end.
         TypeStamps(d, 20, {"8:00", "12:30", "13:00", "", "", ""});
         // giust returns a document edit, which is called at once on d to apply the model changes
         // between the typed stamps and the name.
         giust([](model::CTempex& m) {
           m[3].m_srvAssenze = CHour(240);
           SetGiust(m[19], 0, model::GIUST_TRASFERTA_LAB, {CHour(), CHour(900)});
           m[19].m_bServerError = 1;
           for (int day : {5, 6, 7, 10, 11}) {
             // Five days each get a missing stamp with a time and a Diversi, raising both
             // month-wide counts past their limits together.
             SetGiust(m[day], 1, model::GIUST_TIMBRATURA_MANCANTE, {CHour(), CHour(700)});
             SetGiust(m[day], 2, model::GIUST_DIVERSI, {CHour(15)});
           }
         })(d);
         d.CommitName("");
       },
       {{0, "no-name"},
        {0, "too-many-missing-stamps"},
        {0, "too-many-diversi"},
        {4, "to-justify"},
        {20, "unpaired-stamps"},
        {20, "trip-unset"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh ready month, so no edit of an earlier case carries into the
    // next.
    doc.ReplaceMonth(testing_support::MakeMonth(2024, 3, 31, std::nullopt));
    c.edit(doc);
    const auto findings = Check();
    EXPECT_EQ(Found(findings), c.want) << Describe(findings);
  }
}

TEST_F(MonthCheckTest, a_new_month_lists_every_weekday_to_justify_until_each_is_justified) {
  // The scripted UI answers the new-month prompt with February 2024, which begins on a Thursday.
  ui.QueueMonth(QDate(2024, 2, 1));
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_EQ(Found(Check()).front(), (std::pair<int, std::string>{0, "no-name"})) << "a new month has no name";
  doc.CommitName("ROSSI MARIO");
  const auto blank = Check();
  // February 2024 has 29 days, four full weeks plus Thursday the 29th, so 20 + 1 = 21 weekdays
  // each wait for a justification.
  ASSERT_EQ(blank.size(), 21u) << Describe(blank);
  EXPECT_EQ(blank.front().day, 0) << "Thursday the 1st";
  for (const Finding& f : blank) EXPECT_EQ(f.kind, app::FindingKind::ToJustify);
  EXPECT_EQ(blank.front().message, "no justification yet: absence 04:00");
  EXPECT_EQ(blank[1].message, "no justification yet: absence 02:00") << "Friday the 2nd";

  // The review dialog is scripted to pick Ferie and confirm; EditGiust(0, 0) opens it for the
  // first day's first slot, so only that day leaves the list.
  review.Queue({reviewtest::Kind(model::GIUST_FERIE), reviewtest::Ok()});
  doc.EditGiust(0, 0);
  const auto after = Check();
  ASSERT_EQ(after.size(), 20u);
  EXPECT_EQ(after.front().day, 1) << "the 1st is justified";
}

TEST_F(MonthCheckTest, each_finding_says_what_is_wrong_and_names_the_cell_that_puts_it_right) {
  using namespace app::sheet;
  // The stamps on the 5th sit at FIRST_DAY_ROW + 4, and the finding names the first stamp column.
  TypeStamps(doc, 5, {"8:00", "P 12:30", "13:00", "", "", ""});
  TypeStamps(doc, 7, {"8:00", "12:30", "13:00", "17:00", "", ""});
  testing_support::EditMonth(doc, [](model::CTempex& m) {
    SetGiust(m[11], 0, model::GIUST_TRASFERTA_LAB, {CHour(450)});
    SetGiust(m[12], 0, model::GIUST_TRASFERTA_LAB, {CHour(), CHour(900)});
    // 72 minutes formats as 01:12; a day flagged justified on the server is still listed until a
    // justification is entered here.
    m[20].m_srvAssenze = CHour(72);
    m[20].m_bServerError = 1;
    m[20].m_bServerJustified = 1;
    // Missing stamps go on the 26th to the 30th; the finding points to the last of them
    // (FIRST_DAY_ROW + 29) in the second slot, where the fifth one was put.
    for (int d = 0; d < 5; ++d) SetGiust(m[d + 25], 1, model::GIUST_TIMBRATURA_MANCANTE, {CHour(480)});
  });
  doc.CommitName("");
  struct Want {
    int row, column;
    const char* message;
  };
  const Want want[] = {
      {BALANCE_ROW, COL_NOME, "the month has no name: the forms and the mail need it"},
      {FIRST_DAY_ROW + 29, COL_GIUST_FIRST + 1,
       "5 missing-stamp justifications: the statement lists 4, the other 1 will not be on it"},
      {FIRST_DAY_ROW + 4, COL_STAMP_FIRST, "the stamps do not pair up into entries and exits: 08:00 P12:30 13:00"},
      {FIRST_DAY_ROW + 6, COL_GIUST_FIRST, "no justification yet: 4 stamps and no lunch break declared"},
      {FIRST_DAY_ROW + 11, COL_TRIP_OUT, "laboratory trip without its end time"},
      {FIRST_DAY_ROW + 12, COL_TRIP_IN, "laboratory trip without its start time"},
      {FIRST_DAY_ROW + 20, COL_GIUST_FIRST,
       "no justification yet: absence 01:12, server error, justified on the server"},
  };
  const auto findings = Check();
  // The messages are compared in order, so the month's findings come first and the days follow
  // ascending.
  ASSERT_EQ(findings.size(), std::size(want)) << Describe(findings);
  for (std::size_t i = 0; i < findings.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(findings[i].message.toStdString(), want[i].message);
    EXPECT_EQ(findings[i].row, want[i].row);
    EXPECT_EQ(findings[i].column, want[i].column);
  }
}

// The check judges the stamps as the model does, whatever the model's rules
// are: the finding comes exactly where the day's own computation fails.
TEST(month_check, unpaired_stamps_follow_the_days_own_computation) {
  // Each day is a list of stamp text and its exit flag, parsed and added in order to the Tuesday
  // the 5th.
  const std::vector<std::vector<std::pair<const char16_t*, bool>>> days = {
      {},
      {{u"8:00", false}},
      {{u"8:00", false}, {u"17:00", true}},
      {{u"8:00", false}, {u"12:00", false}},
      {{u"8:00", true}, {u"17:00", true}},
      {{u"17:00", false}, {u"8:00", true}},  // an exit before its entry
      {{u"8:00", false}, {u"12:00", true}, {u"13:00", false}, {u"17:00", true}},
      {{u"8:00", false}, {u"12:00", true}, {u"11:00", false}, {u"17:00", true}},
      {{u"8:00", false}, {u"12:00", true}, {u"13:00", true}, {u"17:00", false}},
  };
  for (std::size_t i = 0; i < days.size(); ++i) {
    SCOPED_TRACE(i);
    // The month is built bare, and only month[4], the 5th, gets stamps below.
    model::CTempex month = testing_support::MakeMonth(2024, 3, 0, std::nullopt);
    model::CDay& tuesday = month[4];
    for (auto [text, exit] : days[i]) {
      model::CTimbratura s;
      ASSERT_TRUE(s.ParseStamp(text, exit));
      tuesday.Add(s);
    }
    tuesday.m_bLunchDeclared = 1;  // no review for want of a lunch
    // Compute runs on a copy so the month handed to the check keeps its stamps as they were added;
    // the expected finding follows from the model's own result.
    model::CDay computed = tuesday;
    const bool consistent = computed.Compute();
    const Seen want = consistent ? Seen{} : Seen{{5, "unpaired-stamps"}};
    EXPECT_EQ(Found(app::CheckMonth(month)), want);
  }
}

TEST_F(MonthCheckTest, the_balance_chain_is_checked_against_the_previous_file_in_the_same_folder) {
  const QString february = Months() + "/2024_02.tpx";
  // The February fixture must have a carried-out balance set, or the chain has nothing to compare
  // against.
  const model::CTempex feb = testing_support::MakeMonth(2024, 2, 10, CHour(600));
  const QString carriedOut = feb.m_saldoSucc.Format();
  ASSERT_TRUE(feb.m_saldoSucc.IsSet());
  // The check looks for 2024_02.tpx beside this name.
  doc.SetPathName(Months() + "/2024_03.tpx", false);
  const QString chain = "the balance carried in (%1) differs from the balance 2024_02.tpx carried out (%2)";
  struct Case {
    const char* name;
    std::function<void()> previous;  // writes (or removes) February
    const char* typed;               // the balance carried in typed in March
    QString message;                 // empty: nothing found
  };
  const Case cases[] = {
      {"carried as February carried out", [&] { testing_support::SaveMonth(Months(), feb); }, nullptr, {}},
      {"typed otherwise", [&] { testing_support::SaveMonth(Months(), feb); }, "-1:30",
       QString(chain).arg("-01:30", carriedOut)},
      {"never carried", [&] { testing_support::SaveMonth(Months(), feb); }, "", QString(chain).arg("none", carriedOut)},
      {"no February", [&] { QFile::remove(february); }, "-1:30", {}},
      {"February is another person's",
       [&] {
         model::CTempex other = feb;
         other.m_strNome = "BIANCHI LUCA";
         testing_support::SaveMonth(Months(), other);
       },
       "-1:30",
       {}},
      {"February is damaged", [&] { testing_support::WriteFile(february, QByteArray("tpx\0\0", 5)); }, "-1:30", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases run in order against one folder: "no February" removes the file the earlier cases
    // wrote, and later cases write their own.
    c.previous();
    // The fourth argument is March's carried-in balance; set to February's carried-out, nothing is
    // found unless a case types over it.
    doc.ReplaceMonth(testing_support::MakeMonth(2024, 3, 31, feb.m_saldoSucc));
    if (c.typed) {
      QString text = c.typed;
      // A typed "-1:30" shows as "-01:30" in the message, and an empty text as "none".
      doc.SetPreviousBalance(text);
    }
    const auto findings = Check();
    if (c.message.isEmpty()) {
      EXPECT_TRUE(findings.empty()) << Describe(findings);
    } else {
      // Only a readable February of the same person is compared; a missing, damaged or other
      // person's file gives no finding at all.
      ASSERT_EQ(Found(findings), (Seen{{0, "balance-chain"}})) << Describe(findings);
      EXPECT_EQ(findings[0].message, c.message);
      EXPECT_EQ(findings[0].row, app::sheet::BALANCE_ROW);
      EXPECT_EQ(findings[0].column, app::sheet::COL_SALDO_PREC);
    }
  }

  // Without a file of its own the month has no folder to look in.
  doc.SetPathName("", false);
  EXPECT_TRUE(Check().empty());
}

TEST(month_check, january_looks_for_december_of_the_year_before) {
  testing_support::TempSettings settings;
  const QString folder = settings.Path();
  // December 2023 is saved into the same folder; January's carried-in balance differs from it, so
  // the message must name the previous year's file.
  testing_support::SaveMonth(folder, testing_support::MakeMonth(2023, 12, 3, CHour(0)));
  const model::CTempex january = testing_support::MakeMonth(2024, 1, 31, CHour(5));
  const auto findings = app::CheckMonth(january, folder + "/2024_01.tpx");
  ASSERT_EQ(Found(findings), (Seen{{0, "balance-chain"}})) << Describe(findings);
  EXPECT_TRUE(findings[0].message.contains("2023_12.tpx")) << findings[0].message.toStdString();
}

// February and March 2024 of the fixtures, imported as `tempex import` does
// into one folder: March carries February's balance, so only the pages' own
// faults are found, until February changes under March.
TEST(month_check, pages_imported_into_a_folder_and_the_chain_between_them) {
  testing_support::TempSettings settings;
  PageMaker pages;
  const QString folder = settings.Path();
  struct Page {
    const char* fixture;
    const char* file;
    Seen want;
  };
  const Page months[] = {
      {"rossi-2024-02.json", "2024_02.tpx", {{12, "to-justify"}, {21, "to-justify"}, {21, "unpaired-stamps"}}},
      {"rossi-2024-03.json",
       "2024_03.tpx",
       {{4, "to-justify"}, {25, "to-justify"}, {25, "unpaired-stamps"}, {29, "to-justify"}}},
  };
  for (const Page& p : months) {
    SCOPED_TRACE(p.fixture);
    // Each fixture page is produced under its target file name; an empty result means the page
    // maker failed, and its error is shown.
    const QString page = pages.FixturePage(p.file, p.fixture);
    ASSERT_FALSE(page.isEmpty()) << pages.LastError().toStdString();
    model::CTempex month;
    platform::QuietUi quiet;
    const app::PageImport imported = app::ImportPageToFile(page, folder, {}, false, month, quiet);
    ASSERT_EQ(imported.result, app::PageImport::Result::Saved);
    // The import's target is used as the month's path, so March finds February in the same folder
    // and, carrying its balance, adds no chain finding.
    const auto findings = app::CheckMonth(month, imported.target);
    EXPECT_EQ(Found(findings), p.want) << Describe(findings);
  }

  // February gets its overtime afterwards: what it carries out no longer
  // matches what March carried in.
  model::CTempex february, march;
  platform::QuietUi quiet;
  ASSERT_EQ(model::LoadMonthFile(folder + "/2024_02.tpx", february, quiet), model::MonthFileResult::Ok);
  ASSERT_EQ(model::LoadMonthFile(folder + "/2024_03.tpx", march, quiet), model::MonthFileResult::Ok);
  // Overtime is added after the import, and Compute recalculates February's carried-out balance
  // before it is saved over the file March was checked against.
  february.m_straordinario = CHour(120);
  february.Compute();
  testing_support::SaveMonth(folder, february);
  const auto findings = app::CheckMonth(march, folder + "/2024_03.tpx");
  ASSERT_FALSE(findings.empty());
  EXPECT_EQ(findings[0].kind, app::FindingKind::BalanceChain) << Describe(findings);
  // The expected text is built from the two months' own balances, so it holds whatever the
  // overtime changes them to.
  EXPECT_EQ(findings[0].message,
            QString("the balance carried in (%1) differs from the balance 2024_02.tpx carried out (%2)")
                .arg(march.m_saldoPrec.Format(), february.m_saldoSucc.Format()));
}

TEST(month_check, a_month_read_from_its_file_is_judged_by_todays_computation_not_its_stored_flags) {
  model::CTempex month = testing_support::MakeMonth(2024, 3, 31, std::nullopt);
  // As a file written when three stamps still passed for consistent.
  month[4].RemoveAt(3);
  month[4].m_bValid = 1;
  EXPECT_EQ(Found(app::CheckMonth(month)), (Seen{{5, "unpaired-stamps"}}));
}

TEST(month_check, the_question_before_a_step_says_how_many_findings_remain) {
  // Zero findings give an empty question, which means nothing is asked.
  EXPECT_TRUE(app::FindingsQuestion(0, app::CloseStep::Print).isEmpty());
  EXPECT_EQ(app::FindingsQuestion(1, app::CloseStep::Print),
            "The month check still has 1 finding.\n\nPrint anyway? (No: look at it first.)");
  EXPECT_EQ(app::FindingsQuestion(3, app::CloseStep::Mail),
            "The month check still has 3 findings.\n\nMail the pages anyway? (No: look at them first.)");

  const model::CTempex clean = testing_support::MakeMonth(2024, 3, 31, std::nullopt);
  model::CTempex unnamed = clean;
  unnamed.m_strNome.clear();
  struct Case {
    const char* name;
    const model::CTempex& month;
    int answer;
    bool goOn;
    std::size_t asked;
  };
  const Case cases[] = {
      {"nothing found: nothing asked", clean, platform::IDNO, true, 0},
      {"Yes goes on", unnamed, platform::IDYES, true, 1},
      {"No looks first", unnamed, platform::IDNO, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ScriptedUi ui;
    ui.QueueAnswer(c.answer);
    // With nothing found the queued No is never read and the step goes on; with a finding the
    // answer decides, and exactly one Yes/No question is shown.
    EXPECT_EQ(app::GoOnDespiteFindings(c.month, {}, app::CloseStep::Print, ui), c.goOn);
    ASSERT_EQ(ui.Messages().size(), c.asked);
    if (c.asked) {
      EXPECT_EQ(ui.Messages()[0].buttons, platform::MsgButtons::YesNo);
      EXPECT_EQ(ui.Messages()[0].icon, platform::MsgIcon::Question);
    }
  }
}

}  // namespace
