#pragma once

#include <QString>

#include <array>

namespace model {

class CDay;

// The texts of the month sheet, shared by the grid, the printed sheet and the
// command line so that each shows a day the same way.

// "%s %02d": weekday abbreviation and day of the month, e.g. "MER 16"; the
// abbreviation is empty when the date cannot be converted.
QString SheetDayLabel(const CDay& day);

// The first six stamps placed in the six stamp columns: entries in columns 0, 2,
// 4 and exits in 1, 3, 5, leaving a gap where a partner is missing, so an exit
// alone shows under the first exit column. Stamps without STAMP_VALID or a time
// keep their position but are not shown. A lunch exit reads "P 12:30".
std::array<QString, 6> SheetStampColumns(const CDay& day);

// The trip's start and end (slot 0 times 0 and 1) on a laboratory-trip day,
// empty texts otherwise.
std::array<QString, 2> SheetTripColumns(const CDay& day);

// The flexible time, "* 01:15" when typed by the user.
QString SheetFlexText(const CDay& day);

// The lunch break, or on a trip day with a trip lunch "T 00:30".
QString SheetLunchText(const CDay& day);

// The code shown for justification slot 0-2: "F", "FA 02:00", "T +01:30", "KTB",
// ...; on a holiday that is not a Sunday the third slot shows "FE".
QString SheetGiustText(const CDay& day, int slot);

}  // namespace model
