#include "application.h"

#include <QAction>
#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <exception>

#include "app/document.h"
#include "commands.h"
#include "dialogs/about.h"
#include "dialogs/giustifwindow.h"
#include "dialogs/historydlg.h"
#include "dialogs/preferences.h"
#include "grid/grideditors.h"
#include "manual.h"
#include "modules.h"
#include "monthcheckpanel.h"
#include "monthview.h"
#include "platform/keyring.h"
#include "platform/settings.h"
#include "update/updatewindow.h"

namespace desktop {
namespace {

// Greyed while an import runs: everything that would change the month, the
// file or the settings under the worker's feet. Cut and Paste write a cell, and
// a cell written goes to the month.
constexpr int kIdleCommands[] = {ID_FILE_NEW,           ID_FILE_OPEN,          ID_FILE_SAVE,          ID_FILE_SAVE_AS,
                                 ID_FILE_PRINT_SETUP,   ID_FILE_PRINT,         ID_FILE_PRINT_PREVIEW, ID_FILE_MRU_FILE1,
                                 ID_FILE_MRU_FILE1 + 1, ID_FILE_MRU_FILE1 + 2, ID_FILE_MRU_FILE1 + 3, ID_IMPORT_HTML,
                                 ID_IMPORT_WEB,         ID_PREFERENCES,        ID_EDIT_CUT,           ID_EDIT_PASTE,
                                 ID_FILE_HISTORY};

}  // namespace

CTempex_ZUNKApp::CTempex_ZUNKApp() : m_keyring(platform::DesktopKeyring()) {
  m_frame = std::make_unique<CMainFrame>();
  m_ui.SetOwner(m_frame.get());
  m_ui.SetProgressSink(
      [frame = m_frame.get()](std::int64_t done, std::int64_t total) { frame->ShowProgress(done, total); });
  m_review = std::make_unique<dialogs::CWindowReviewHost>(m_ui, m_frame.get());
  m_doc = std::make_unique<app::CTempex_ZUNKDoc>(m_ui, *m_review);
  m_doc->KeepRecentFiles(true);
  // The worker's view refreshes and renames run on the GUI thread while it waits.
  m_doc->SetUserThreadRunner([](const std::function<void()>& work) { OnGuiThread(work); });

  m_view = new CMonthView(*m_doc, m_frame.get());
  m_frame->setCentralWidget(m_view);
  m_view->SetGridColor(m_frame->GridColor());
  m_view->SetContextActions(
      {m_frame->Command(ID_EDIT_CUT), m_frame->Command(ID_EDIT_COPY), m_frame->Command(ID_EDIT_PASTE)});
  m_check = new CMonthCheckPanel(*m_doc, *m_view, m_frame.get());
  m_frame->AddPanel(m_check, m_check->StatusPane());
  ConnectCommands();
  UpdateTitle();
}

CTempex_ZUNKApp::~CTempex_ZUNKApp() {
  // A worker still running asks through the window and writes to the view:
  // it ends before either goes.
  if (m_doc) m_doc->StopWorker();
  // The view answers the document's signals, and the printer's dialogs belong
  // to the window: they go first.
  m_print.reset();
  m_frame.reset();
}

void CTempex_ZUNKApp::OnFileHistory() {
  const QString path = m_doc->GetPathName();
  if (path.isEmpty()) {
    m_ui.MessageBox(tr("The month has no file yet, so it has no history."), platform::MsgIcon::Information);
    return;
  }
  dialogs::CHistoryDlg dialog(app::HistoryKeyPath(path), app::HistoryEntries(path), m_frame.get());
  if (dialog.exec() != QDialog::Accepted || dialog.ChosenId().isEmpty()) return;
  m_doc->RestoreVersion(dialog.ChosenId());
}

void CTempex_ZUNKApp::ConnectCommands() {
  CMainFrame& f = *m_frame;
  // No exception of a command may reach the event loop: it is told in words
  // and the program goes on. A command takes the text of an open cell editor
  // first, as Enter would, so that Save saves it and Undo undoes it; only the
  // editor's own commands and stopping an import leave the editor open.
  auto on = [this, &f](int id, auto handler) {
    connect(f.Command(id), &QAction::triggered, this, [this, handler] {
      Guarded([this, &handler] {
        EndCellEdit();
        handler();
      });
    });
  };
  auto onOpenEditor = [this, &f](int id, auto handler) {
    connect(f.Command(id), &QAction::triggered, this, [this, handler] { Guarded(handler); });
  };
  on(ID_FILE_NEW, [this] { OnFileNew(); });
  on(ID_FILE_OPEN, [this] { OnFileOpen(); });
  on(ID_FILE_SAVE, [this] { OnFileSave(); });
  on(ID_FILE_SAVE_AS, [this] { m_doc->DoSaveAs(); });
  on(ID_FILE_HISTORY, [this] { OnFileHistory(); });
  onOpenEditor(ID_EDIT_UNDO, [this] { OnEditUndo(); });
  on(ID_EDIT_REDO, [this] { m_doc->Redo(); });
  onOpenEditor(ID_CANCEL_WORK, [this] { m_doc->CancelWorker(); });
  on(ID_IMPORT_HTML, [this] { m_doc->OnImportHtml(); });
  on(ID_IMPORT_WEB, [this] { m_doc->OnImportWeb(); });
  on(ID_PREFERENCES, [this] { dialogs::RunPreferences(m_frame.get(), m_ui, *m_keyring); });
  on(ID_WEB_UPDATE, [this] { update::StartWebUpdate(m_frame.get(), m_ui); });
  on(ID_APP_ABOUT, [this] { dialogs::ShowAbout(m_frame.get()); });
  on(ID_HELP, [this] { OpenManual(m_ui); });
  on(ID_FILE_PRINT, [this] {
    if (PrintCommands* printing = Printing(); printing && m_check->GoOn(app::CloseStep::Print, m_ui))
      printing->Print(m_ui);
  });
  on(ID_FILE_PRINT_PREVIEW, [this] {
    if (PrintCommands* printing = Printing(); printing && m_check->GoOn(app::CloseStep::Print, m_ui))
      printing->PrintPreview(m_ui);
  });
  on(ID_FILE_PRINT_SETUP, [this] {
    if (PrintCommands* printing = Printing()) printing->PrintSetup();
  });
  onOpenEditor(ID_EDIT_CUT, [this] { m_view->Cut(); });
  onOpenEditor(ID_EDIT_COPY, [this] { m_view->Copy(); });
  onOpenEditor(ID_EDIT_PASTE, [this] { m_view->Paste(); });

  connect(&f, &CMainFrame::recentFileChosen, this, [this](const QString& path) {
    Guarded([this, path] {
      EndCellEdit();
      if (!m_doc->SaveModified()) return;
      if (!m_doc->OnOpenDocument(path)) m_frame->RemoveFromRecentFileList(path);
    });
  });
  connect(&f, &CMainFrame::filesDropped, this, [this](const QStringList& paths) {
    if (!m_doc->IsWorkerRunning()) Guarded([this, paths] {
      EndCellEdit();
      OpenDocumentFile(paths.front());
    });
  });
  connect(&f, &CMainFrame::gridColorChanged, m_view, [this](const QColor& colour) {
    m_view->SetGridColor(colour);
    m_view->viewport()->update();
  });
  f.SetWorkerGuard([this] {
    if (!m_doc->IsWorkerRunning()) return true;
    if (m_ui.MessageBox(tr("An import is still running. Stop it and close the window?"), platform::MsgIcon::Question,
                        platform::MsgButtons::YesNo, platform::IDNO) != platform::IDYES)
      return false;
    m_doc->StopWorker();
    return true;
  });
  f.SetCloseGuard([this] {
    EndCellEdit();
    return m_doc->SaveModified();
  });

  connect(m_doc.get(), &app::CTempex_ZUNKDoc::busyChanged, this, &CTempex_ZUNKApp::OnUpdateIdleCommands);
  connect(m_doc.get(), &app::CTempex_ZUNKDoc::pathNameChanged, this, [this] {
    m_frame->ReloadRecentFiles();
    UpdateTitle();
  });
  connect(m_doc.get(), &app::CTempex_ZUNKDoc::recentFilesChanged, m_frame.get(), &CMainFrame::ReloadRecentFiles);
  connect(m_doc.get(), &app::CTempex_ZUNKDoc::modifiedChanged, this, &CTempex_ZUNKApp::UpdateTitle);
  connect(m_doc.get(), &app::CTempex_ZUNKDoc::historyChanged, this, &CTempex_ZUNKApp::UpdateUndoCommands);
  connect(&f, &CMainFrame::editMenuAboutToShow, this, &CTempex_ZUNKApp::UpdateUndoCommands);
  connect(m_doc.get(), &app::CTempex_ZUNKDoc::statusMessage, this,
          [this](const QString& text) { m_frame->statusBar()->showMessage(text); });

  connect(&f, &CMainFrame::yearOverviewChosen, this, [this] {
    if (!m_yearModule) m_yearModule = LoadYearModule(m_ui);
    if (!m_yearModule) return;
    const int open = m_doc->Month().GetYear();
    // A month chosen there opens the way a recent file does.
    m_yearModule->open(platform::GetSetting(platform::StringSetting::PATH),
                       open > 0 ? open : QDate::currentDate().year(), *m_doc, m_ui, m_frame.get(),
                       [frame = m_frame.get()](const QString& path) { Q_EMIT frame->recentFileChosen(path); });
  });
}

// Made at the first print command, from the print module: a printer costs the
// start of the program a visit to the print system, and Qt Print Support its
// loading.
PrintCommands* CTempex_ZUNKApp::Printing() {
  if (!m_print) {
    if (const PrintModule* module = LoadPrintModule(m_ui)) m_print = module->makeCommands(*m_doc, m_frame.get());
  }
  return m_print.get();
}

void CTempex_ZUNKApp::OnUpdateIdleCommands(bool busy) {
  for (int id : kIdleCommands) m_frame->Command(id)->setEnabled(!busy);
  m_frame->ShowCancel(busy);
  UpdateUndoCommands();
  // A word the work left (a mail sent, an import stopped) stays until the next.
  if (busy)
    m_frame->statusBar()->showMessage(tr("Importing... (Escape stops)"));
  else if (m_frame->statusBar()->currentMessage() == tr("Importing... (Escape stops)"))
    m_frame->statusBar()->showMessage(tr("Ready"));
}

void CTempex_ZUNKApp::UpdateUndoCommands() {
  QAction* undo = m_frame->Command(ID_EDIT_UNDO);
  QAction* redo = m_frame->Command(ID_EDIT_REDO);
  // Text typed into an open editor is a step about to be made: Undo takes it
  // back, and nothing undone before it can be redone once it is made.
  if (const QString typing = TypingInEditor(); !typing.isEmpty()) {
    undo->setEnabled(true);
    undo->setText(tr("&Undo %1").arg(m_doc->TypingLabel(m_view->CurrentRow(), m_view->CurrentColumn(), typing)));
    redo->setEnabled(false);
    redo->setText(tr("&Redo"));
    return;
  }
  undo->setEnabled(m_doc->CanUndo());
  redo->setEnabled(m_doc->CanRedo());
  undo->setText(m_doc->CanUndo() ? tr("&Undo %1").arg(m_doc->UndoLabel()) : tr("&Undo"));
  redo->setText(m_doc->CanRedo() ? tr("&Redo %1").arg(m_doc->RedoLabel()) : tr("&Redo"));
}

template <typename F>
void CTempex_ZUNKApp::Guarded(F&& command) {
  try {
    command();
  } catch (const std::exception& e) {
    m_ui.MessageBox(tr("The command stopped: %1").arg(QString::fromUtf8(e.what())), platform::MsgIcon::Error);
  }
}

void CTempex_ZUNKApp::EndCellEdit() {
  if (m_view->IsEditing()) m_view->EndEdit();
}

QString CTempex_ZUNKApp::TypingInEditor() const {
  if (!m_view->IsEditing() || m_doc->IsWorkerRunning()) return {};
  const QString typed = m_view->Editor()->text();
  return typed == m_view->GetCellText(m_view->CurrentRow(), m_view->CurrentColumn()) ? QString() : typed;
}

// What is typed into an open editor is the step to undo, the one the menu
// names: it is taken and undone, and nothing before it.
void CTempex_ZUNKApp::OnEditUndo() {
  if (TypingInEditor().isEmpty()) {
    EndCellEdit();
    m_doc->Undo();
    return;
  }
  bool recorded = false;
  const QMetaObject::Connection watch =
      connect(m_doc.get(), &app::CTempex_ZUNKDoc::historyChanged, this, [&recorded] { recorded = true; });
  EndCellEdit();
  disconnect(watch);
  if (recorded) m_doc->Undo();
}

void CTempex_ZUNKApp::UpdateTitle() {
  m_frame->setWindowTitle(QStringLiteral("%1%2 - Tempex_ZUNK").arg(m_doc->GetTitle(), m_doc->IsModified() ? "*" : ""));
}

void CTempex_ZUNKApp::OnFileNew() {
  if (!m_doc->SaveModified()) return;
  m_doc->OnNewDocument();
}

void CTempex_ZUNKApp::OnFileOpen() {
  const QString start = m_doc->GetPathName().isEmpty() ? QString() : QFileInfo(m_doc->GetPathName()).absolutePath();
  const QString path = m_ui.AskOpenFileName(tr("Open"), tr("Month files (*.tpx);;All files (*)"), "tpx", start);
  if (!path.isEmpty()) OpenDocumentFile(path);
}

bool CTempex_ZUNKApp::OpenDocumentFile(const QString& path) {
  if (!m_doc->SaveModified()) return false;
  return m_doc->OnOpenDocument(path);
}

bool CTempex_ZUNKApp::OnFileSave() { return m_doc->DoSave(); }

bool CTempex_ZUNKApp::InitInstance(const QStringList& files) {
  m_frame->RestoreWindowState();
  m_doc->EnableRecovery(&m_recovery);
  if (!files.isEmpty()) {
    if (OfferRecovery(files.front())) {
      m_frame->show();
      return true;
    }
    if (!m_doc->OnOpenDocument(files.front())) return false;
  } else if (!OfferRecovery(QString()) && !m_doc->OnNewDocument()) {
    // Cancelled at the start: the month the question proposed, unsaved.
    const QDate today = QDate::currentDate();
    const QDate proposed = QDate(today.year(), today.month(), 1).addMonths(-1);
    m_doc->NewMonth(proposed.year(), proposed.month());
  }
  m_frame->show();
  return true;
}

bool CTempex_ZUNKApp::OfferRecovery(const QString& file) {
  std::vector<app::RecoveryStore::Copy> copies;
  if (file.isEmpty()) {
    copies = m_recovery.All();
  } else if (const auto copy = m_recovery.Find(file)) {
    // A copy older than its file was overtaken by a save elsewhere.
    const QFileInfo onDisk(file);
    if (!onDisk.exists() || copy->time > onDisk.lastModified()) copies.push_back(*copy);
  }
  for (const app::RecoveryStore::Copy& copy : copies) {
    const QString name = copy.monthFile.isEmpty() ? tr("a new month") : QFileInfo(copy.monthFile).fileName();
    const int answer = m_ui.MessageBox(
        tr("Recover the unsaved changes to %1 from %2?").arg(name, QLocale().toString(copy.time, QLocale::ShortFormat)),
        platform::MsgIcon::Question, platform::MsgButtons::YesNo, platform::IDYES);
    if (answer == platform::IDYES) {
      if (m_doc->Recover(copy)) return true;
    } else {
      m_recovery.Remove(copy.monthFile);
    }
  }
  return false;
}

}  // namespace desktop
