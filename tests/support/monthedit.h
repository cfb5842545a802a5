#pragma once

#include "app/document.h"
#include "model/ctempex.h"

namespace testing_support {

// A fixture's change to the document's month: a copy edited and handed back
// whole, as a month read elsewhere is (the document is modified after it).
template <typename Edit>
void EditMonth(app::CTempex_ZUNKDoc& doc, Edit&& edit) {
  model::CTempex month = doc.Month();
  edit(month);
  doc.ReplaceMonth(month);
}

}  // namespace testing_support
