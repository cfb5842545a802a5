#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

#include "mainframe.h"
#include "qtui.h"

namespace desktop {

// The program's application object: builds the main window and its month view
// over the one document, opens the month the command line names (or asks for a
// new one) and carries out the window's commands.
class CTempex_ZUNKApp final : public QObject {
  Q_OBJECT

 public:
  CTempex_ZUNKApp();
  ~CTempex_ZUNKApp() override;

  // files: what remained of the command line after the options; the first one
  // is opened. Answers false when the program cannot start.
  bool InitInstance(const QStringList& files);

  CMainFrame& Frame() { return *m_frame; }
  QtUi& Ui() { return m_ui; }

 private:
  void ConnectCommands();
  void OnAppAbout();

  QtUi m_ui;
  std::unique_ptr<CMainFrame> m_frame;
};

}  // namespace desktop
