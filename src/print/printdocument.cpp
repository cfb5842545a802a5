/*
 * Connects the print job to an application document. CDocumentPrint forwards each of its three
 * calls to the document it wraps. OpenForPrint builds a FileDocument that owns a review host, a
 * document over that host, and a CDocumentPrint over that document, then opens the file into it.
 */
#include "print/printdocument.h"

#include "app/document.h"
#include "model/reviewhost.h"

namespace print {

QString CDocumentPrint::GetPrintField(int row, app::PrintField field) { return m_doc.GetPrintField(row, field); }

void CDocumentPrint::ComputeForPrint() { m_doc.Recompute(); }

const model::CTempex& CDocumentPrint::GetMonth() const { return m_doc.Month(); }

namespace {

class FileDocument final : public IPrintDocument {
 public:
  // The members are built in the order they are declared, so m_review exists before m_doc takes it
  // and m_doc exists before m_print wraps it.
  explicit FileDocument(platform::UserInterface& ui) : m_doc(ui, m_review), m_print(m_doc) {}
  bool Open(const QString& path) { return m_doc.OnOpenDocument(path); }

  QString GetPrintField(int row, app::PrintField field) override { return m_print.GetPrintField(row, field); }
  void ComputeForPrint() override { m_print.ComputeForPrint(); }
  const model::CTempex& GetMonth() const override { return m_print.GetMonth(); }

 private:
  model::NoReviewHost m_review;  // printing never walks the days in the dialog
  app::CTempex_ZUNKDoc m_doc;
  CDocumentPrint m_print;
};

}  // namespace

std::unique_ptr<IPrintDocument> OpenForPrint(const QString& path, platform::UserInterface& ui) {
  auto doc = std::make_unique<FileDocument>(ui);
  // The document is destroyed here when the file cannot be opened.
  if (!doc->Open(path)) return nullptr;
  return doc;
}

}  // namespace print
