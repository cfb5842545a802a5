#include "looks.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <array>

namespace desktop {
namespace {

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

struct Colours {
  QColor window;
  QColor button;
  QColor highlight;
  bool dark = false;
};

Colours ColoursOf(int command) {
  switch (command) {
    case 210: return {QColor(212, 208, 200), QColor(212, 208, 200), QColor(10, 36, 106)};
    case 211: return {QColor(246, 246, 246), QColor(238, 238, 238), QColor(49, 106, 197)};
    case 212: return {QColor(236, 233, 216), QColor(241, 239, 226), QColor(49, 106, 197)};
    case 213: return {QColor(221, 236, 254), QColor(196, 218, 250), QColor(255, 238, 194)};
    case 214: return {QColor(236, 233, 216), QColor(245, 244, 234), QColor(193, 210, 238)};
    case 215: return {QColor(214, 229, 245), QColor(227, 239, 255), QColor(255, 226, 144)};
    case 216: return {QColor(83, 83, 83), QColor(69, 69, 69), QColor(255, 226, 144), true};
    case 217: return {QColor(221, 226, 233), QColor(233, 236, 240), QColor(255, 226, 144)};
    default: return {QColor(206, 232, 238), QColor(224, 242, 246), QColor(255, 226, 144)};
  }
}

QPalette PaletteOf(const Colours& c) {
  const QColor text = c.dark ? QColor(240, 240, 240) : QColor(Qt::black);
  const QColor base = c.dark ? QColor(52, 52, 52) : QColor(Qt::white);
  QPalette p(c.button, c.window);
  p.setColor(QPalette::Window, c.window);
  p.setColor(QPalette::Button, c.button);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, c.window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::ToolTipBase, c.dark ? c.button : QColor(255, 255, 225));
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::Highlight, c.highlight);
  p.setColor(QPalette::HighlightedText, c.highlight.lightness() > 160 ? QColor(Qt::black) : QColor(Qt::white));
  const QColor grey = c.dark ? QColor(140, 140, 140) : QColor(128, 128, 128);
  for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    p.setColor(QPalette::Disabled, role, grey);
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
    if (QStyle* style = QStyleFactory::create(wanted)) QApplication::setStyle(style);
  }
  QApplication::setPalette(PaletteOf(ColoursOf(command)));
}

}  // namespace desktop
