// Undo and redo of the document's operations, and the recovery copies of a
// month with unsaved changes.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include "app/document.h"
#include "app/monthsheet.h"
#include "app/recovery.h"
#include "app/sheetlayout.h"
#include "model/monthfile.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "support/scriptedreview.h"
#include "support/tempsettings.h"

namespace {

using app::CTempex_ZUNKDoc;
using namespace app::sheet;
using namespace reviewtest;

// Members are built in declaration order. The temporary settings come first, then the scripted UI,
// then the review host that uses it, then the document that takes both, so each one exists before
// anything refers to it.
class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Points the month folder at the temporary settings path before the first month is made, so
    // paths and saves stay inside it.
    platform::WriteSetting(platform::StringSetting::PATH, settings.Path());
    // Answers the month question that OnNewDocument asks. Without a queued month the document
    // would have nothing to create.
    ui.QueueMonth(QDate(2024, 4, 1));  // 30 days; 4 April 2024 is a Thursday
    ASSERT_TRUE(doc.OnNewDocument());
  }

  // What the sheet shows: a month is the same month when every cell reads alike.
  QStringList Sheet() const {
    // Reads every cell with all hints. The list has ROWS·COLS entries, so entry c is row c / COLS,
    // column c % COLS, which is how a mismatch is reported further down.
    const app::MonthSheet sheet(doc.Month(), app::HINT_ALL);
    QStringList texts;
    for (int r = 0; r < ROWS; ++r)
      for (int c = 0; c < COLS; ++c) texts << sheet.Text(r, c);
    return texts;
  }
  void Type(int row, int column, const QString& text) {
    // CommitSheetCell reads the whole sheet through this function. Giving back the current text
    // for every other cell means only the one cell changes, the way an editor commits a single
    // cell.
    doc.CommitSheetCell(row, column, [&](int r, int c) {
      if (r == row && c == column) return text;
      return app::MonthSheet(doc.Month(), app::HINT_ALL).Text(r, c);
    });
  }

  testing_support::TempSettings settings;
  platform::ScriptedUi ui;
  ScriptedReviewHost review{ui};
  CTempex_ZUNKDoc doc{ui, review};
};

// Each operation is one step: undone, the sheet is as before it; done again,
// as after it.
TEST_F(UndoTest, every_operation_undoes_and_redoes) {
  // The label must be exactly what UndoLabel reports after run, and what RedoLabel reports once
  // the step is undone.
  struct Step {
    const char* label;
    std::function<void()> run;
  };
  const Step steps[] = {
      {"typing 8.30 on 4 April", [&] { Type(FIRST_DAY_ROW + 3, COL_STAMP_FIRST, "8.30"); }},
      {"typing P 12:30 on 4 April", [&] { Type(FIRST_DAY_ROW + 3, COL_STAMP_FIRST + 1, "P 12:30"); }},
      {"typing * 1:00 on 4 April", [&] { Type(FIRST_DAY_ROW + 3, COL_ELAST, "* 1:00"); }},
      {"typing 7:30 on 2 April", [&] { Type(FIRST_DAY_ROW + 1, COL_TRIP_IN, "7:30"); }},
      {"typing 18:00 on 2 April", [&] { Type(FIRST_DAY_ROW + 1, COL_TRIP_OUT, "18:00"); }},
      {"typing T 0:45 on 2 April", [&] { Type(FIRST_DAY_ROW + 1, COL_PRANZO, "T 0:45"); }},
      {"typing -1:30", [&] { Type(BALANCE_ROW, COL_SALDO_PREC, "-1:30"); }},
      {"typing 2:00", [&] { Type(OVERTIME_ROW, COL_SALDO, "2:00"); }},
      {"typing ROSSI MARIO", [&] { Type(BALANCE_ROW, COL_NOME, "ROSSI MARIO"); }},
      {"justification on 5 April",
       [&] {
         // Answers the justification dialog in advance: the FERIE kind, then Ok.
         review.Queue({Kind(model::GIUST_FERIE), Ok()});
         doc.EditGiust(0, 4);
       }},
      {"the month changed to May 2024", [&] { Type(MONTH_ROW, COL_LABEL, "Maggio"); }},
      {"month replaced",
       [&] {
         // Changes a copy of the month and hands the whole copy back, so the replacement is
         // recorded as one step.
         model::CTempex other = doc.Month();
         other.m_strNome = "BIANCHI ANNA";
         doc.ReplaceMonth(other);
       }},
  };
  // A new month shows no balances until its first change computes them; undone
  // steps come back computed.
  doc.Recompute();
  // states[0] is the sheet before any step, and states[i] is the sheet after step i. Paths are
  // kept as well, because the step to May changes the month's path name.
  std::vector<QStringList> states{Sheet()};
  std::vector<QString> paths{doc.GetPathName()};
  for (const Step& step : steps) {
    step.run();
    ASSERT_TRUE(doc.CanUndo()) << step.label;
    EXPECT_EQ(doc.UndoLabel(), step.label);
    states.push_back(Sheet());
    paths.push_back(doc.GetPathName());
  }
  // Undoes from the last step to the first. After undoing step i−1 the sheet must match
  // states[i−1] cell by cell; for example, the first pass undoes the month replacement and must
  // give the sheet as it was in May.
  for (std::size_t i = states.size() - 1; i > 0; --i) {
    doc.Undo();
    const QStringList now = Sheet();
    for (qsizetype c = 0; c < now.size(); ++c)
      EXPECT_EQ(now[c], states[i - 1][c])
          << "undoing " << steps[i - 1].label << " row " << c / COLS << " column " << c % COLS;
    EXPECT_EQ(doc.GetPathName(), paths[i - 1]) << "undoing " << steps[i - 1].label;
  }
  // The new month is where the history starts, so it cannot be undone.
  EXPECT_FALSE(doc.CanUndo()) << "the new month itself is where the history starts";
  EXPECT_FALSE(doc.IsModified()) << "back where the month was clean";
  // Redoes forward. Before each redo, RedoLabel must name the step about to come back.
  for (std::size_t i = 1; i < states.size(); ++i) {
    EXPECT_EQ(doc.RedoLabel(), steps[i - 1].label);
    doc.Redo();
    EXPECT_EQ(Sheet(), states[i]) << "redoing " << steps[i - 1].label;
  }
  EXPECT_FALSE(doc.CanRedo());
  EXPECT_TRUE(doc.IsModified());
}

// New over a month the user worked on is a step like any other: Undo brings the
// month back, under its own name, with its changes still unsaved.
TEST_F(UndoTest, new_over_a_changed_month_is_undone) {
  // One typed value makes the April month modified. The save question is then answered No, and
  // June is queued for the new month.
  Type(FIRST_DAY_ROW, COL_STAMP_FIRST, "8:00");
  const QStringList typed = Sheet();
  const QString april = doc.GetPathName();
  ui.QueueAnswer(platform::IDNO);  // "Save changes to ...?"
  ui.QueueMonth(QDate(2024, 6, 1));
  ASSERT_TRUE(doc.SaveModified());
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_EQ(doc.UndoLabel(), "new month June 2024");
  EXPECT_FALSE(doc.IsModified());
  // Undoing the new month brings back April's cells and path, still modified, because its change
  // was never saved.
  doc.Undo();
  EXPECT_EQ(Sheet(), typed);
  EXPECT_EQ(doc.GetPathName(), april);
  EXPECT_TRUE(doc.IsModified());
}

TEST_F(UndoTest, a_refused_text_is_no_step_and_a_new_step_drops_what_was_undone) {
  // "abc" is refused in this cell, so it records no step at all.
  Type(FIRST_DAY_ROW, COL_ELAST, "abc");
  EXPECT_FALSE(doc.CanUndo()) << "nothing changed";
  Type(FIRST_DAY_ROW, COL_STAMP_FIRST, "8:00");
  Type(FIRST_DAY_ROW, COL_STAMP_FIRST + 1, "12:00");
  // The undo leaves a redo. The next typing must drop it, so a branch of history cannot be redone
  // over newer work.
  doc.Undo();
  ASSERT_TRUE(doc.CanRedo());
  Type(FIRST_DAY_ROW, COL_STAMP_FIRST + 2, "13:00");
  EXPECT_FALSE(doc.CanRedo());
}

// Saved, then changed and undone back: not modified; undone past the save:
// modified again.
// The window's refresh after an undo or a redo commits an open editor first:
// that change is recorded while the step is applied, and the history must
// come out whole (it dropped the change being redone, and pointed past its
// end).
TEST_F(UndoTest, a_change_recorded_while_a_step_is_applied_keeps_the_history_whole) {
  // The same scenario runs twice, with a redo and with an undo as the step being applied. Each
  // pass uses a fresh document that shares the fixture's UI and review host.
  for (const bool redo : {true, false}) {
    SCOPED_TRACE(redo ? "redo" : "undo");
    CTempex_ZUNKDoc fresh{ui, review};
    ui.QueueMonth(QDate(2024, 4, 1));
    ASSERT_TRUE(fresh.OnNewDocument());
    // Writes only the first stamp column of the given row. Every other cell is read back
    // unchanged.
    const auto type = [&fresh](int row, const QString& text) {
      fresh.CommitSheetCell(row, COL_STAMP_FIRST, [&](int r, int c) {
        return r == row && c == COL_STAMP_FIRST ? text : app::MonthSheet(fresh.Month(), app::HINT_ALL).Text(r, c);
      });
    };
    const auto shown = [&fresh](int row) {
      return app::MonthSheet(fresh.Month(), app::HINT_ALL).Text(row, COL_STAMP_FIRST);
    };
    type(FIRST_DAY_ROW + 3, "8.30");
    if (redo) fresh.Undo();
    bool typed = false;
    // Stands in for the window's refresh, which commits an open editor while the step is applied.
    // The typed flag makes only the first updateAllViews emission type; later ones, including any
    // raised by that typing, do nothing.
    QObject::connect(&fresh, &CTempex_ZUNKDoc::updateAllViews, &fresh, [&] {
      if (typed) return;
      typed = true;
      type(FIRST_DAY_ROW + 4, "9.15");
    });
    redo ? fresh.Redo() : fresh.Undo();
    ASSERT_TRUE(typed);
    // After a redo, 4 April shows the redone 08:30. After an undo, it is empty again.
    EXPECT_EQ(shown(FIRST_DAY_ROW + 3), redo ? "08:30" : "");
    EXPECT_EQ(shown(FIRST_DAY_ROW + 4), "09:15");
    // The change recorded during the apply becomes the newest step and clears the redo list.
    EXPECT_FALSE(fresh.CanRedo());
    ASSERT_TRUE(fresh.CanUndo());
    EXPECT_EQ(fresh.UndoLabel(), "typing 9.15 on 5 April");
    fresh.Undo();
    EXPECT_EQ(shown(FIRST_DAY_ROW + 4), "");
    EXPECT_EQ(shown(FIRST_DAY_ROW + 3), redo ? "08:30" : "");
    // With a redo, the redone 8.30 is still below the new step. With an undo, nothing but the new
    // month was below, so nothing is left to undo.
    ASSERT_EQ(fresh.CanUndo(), redo) << "what was redone is the step before";
    if (redo) {
      fresh.Undo();
      EXPECT_EQ(shown(FIRST_DAY_ROW + 3), "");
    }
  }
}

// The save happens after the first typing. One undo goes back to the saved state and clears the
// mark; a second undo goes past the save and sets it again; a redo returns to the saved state.
TEST_F(UndoTest, undoing_back_to_the_saved_state_clears_the_modified_mark) {
  Type(FIRST_DAY_ROW, COL_STAMP_FIRST, "8:00");
  ASSERT_TRUE(doc.OnSaveDocument(doc.GetPathName()));
  Type(FIRST_DAY_ROW, COL_STAMP_FIRST + 1, "12:00");
  EXPECT_TRUE(doc.IsModified());
  doc.Undo();
  EXPECT_FALSE(doc.IsModified());
  doc.Undo();
  EXPECT_TRUE(doc.IsModified());
  doc.Redo();
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(UndoTest, at_least_a_hundred_steps_and_opening_starts_afresh) {
  // Rows cycle over 20 and minutes over 60, so a row is written again only 20 typings later, with
  // a different text. For example, row 0 gets "8:0", then "8:20", "8:40", "8:0". Every typing
  // therefore changes a cell and is a step.
  for (int i = 0; i < 150; ++i) Type(FIRST_DAY_ROW + i % 20, COL_STAMP_FIRST, QStringLiteral("8:%1").arg(i % 60));
  int undone = 0;
  while (doc.CanUndo()) {
    doc.Undo();
    ++undone;
  }
  EXPECT_EQ(undone, 150);

  // The month is saved under a new name and then opened. Opening starts with an empty undo and
  // redo history.
  ASSERT_TRUE(doc.OnSaveDocument(settings.Path() + "/kept.tpx"));
  ASSERT_TRUE(doc.OnOpenDocument(settings.Path() + "/kept.tpx"));
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_FALSE(doc.CanRedo());
}

// --- Recovery copies ------------------------------------------------------------------

class RecoveryTest : public UndoTest {
 protected:
  app::RecoveryStore store{settings.StateHome() + "/tempex_zunk/recovery"};
};

TEST_F(RecoveryTest, the_copy_follows_the_changes_and_goes_with_a_save_or_a_no) {
  // The autosave timer needs an event loop.
  int argc = 0;
  // The autosave timer fires only through an event loop. QTRY_VERIFY_WITH_TIMEOUT processes events
  // while it polls for up to five seconds.
  QCoreApplication loop(argc, nullptr);
  doc.EnableRecovery(&store);
  EXPECT_EQ(app::RecoveryStore().Folder(), store.Folder()) << "under XDG_STATE_HOME";
  Type(FIRST_DAY_ROW, COL_STAMP_FIRST, "8:00");
  // Within the autosave delay, without a call.
  const auto copy = [&] { return store.Find(doc.GetPathName()); };
  QTRY_VERIFY_WITH_TIMEOUT(copy().has_value(), 5000);
  // The month has never been saved, so its own path does not exist yet; only the recovery copy
  // does.
  EXPECT_FALSE(QFileInfo::exists(doc.GetPathName())) << "never the user's own file";
  // The copy must not be readable by the group or by others.
  EXPECT_EQ(QFileInfo(copy()->copyFile).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
  model::CTempex read;
  ASSERT_TRUE(store.Load(*copy(), read, nullptr));
  // The copy holds the month as typed, with the one value entered on the first day.
  EXPECT_EQ(read[0].GetSize(), 1);

  ASSERT_TRUE(doc.DoSave());
  EXPECT_FALSE(copy().has_value()) << "a save removes it";

  Type(FIRST_DAY_ROW, COL_STAMP_FIRST + 1, "12:00");
  // Writes the copy at once instead of waiting for the timer.
  doc.WriteRecoveryCopy();
  ASSERT_TRUE(copy().has_value());
  // No to the save question drops the changes, and with them the copy.
  ui.QueueAnswer(platform::IDNO);
  ASSERT_TRUE(doc.SaveModified());
  EXPECT_FALSE(copy().has_value()) << "changes dropped, copy dropped";
}

TEST_F(RecoveryTest, a_recovered_month_shows_modified_and_a_damaged_copy_is_kept_aside) {
  Type(FIRST_DAY_ROW, COL_STAMP_FIRST, "8:00");
  ASSERT_TRUE(doc.DoSave());
  const QString file = doc.GetPathName();
  Type(FIRST_DAY_ROW, COL_STAMP_FIRST + 1, "12:00");
  // Writes a copy holding two values on the first day, while the saved file holds one.
  ASSERT_TRUE(store.Write(file, doc.Month()));

  platform::ScriptedUi ui2;
  ScriptedReviewHost review2{ui2};
  // A second document with its own UI and review host stands in for the program started again.
  CTempex_ZUNKDoc after{ui2, review2};
  after.EnableRecovery(&store);
  const auto copy = store.Find(file);
  ASSERT_TRUE(copy.has_value());
  ASSERT_TRUE(after.Recover(*copy));
  EXPECT_EQ(after.GetPathName(), file);
  EXPECT_TRUE(after.IsModified());
  EXPECT_EQ(after.Month()[0].GetSize(), 2);
  // Recovery is recorded as a step, so an undo gives back the file as saved, with one value.
  after.Undo();
  EXPECT_EQ(after.Month()[0].GetSize(), 1) << "the recovery is a step back to the file";

  QFile damaged(copy->copyFile);
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // Overwrites the copy with a few bytes that do not load as a month.
  damaged.write(QByteArray("\x01\x00\x00\x00\x05", 5));
  damaged.close();
  CTempex_ZUNKDoc third{ui2, review2};
  third.EnableRecovery(&store);
  // The failed recovery tells the user the copy is damaged and renames it to .damaged. After that,
  // Find no longer offers it.
  EXPECT_FALSE(third.Recover(*copy));
  ASSERT_FALSE(ui2.Messages().empty());
  EXPECT_TRUE(ui2.Messages().back().text.contains("damaged")) << ui2.Messages().back().text.toStdString();
  EXPECT_FALSE(QFileInfo::exists(copy->copyFile));
  EXPECT_TRUE(QFileInfo::exists(copy->copyFile + ".damaged")) << "kept aside, never loaded";
  EXPECT_FALSE(store.Find(file).has_value());
}

}  // namespace
