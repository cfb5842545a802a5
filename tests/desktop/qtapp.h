#pragma once

// Every test of the window runs inside one QApplication on the offscreen
// platform, made before the first test and ended after the last.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace desktop_test {

// Answers the next modal window of type W that comes up, from a timer on the GUI
// thread, so it works inside the window's own event loop: call it before the
// code that opens the window. The answer is given at most once, and the timer
// gives up after timeoutMs. answered() tells whether it was given.
class ModalAnswer {
 public:
  template <typename W>
  static std::shared_ptr<ModalAnswer> Next(std::function<void(W&)> answer, int timeoutMs = 20000) {
    auto state = std::make_shared<ModalAnswer>();
    state->m_timer = std::make_unique<QTimer>();
    state->m_clock.start();
    QObject::connect(state->m_timer.get(), &QTimer::timeout, state->m_timer.get(),
                     [raw = state.get(), answer = std::move(answer), timeoutMs] {
                       if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
                         raw->m_timer->stop();
                         raw->m_answered = true;
                         answer(*w);
                       } else if (raw->m_clock.elapsed() > timeoutMs) {
                         raw->m_timer->stop();
                       }
                     });
    state->m_timer->start(10);
    return state;
  }
  bool answered() const { return m_answered; }

 private:
  std::unique_ptr<QTimer> m_timer;
  QElapsedTimer m_clock;
  bool m_answered = false;
};

// Chooses path in a file dialog and accepts it. selectFile leaves the name
// field alone while the field has the focus, which it gets once the dialog is
// active: on a loaded machine that comes before the answer, and the dialog
// would be accepted with no name, forever. So the field is filled as well.
inline void ChooseFile(QFileDialog& dialog, const QString& path) {
  dialog.selectFile(path);
  if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(path);
  static_cast<QDialog&>(dialog).accept();
}

// Keeps the GUI thread's events running until done() holds or timeoutMs passed.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QTest::qWait(2);
  }
  return true;
}

}  // namespace desktop_test
