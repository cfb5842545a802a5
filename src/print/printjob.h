#pragma once

#include "print/printfields.h"

class QPainter;

class QPagedPaintDevice;

namespace model {
class CTempex;
}
namespace platform {
class UserInterface;
}

namespace print {

// What the print job needs of the document besides the fields: the month, made
// current before anything is printed.
class IPrintDocument : public IPrintFields {
 public:
  // Computes the month and refreshes the views (all but the stamp and trip
  // columns, which no print changes).
  virtual void ComputeForPrint() = 0;
  virtual const model::CTempex& GetMonth() const = 0;
};

// The preparation before the print dialog: computes the month, then asks about
// more than four missing-stamp and more than four "Diversi" justifications (the
// statement shows four of each), Yes or No with an error icon. Answers the number
// of pages, 2, or 3 when the month has a laboratory trip; 0 when an answer was No
// and nothing may be printed.
int PreparePrinting(IPrintDocument& doc, platform::UserInterface& ui);

// The pages the month's job has: 2, or 3 with a laboratory trip.
int PageCount(const model::CTempex& month);

// Draws page 1 (month sheet), 2 (statement) or 3 (trip claim) on the painter's
// current page, with a context of its own.
void PrintPage(QPainter& painter, int page, IPrintFields& doc);

// Pages first ... last on the device, from a fresh painter: a printer, the
// preview's printer or a PDF writer. False when the device cannot be painted on.
bool PrintPages(QPagedPaintDevice& device, IPrintFields& doc, int first, int last);
inline bool PrintPages(QPagedPaintDevice& device, IPrintFields& doc, int pageCount) {
  return PrintPages(device, doc, 1, pageCount);
}

}  // namespace print
