#pragma once

class QWidget;

namespace platform {
class UserInterface;
}

namespace update {

// Help -> Web Update: shows the progress window centred on mainWindow and runs
// the update on a thread of its own; returns at once. Messages and the question
// for the installation folder go through ui, which must outlive the update (the
// application's service does). The window closes itself when the update is done.
void StartWebUpdate(QWidget* mainWindow, platform::UserInterface& ui);

}  // namespace update
