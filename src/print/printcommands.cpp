/*
 * Runs the window's print commands on one printer kept for the session. Print and PrintPreview
 * first call PreparePrinting, whose page count of 0 stops the command, then set the printer to
 * portrait and hand it to Qt's print or preview dialog, which draws the pages through PrintPages.
 * PrintSetup only changes that printer's page settings, so later jobs use them.
 */
#include "print/printcommands.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>

#include "print/printjob.h"

namespace print {

CPrintCommands::CPrintCommands(QWidget* parent)
    : m_parent(parent), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  m_printer->setPageOrientation(QPageLayout::Portrait);
}

CPrintCommands::~CPrintCommands() = default;

bool CPrintCommands::Print(IPrintDocument& doc, platform::UserInterface& ui) {
  const int pages = PreparePrinting(doc, ui);
  if (pages == 0) return false;
  // Each job starts on a portrait sheet, whatever orientation page setup left, since the month
  // sheet turns itself across it.
  m_printer->setPageOrientation(QPageLayout::Portrait);
  QPrintDialog dialog(m_printer.get(), m_parent);
  dialog.setMinMax(1, pages);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  if (dialog.exec() != QDialog::Accepted) return false;
  int first = 1, last = pages;
  // A chosen range is clamped to the job: 2 to 5 of 3 pages prints 2 to 3, and a range wholly
  // beyond it prints nothing and answers false.
  if (m_printer->printRange() == QPrinter::PageRange) {
    first = std::max(1, m_printer->fromPage());
    last = std::min(pages, m_printer->toPage());
  }
  return first <= last && PrintPages(*m_printer, doc, first, last);
}

bool CPrintCommands::PrintPreview(IPrintDocument& doc, platform::UserInterface& ui) {
  const int pages = PreparePrinting(doc, ui);
  if (pages == 0) return false;
  m_printer->setPageOrientation(QPageLayout::Portrait);
  QPrintPreviewDialog dialog(m_printer.get(), m_parent);
  // The preview may ask for the pages again, so doc is held by reference and must outlive exec.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&doc, pages](QPrinter* printer) { PrintPages(*printer, doc, pages); });
  dialog.exec();
  return true;
}

bool CPrintCommands::PrintSetup() {
  QPageSetupDialog dialog(m_printer.get(), m_parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace print
