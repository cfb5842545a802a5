// The document without a window: new month, month change, justification editing,
// the six cell commits and the month/year/name cells, with the scripted
// user-interface service and review host.

#include <gtest/gtest.h>

#include <QDir>
#include <array>
#include <QSignalSpy>

#include "app/document.h"
#include "app/monthsheet.h"
#include "app/recentfiles.h"
#include "model/calendar.h"
#include "model/monthfile.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "support/monthedit.h"
#include "support/scriptedreview.h"
#include "support/tempsettings.h"

namespace {

using app::CTempex_ZUNKDoc;
using model::CHour;
using model::GIUST_FERIE;
using model::GIUST_FESTIVO;
using model::GIUST_NONE;
using model::GIUST_TRASFERTA_LAB;
using namespace reviewtest;

// PATH points at a "months" subfolder that SetUp does not create; the tests that save make it with
// mkpath first.
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::WriteSetting(platform::StringSetting::PATH, settings.Path() + "/months"); }

  // A blank month through the month question, as the window's File New makes it.
  void NewMonth(int year, int month) {
    // Only the month of the queued date is used, and the question itself proposes the first of a
    // month. Being an ASSERT in a helper, a failure ends only this helper, not the test.
    ui.QueueMonth(QDate(year, month, 15));
    ASSERT_TRUE(doc.OnNewDocument());
  }
  QString Months() const { return settings.Path() + "/months"; }

  testing_support::TempSettings settings;
  platform::ScriptedUi ui;
  ScriptedReviewHost review{ui};
  CTempex_ZUNKDoc doc{ui, review};
};

// --- New month, month change ---------------------------------------------------

TEST_F(DocumentTest, february_2024_has_29_blank_days_with_the_absence_to_justify_by_weekday) {
  // February 2024 is a leap month of 29 days, and its file is named year_month with a two-digit
  // month: 2024_02.tpx.
  NewMonth(2024, 2);
  ASSERT_EQ(doc.Month().GetSize(), 29);
  EXPECT_TRUE(doc.GetPathName().endsWith("/months/2024_02.tpx")) << doc.GetPathName().toStdString();
  EXPECT_FALSE(doc.IsModified());
  struct Case {
    int day;
    CHour absence;
  };
  // 1 February 2024 is a Thursday. A blank weekday owes 240 minutes, except Friday, which owes
  // 120, and weekend days owe nothing.
  const Case cases[] = {
      {1, CHour(240)},   // Thursday
      {2, CHour(120)},   // Friday
      {3, CHour()},      // Saturday
      {4, CHour()},      // Sunday
      {5, CHour(240)},   // Monday
      {29, CHour(240)},  // Thursday
  };
  for (const auto& c : cases) {
    const model::CDay& day = doc.Month()[c.day - 1];
    EXPECT_EQ(day.m_srvAssenze, c.absence) << "day " << c.day;
    EXPECT_EQ(day.GetSize(), 0);
    EXPECT_FALSE(day.m_oreDovute.IsSet()) << "a new month is not computed";
  }
  // The month question is the only request made of the user-interface service.
  const auto requests = ui.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, platform::ScriptedUi::Request::Month);
  EXPECT_TRUE(requests[0].initial.endsWith("-01")) << "proposes the first of a month";
}

TEST_F(DocumentTest, a_cancelled_month_question_changes_nothing) {
  NewMonth(2024, 2);
  // The previous month, February, stays loaded. A nullopt answer makes OnNewDocument return false
  // and leaves both month and path alone.
  ui.QueueMonth(std::nullopt);
  EXPECT_FALSE(doc.OnNewDocument());
  EXPECT_EQ(doc.Month().GetMonth(), 2);
  EXPECT_TRUE(doc.GetPathName().endsWith("2024_02.tpx"));
}

TEST_F(DocumentTest, with_path_empty_a_new_month_is_named_in_the_current_folder) {
  // With PATH empty, the file name has no folder part, so it is relative to the current folder.
  platform::WriteSetting(platform::StringSetting::PATH, "");
  NewMonth(2024, 2);
  EXPECT_EQ(doc.GetPathName(), "2024_02.tpx");
  EXPECT_EQ(CTempex_ZUNKDoc::GetMonthFilePath(2024, 2), "2024_02.tpx");
}

TEST_F(DocumentTest, month_file_names_with_and_without_a_trailing_separator) {
  platform::WriteSetting(platform::StringSetting::PATH, "/data/mesi/");
  // One "/" joins folder and name whether or not PATH ends with one; GetMonthFilePath and
  // GetMonthFileName agree.
  EXPECT_EQ(CTempex_ZUNKDoc::GetMonthFilePath(2023, 12), "/data/mesi/2023_12.tpx");
  platform::WriteSetting(platform::StringSetting::PATH, "/data/mesi");
  EXPECT_EQ(CTempex_ZUNKDoc::GetMonthFileName(2023, 12), "/data/mesi/2023_12.tpx");
}

TEST_F(DocumentTest, a_month_change_from_31_to_30_days_drops_the_31st_and_keeps_the_stamps) {
  NewMonth(2024, 1);
  std::array<QString, 6> texts{"8:00", "12:00", "", "", "", ""};
  std::array<bool, 6> errors{};
  // Stamps go on index 4 and a justification follows. Index 30, 31 January, gets an absence that
  // must vanish with the day.
  doc.SetDayStamps(4, texts, errors);
  testing_support::EditMonth(doc, [](model::CTempex& m) {
    m[4].m_giustKind[1] = GIUST_FERIE;
    m[30].m_srvAssenze = CHour(240);
  });

  // CommitMonthYear takes the month's Italian name as the sheet shows it and the year as text, and
  // returns true when it names a month.
  ASSERT_TRUE(doc.CommitMonthYear("Giugno", "2024"));
  ASSERT_EQ(doc.Month().GetSize(), 30);
  EXPECT_EQ(doc.Month().GetMonth(), 6);
  EXPECT_EQ(doc.Month()[4].GetSize(), 2) << "the stamps stay with their day index";
  EXPECT_EQ(doc.Month()[4].m_giustKind[1], GIUST_FERIE);
  // Blank days follow their new weekday: 1 June 2024 is a Saturday, 7 June a Friday.
  EXPECT_EQ(doc.Month()[0].m_srvAssenze, CHour());
  EXPECT_EQ(doc.Month()[6].m_srvAssenze, CHour(120));
  EXPECT_EQ(doc.Month()[4].m_srvAssenze, CHour(240)) << "the 5th owes what a Wednesday owes, stamps or not";
  EXPECT_TRUE(doc.IsModified());
  EXPECT_TRUE(doc.GetPathName().endsWith("2024_06.tpx"));
}

TEST_F(DocumentTest, month_and_year_cells_that_name_no_month_are_refused_and_change_nothing) {
  NewMonth(2024, 1);
  const QString path = doc.GetPathName();
  struct Case {
    const char* month;
    const char* year;
    bool accepted;
    int expectYear;
  };
  // The cases run in turn on the same document, so each refusal leaves the year of the last
  // accepted case. "  +2025xyz" reads as 2025. 1969 is accepted but stored as 1970. The month ends
  // as March with 31 days, under a new path.
  const Case cases[] = {
      {"gennaio", "2024", false, 2024},                                             // month names are case-sensitive
      {"", "2024", false, 2024},           {"Giugno", "99999999999", false, 2024},  // beyond any calendar
      {"Marzo", "  +2025xyz", true, 2025},                                          // read as atoi reads it
      {"Marzo", "1969", true, 1970},                                                // the sheet starts in 1970
  };
  for (const auto& c : cases) {
    EXPECT_EQ(doc.CommitMonthYear(c.month, c.year), c.accepted) << c.month << " " << c.year;
    EXPECT_EQ(doc.Month().GetYear(), c.expectYear) << c.month << " " << c.year;
  }
  EXPECT_EQ(doc.Month().GetMonth(), 3);
  EXPECT_EQ(doc.Month().GetSize(), 31);
  EXPECT_NE(doc.GetPathName(), path);
}

TEST_F(DocumentTest, the_name_cell_is_stored_and_marks_the_month_modified) {
  NewMonth(2024, 1);
  doc.CommitName("ROSSI MARIO");
  EXPECT_EQ(doc.Month().m_strNome, "ROSSI MARIO");
  EXPECT_TRUE(doc.IsModified());
}

// --- Justification editing ---------------------------------------------------------

TEST_F(DocumentTest, the_third_slot_of_a_weekday_holiday_is_the_holidays_own) {
  // May 2024 has 31 days, so index 40 names no day.
  NewMonth(2024, 5);
  // 1 May 2024 is a Wednesday, 5 May a Sunday.
  testing_support::EditMonth(doc, [](model::CTempex& m) {
    for (int d : {0, 4}) m[d].m_bHoliday = 1;
  });
  struct Case {
    int day;
    int slot;
    std::int32_t kindBefore;
    bool opens;
  };
  // The third slot of a weekday holiday opens no dialog unless it holds GIUST_FESTIVO. Another
  // slot on that day does open one, and so does the third slot of the Sunday holiday.
  const Case cases[] = {
      {0, 2, GIUST_NONE, false},                              // weekday holiday, third slot
      {0, 2, GIUST_FESTIVO, true},                            // ... unless it holds the holiday
      {0, 1, GIUST_NONE, true},    {4, 2, GIUST_NONE, true},  // a Sunday holiday keeps its third slot
      {40, 0, GIUST_NONE, false},                             // no such day
  };
  for (const auto& c : cases) {
    // Index 40 is past the month, so that case skips the edit and only checks that EditGiust does
    // nothing.
    if (c.day < doc.Month().GetSize())
      testing_support::EditMonth(doc, [&](model::CTempex& m) { m[c.day].m_giustKind[2] = c.kindBefore; });
    // Dialogs are counted as a difference, so the earlier cases' dialogs do not count.
    const qsizetype shownBefore = review.Shown().size();
    doc.EditGiust(c.slot, c.day);
    EXPECT_EQ(review.Shown().size() - shownBefore, c.opens ? 1 : 0) << "day " << c.day << " slot " << c.slot;
  }
}

TEST_F(DocumentTest, an_accepted_slot_edit_is_applied_and_recomputed) {
  NewMonth(2024, 5);
  QSignalSpy updates(&doc, &CTempex_ZUNKDoc::updateAllViews);
  // The scripted dialog picks GIUST_FERIE and presses Ok. EditGiust takes the slot first, then the
  // zero-based day.
  review.Queue({Kind(GIUST_FERIE), Ok()});
  doc.EditGiust(1, 2);
  EXPECT_EQ(doc.Month()[2].m_giustKind[1], GIUST_FERIE);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_TRUE(doc.Month()[2].m_oreDovute.IsSet()) << "recomputed";
  ASSERT_EQ(updates.size(), 1);
  // An accepted slot edit sends a single HINT_ALL update, a full refill, unlike the stamp commits'
  // HINT_KEEP_TYPED.
  EXPECT_EQ(updates[0][0].toInt(), app::HINT_ALL);

  review.Queue({Kind(model::GIUST_MALATTIA), Ignora()});
  doc.EditGiust(1, 2);
  EXPECT_EQ(doc.Month()[2].m_giustKind[1], GIUST_FERIE) << "Ignora changes nothing";
}

TEST_F(DocumentTest, the_review_pass_fills_the_first_slot_whatever_slot_was_edited_last) {
  NewMonth(2024, 5);
  review.Queue({Kind(GIUST_FERIE), Ok()});
  doc.EditGiust(2, 2);  // third slot of Friday 3 May
  ASSERT_EQ(doc.Month()[2].m_giustKind[2], GIUST_FERIE);

  // Monday 6 May needs review (absence to justify); a laboratory trip must go
  // into the first slot, which the pass must use.
  // The month's one dialog object goes with a copy of the month.
  model::CTempex month = doc.Month();
  // Clearing every other day's absence leaves Monday 6 May (index 5) as the one day needing
  // review, so the queued answers go to that day alone.
  for (qsizetype d = 0; d < month.GetSize(); ++d)
    if (d != 5) month[d].m_srvAssenze = CHour();
  review.Queue({Kind(GIUST_TRASFERTA_LAB), Time(0, "8:00"), Time(1, "17:00"), Ok()});
  month.ReviewDays(review);
  EXPECT_EQ(month[5].m_giustKind[0], GIUST_TRASFERTA_LAB);
  EXPECT_EQ(month[5].m_giustKind[2], GIUST_NONE);
  // A message from the dialog means it refused the scripted entry, which fails the test.
  for (const auto& m : ui.Messages()) ADD_FAILURE() << "refused: " << m.text.toStdString();
}

// --- Open, save, the save question ------------------------------------------------------

// Yes saves where the month belongs and goes on only when that saved; a month
// with nowhere to go (PATH empty) asks, and a cancelled question stops too.
TEST_F(DocumentTest, the_save_question_goes_on_only_when_nothing_is_lost) {
  struct Case {
    const char* name;
    bool pathSet;
    bool folderExists;
    int answer;
    QString saveAs;  // the Save As answer, when asked
    bool goesOn;
    bool saved;
  };
  const QString elsewhere = settings.Path() + "/elsewhere.tpx";
  const Case cases[] = {
      {"Cancel", true, true, platform::IDCANCEL, {}, false, false},
      {"No drops the changes", true, true, platform::IDNO, {}, true, false},
      {"Yes saves in place", true, true, platform::IDYES, {}, true, true},
      {"Yes, and the folder is gone", true, false, platform::IDYES, {}, false, false},
      {"Yes without PATH, Save As cancelled", false, true, platform::IDYES, {}, false, false},
      {"Yes without PATH, saved where asked", false, true, platform::IDYES, elsewhere, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts clean: the months folder and the Save As file are removed, and the folder
    // is made again only when the case needs it.
    QDir(Months()).removeRecursively();
    QFile::remove(elsewhere);
    if (c.folderExists) {
      ASSERT_TRUE(QDir().mkpath(Months()));
    }
    platform::WriteSetting(platform::StringSetting::PATH, c.pathSet ? Months() : QString());
    NewMonth(2024, 2);
    // One stamp on day index 1 marks the month modified, so SaveModified asks its question.
    std::array<QString, 6> texts{"8:00"};
    std::array<bool, 6> errors{};
    doc.SetDayStamps(1, texts, errors);
    // Clearing the recorded messages makes Messages()[0] the save question of this case.
    ui.Clear();
    ui.QueueAnswer(c.answer);
    ui.QueueAnswer(platform::IDNO);  // keep PATH as it is
    // The Save As answer is queued in every case; it is read only when there is no PATH to save
    // to.
    ui.QueuePath(c.saveAs);
    EXPECT_EQ(doc.SaveModified(), c.goesOn);
    const QString where = c.pathSet ? Months() + "/2024_02.tpx" : elsewhere;
    EXPECT_EQ(QFile::exists(where), c.saved);
    ASSERT_GE(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, "Save changes to 2024_02.tpx?");
    if (!c.folderExists) {
      EXPECT_TRUE(ui.Messages().back().text.startsWith("Cannot save")) << "said why";
    }
    // Exactly when nothing was saved, the month stays modified; No and Cancel both keep the
    // changes unsaved.
    EXPECT_EQ(doc.IsModified(), !c.saved);
  }
}

TEST_F(DocumentTest, open_refuses_a_foreign_file_and_keeps_the_month) {
  NewMonth(2024, 2);
  const QString foreign = settings.Path() + "/foreign.tpx";
  QFile f(foreign);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Text that is no month file makes the open fail with a single message and leaves the loaded
  // February, with its 29 days, in place.
  f.write("not a month file at all");
  f.close();
  EXPECT_FALSE(doc.OnOpenDocument(foreign));
  EXPECT_EQ(doc.Month().GetSize(), 29);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, "Invalid File type or Invalid File version");

  ASSERT_TRUE(QDir().mkpath(Months()));
  ASSERT_TRUE(doc.OnSaveDocument(doc.GetPathName()));
  CTempex_ZUNKDoc other(ui, review);
  // With KeepRecentFiles(true), the successful open puts the file's absolute path first in the
  // recent list.
  other.KeepRecentFiles(true);
  ASSERT_TRUE(other.OnOpenDocument(doc.GetPathName()));
  EXPECT_EQ(other.Month().GetSize(), 29);
  EXPECT_EQ(app::RecentFiles().first(), QFileInfo(doc.GetPathName()).absoluteFilePath());
}

TEST_F(DocumentTest, previous_balance_from_the_file_of_december) {
  ASSERT_TRUE(QDir().mkpath(Months()));
  model::CTempex december;
  // December's closing balance, m_saldoSucc of -95 minutes, is what January reads as its previous
  // balance.
  december.m_saldoSucc = CHour(-95);
  ASSERT_EQ(model::SaveMonthFile(Months() + "/2023_12.tpx", december), model::MonthFileResult::Ok);
  CHour balance;
  EXPECT_TRUE(doc.ReadPreviousBalance(CTempex_ZUNKDoc::GetMonthFilePath(2023, 12), balance));
  EXPECT_EQ(balance, CHour(-95));
  // November has no file: the call returns false, leaves `balance` at -95 and shows one message
  // naming the file.
  EXPECT_FALSE(doc.ReadPreviousBalance(CTempex_ZUNKDoc::GetMonthFilePath(2023, 11), balance));
  EXPECT_EQ(balance, CHour(-95)) << "a missing file leaves the balance";
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_TRUE(ui.Messages()[0].text.contains("2023_11.tpx"));
}

TEST(recent_files, keeps_four_newest_first_without_repeats) {
  testing_support::TempSettings settings;
  // After five distinct files and c again, the list keeps four entries, newest first. The repeated
  // c moves to the front instead of appearing twice, and a, the oldest, drops out.
  for (const char* name : {"/m/a.tpx", "/m/b.tpx", "/m/c.tpx", "/m/d.tpx", "/m/e.tpx", "/m/c.tpx"})
    app::AddRecentFile(name);
  EXPECT_EQ(app::RecentFiles(), (QStringList{"/m/c.tpx", "/m/e.tpx", "/m/d.tpx", "/m/b.tpx"}));
}

}  // namespace
