#pragma once

// The parts of the window that need libraries its first month does not: the
// print commands (Qt Print Support) and the year overview (Qt Charts, Qt SVG).
// Each is a module of its own, a shared object loaded when the user first asks
// for it, so the start opens, relocates and initialises none of those libraries.
//
// A module holds only its own code: what it uses of the layers below the desktop
// it takes from the program, which holds all of it and exports it, so the
// process has one copy of each class, its meta-object and its signals.

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace app {
class CTempex_ZUNKDoc;
}
namespace platform {
class UserInterface;
}

namespace desktop {

// The File menu's Print, Print Preview and Print Setup on one document, with
// one printer for the session (a page setup chosen once holds for later prints).
class PrintCommands {
 public:
  virtual ~PrintCommands() = default;
  // False when a question or the dialog was answered No/Cancel, or the printer
  // failed.
  virtual bool Print(platform::UserInterface& ui) = 0;
  virtual bool PrintPreview(platform::UserInterface& ui) = 0;
  virtual bool PrintSetup() = 0;
};

struct PrintModule {
  const char* version;  // the program's, or the module is refused
  // parent: the window the dialogs belong to.
  std::unique_ptr<PrintCommands> (*makeCommands)(app::CTempex_ZUNKDoc& doc, QWidget* parent);
};

struct YearModule {
  const char* version;
  // Shows the year overview of the month files in folder, doc's month drawn
  // beside the year; the window deletes itself when closed. chosen is called
  // with the file of a month row the user double-clicks.
  void (*open)(const QString& folder, int year, app::CTempex_ZUNKDoc& doc, platform::UserInterface& ui, QWidget* parent,
               const std::function<void(const QString&)>& chosen);
};

// The module, loaded on the first call and kept for the life of the process;
// nullptr when it cannot be found or loaded, the user told why through ui.
// Looked for beside the program (the build tree), in the program's module
// folder of the installation, then in Qt's library paths.
const PrintModule* LoadPrintModule(platform::UserInterface& ui);
const YearModule* LoadYearModule(platform::UserInterface& ui);

// The modules' file names.
inline constexpr char kPrintModuleFile[] = "libtempex_zunk_print.so";
inline constexpr char kYearModuleFile[] = "libtempex_zunk_year.so";

}  // namespace desktop
