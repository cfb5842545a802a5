#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "dialogs/folderdialog.h"
#include "modal.h"

namespace {

using dialogs::CFolderDialog;

// A folder with the required file, one without, and one holding a folder of the
// required file's name (which is not the program).
class FolderDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.isValid());
    const QDir root(m_root.path());
    for (const char* name : {"with", "without", "decoy", "decoy/tempex_zunk"}) ASSERT_TRUE(root.mkpath(name));
    QFile file(root.filePath("with/tempex_zunk"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QString Folder(const char* name) const { return QDir(m_root.path()).filePath(name); }

  QTemporaryDir m_root;
};

TEST_F(FolderDialogTest, HoldsFileOnlyForAFileOfThatName) {
  EXPECT_TRUE(dialogs::FolderHoldsFile(Folder("with"), "tempex_zunk"));
  EXPECT_TRUE(dialogs::FolderHoldsFile(Folder("with") + "/", "tempex_zunk"));
  EXPECT_FALSE(dialogs::FolderHoldsFile(Folder("without"), "tempex_zunk"));
  EXPECT_FALSE(dialogs::FolderHoldsFile(Folder("decoy"), "tempex_zunk"));
  EXPECT_FALSE(dialogs::FolderHoldsFile(Folder("missing"), "tempex_zunk"));
  EXPECT_TRUE(dialogs::FolderHoldsFile(Folder("without"), ""));
}

TEST_F(FolderDialogTest, OkFollowsTheRequiredFileAsTheSelectionMoves) {
  CFolderDialog dlg(nullptr, "Select the installation folder", Folder("without"));
  dlg.m_strRequiredFile = "tempex_zunk";
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

  EXPECT_EQ(dlg.SelectedFolder(), Folder("without"));
  EXPECT_EQ(dlg.StatusText(), Folder("without"));
  EXPECT_FALSE(dlg.OkButton()->isEnabled());

  dlg.SelectFolder(Folder("with"));
  EXPECT_EQ(dlg.StatusText(), Folder("with"));
  EXPECT_TRUE(dlg.OkButton()->isEnabled());
  dialogtest::Grab(dlg, "folderdialog");

  dlg.SelectFolder(Folder("decoy"));
  EXPECT_FALSE(dlg.OkButton()->isEnabled());

  // The edit box takes a typed path as a selection.
  auto* edit = dlg.findChild<QLineEdit*>("folder");
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  edit->clear();
  QTest::keyClicks(edit, Folder("with"));
  EXPECT_EQ(dlg.SelectedFolder(), Folder("with"));
  EXPECT_TRUE(dlg.OkButton()->isEnabled());

  // Enter (the default button) answers the folder.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.GetFolderPath(), Folder("with"));
}

TEST_F(FolderDialogTest, OpensOnTheCurrentDirectoryWithoutAnInitialFolder) {
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(Folder("with")));
  CFolderDialog dlg(nullptr, "Title", "");
  dlg.m_strRequiredFile = "tempex_zunk";
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QDir::setCurrent(before);
  EXPECT_EQ(dlg.SelectedFolder(), Folder("with"));
  EXPECT_TRUE(dlg.OkButton()->isEnabled());
}

TEST_F(FolderDialogTest, WithoutRequiredFileAnyFolderWillDo) {
  CFolderDialog dlg(nullptr, "Title", Folder("without"));
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  EXPECT_TRUE(dlg.OkButton()->isEnabled());
}

TEST_F(FolderDialogTest, AskFolderAnswersTheChoiceOrNothing) {
  dialogtest::WhenModal<CFolderDialog>([&](CFolderDialog& dlg) {
    dlg.SelectFolder(Folder("with"));
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
  });
  EXPECT_EQ(dialogs::AskFolder(nullptr, "Title", Folder("without"), "tempex_zunk"), Folder("with"));

  dialogtest::WhenModal<CFolderDialog>([&](CFolderDialog& dlg) {
    // OK is refused while the folder lacks the file; Escape cancels.
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClick(&dlg, Qt::Key_Escape);
  });
  EXPECT_EQ(dialogs::AskFolder(nullptr, "Title", Folder("without"), "tempex_zunk"), QString());
}

}  // namespace

namespace {

TEST_F(FolderDialogTest, MakeNewFolderMakesOneToNameInPlace) {
  CFolderDialog dlg(nullptr, "Title", Folder("without"));
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QTest::mouseClick(dlg.findChild<QPushButton*>("makeFolder"), Qt::LeftButton);
  EXPECT_TRUE(QDir(Folder("without/New Folder")).exists());
  EXPECT_EQ(dlg.SelectedFolder(), Folder("without/New Folder"));

  // The name is open for typing; Enter names the folder and not the dialog's OK.
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(editor->objectName(), "folder");
  editor->selectAll();
  QTest::keyClicks(editor, "mesi");
  QTest::keyClick(editor, Qt::Key_Return);
  // The view takes the name once the event loop runs. The model's listing of the
  // folder, taken in the background after the folder was made, may come in after
  // the rename and drop "mesi" for a moment: the selection must come back to it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QDir(Folder("without/mesi")).exists(); }, 2000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.SelectedFolder() == Folder("without/mesi"); }, 5000))
      << dlg.SelectedFolder().toStdString();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_FALSE(QDir(Folder("without/New Folder")).exists());
  EXPECT_EQ(dlg.StatusText(), Folder("without/mesi"));
  // Such a late listing also shows "New Folder" again until the next listing
  // comes in; once the model agrees with the disk, that name is free again.
  const auto* model = qobject_cast<QFileSystemModel*>(dlg.findChild<QTreeView*>("folders")->model());
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !model->index(Folder("without/New Folder")).isValid(); }, 5000));

  // A second one beside a "New Folder" left unnamed does not take its name.
  for (const char* made : {"without/New Folder", "without/New Folder (2)"}) {
    dlg.SelectFolder(Folder("without"));
    QTest::mouseClick(dlg.findChild<QPushButton*>("makeFolder"), Qt::LeftButton);
    EXPECT_EQ(dlg.SelectedFolder(), Folder(made));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !qobject_cast<QLineEdit*>(QApplication::focusWidget()); }, 2000));
    EXPECT_TRUE(dlg.isVisible()) << "Escape in the name closes the name, not the dialog";
  }
}

}  // namespace
