#pragma once

namespace app {
class SheetLayout;
}
namespace grid {
class CGrid;
}

namespace desktop {

// Lays the grid out as the sheet describes it: its rows and columns, column
// widths, the gaps the cursor keys skip, spans, fixed texts, alignments and
// editors. Whatever the grid held
// before is gone; the cells the month feeds stay empty until a refill.
void ApplySheetLayout(grid::CGrid& grid, const app::SheetLayout& layout);

}  // namespace desktop
