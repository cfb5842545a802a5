#pragma once

#include <cstdint>
#include <span>

// Every colour the program chooses itself, in one place, with the contrast that
// text must keep against the background it sits on (WCAG 2: a ratio of at least
// 4.5 for text). The window, the year overview, the justification window and the
// month sheet paint from these tables, and the contrast test reads the same ones.
//
// Colours are 0xRRGGBB, sRGB.
namespace platform {

using Rgb = std::uint32_t;

inline constexpr double kTextContrast = 4.5;

// WCAG 2 relative luminance, 0 (black) to 1 (white).
double RelativeLuminance(Rgb colour);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double ContrastRatio(Rgb a, Rgb b);

// The palette of one application look (View > Application Look, 210-218).
struct LookPalette {
  int command;
  Rgb window, windowText;
  Rgb button, buttonText;
  Rgb base, text;  // the background of tables and fields, and their text
  Rgb highlight, highlightedText;
  Rgb disabledText;  // greyed labels; on window and on button
  Rgb toolTipBase, toolTipText;
};

std::span<const LookPalette> LookPalettes();
// The look's palette, or nullptr for a number that names no look.
const LookPalette* FindLookPalette(int command);

// Text that carries a meaning by its colour (it always says so in words too):
// negative figures, a damaged file. Each has a shade for light backgrounds and
// one for dark ones; InkOn gives the one that reads better on the background.
enum class Ink {
  Alert,  // red
};
Rgb InkOn(Ink ink, Rgb background);

// Black or white, whichever reads better on a background the user chose.
Rgb TextOn(Rgb background);

// A background that marks something, with the text that reads on it.
struct Mark {
  Rgb background;
  Rgb text;
};
// A month of the year overview whose balance carried in breaks the chain.
inline constexpr Mark kChainBreakMark{0xFFDC78, 0x000000};
// The justification window's absence still to justify: pure red.
inline constexpr Mark kAbsenceMark{0xFF0000, 0x000000};

// The month sheet: white paper with black text in every look; red and yellow
// cells keep black text; figures in red use a red dark enough for white and
// yellow paper.
inline constexpr Rgb kSheetPaper = 0xFFFFFF;
inline constexpr Rgb kSheetText = 0x000000;
inline constexpr Rgb kSheetRed = 0xFF0000;     // a cell refused or missing
inline constexpr Rgb kSheetYellow = 0xFFFF00;  // a cell to look at
inline constexpr Rgb kSheetRedText = 0xC00000;
// The sheet's selection: the current cell while the sheet has the focus.
inline constexpr Mark kSheetSelection{0x316AC5, 0xFFFFFF};
// The drop-down button of the sheet's list editors, with its black chevron.
inline constexpr Rgb kDropButtonNormal = 0xC0D3FB;
inline constexpr Rgb kDropButtonHot = 0xDDF0FE;
inline constexpr Rgb kDropButtonPressed = 0x6E8EF1;
inline constexpr Rgb kDropButtonGlyph = 0x000000;
// The grid colour before the user chooses one (strips, lines, selection
// without the focus, with TextOn for its text).
inline constexpr Rgb kDefaultGridColour = 0xECE9D8;

}  // namespace platform
