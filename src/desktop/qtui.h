#pragma once

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>

#include "platform/ui.h"

namespace desktop {

// Runs f on the GUI thread and gives back its result. From a worker the call is
// queued to the GUI thread and the worker waits until f has run, as a sent window
// message waits for its handler; on the GUI thread f runs at once. The GUI thread
// must not itself be waiting for the calling worker.
template <typename F>
auto OnGuiThread(F&& f) -> std::invoke_result_t<F&> {
  using R = std::invoke_result_t<F&>;
  if (QThread::currentThread() == QCoreApplication::instance()->thread()) return f();
  if constexpr (std::is_void_v<R>) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&f] { f(); }, Qt::BlockingQueuedConnection);
  } else {
    std::optional<R> result;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&f, &result] { result.emplace(f()); }, Qt::BlockingQueuedConnection);
    return std::move(*result);
  }
}

// The window's user-interface service: every question the document and its
// workers ask shows as a modal window over the main window, on the GUI thread,
// whichever thread asks.
class QtUi final : public platform::UserInterface {
 public:
  // Receives Progress calls on the GUI thread; done and total -1 end the display.
  using ProgressSink = std::function<void(std::int64_t done, std::int64_t total)>;

  explicit QtUi(QWidget* owner = nullptr) : m_owner(owner) {}
  void SetOwner(QWidget* owner) { m_owner = owner; }
  void SetProgressSink(ProgressSink sink) { m_progress = std::move(sink); }

 protected:
  int ShowMessageBox(const QString& text, platform::MsgIcon icon, platform::MsgButtons buttons,
                     int defaultAnswer) override;
  std::optional<QDate> ShowMonthQuestion(const QDate& proposed) override;
  QString ShowFileQuestion(FileQuestion kind, const QString& title, const QString& filter, const QString& defaultSuffix,
                           const QString& initial) override;
  QString ShowFolderQuestion(const QString& title, const QString& initial, const QString& requiredFile) override;
  void ShowProgress(std::int64_t done, std::int64_t total) override;
  int ShowChoice(const QString& text, platform::MsgIcon icon, const QStringList& buttons, int defaultIndex,
                 int escapeIndex) override;
  std::optional<std::vector<bool>> ShowConflicts(const QString& title,
                                                 const std::vector<platform::ConflictQuestion>& conflicts) override;

 private:
  QWidget* Owner() const { return m_owner.data(); }

  QPointer<QWidget> m_owner;
  ProgressSink m_progress;
};

}  // namespace desktop
