#pragma once

#include <QString>
#include <span>

// The nine application looks of the View menu. The old program switched between
// the toolkit's "visual managers"; here each look is a Qt style with a palette
// chosen to recall it:
//
//   210 Windows 2000             Windows style, classic grey
//   211 Office XP                Fusion, light grey with the XP blue selection
//   212 Windows XP               Windows style, XP beige with blue selection
//   213 Office 2003              Fusion, pale blue
//   214 Visual Studio.NET 2005   Fusion, the 2005 beige (the default)
//   215 Office 2007 Blue         Fusion, light blue
//   216 Office 2007 Black        Fusion, dark grey with light text
//   217 Office 2007 Silver       Fusion, silver
//   218 Office 2007 Aqua         Fusion, aqua
//
// The look number is what the "ApplicationLook" setting stores.
namespace desktop {

struct Look {
  int command;            // 210 ... 218
  const char* menuText;   // with its mnemonic
  bool office2007;        // listed under the "Office 2007" submenu
  const char* styleName;  // a style every Qt build carries
};

std::span<const Look> Looks();

// The look's entry, or nullptr for a number that names none.
const Look* FindLook(int command);

// Sets the application's style and palette; a number that names no look leaves
// both as they are. Must run on the GUI thread after the QApplication exists.
void ApplyLook(int command);

}  // namespace desktop
