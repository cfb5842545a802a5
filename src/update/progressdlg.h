#pragma once

#include <QDialog>
#include <QString>

#include "platform/event.h"

class QLabel;
class QProgressBar;
class QPushButton;

// The small modeless window of a program update: caption "Copy", the file being
// updated, a progress bar and "Abort".
//
// Enter and Escape do nothing. Abort, and closing the window, only set
// m_hAbort, which the update thread reads between pieces of the download; the
// window stays until the thread is done with it and calls Finish(), which closes
// and destroys it. So the update thread never meets a destroyed window.
class CProgressDlg : public QDialog {
  Q_OBJECT

 public:
  // Modeless, centred on the main window (when there is one) and shown by the
  // caller. The window has no owner object: its life follows the update thread,
  // not the main window's.
  explicit CProgressDlg(QWidget* mainWindow);
  ~CProgressDlg() override;

  // Members to controls (toControls) or back.
  void OnUpdateData(bool toControls);
  void OnAbort();
  // The update thread is done: the window closes and is deleted.
  void Finish();

  void SetRange(int upper);
  void SetPos(int pos);
  QPushButton* AbortButton() const { return m_abort; }
  QLabel* TextLabel() const { return m_text; }
  QProgressBar* ProgressBar() const { return m_progress; }

  QString m_strText;
  platform::ManualResetEvent m_hAbort;

 protected:
  void accept() override {}
  void reject() override {}
  void closeEvent(QCloseEvent* event) override;

 private:
  QProgressBar* m_progress;
  QLabel* m_text;
  QPushButton* m_abort;
  bool m_finished = false;
};
