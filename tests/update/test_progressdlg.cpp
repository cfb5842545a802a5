// The update's progress window, and the whole update behind it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "platform/settings.h"
#include "platform/ui.h"
#include "support/tempsettings.h"
#include "support/updatepeer.h"
#include "update/progressdlg.h"
#include "update/updatewindow.h"

namespace {

// Saves a picture of the window beside the tests' binaries, to look at.
void Grab(QWidget& w, const char* name) {
  // The picture goes to the tests/update folder under TEMPEX_BINARY_DIR as name.png, and the
  // result of save is not checked, so a failed save does not fail the test.
  w.grab().save(QStringLiteral(TEMPEX_BINARY_DIR "/tests/update/%1.png").arg(name));
}

TEST(ProgressDlg, enter_and_escape_leave_it_open_abort_and_close_only_ask_to_stop) {
  QWidget main;
  main.setGeometry(100, 100, 600, 400);
  // QPointer becomes null once the dialog is destroyed, which lets the test tell a destroyed
  // window from one that is only hidden.
  QPointer<CProgressDlg> dlg = new CProgressDlg(&main);
  dlg->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.data()));
  EXPECT_EQ(dlg->windowTitle(), "Copy");
  EXPECT_EQ(dlg->AbortButton()->text(), "Abort");
  EXPECT_TRUE(dlg->TextLabel()->text().isEmpty());
  // The dialog's frame centre must lie within 2 pixels of the parent's frame centre on each axis.
  EXPECT_NEAR(dlg->frameGeometry().center().x(), main.frameGeometry().center().x(), 2);
  EXPECT_NEAR(dlg->frameGeometry().center().y(), main.frameGeometry().center().y(), 2);

  // Return, Enter and Escape each must leave the dialog alive and visible, with the abort flag
  // still clear.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QTest::keyClick(dlg.data(), key);
    QApplication::processEvents();
    ASSERT_TRUE(dlg) << key;
    EXPECT_TRUE(dlg->isVisible()) << key;
    EXPECT_FALSE(dlg->m_hAbort.IsSet()) << key;
  }

  dlg->close();
  QApplication::processEvents();
  ASSERT_TRUE(dlg) << "the update thread may still use the window";
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_TRUE(dlg->m_hAbort.IsSet()) << "closing acts as Abort";

  // The flag is cleared first, so the click below is seen to set it on its own.
  dlg->m_hAbort.Reset();
  QTest::mouseClick(dlg->AbortButton(), Qt::LeftButton);
  EXPECT_TRUE(dlg->m_hAbort.IsSet());

  dlg->m_strText = "Updating /opt/tempex/UpdatePgm";
  // m_strText is set before OnUpdateData(true), and the label must then show that text.
  dlg->OnUpdateData(true);
  dlg->SetRange(1000);
  dlg->SetPos(400);
  EXPECT_EQ(dlg->TextLabel()->text(), "Updating /opt/tempex/UpdatePgm");
  EXPECT_EQ(dlg->ProgressBar()->value(), 400);
  Grab(*dlg, "progressdlg");

  dlg->Finish();
  // qWaitFor polls for up to 2000 ms until the QPointer has gone null.
  EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.isNull(); }, 2000)) << "Finish closes and destroys the window";
}

TEST(StartWebUpdate, shows_the_download_and_closes_when_the_updater_runs) {
  testing_support::TempSettings settings;
  updatetest::UpdatePeer peer;
  ASSERT_GT(peer.Server().Port(), 0);
  QTemporaryDir install;
  {
    QFile program(install.filePath("tempex_zunk"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::UpdatePublicKey, peer.PublicKey()));
  ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::HTML_UpdatePage, peer.Url("/update/plain/update.htm")));
  ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::InstallDir, install.path()));

  QWidget main;
  platform::ScriptedUi ui;
  update::StartWebUpdate(&main, ui);
  QPointer<CProgressDlg> dlg = main.findChild<CProgressDlg*>();
  // If the dialog is not a child of main, the top-level widgets are searched, and the last match
  // found wins.
  if (!dlg)
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<CProgressDlg*>(w)) dlg = d;
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(dlg->isVisible());
  QString shown;
  // Each poll copies the label text while the dialog still lives; the wait ends when the dialog is
  // gone, after at most 10 s.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        if (dlg) shown = dlg->TextLabel()->text();
        return dlg.isNull();
      },
      10000))
      << "the window goes when the update is done";
  // A fast download can set the text and close the window between two looks;
  // whatever was seen must name the final updater.
  if (!shown.isEmpty()) {
    EXPECT_EQ(shown, "Updating " + install.filePath("UpdatePgm"));
  }
  // The demo updater's record holds one argument per line, and four are expected.
  EXPECT_EQ(updatetest::WaitForRecord(install.path()).size(), 4);
  // No message was shown at any point of the update.
  EXPECT_TRUE(ui.Messages().empty());
}

}  // namespace
