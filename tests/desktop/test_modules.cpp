// Printing and the year overview live in modules the window loads when the user
// first asks for them; these tests go through the window's own commands.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/document.h"
#include "desktop/application.h"
#include "desktop/commands.h"
#include "desktop/modules.h"
#include "desktop/yearview.h"
#include "model/monthfile.h"
#include "platform/settings.h"
#include "qtapp.h"
#include "support/monthfiles.h"
#include "support/tempsettings.h"

namespace desktop {
namespace {

using desktop_test::ModalAnswer;
using desktop_test::WaitUntil;

// The build puts the modules beside the program, not beside the tests.
const QString kModuleFolder = QStringLiteral(TEMPEX_BINARY_DIR "/src/desktop");

// Adds the build's module folder to the library paths before any test runs, so the window's loader
// finds the modules. The missing-module test removes it and puts it back.
class ModuleFolderEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override { QCoreApplication::addLibraryPath(kModuleFolder); }
};
// Initialising a namespace-scope constant registers the environment at startup. Google Test takes
// ownership of it.
const ::testing::Environment* const kModules = ::testing::AddGlobalTestEnvironment(new ModuleFolderEnvironment);

// Whether the process has the shared object of that file name mapped.
bool Loaded(const char* fileName) {
  // Each mapped file in /proc/self/maps appears with its full path. The leading slash makes the
  // name match only at the start of a path component. If the maps file cannot be read, the result
  // is false.
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QByteArray("/") + fileName);
}

// Finds the View menu in the menu bar, then its "Year overview" action. Mnemonic ampersands are
// ignored. Returns nullptr if either is missing.
QAction* YearOverviewCommand(CMainFrame& frame) {
  for (QAction* menu : frame.menuBar()->actions())
    if (menu->menu() && menu->text().remove('&') == "View")
      for (QAction* action : menu->menu()->actions())
        if (action->text().remove('&') == "Year overview") return action;
  return nullptr;
}

// Whatever the month check asks before a print is answered Yes.
std::shared_ptr<ModalAnswer> AnswerYes() {
  // Print preview first asks the month check's question. Answering Yes lets the command go on to
  // the preview dialog.
  return ModalAnswer::Next<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); }, 3000);
}

class ModulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_files.isValid());
    // Month files are looked up in the temporary folder from here on.
    platform::WriteSetting(platform::StringSetting::PATH, m_files.path());
    model::CTempex january = testing_support::MakeMonth(2024, 1, 20, model::CHour(0));
    // January gets a name, so its sheet does not count as nameless.
    january.m_strNome = "ROSSI MARIO";
    testing_support::SaveMonth(m_files.path(), january);
    // February starts from January's carried-out balance, so the two files form a chain.
    testing_support::SaveMonth(m_files.path(), testing_support::MakeMonth(2024, 2, 21, january.m_saldoSucc));
  }

  // The path of the 2024 file for that month, inside the temporary folder.
  QString File(int month) const { return model::MonthFileName(m_files.path(), 2024, month); }

  testing_support::TempSettings m_settings;
  QTemporaryDir m_files;
};

TEST_F(ModulesTest, PrintPreviewAndTheYearOverviewComeFromTheirModules) {
  CTempex_ZUNKApp tempex;
  ASSERT_TRUE(tempex.InitInstance({File(1)}));

  // Pages are counted inside the answer, before the dialog closes. The count stays 0 if no preview
  // widget is found.
  int pages = 0;
  auto yes = AnswerYes();
  auto preview = ModalAnswer::Next<QPrintPreviewDialog>([&pages](QPrintPreviewDialog& dialog) {
    auto* widget = dialog.findChild<QPrintPreviewWidget*>();
    if (widget) pages = widget->pageCount();
    dialog.reject();
  });
  // The answers are registered before the trigger because each dialog is modal and runs inside it.
  tempex.Frame().Command(ID_FILE_PRINT_PREVIEW)->trigger();
  ASSERT_TRUE(preview->answered());
  EXPECT_EQ(pages, 2) << "the month sheet and the statement, drawn by the module";
  EXPECT_TRUE(Loaded(kPrintModuleFile));

  QAction* year = YearOverviewCommand(tempex.Frame());
  ASSERT_NE(year, nullptr);
  year->trigger();
  // findChild can only match if the module builds objects of this very class.
  auto* view = tempex.Frame().findChild<CYearOverview*>();
  ASSERT_NE(view, nullptr) << "one class for the program and the module";
  EXPECT_TRUE(Loaded(kYearModuleFile));
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->Year(), 2024);
  // 31 daily balances, one for each day of January.
  EXPECT_EQ(view->DailyBalances().size(), 31) << "the open month, January";

  // A month chosen in the year opens in the window.
  Q_EMIT view->monthFileChosen(File(2));
  // The document switches during the emit, but the chart is only updated later, hence the wait.
  EXPECT_EQ(tempex.Document().GetPathName(), File(2));
  // 29 balances means February of the leap year 2024.
  EXPECT_TRUE(WaitUntil([&] { return view->DailyBalances().size() == 29; }, 5000)) << "and the chart follows";
}

TEST_F(ModulesTest, AMissingModuleFailsItsCommandInWordsAndTheWindowGoesOn) {
  // With the folder gone, neither module can be found.
  QCoreApplication::removeLibraryPath(kModuleFolder);
  CTempex_ZUNKApp tempex;
  ASSERT_TRUE(tempex.InitInstance({File(1)}));

  QStringList told;
  auto tell = [&told](QMessageBox& box) {
    told << box.text();
    box.button(QMessageBox::Ok)->click();
  };
  // Each answer is registered just before its command, so the print message is recorded first.
  auto first = ModalAnswer::Next<QMessageBox>(tell);
  tempex.Frame().Command(ID_FILE_PRINT_PREVIEW)->trigger();
  EXPECT_TRUE(first->answered());
  auto second = ModalAnswer::Next<QMessageBox>(tell);
  YearOverviewCommand(tempex.Frame())->trigger();
  EXPECT_TRUE(second->answered());
  // The folder is restored before the assertions below, so a failing check does not leave it
  // missing for later tests.
  QCoreApplication::addLibraryPath(kModuleFolder);

  ASSERT_EQ(told.size(), 2);
  // Only the start is compared, since the rest lists the folders that were searched.
  EXPECT_TRUE(told[0].startsWith("Printing cannot be used: libtempex_zunk_print.so is in none of the folders"))
      << told[0].toStdString();
  EXPECT_TRUE(told[1].startsWith("The year overview cannot be used: libtempex_zunk_year.so is in none of"))
      << told[1].toStdString();
  // The failed command created no year view, and the window and open file are unchanged.
  EXPECT_EQ(tempex.Frame().findChild<CYearOverview*>(), nullptr);
  EXPECT_TRUE(tempex.Frame().isVisible());
  EXPECT_EQ(tempex.Document().GetPathName(), File(1));
}

}  // namespace
}  // namespace desktop
