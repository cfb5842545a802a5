#pragma once

#include <QImage>

namespace print {

class CPrintContext;
class IPrintFields;

// The three pages of a month's print job, each drawn in millimetres on one page's
// context with the texts of the document's print fields. Page 1, the month
// sheet, is a landscape page turned across the portrait sheet; pages 2 and 3 are
// portrait.
void DrawMonthSheet(CPrintContext& pc, IPrintFields& doc);  // page 1
void DrawStatement(CPrintContext& pc, IPrintFields& doc);   // page 2, absences and overtime
void DrawTripClaim(CPrintContext& pc, IPrintFields& doc);   // page 3, laboratory trips

// The statement's emblem: a one-bit picture of 219 x 242 pixels.
const QImage& Emblem();

}  // namespace print
