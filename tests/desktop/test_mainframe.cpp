/*
 * Tests of the main window: its look and grid colour, the progress bar fed from a worker thread,
 * the guards that can refuse a close, the recent-file list, the window and bar state kept across
 * runs, and menu mnemonics. Most tests make one CMainFrame, change something through its commands
 * or methods, then build a second frame that must read the change back from the settings. Modal
 * dialogs are answered by a ModalAnswer set up before the command that opens them, since the
 * dialog's own event loop blocks the trigger call until it closes.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <atomic>
#include <thread>

#include "app/recentfiles.h"
#include "desktop/application.h"
#include "desktop/commands.h"
#include "desktop/looks.h"
#include "desktop/mainframe.h"
#include "desktop/qtui.h"
#include "platform/settings.h"
#include "qtapp.h"
#include "support/tempsettings.h"

namespace desktop {
namespace {

using desktop_test::ModalAnswer;
using desktop_test::WaitUntil;

// Each test gets its own m_settings, and the tests below expect the defaults at their start, so
// nothing stored by one test may be visible in the next.
class MainFrameTest : public ::testing::Test {
 protected:
  testing_support::TempSettings m_settings;
};

TEST_F(MainFrameTest, FirstStartHasTheDefaultLookAndGridColour) {
  CMainFrame frame;
  EXPECT_EQ(frame.Look(), 214);
  EXPECT_TRUE(frame.Command(214)->isChecked());
  // The default grid colour; in settings it is the blue-green-red reference 0xd8e9ec checked
  // further down.
  EXPECT_EQ(frame.GridColor(), QColor(236, 233, 216));
  EXPECT_TRUE(frame.RecentFiles().isEmpty());
}

TEST_F(MainFrameTest, AnUnreadableSettingsFileStartsWithTheDefaults) {
  QDir().mkpath(m_settings.ConfigHome() + "/ZUNK");
  QFile file(m_settings.ConfigHome() + "/ZUNK/Tempex_ZUNK.conf");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Not a valid settings file: the frame must fall back to the defaults instead of failing or
  // taking partial values.
  file.write("\x01\x02[Workspace\nApplicationLook=\xff\xfe\nGridColor=blue\n[[[\n");
  file.close();
  CMainFrame frame;
  EXPECT_EQ(frame.Look(), 214);
  EXPECT_EQ(frame.GridColor(), QColor(236, 233, 216));
}

TEST_F(MainFrameTest, EveryLookAppliesWithoutAWarningAndIsKept) {
  // Static because the handler below is a captureless lambda passed as a plain function pointer,
  // so it can only reach storage that needs no capture.
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        // The offscreen platform says this of every window it resizes.
        if (type != QtDebugMsg && type != QtInfoMsg && !text.contains("propagateSizeHints")) warnings << text;
      });
  CMainFrame frame;
  frame.show();
  for (const desktop::Look& look : Looks()) {
    frame.Command(look.command)->trigger();
    // Lets the style change finish its queued work, so any warning it causes lands in the list
    // before the checks.
    QApplication::processEvents();
    EXPECT_EQ(frame.Look(), look.command);
    EXPECT_TRUE(frame.Command(look.command)->isChecked()) << look.command;
    EXPECT_EQ(QApplication::style()->name().toLower(), QString::fromLatin1(look.styleName).toLower());
    EXPECT_EQ(platform::GetSetting(platform::IntSetting::ApplicationLook), look.command);
  }
  // The previous handler is restored before the verdict, so later tests log normally even if this
  // one fails.
  qInstallMessageHandler(previous);
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();

  // The dark look must keep text readable against its window colour.
  frame.SetLook(216);
  const QPalette dark = QApplication::palette();
  EXPECT_GT(dark.color(QPalette::WindowText).lightness(), dark.color(QPalette::Window).lightness());

  // The new frame built next has only the stored setting to go by, so 211 must come back from it.
  frame.SetLook(211);
  CMainFrame next;
  EXPECT_EQ(next.Look(), 211);
  EXPECT_TRUE(next.Command(211)->isChecked());
}

TEST_F(MainFrameTest, GridColourIsStoredOnlyWhenChosen) {
  CMainFrame frame;
  QSignalSpy changed(&frame, &CMainFrame::gridColorChanged);

  // Rejecting after setting a colour checks that only acceptance counts: no signal, same colour,
  // stored default unchanged.
  auto cancel = ModalAnswer::Next<QColorDialog>([](QColorDialog& d) {
    d.setCurrentColor(QColor(10, 20, 30));
    d.reject();
  });
  frame.Command(ID_GRID_COLOR)->trigger();
  EXPECT_TRUE(cancel->answered());
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(frame.GridColor(), QColor(236, 233, 216));
  EXPECT_EQ(platform::GetSetting(platform::IntSetting::GridColor), 0xd8e9ec);

  auto choose = ModalAnswer::Next<QColorDialog>([](QColorDialog& d) {
    d.setCurrentColor(QColor(10, 20, 30));
    d.accept();
  });
  frame.Command(ID_GRID_COLOR)->trigger();
  EXPECT_TRUE(choose->answered());
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.front().front().value<QColor>(), QColor(10, 20, 30));
  // Red sits in the low byte: 10 + 20·256 + 30·65536 = 1971210.
  EXPECT_EQ(platform::GetSetting(platform::IntSetting::GridColor), 10 | 20 << 8 | 30 << 16);
  // A fresh frame reads the stored reference, so the choice survives a restart.
  EXPECT_EQ(CMainFrame().GridColor(), QColor(10, 20, 30));
}

TEST_F(MainFrameTest, ColourReferencesAreBlueGreenRed) {
  EXPECT_EQ(ColorFromRef(0xd8e9ec), QColor(236, 233, 216));
  EXPECT_EQ(ColorToRef(QColor(236, 233, 216)), 0xd8e9ec);
}

TEST_F(MainFrameTest, ReaderProgressFromAWorkerShowsAndGoesAwayAfterTheEnd) {
  CMainFrame frame;
  frame.show();
  QtUi ui(&frame);
  ui.SetProgressSink([&frame](std::int64_t done, std::int64_t total) { frame.ShowProgress(done, total); });
  constexpr int kDays = 31;
  std::atomic<bool> shownMidway{false};
  std::atomic<bool> finished{false};
  // Days 0 to 31 give 32 calls; the check at day 15 goes into an atomic because the main thread
  // reads it only after the join.
  std::thread reader([&] {
    for (int d = 0; d <= kDays; ++d) {
      ui.Progress(d, kDays);
      // Each call waited for the bar, so the bar already shows this day.
      if (d == 15)
        shownMidway = OnGuiThread([&] { return frame.ProgressShown() && frame.ProgressBar()->value() == 15; });
    }
    ui.ProgressEnd();
    finished = true;
  });
  // The reader's calls are queued to this thread: keep its events running.
  const bool ended = WaitUntil([&] { return finished.load(); });
  // Joined only after WaitUntil returns, since the reader depends on this thread running its
  // queued calls; joining first would block both.
  reader.join();
  ASSERT_TRUE(ended);
  EXPECT_TRUE(shownMidway);
  EXPECT_EQ(frame.ProgressBar()->maximum(), kDays);
  EXPECT_EQ(frame.ProgressBar()->value(), kDays);
  EXPECT_TRUE(frame.ProgressShown()) << "the finished bar stays a moment";
  // After the end the bar must hide on its own within 3 seconds.
  QTRY_VERIFY_WITH_TIMEOUT(!frame.ProgressShown(), 3000);
}

TEST_F(MainFrameTest, ANewReadBeforeTheBarWentAwayKeepsItShown) {
  CMainFrame frame;
  // A finished read, its end, then a new read of 20: once the wait is over the bar must still show
  // the new read, not be hidden by the earlier end.
  frame.ShowProgress(10, 10);
  frame.ShowProgress(-1, -1);
  frame.ShowProgress(0, 20);
  QTest::qWait(700);
  EXPECT_TRUE(frame.ProgressShown());
  EXPECT_EQ(frame.ProgressBar()->maximum(), 20);
}

TEST_F(MainFrameTest, CloseIsRefusedWhenTheWorkerIsKeptOrTheSaveQuestionIsCancelled) {
  CMainFrame frame;
  bool stopWorker = false;
  bool saveAnswer = false;
  int saveAsked = 0;
  // The worker guard is asked first; only when it lets the close go on is the save question asked,
  // and close() returns false when either refuses.
  frame.SetWorkerGuard([&stopWorker] { return stopWorker; });
  frame.SetCloseGuard([&] {
    ++saveAsked;
    return saveAnswer;
  });
  frame.show();
  EXPECT_FALSE(frame.close());
  EXPECT_EQ(saveAsked, 0) << "no save question while the import is kept running";
  stopWorker = true;
  EXPECT_FALSE(frame.close());
  EXPECT_EQ(saveAsked, 1);
  saveAnswer = true;
  EXPECT_TRUE(frame.close());
}

TEST_F(MainFrameTest, RecentFilesShowTheFourNewestAndDropOneThatFailed) {
  {
    CMainFrame frame;
    // Six additions but five distinct paths: adding 2024_01 again moves it to the front, so the
    // newest four are 05, 04, 01, 03 and 02 drops off.
    for (const char* name :
         {"/m/2024_01.tpx", "/m/2024_02.tpx", "/m/2024_03.tpx", "/m/2024_01.tpx", "/m/2024_04.tpx", "/m/2024_05.tpx"})
      app::AddRecentFile(QString::fromLatin1(name));
    frame.ReloadRecentFiles();
    EXPECT_EQ(frame.RecentFiles(),
              QStringList({"/m/2024_05.tpx", "/m/2024_04.tpx", "/m/2024_01.tpx", "/m/2024_03.tpx"}));
    // The removal is stored, so the next frame shows three entries: the third MRU command is
    // visible, the fourth hidden.
    frame.RemoveFromRecentFileList("/m/2024_04.tpx");
  }
  CMainFrame next;
  EXPECT_EQ(next.RecentFiles(), QStringList({"/m/2024_05.tpx", "/m/2024_01.tpx", "/m/2024_03.tpx"}));
  EXPECT_TRUE(next.Command(ID_FILE_MRU_FILE1 + 2)->isVisible());
  EXPECT_FALSE(next.Command(ID_FILE_MRU_FILE1 + 3)->isVisible());
  QSignalSpy chosen(&next, &CMainFrame::recentFileChosen);
  // The second MRU command stands for the second entry, 2024_01, which the signal must carry.
  next.Command(ID_FILE_MRU_FILE1 + 1)->trigger();
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.front().front().toString(), "/m/2024_01.tpx");
}

TEST_F(MainFrameTest, WindowAndBarsAreKeptAcrossRuns) {
  // A size the screen holds: a larger one comes back fitted.
  const QSize size = QGuiApplication::primaryScreen()->availableGeometry().size() - QSize(90, 80);
  {
    CMainFrame frame;
    frame.RestoreWindowState();
    frame.show();
    // Set after RestoreWindowState, so the size checked in the next frame is the one set here.
    frame.setGeometry(QRect(QPoint(40, 50), size));
    // Hides the toolbar and, through its menu item, the status bar; the next frame must restore
    // both hidden.
    frame.findChild<QToolBar*>("Standard")->toggleViewAction()->trigger();
    for (QAction* a : frame.menuBar()->actions()) {
      if (!a->menu()) continue;
      for (QAction* item : a->menu()->actions())
        if (item->text() == "&Status Bar") item->trigger();
    }
    ASSERT_TRUE(frame.close());
  }
  CMainFrame next;
  next.RestoreWindowState();
  next.show();
  EXPECT_EQ(next.size(), size);
  EXPECT_FALSE(next.findChild<QToolBar*>("Standard")->isVisible());
  EXPECT_FALSE(next.statusBar()->isVisible());
}

}  // namespace
}  // namespace desktop

namespace desktop {
namespace {

// Every menu item can be reached from the keyboard: each has a mnemonic, and
// no two items of one menu share one.
void ExpectMnemonics(QMenu* menu, const QString& path, int& items) {
  // One set per menu: the recursive call for a submenu starts its own, so a key may repeat between
  // a menu and its submenu.
  QSet<QChar> taken;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator() || action->text().isEmpty()) continue;
    ++items;
    const QString text = action->text();
    const QString where = path + " > " + QString(text).remove('&');
    // For "Pr&eferences" amp is 2 and the key is 'e'.
    const qsizetype amp = text.indexOf(QRegularExpression("&[^&]"));
    // ASSERT returns only from this call, so the remaining menus are still checked.
    ASSERT_GE(amp, 0) << where.toStdString() << " has no mnemonic";
    const QChar key = text.at(amp + 1).toLower();
    EXPECT_FALSE(taken.contains(key)) << where.toStdString() << " repeats &" << QString(key).toStdString();
    taken.insert(key);
    if (action->menu()) ExpectMnemonics(action->menu(), where, items);
  }
}

TEST_F(MainFrameTest, EveryMenuItemHasItsOwnMnemonic) {
  // The whole program's window: the application adds its own items.
  CTempex_ZUNKApp tempex;
  CMainFrame& frame = tempex.Frame();
  // Qt lets an action belong to several widgets, so the titles stay on the menu bar while being
  // checked here like one more menu.
  QMenu bar;  // the menu bar's titles, checked as one more menu
  for (QAction* title : frame.menuBar()->actions()) bar.addAction(title);
  int items = 0;
  ExpectMnemonics(&bar, "menu bar", items);
  EXPECT_GT(items, 30);
  // These items are added by the application, not by the frame alone, which is why the test builds
  // the whole program.
  for (const QString text : {"Pr&eferences", "&Year overview", "&Grid Color", "&Web Update"}) {
    bool found = false;
    for (QAction* title : frame.menuBar()->actions())
      for (QAction* item : title->menu()->actions()) found = found || item->text() == text;
    EXPECT_TRUE(found) << text.toStdString();
  }
}

TEST_F(MainFrameTest, F10OpensTheFirstMenu) {
  CMainFrame frame;
  frame.show();
  frame.activateWindow();
  // F10 only reaches the frame once it is the active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  QTest::keyClick(&frame, Qt::Key_F10);
  auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->title(), "&File");
  QTest::keyClick(open, Qt::Key_Escape);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// For the corner case the size fits, so the window is moved until its edges meet the screen's: x =
// 1280 − 800 = 480, y = 800 − 600 = 200; a window wider than the screen is cut to its width and
// moved to x 0, keeping its y.
TEST_F(MainFrameTest, AWindowRectIsFittedIntoTheScreen) {
  const QRect screen(0, 0, 1280, 800);
  struct Case {
    QRect window, fitted;
  } const cases[] = {
      {{100, 80, 900, 600}, {100, 80, 900, 600}},    // fits: as it was
      {{0, 0, 2560, 1600}, {0, 0, 1280, 800}},       // saved at scale 2
      {{900, 700, 800, 600}, {480, 200, 800, 600}},  // hanging off the corner
      {{-300, -50, 800, 600}, {0, 0, 800, 600}},     // off the left and top
      {{200, 100, 3000, 500}, {0, 100, 1280, 500}},  // too wide only
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitIntoScreen(c.window, screen), c.fitted)
        << c.window.x() << "," << c.window.y() << " " << c.window.width() << "x" << c.window.height();
  // A screen that is not the first: its own corner is the limit.
  EXPECT_EQ(FitIntoScreen({100, 100, 3000, 3000}, {1280, 0, 1920, 1080}), QRect(1280, 0, 1920, 1080));
}

TEST_F(MainFrameTest, AGeometryKeptOnALargerScreenComesBackFitted) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  {
    CMainFrame frame;
    frame.show();
    // Twice the available size, saved explicitly, plays a geometry stored on a larger screen.
    frame.setGeometry(QRect(available.topLeft(), available.size() * 2));
    frame.SaveWindowState();
  }
  CMainFrame next;
  next.RestoreWindowState();
  // Checked before show(), so the fitting must happen in RestoreWindowState itself.
  EXPECT_TRUE(available.contains(next.geometry())) << next.width() << "x" << next.height();
  next.show();
  EXPECT_LE(next.width(), available.width());
  EXPECT_LE(next.height(), available.height());
}

}  // namespace
}  // namespace desktop
