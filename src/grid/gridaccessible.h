#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace grid {

// The factory Qt's accessibility asks for a grid's interface: the grid as a
// table of cells (Qt's table and table-cell interfaces) over its main table,
// so that a screen reader can read the sheet cell by cell with its headers.
// Headers are the frozen panes: a cell's column headers are the cells above it
// in the frozen rows, its row headers the cells left of it in the frozen
// columns, each only when it has text.
QAccessibleInterface* GridAccessibleFactory(const QString& className, QObject* object);

}  // namespace grid
