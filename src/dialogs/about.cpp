/*
 * Builds the About box as one row: the program's icon, a selectable version line and an OK button,
 * with the button's width, the gap before it and the box's minimum size given in dialog units from
 * the box's own font, so the box grows with that font. ShowAbout runs it modally on the stack.
 */
#include "dialogs/about.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "dialogs/dlulayout.h"

namespace dialogs {

QString AboutVersionText() {
  // The four parts go into %1 to %4 in this order; a translation of the text may place them
  // differently.
  return CAboutDlg::tr("Tempex_ZUNK, Version %1.%2.%3.%4")
      .arg(TEMPEX_VERSION_MAJOR)
      .arg(TEMPEX_VERSION_MINOR)
      .arg(TEMPEX_VERSION_PATCH)
      .arg(TEMPEX_VERSION_TWEAK);
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("About Tempex_ZUNK"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  // The program's own icon once the application has one, the desktop's
  // computer icon before.
  QIcon icon = QApplication::windowIcon();
  if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_ComputerIcon);
  // The icon is drawn at the style's message-box icon size, the same size other message boxes use.
  const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);

  auto* layout = new QHBoxLayout(this);
  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("icon"));
  picture->setPixmap(icon.pixmap(side, side));
  picture->setAlignment(Qt::AlignTop);
  layout->addWidget(picture);

  auto* version = new QLabel(AboutVersionText(), this);
  version->setObjectName(QStringLiteral("version"));
  version->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(version, 1, Qt::AlignTop);

  auto* ok = new QPushButton(tr("OK"), this);
  ok->setObjectName(QStringLiteral("ok"));
  ok->setDefault(true);
  // Pixels per dialog unit; with an average character width of 6 px a unit is 1.5 px across, so OK
  // is at least 75 px wide and the gap before it 15 px.
  const QSizeF unit = CDluLayout::PixelsPerUnit(this);
  ok->setMinimumWidth(static_cast<int>(50 * unit.width()));
  layout->addSpacing(static_cast<int>(10 * unit.width()));
  layout->addWidget(ok, 0, Qt::AlignTop);
  // The desktop's usual About box size, so the box does not shrink to one line.
  setMinimumSize(static_cast<int>(170 * unit.width()), static_cast<int>(62 * unit.height()));
  connect(ok, &QPushButton::clicked, this, &CAboutDlg::accept);
}

void ShowAbout(QWidget* parent) {
  // exec blocks until the box is closed; its result is not used.
  CAboutDlg dlg(parent);
  dlg.exec();
}

}  // namespace dialogs
