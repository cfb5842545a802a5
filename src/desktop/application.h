#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

#include "app/recovery.h"
#include "mainframe.h"
#include "qtui.h"

namespace app {
class CTempex_ZUNKDoc;
}
namespace dialogs {
class CWindowReviewHost;
}
namespace platform {
class Keyring;
}
namespace desktop {

class CMonthCheckPanel;
class CMonthView;
class PrintCommands;
struct YearModule;

// The program's application object: the one document, the main window with its
// month view, and the window's commands carried out on the document.
class CTempex_ZUNKApp final : public QObject {
  Q_OBJECT

 public:
  CTempex_ZUNKApp();
  ~CTempex_ZUNKApp() override;

  // files: what remained of the command line after the options. With a file
  // the month is read from it, otherwise the month selection asks for a new
  // month; then the window shows. False when the file cannot be opened.
  bool InitInstance(const QStringList& files);

  CMainFrame& Frame() { return *m_frame; }
  CMonthView& View() { return *m_view; }
  CMonthCheckPanel& MonthCheck() { return *m_check; }
  app::CTempex_ZUNKDoc& Document() { return *m_doc; }
  QtUi& Ui() { return m_ui; }

  // The File menu's commands, also for drops and the recent files.
  void OnFileNew();
  void OnFileHistory();
  void OnFileOpen();
  bool OpenDocumentFile(const QString& path);
  bool OnFileSave();

 private:
  void ConnectCommands();
  void OnUpdateIdleCommands(bool busy);
  void UpdateUndoCommands();
  // Runs a command; an exception it throws is told, never passed on.
  template <typename F>
  void Guarded(F&& command);
  // Offers the recovery copy of file (every copy kept, without a file); true
  // when one was brought back.
  bool OfferRecovery(const QString& file);
  // Commits the text of an open cell editor, as Enter does.
  void EndCellEdit();
  // The text of an open cell editor when it differs from the cell's; empty
  // otherwise.
  QString TypingInEditor() const;
  void OnEditUndo();
  void UpdateTitle();
  // The session's print commands; nullptr when the print module cannot be
  // loaded (the user was told).
  PrintCommands* Printing();

  // Destroyed in reverse: the window (and its view) before the document it
  // shows, the document before the services it asks.
  QtUi m_ui;
  app::RecoveryStore m_recovery;
  std::unique_ptr<platform::Keyring> m_keyring;  // the password for Preferences
  std::unique_ptr<dialogs::CWindowReviewHost> m_review;
  std::unique_ptr<app::CTempex_ZUNKDoc> m_doc;
  std::unique_ptr<CMainFrame> m_frame;
  CMonthView* m_view = nullptr;            // owned by the frame
  CMonthCheckPanel* m_check = nullptr;     // owned by the frame
  std::unique_ptr<PrintCommands> m_print;  // the session's printer
  const YearModule* m_yearModule = nullptr;
};

}  // namespace desktop
