#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <thread>

#include "desktop/qtui.h"
#include "qtapp.h"

namespace desktop {
namespace {

using desktop_test::ModalAnswer;
using desktop_test::WaitUntil;
using platform::MsgButtons;
using platform::MsgIcon;

struct Seen {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
};

Seen Look(const QMessageBox& box) {
  Seen seen{box.windowTitle(), box.text(), box.icon(), {}};
  for (QAbstractButton* b : box.buttons()) seen.buttons << b->text().remove('&');
  seen.buttons.sort();
  return seen;
}

struct BoxCase {
  MsgIcon icon;
  MsgButtons buttons;
  QMessageBox::StandardButton press;
  QMessageBox::Icon shownIcon;
  QStringList shownButtons;
  int answer;
};

TEST(QtUiTest, MessageBoxesShowTheirIconButtonsAndAnswer) {
  const BoxCase cases[] = {
      {MsgIcon::Error, MsgButtons::Ok, QMessageBox::Ok, QMessageBox::Critical, {"OK"}, platform::IDOK},
      {MsgIcon::Warning, MsgButtons::OkCancel, QMessageBox::Cancel, QMessageBox::Warning, {"Cancel", "OK"},
       platform::IDCANCEL},
      {MsgIcon::Question, MsgButtons::YesNo, QMessageBox::No, QMessageBox::Question, {"No", "Yes"}, platform::IDNO},
      {MsgIcon::Question, MsgButtons::YesNoCancel, QMessageBox::Yes, QMessageBox::Question,
       {"Cancel", "No", "Yes"}, platform::IDYES},
      {MsgIcon::Information, MsgButtons::Ok, QMessageBox::Ok, QMessageBox::Information, {"OK"}, platform::IDOK},
  };
  QtUi ui;
  for (const BoxCase& c : cases) {
    Seen seen;
    auto answer = ModalAnswer::Next<QMessageBox>([&](QMessageBox& box) {
      seen = Look(box);
      box.button(c.press)->click();
    });
    EXPECT_EQ(ui.MessageBox("Save changes to 2024_02.tpx?\r\n", c.icon, c.buttons), c.answer);
    EXPECT_EQ(seen.title, "Tempex_ZUNK");
    EXPECT_EQ(seen.text, "Save changes to 2024_02.tpx?");
    EXPECT_EQ(seen.icon, c.shownIcon);
    EXPECT_EQ(seen.buttons, c.shownButtons);
  }
}

TEST(QtUiTest, AWorkerWaitsForTheAnswerGivenOnTheGuiThread) {
  QtUi ui;
  std::atomic<int> answer{0};
  std::atomic<bool> boxOnGuiThread{false};
  std::atomic<bool> finished{false};
  auto reply = ModalAnswer::Next<QMessageBox>([&](QMessageBox& box) {
    boxOnGuiThread = box.thread() == QApplication::instance()->thread();
    EXPECT_EQ(answer.load(), 0) << "the worker must still wait";
    box.button(QMessageBox::Yes)->click();
  });
  std::thread worker([&] {
    answer = ui.MessageBox("Send Mail To boss@example.org ?", MsgIcon::Question, MsgButtons::YesNo);
    finished = true;
  });
  const bool ended = WaitUntil([&] { return finished.load(); });
  worker.join();
  ASSERT_TRUE(ended);
  EXPECT_TRUE(reply->answered());
  EXPECT_TRUE(boxOnGuiThread);
  EXPECT_EQ(answer.load(), platform::IDYES);
}

TEST(QtUiTest, OnGuiThreadGivesTheResultOfTheCall) {
  std::atomic<int> onGui{0};
  std::thread worker([&] { onGui = OnGuiThread([] { return QThread::currentThread() == qApp->thread() ? 7 : 1; }); });
  WaitUntil([&] { return onGui.load() != 0; });
  worker.join();
  EXPECT_EQ(onGui.load(), 7);
  EXPECT_EQ(OnGuiThread([] { return 3; }), 3);
}

}  // namespace
}  // namespace desktop
