#include "updatewindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <climits>

#include "platform/ui.h"
#include "progressdlg.h"
#include "webupdate.h"

namespace update {
namespace {

// The progress window as the update thread sees it. Changes are posted to the
// window's thread and never waited for; the abort event is read directly. The
// window outlives the thread (it goes only after the thread has finished), so
// the pointer stays good for as long as the thread holds it.
class DialogProgress final : public IProgressWindow {
 public:
  explicit DialogProgress(CProgressDlg* dlg) : m_dlg(dlg) {}

  void SetRange(std::uint32_t upper) override {
    const int top = int(std::min<std::uint32_t>(upper, INT_MAX));
    Post([top](CProgressDlg& d) { d.SetRange(top); });
  }
  void SetPos(std::uint32_t pos) override {
    const int at = int(std::min<std::uint32_t>(pos, INT_MAX));
    Post([at](CProgressDlg& d) { d.SetPos(at); });
  }
  void SetText(const QString& text) override {
    Post([text](CProgressDlg& d) {
      d.m_strText = text;
      d.OnUpdateData(true);
    });
  }
  bool IsAbortSet() const override { return m_dlg->m_hAbort.IsSet(); }

 private:
  template <typename Change>
  void Post(Change change) {
    CProgressDlg* dlg = m_dlg;
    QMetaObject::invokeMethod(
        dlg, [dlg, change] { change(*dlg); }, Qt::QueuedConnection);
  }

  CProgressDlg* m_dlg;
};

void UpdateThreadProc(CProgressDlg* dlg, platform::UserInterface& ui) {
  DialogProgress window(dlg);
  UpdateJob job(ui);
  job.window = &window;
  WebUpdate(job);
}

}  // namespace

void StartWebUpdate(QWidget* mainWindow, platform::UserInterface& ui) {
  // Owned by itself: it is deleted when Finish closes it, after the thread.
  auto* dlg = new CProgressDlg(mainWindow);
  dlg->show();

  QThread* thread = QThread::create(UpdateThreadProc, dlg, std::ref(ui));
  QObject::connect(thread, &QThread::finished, dlg, &CProgressDlg::Finish);
  QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  // A program that quits while an update runs asks it to stop and gives it a
  // moment; a thread is never killed.
  if (auto* app = QCoreApplication::instance()) {
    QPointer<QThread> running(thread);
    QObject::connect(app, &QCoreApplication::aboutToQuit, dlg, [dlg, running] {
      dlg->OnAbort();
      if (running) running->wait(QDeadlineTimer(5000));
    });
  }
  thread->start();
}

}  // namespace update
