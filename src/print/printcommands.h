#pragma once

#include <memory>

class QPrinter;
class QWidget;

namespace platform {
class UserInterface;
}

namespace print {

class IPrintDocument;

// The window's Print, Print Preview and Print Setup commands. One object per
// main window keeps the printer and its settings for the session, so a page
// setup chosen once holds for every later print and preview.
class CPrintCommands {
 public:
  // parent: the window the dialogs belong to.
  explicit CPrintCommands(QWidget* parent);
  ~CPrintCommands();
  CPrintCommands(const CPrintCommands&) = delete;
  CPrintCommands& operator=(const CPrintCommands&) = delete;

  // The print hooks (compute, the two questions), then the print dialog with the
  // job's 2 or 3 pages, then the pages chosen. False when a question or the
  // dialog was answered No/Cancel, or the printer failed.
  bool Print(IPrintDocument& doc, platform::UserInterface& ui);
  // The same hooks, then the job in the preview window (which can print it).
  bool PrintPreview(IPrintDocument& doc, platform::UserInterface& ui);
  // The page setup dialog on the session's printer; false when cancelled.
  bool PrintSetup();

  QPrinter& Printer() { return *m_printer; }

 private:
  QWidget* m_parent;
  std::unique_ptr<QPrinter> m_printer;
};

}  // namespace print
