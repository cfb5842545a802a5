/*
 * Holds the nine looks and applies one to the running application. FindLook walks the table for a
 * command number. ApplyLook switches to the Qt style the entry names, and only when it differs
 * from the current one. It then sets the palette that platform::FindLookPalette gives for the same
 * number. A number missing from the table leaves style and palette untouched, and a look without a
 * palette changes only the style.
 */
#include "looks.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <array>

#include "platform/colours.h"

namespace desktop {
namespace {

// Ordered by command number, 210 to 218; the four entries marked true are the Office 2007 submenu.
// Looks() and FindLook both read this one array.
constexpr std::array kLooks = {
    Look{210, "Windows &2000", false, "Windows"},
    Look{211, "Office &XP", false, "Fusion"},
    Look{212, "&Windows XP", false, "Windows"},
    Look{213, "Office 200&3", false, "Fusion"},
    Look{214, "Visual Studio.NET 200&5", false, "Fusion"},
    Look{215, "&Blue Style", true, "Fusion"},
    Look{216, "B&lack Style", true, "Fusion"},
    Look{217, "&Silver Style", true, "Fusion"},
    Look{218, "&Aqua Style", true, "Fusion"},
};

QColor ColourOf(platform::Rgb rgb) { return QColor::fromRgb(QRgb(rgb)); }

QPalette PaletteOf(const platform::LookPalette& c) {
  // The two-colour constructor derives every role from button and window; the roles set next
  // replace what the look names, and AlternateBase takes the window colour.
  QPalette p(ColourOf(c.button), ColourOf(c.window));
  p.setColor(QPalette::Window, ColourOf(c.window));
  p.setColor(QPalette::Button, ColourOf(c.button));
  p.setColor(QPalette::Base, ColourOf(c.base));
  p.setColor(QPalette::AlternateBase, ColourOf(c.window));
  p.setColor(QPalette::WindowText, ColourOf(c.windowText));
  p.setColor(QPalette::ButtonText, ColourOf(c.buttonText));
  p.setColor(QPalette::Text, ColourOf(c.text));
  p.setColor(QPalette::ToolTipBase, ColourOf(c.toolTipBase));
  p.setColor(QPalette::ToolTipText, ColourOf(c.toolTipText));
  p.setColor(QPalette::Highlight, ColourOf(c.highlight));
  p.setColor(QPalette::HighlightedText, ColourOf(c.highlightedText));
  // Greyed, yet readable: a disabled check box still shows what it holds (the
  // justification window's server flags), drawn in the disabled text colour.
  for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    p.setColor(QPalette::Disabled, role, ColourOf(c.disabledText));
  return p;
}

}  // namespace

std::span<const Look> Looks() { return kLooks; }

const Look* FindLook(int command) {
  for (const auto& look : kLooks)
    if (look.command == command) return &look;
  return nullptr;
}

void ApplyLook(int command) {
  const Look* look = FindLook(command);
  if (!look) return;
  const QString wanted = QString::fromLatin1(look->styleName);
  // Setting the same style again would rebuild every widget's style for nothing.
  if (QApplication::style()->name().compare(wanted, Qt::CaseInsensitive) != 0) {
    // QStyleFactory::create answers null for a name it does not know; the current style then
    // stays, and the palette below is still set.
    if (QStyle* style = QStyleFactory::create(wanted)) QApplication::setStyle(style);
  }
  if (const platform::LookPalette* colours = platform::FindLookPalette(command))
    QApplication::setPalette(PaletteOf(*colours));
}

}  // namespace desktop
