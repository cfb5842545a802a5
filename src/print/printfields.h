#pragma once

#include <QString>

#include "app/printfield.h"

namespace print {

// The variable texts of the three printed pages, by day row (0-based) and
// field; the empty text for a row past the month's last day or an unknown
// field. The document is the one real source; tests give their own.
class IPrintFields {
 public:
  virtual ~IPrintFields() = default;
  virtual QString GetPrintField(int row, app::PrintField field) = 0;
};

}  // namespace print
