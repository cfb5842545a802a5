// The "Month check" panel in the real window: it follows every typed change,
// takes the user to a finding's cell, and stands before printing.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "app/document.h"
#include "app/monthcheck.h"
#include "desktop/application.h"
#include "desktop/commands.h"
#include "desktop/monthcheckpanel.h"
#include "desktop/monthview.h"
#include "dialogs/giustifwindow.h"
#include "grid/grideditors.h"
#include "model/ctempex.h"
#include "model/monthfile.h"
#include "platform/settings.h"
#include "qtapp.h"
#include "support/monthfiles.h"
#include "support/tempsettings.h"

namespace desktop {
namespace {

using desktop_test::ModalAnswer;
using desktop_test::WaitUntil;
using grid::CGrid;

// March 2024 without a name, three stamps on Tuesday the 5th (row 7) and an
// absence to justify on Monday the 11th (row 13).
model::CTempex Faulty() {
  // Clearing the name gives the month-wide "no-name" finding.
  model::CTempex m = testing_support::MakeMonth(2024, 3, 31, std::nullopt);
  m.m_strNome.clear();
  // Day index 4 is the 5th, shown on row 7 (day 1 sits on row 3). Removing stamp 3 leaves three
  // stamps, which cannot pair up.
  m[4].RemoveAt(3);
  // Index 10 is the 11th, row 13. CHour counts minutes, so 240 is four hours of absence to
  // justify.
  m[10].m_srvAssenze = model::CHour(240);
  // Recomputes the derived values after the edits above; the findings are read from them.
  m.Compute();
  return m;
}

class MonthCheckPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_files.isValid());
    platform::WriteSetting(platform::StringSetting::PATH, m_files.path());
    m_path = m_files.filePath("2024_03.tpx");
    ASSERT_EQ(model::SaveMonthFile(m_path, Faulty()), model::MonthFileResult::Ok);
    // The app was constructed before SetUp, and it opens the faulty month here.
    ASSERT_TRUE(m_app.InitInstance({m_path}));
  }

  CMonthCheckPanel& Panel() { return m_app.MonthCheck(); }
  // The kinds come back in panel order, so the comparisons below also check the ordering.
  QStringList Kinds() {
    QStringList kinds;
    for (const app::Finding& f : Panel().Findings()) kinds << app::FindingKindName(f.kind);
    return kinds;
  }
  // Assumes list row i shows Findings()[i]. Returns the first item of that kind, or nullptr.
  QTreeWidgetItem* ItemOf(app::FindingKind kind) {
    for (int i = 0; i < Panel().List()->topLevelItemCount(); ++i)
      if (Panel().Findings().at(i).kind == kind) return Panel().List()->topLevelItem(i);
    return nullptr;
  }
  // Types text into a cell through the grid's editor and presses Enter.
  void Type(int row, int column, const QString& text) {
    CMonthView& view = m_app.View();
    view.SetCurrentCell(CGrid::kMainLevel, row, column);
    view.BeginEdit(CGrid::kMainLevel, row, column);
    ASSERT_TRUE(view.IsEditing());
    view.Editor()->selectAll();
    // Delete empties the selected text, so typing nothing clears the cell.
    QTest::keyClick(view.Editor(), Qt::Key_Delete);
    QTest::keyClicks(view.Editor(), text);
    QTest::keyClick(view.Editor(), Qt::Key_Return);
  }

  testing_support::TempSettings m_settings;
  QTemporaryDir m_files;
  QString m_path;
  CTempex_ZUNKApp m_app;
};

TEST_F(MonthCheckPanelTest, ListsTheFindingsAndTheViewMenuShowsAndHidesIt) {
  // The month-wide finding comes first, then the days in date order.
  EXPECT_EQ(Kinds(), (QStringList{"no-name", "unpaired-stamps", "to-justify"}));
  EXPECT_EQ(Panel().StatusPane()->text(), "Month check: 3 findings");
  EXPECT_TRUE(Panel().StatusPane()->isVisible()) << "in the status bar";
  const QTreeWidgetItem* day5 = Panel().List()->topLevelItem(1);
  EXPECT_EQ(day5->text(0), "MAR 05");
  EXPECT_EQ(day5->text(1), "Unpaired stamps");
  EXPECT_EQ(day5->text(2), "the stamps do not pair up into entries and exits: 08:00 P12:30 13:00");
  EXPECT_EQ(Panel().List()->topLevelItem(0)->text(0), "Month");

  QMenu* view = nullptr;
  for (QAction* menu : m_app.Frame().menuBar()->actions())
    if (menu->text() == "&View") view = menu->menu();
  ASSERT_NE(view, nullptr);
  QAction* toggle = nullptr;
  for (QAction* a : view->actions())
    if (a->text() == "&Month check") toggle = a;
  ASSERT_NE(toggle, nullptr) << "the View menu has the panel";
  EXPECT_TRUE(Panel().isVisible());
  toggle->trigger();
  EXPECT_FALSE(Panel().isVisible());
  toggle->trigger();
  EXPECT_TRUE(Panel().isVisible());
}

TEST_F(MonthCheckPanelTest, ATypedFixRemovesItsFinding) {
  // Row 36, column 11 is the name cell.
  Type(36, 11, "ROSSI MARIO");
  EXPECT_EQ(Kinds(), (QStringList{"unpaired-stamps", "to-justify"}));
  EXPECT_EQ(Panel().StatusPane()->text(), "Month check: 2 findings");

  // A fourth stamp on the 5th lets all four pair into two entries and exits.
  Type(7, 4, "17:00");
  EXPECT_EQ(Kinds(), (QStringList{"to-justify"}));
  // With a count of one the word is singular.
  EXPECT_EQ(Panel().StatusPane()->text(), "Month check: 1 finding");

  // A finding a typed change brings is listed at once too.
  Type(8, 3, "");
  EXPECT_EQ(Kinds(), (QStringList{"unpaired-stamps", "to-justify"}));
}

TEST_F(MonthCheckPanelTest, EnterGoesToTheCellAndADayToJustifyOpensItsJustification) {
  QTreeWidget* list = Panel().List();
  list->setFocus();
  list->setCurrentItem(ItemOf(app::FindingKind::UnpairedStamps));
  QTest::keyClick(list, Qt::Key_Return);
  CMonthView& view = m_app.View();
  // An unpaired-stamps finding leads to its day's first stamp column.
  EXPECT_EQ(view.CurrentRow(), 7);
  EXPECT_EQ(view.CurrentColumn(), 1);

  list->setCurrentItem(ItemOf(app::FindingKind::NoName));
  // Keypad Enter acts like Return.
  QTest::keyClick(list, Qt::Key_Enter);
  EXPECT_EQ(view.CurrentRow(), 36);
  EXPECT_EQ(view.CurrentColumn(), 11);

  // The justification window opens on the day; Ferie chosen, the finding goes.
  auto giust = ModalAnswer::Next<dialogs::CGiustifWindow>([&](dialogs::CGiustifWindow& w) {
    // These checks run while the window is open, which proves the sheet moved to the day first.
    EXPECT_EQ(view.CurrentRow(), 13) << "the sheet is on the day before the window opens";
    EXPECT_EQ(view.CurrentColumn(), 19);
    auto* kind = w.findChild<QComboBox*>();
    ASSERT_NE(kind, nullptr);
    kind->setCurrentIndex(kind->findText("Ferie", Qt::MatchStartsWith));
    for (QPushButton* b : w.findChildren<QPushButton*>())
      if (b->text().remove('&') == "OK") b->click();
  });
  QTreeWidgetItem* toJustify = ItemOf(app::FindingKind::ToJustify);
  ASSERT_NE(toJustify, nullptr);
  list->setCurrentItem(toJustify);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_TRUE(giust->answered());
  EXPECT_EQ(Kinds(), (QStringList{"no-name", "unpaired-stamps"}));
  // Ferie is written into the first justification cell as "F".
  EXPECT_EQ(view.GetCellText(13, 19), "F");
}

TEST_F(MonthCheckPanelTest, PrintPreviewSaysHowManyRemainAndLetsTheUserLookFirst) {
  // The panel starts hidden, so the test can show that No brings it back.
  Panel().hide();
  QString asked;
  auto no = ModalAnswer::Next<QMessageBox>([&](QMessageBox& box) {
    asked = box.text();
    box.button(QMessageBox::No)->click();
  });
  m_app.Frame().Command(ID_FILE_PRINT_PREVIEW)->trigger();
  EXPECT_TRUE(no->answered());
  // The count in the text comes from the findings still open.
  EXPECT_EQ(asked, "The month check still has 3 findings.\n\nPrint anyway? (No: look at them first.)");
  EXPECT_TRUE(Panel().isVisible()) << "No shows the findings";
  // No also selects the first finding.
  EXPECT_EQ(Panel().List()->currentItem(), Panel().List()->topLevelItem(0));

  auto yes = ModalAnswer::Next<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
  // Both answers are registered before the trigger: the question is answered first, then the
  // preview it leads to.
  auto preview = ModalAnswer::Next<QPrintPreviewDialog>([](QPrintPreviewDialog& d) { d.reject(); });
  m_app.Frame().Command(ID_FILE_PRINT_PREVIEW)->trigger();
  EXPECT_TRUE(yes->answered());
  EXPECT_TRUE(preview->answered()) << "Yes goes on to the preview";
}

}  // namespace
}  // namespace desktop
