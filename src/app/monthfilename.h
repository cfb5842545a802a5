#pragma once

#include <QString>

namespace app {

// A month file named on the command line. A name without a folder
// ("2024_04.tpx") is the file in the current folder when there is one there,
// else the file of that name in the PATH folder: `tempex new` and
// `tempex import` write into PATH, and the commands that read a month find it
// there again from any folder. A name with a folder ("./2024_04.tpx",
// "~/old/2024_04.tpx") is taken as it is.
struct MonthFileLookup {
  QString path;        // the file to open: the name, or PATH's file of that name
  QString pathFolder;  // the PATH folder looked in as well; empty when it was not
  bool found = false;  // path names an existing file
};

MonthFileLookup LocateMonthFile(const QString& name);

}  // namespace app
