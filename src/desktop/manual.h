#pragma once

#include <QString>

namespace platform {
class UserInterface;
}

namespace desktop {

// The manual is the documentation the install puts in share/doc/tempex-zunk:
// the README and the pages of docs/ it links. First the copy installed beside
// the program (programFolder/../share/doc/tempex-zunk), then one in the data
// folders of the desktop (XDG_DATA_DIRS), then, for a program run from its
// build folder, the source tree's. Empty when there is none.
QString ManualFile(const QString& programFolder);

// Help > Manual: the manual in the desktop's viewer for its kind of file. A
// manual that is missing, or that no viewer takes, is told through ui.
void OpenManual(platform::UserInterface& ui);

}  // namespace desktop
