// The contrast arithmetic of the colour table, against worked WCAG figures.

#include <gtest/gtest.h>

#include "platform/colours.h"

namespace {

using platform::ContrastRatio;
using platform::Rgb;

TEST(colours_test, contrast_ratio_follows_wcag) {
  struct Case {
    Rgb a, b;
    double ratio;
  };
  // Black on white is 21:1, a colour on itself 1:1; pure red on white is the
  // 4.0 that makes it too light for text; the order of the two does not matter.
  for (const Case c : {Case{0x000000, 0xFFFFFF, 21.0}, Case{0x777777, 0x777777, 1.0}, Case{0xFF0000, 0xFFFFFF, 4.0},
                       Case{0xFFFFFF, 0xFF0000, 4.0}, Case{0x767676, 0xFFFFFF, 4.54}}) {
    EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01) << std::hex << c.a << " on " << c.b;
  }
}

TEST(colours_test, inks_and_text_take_the_shade_that_reads_on_the_background) {
  for (Rgb background : {0xFFFFFFu, 0xFFFF00u, 0xECE9D8u, 0x343434u, 0x1B1E20u, 0x2D2D2Du}) {
    const Rgb alert = platform::InkOn(platform::Ink::Alert, background);
    EXPECT_GE(ContrastRatio(alert, background), platform::kTextContrast) << std::hex << background;
    EXPECT_GT((alert >> 16) & 0xFF, ((alert >> 8) & 0xFF) + 96) << "still red: " << std::hex << alert;
  }
  EXPECT_EQ(platform::TextOn(0xECE9D8), 0x000000u);
  EXPECT_EQ(platform::TextOn(0x204080), 0xFFFFFFu);
}

}  // namespace
