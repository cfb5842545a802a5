// The print module: the window's print commands on Qt Print Support, loaded at
// the first Print, Print Preview or Print Setup.

#include "modules.h"
#include "print/printcommands.h"
#include "print/printdocument.h"

namespace desktop {
namespace {

class DocumentPrintCommands final : public PrintCommands {
 public:
  DocumentPrintCommands(app::CTempex_ZUNKDoc& doc, QWidget* parent) : m_document(doc), m_commands(parent) {}
  bool Print(platform::UserInterface& ui) override { return m_commands.Print(m_document, ui); }
  bool PrintPreview(platform::UserInterface& ui) override { return m_commands.PrintPreview(m_document, ui); }
  bool PrintSetup() override { return m_commands.PrintSetup(); }

 private:
  print::CDocumentPrint m_document;
  print::CPrintCommands m_commands;
};

std::unique_ptr<PrintCommands> MakeCommands(app::CTempex_ZUNKDoc& doc, QWidget* parent) {
  return std::make_unique<DocumentPrintCommands>(doc, parent);
}

constexpr PrintModule kModule{TEMPEX_VERSION, &MakeCommands};

}  // namespace
}  // namespace desktop

extern "C" Q_DECL_EXPORT const desktop::PrintModule* tempex_print_module() { return &desktop::kModule; }
