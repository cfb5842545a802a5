#include "progressdlg.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CProgressDlg::CProgressDlg(QWidget* mainWindow)
    : m_progress(new QProgressBar(this)), m_text(new QLabel(this)), m_abort(new QPushButton(tr("Abort"), this)) {
  setWindowTitle(tr("Copy"));
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);

  // The text has room for a long path over three lines, as the original window's
  // 146 x 33 dialog units do.
  m_text->setWordWrap(true);
  m_text->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
  m_text->setMinimumHeight(fontMetrics().lineSpacing() * 3);
  m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_text->setTextInteractionFlags(Qt::NoTextInteraction);
  m_progress->setRange(0, 100);
  m_progress->setValue(0);
  m_progress->setTextVisible(false);
  // Neither Enter nor Escape may stop an update.
  m_abort->setAutoDefault(false);
  m_abort->setDefault(false);
  connect(m_abort, &QPushButton::clicked, this, &CProgressDlg::OnAbort);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_abort);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_text);
  layout->addWidget(m_progress);
  layout->addLayout(buttons);
  setFixedSize(sizeHint());

  if (mainWindow) {
    const QRect main = mainWindow->frameGeometry();
    move(main.left() + (main.width() - width()) / 2, main.top() + (main.height() - height()) / 2);
  }
}

CProgressDlg::~CProgressDlg() = default;

void CProgressDlg::OnUpdateData(bool toControls) {
  if (toControls)
    m_text->setText(m_strText);
  else
    m_strText = m_text->text();
}

void CProgressDlg::OnAbort() { m_hAbort.Set(); }

void CProgressDlg::Finish() {
  m_finished = true;
  close();
}

void CProgressDlg::SetRange(int upper) { m_progress->setRange(0, upper); }

void CProgressDlg::SetPos(int pos) { m_progress->setValue(pos); }

void CProgressDlg::closeEvent(QCloseEvent* event) {
  if (m_finished) {
    event->accept();
    return;
  }
  // The update thread still uses the window: closing asks it to stop, and the
  // window goes when the thread is done.
  OnAbort();
  event->ignore();
}
