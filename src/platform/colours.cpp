/*
 * Holds the program's fixed colour tables and the WCAG 2 contrast arithmetic. InkOn and TextOn
 * each compare two candidate colours by ContrastRatio against a background and return the higher.
 * Lookups scan the small arrays in order.
 */
#include "colours.h"

#include <array>
#include <cmath>

namespace platform {
namespace {

// The looks recall the old program's visual managers. Text is black on the
// light ones and near white on "Office 2007 Black"; each highlight carries the
// text that reads on it.
// clang-format off
constexpr std::array kLooks = {
    //               window    text      button    text      base      text      highlight text      disabled  tip       tip text
    LookPalette{210, 0xD4D0C8, 0x000000, 0xD4D0C8, 0x000000, 0xFFFFFF, 0x000000, 0x0A246A, 0xFFFFFF, 0x595959, 0xFFFFE1, 0x000000},
    LookPalette{211, 0xF6F6F6, 0x000000, 0xEEEEEE, 0x000000, 0xFFFFFF, 0x000000, 0x316AC5, 0xFFFFFF, 0x595959, 0xFFFFE1, 0x000000},
    LookPalette{212, 0xECE9D8, 0x000000, 0xF1EFE2, 0x000000, 0xFFFFFF, 0x000000, 0x316AC5, 0xFFFFFF, 0x595959, 0xFFFFE1, 0x000000},
    LookPalette{213, 0xDDECFE, 0x000000, 0xC4DAFA, 0x000000, 0xFFFFFF, 0x000000, 0xFFEEC2, 0x000000, 0x595959, 0xFFFFE1, 0x000000},
    LookPalette{214, 0xECE9D8, 0x000000, 0xF5F4EA, 0x000000, 0xFFFFFF, 0x000000, 0xC1D2EE, 0x000000, 0x595959, 0xFFFFE1, 0x000000},
    LookPalette{215, 0xD6E5F5, 0x000000, 0xE3EFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFFE290, 0x000000, 0x595959, 0xFFFFE1, 0x000000},
    LookPalette{216, 0x535353, 0xF0F0F0, 0x454545, 0xF0F0F0, 0x343434, 0xF0F0F0, 0xFFE290, 0x000000, 0xC8C8C8, 0x454545, 0xF0F0F0},
    LookPalette{217, 0xDDE2E9, 0x000000, 0xE9ECF0, 0x000000, 0xFFFFFF, 0x000000, 0xFFE290, 0x000000, 0x595959, 0xFFFFE1, 0x000000},
    LookPalette{218, 0xCEE8EE, 0x000000, 0xE0F2F6, 0x000000, 0xFFFFFF, 0x000000, 0xFFE290, 0x000000, 0x595959, 0xFFFFE1, 0x000000},
};
// clang-format on

struct InkShades {
  Ink ink;
  // InkOn compares both shades against the background rather than testing how light the background
  // is.
  Rgb onLight;
  Rgb onDark;
};

// An ink missing from this table makes InkOn answer black.
constexpr std::array kInks = {
    InkShades{Ink::Alert, 0xC00000, 0xFF8080},
};

double Linear(unsigned channel) {
  const double c = channel / 255.0;
  // Converts an sRGB channel to linear light, for example 128 → 0.502 → about 0.216.
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double RelativeLuminance(Rgb colour) {
  // The weights sum to 1, so white gives 1, black 0, and 0x808080 about 0.216.
  return 0.2126 * Linear((colour >> 16) & 0xFF) + 0.7152 * Linear((colour >> 8) & 0xFF) +
         0.0722 * Linear(colour & 0xFF);
}

double ContrastRatio(Rgb a, Rgb b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  // The lighter colour always goes on top, so the result is at least 1 in either argument order.
  return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

std::span<const LookPalette> LookPalettes() { return kLooks; }

const LookPalette* FindLookPalette(int command) {
  for (const LookPalette& p : kLooks)
    if (p.command == command) return &p;
  return nullptr;
}

Rgb InkOn(Ink ink, Rgb background) {
  for (const InkShades& s : kInks)
    if (s.ink == ink)
      return ContrastRatio(s.onLight, background) >= ContrastRatio(s.onDark, background) ? s.onLight : s.onDark;
  return 0x000000;
}

Rgb TextOn(Rgb background) {
  // For 0x808080, black gives 0.266/0.05 ≈ 5.3 and white gives 1.05/0.266 ≈ 3.9, so black is
  // chosen; a tie also gives black.
  return ContrastRatio(0x000000, background) >= ContrastRatio(0xFFFFFF, background) ? 0x000000 : 0xFFFFFF;
}

}  // namespace platform
