/*
 * Runs a print job. PreparePrinting computes the month, asks about overflowing lists, and answers
 * the page count. PrintPages opens one painter on the device and hands each page to PrintPage.
 * PrintPage gives every page a new CPrintContext and picks the form by page number, so fonts and
 * pens never carry over from one page to the next.
 */
#include "print/printjob.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include "app/monthcheck.h"
#include "model/cday.h"
#include "model/ctempex.h"
#include "platform/ui.h"
#include "print/forms.h"
#include "print/printcontext.h"

namespace print {
namespace {

bool Continue(platform::UserInterface& ui, const QString& question) {
  // Any answer but No counts as going on.
  return ui.MessageBox(question, platform::MsgIcon::Error, platform::MsgButtons::YesNo) != platform::IDNO;
}

}  // namespace

// Any laboratory trip day adds the trip claim as page 3.
int PageCount(const model::CTempex& month) { return month.m_nGiustDays[model::GIUST_TRASFERTA_LAB] > 0 ? 3 : 2; }

int PreparePrinting(IPrintDocument& doc, platform::UserInterface& ui) {
  doc.ComputeForPrint();
  const model::CTempex& month = doc.GetMonth();
  if (app::TooManyMissingStamps(month) &&
      !Continue(ui, QStringLiteral("Troppe timmbrature mancanti\nquelle in eccesso non compariranno sulla "
                                   "distinta\ncontinuare la stampa?")))
    return 0;
  if (app::TooManyDiversi(month) &&
      !Continue(ui, QStringLiteral("Troppi giustificativi DIVERSI\nper quelli in eccesso non\ncomparirà la "
                                   "motivzione sulla distinta\ncontinuare la stampa?")))
    return 0;
  return PageCount(month);
}

void PrintPage(QPainter& painter, int page, IPrintFields& doc) {
  // Destroying the context at the end of the page puts the painter's state back.
  CPrintContext pc(painter);
  switch (page) {
    case 1: DrawMonthSheet(pc, doc); break;
    case 2: DrawStatement(pc, doc); break;
    case 3: DrawTripClaim(pc, doc); break;
    // Numbers outside 1 to 3 leave the page blank.
    default: break;
  }
}

bool PrintPages(QPagedPaintDevice& device, IPrintFields& doc, int first, int last) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  for (int page = first; page <= last; ++page) {
    // The first page uses the page that begin() opened, so newPage is called only between pages.
    // If it fails, the later pages are not drawn.
    if (page > first && !device.newPage()) return false;
    PrintPage(painter, page, doc);
  }
  return painter.end();
}

}  // namespace print
