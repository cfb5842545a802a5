#pragma once

#include <QDialog>
#include <QString>

namespace dialogs {

// "Tempex_ZUNK, Version 0.1.0.0": major, minor, patch and tweak of the build's
// version, a missing part counting 0.
QString AboutVersionText();

// "About Tempex_ZUNK": the program's icon, its version line and OK.
class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

// Shows the About box modally. Call on the GUI thread.
void ShowAbout(QWidget* parent);

}  // namespace dialogs
