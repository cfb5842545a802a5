// The merge's conflicts window and the history window, played with keys and
// clicks as a user would.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "dialogs/historydlg.h"
#include "dialogs/mergedlg.h"
#include "modal.h"

namespace {

// The fourth text is the base; says_when_there_was_no_base clears it. The last flag picks the
// proposed choice: false gives "Keep mine", true gives "Take the server's", as the checks below
// show.
std::vector<platform::ConflictQuestion> TwoConflicts() {
  return {
      {"the month", "overtime: 02:00", "overtime: 01:00", "overtime: -", false},
      {"5 Marzo (MAR)", "stamps: 08:05 P12:41 13:24 16:00", "stamps: 07:50 P12:41 13:24 16:00",
       "stamps: 07:55 P12:41 13:24 16:00", true},
  };
}

TEST(MergeDialog, shows_each_side_and_applies_a_choice_per_conflict) {
  std::optional<std::vector<bool>> answer;
  dialogtest::WhenModal<dialogs::CMergeDlg>([](dialogs::CMergeDlg& dlg) {
    QStringList texts;
    for (const QLabel* l : dlg.findChildren<QLabel*>()) texts << l->text();
    for (const char* shown : {"Mine", "Server", "Base (last import)", "5 Marzo (MAR)", "overtime: 01:00",
                              "stamps: 07:55 P12:41 13:24 16:00"})
      EXPECT_TRUE(texts.contains(shown)) << shown;
    EXPECT_EQ(dlg.Choice(0)->currentText(), "Keep mine");
    EXPECT_EQ(dlg.Choice(1)->currentText(), "Take the server's") << "the proposed choice";
    // The month's overtime from the server, the 5th kept as typed.
    dlg.Choice(0)->setFocus();
    // Down moves conflict 0 to the server's side, and Up moves conflict 1 back to "Keep mine". In
    // the answer, true means take the server's value, giving {true, false}.
    QTest::keyClick(dlg.Choice(0), Qt::Key_Down);
    QTest::keyClick(dlg.Choice(1), Qt::Key_Up);
    QTest::keyClick(&dlg, Qt::Key_Return);
  });
  answer = dialogs::AskConflicts(nullptr, "Merge of March 2024", TwoConflicts());
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, (std::vector<bool>{true, false}));

  dialogtest::WhenModal<dialogs::CMergeDlg>([](dialogs::CMergeDlg& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); });
  // Escape makes AskConflicts return an empty optional, not a list of choices.
  EXPECT_FALSE(dialogs::AskConflicts(nullptr, "Merge of March 2024", TwoConflicts())) << "Escape drops the merge";
}

TEST(MergeDialog, says_when_there_was_no_base) {
  std::vector<platform::ConflictQuestion> conflicts = TwoConflicts();
  // An empty base is shown as "(no earlier import)".
  conflicts[1].base.clear();
  dialogs::CMergeDlg dlg("Merge", conflicts);
  QStringList texts;
  for (const QLabel* l : dlg.findChildren<QLabel*>()) texts << l->text();
  EXPECT_TRUE(texts.contains("(no earlier import)"));
}

TEST(HistoryDialog, lists_the_versions_and_restores_the_one_chosen) {
  // The entries are newest first. Each holds an id, a time, a kind and a balance, with the kind
  // and balance in table columns 1 and 2.
  std::vector<app::HistoryEntry> entries = {
      {"20240412-103207-909", "2024-04-12 12:32:07", "merge", "-148:30"},
      {"20240412-103206-790", "2024-04-12 12:32:06", "import", "-156:00"},
  };
  {
    dialogs::CHistoryDlg dlg("/home/rossi/2024_03.tpx", entries);
    QAbstractItemModel* model = dlg.Table()->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Balance carried out");
    EXPECT_EQ(model->index(1, 1).data().toString(), "import");
    EXPECT_EQ(model->index(1, 2).data().toString(), "-156:00");
    EXPECT_TRUE(dlg.RestoreButton()->isEnabled()) << "the newest is selected";
  }

  dialogtest::WhenModal<dialogs::CHistoryDlg>([](dialogs::CHistoryDlg& dlg) {
    dlg.Table()->setFocus();
    // The newest row starts selected, so Down picks the older entry, and Restore accepts with that
    // entry's id.
    QTest::keyClick(dlg.Table(), Qt::Key_Down);
    QTest::mouseClick(dlg.RestoreButton(), Qt::LeftButton);
  });
  dialogs::CHistoryDlg chosen("/home/rossi/2024_03.tpx", entries);
  EXPECT_EQ(chosen.exec(), QDialog::Accepted);
  EXPECT_EQ(chosen.ChosenId(), "20240412-103206-790");

  // With no entries there is nothing to select, so Restore stays disabled.
  dialogs::CHistoryDlg none("/home/rossi/2024_03.tpx", {});
  EXPECT_FALSE(none.RestoreButton()->isEnabled());
}

}  // namespace
