#pragma once

#include <QString>

#include <memory>

#include "print/printjob.h"

namespace app {
class CTempex_ZUNKDoc;
}
namespace platform {
class UserInterface;
}

namespace print {

// The document as the print job sees it: its print fields, its month, and
// Compute followed by a refresh of the views that leaves the typed stamp and trip
// cells alone. The window wraps its document in one of these for the Print and
// Print Preview commands.
class CDocumentPrint final : public IPrintDocument {
 public:
  explicit CDocumentPrint(app::CTempex_ZUNKDoc& doc) : m_doc(doc) {}
  QString GetPrintField(int row, app::PrintField field) override;
  void ComputeForPrint() override;
  const model::CTempex& GetMonth() const override;

 private:
  app::CTempex_ZUNKDoc& m_doc;
};

// A month file opened in a document of its own, for printing without a window.
// Null when the file cannot be read: the user was told why through ui, which
// must outlive the answer.
std::unique_ptr<IPrintDocument> OpenForPrint(const QString& path, platform::UserInterface& ui);

}  // namespace print
