// Every colour the program sets itself, against the background it sits on, in
// every look and in two dark palettes of the desktop's own: text keeps a WCAG
// contrast ratio of at least 4.5.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "desktop/looks.h"
#include "desktop/yearview.h"
#include "dialogs/giustifwindow.h"
#include "model/chour.h"
#include "model/giustifdlg.h"
#include "platform/colours.h"
#include "platform/ui.h"
#include "support/monthfiles.h"

namespace desktop {
namespace {

using platform::ContrastRatio;
using platform::Rgb;

Rgb RgbOf(const QColor& c) { return c.rgb() & 0xFFFFFF; }

// A palette as a desktop's dark theme gives it: window, base, text.
QPalette DesktopPalette(QColor window, QColor base, QColor text) {
  QPalette p(window, window);
  p.setColor(QPalette::Base, base);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) p.setColor(role, text);
  return p;
}

// One way of painting the window: a look of ours, or the desktop's palette.
struct Scheme {
  std::string name;
  int look = 0;  // 0: the desktop's palette below
  QPalette palette;
};

std::vector<Scheme> Schemes() {
  std::vector<Scheme> all;
  for (const Look& look : Looks()) all.push_back({"look " + std::to_string(look.command), look.command, {}});
  all.push_back({"Adwaita dark", 0, DesktopPalette(QColor(0x35, 0x35, 0x35), QColor(0x2d, 0x2d, 0x2d), Qt::white)});
  all.push_back(
      {"Breeze Dark", 0, DesktopPalette(QColor(0x2a, 0x2e, 0x32), QColor(0x1b, 0x1e, 0x20), QColor(0xfc, 0xfc, 0xfc))});
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  all.push_back({"Fusion light", 0, fusion->standardPalette()});
  return all;
}

void Apply(const Scheme& s) {
  if (s.look)
    ApplyLook(s.look);
  else
    QApplication::setPalette(s.palette);
}

#define EXPECT_READABLE(text, background, what)                                                                      \
  EXPECT_GE(ContrastRatio(text, background), platform::kTextContrast)                                                \
      << scheme.name << ": " << (what) << ", " << std::hex << (text) << " on " << (background) << std::dec << " is " \
      << ContrastRatio(text, background)

class ContrastTest : public ::testing::Test {
 protected:
  void TearDown() override { ApplyLook(214); }
};

// The palettes of the looks: every text role on its background, the greyed
// text of disabled controls too (a disabled check box shows its state in it).
TEST_F(ContrastTest, every_look_keeps_its_texts_readable) {
  for (const Scheme& scheme : Schemes()) {
    if (!scheme.look) continue;
    Apply(scheme);
    const QPalette p = QApplication::palette();
    auto c = [&](QPalette::ColorRole role, QPalette::ColorGroup group = QPalette::Active) {
      return RgbOf(p.color(group, role));
    };
    EXPECT_READABLE(c(QPalette::WindowText), c(QPalette::Window), "labels");
    EXPECT_READABLE(c(QPalette::ButtonText), c(QPalette::Button), "buttons");
    EXPECT_READABLE(c(QPalette::Text), c(QPalette::Base), "fields and tables");
    EXPECT_READABLE(c(QPalette::HighlightedText), c(QPalette::Highlight), "selected rows");
    EXPECT_READABLE(c(QPalette::HighlightedText, QPalette::Inactive), c(QPalette::Highlight, QPalette::Inactive),
                    "selected rows of a window in the background");
    EXPECT_READABLE(c(QPalette::ToolTipText), c(QPalette::ToolTipBase), "tool tips");
    EXPECT_READABLE(c(QPalette::Text, QPalette::Disabled), c(QPalette::Base, QPalette::Disabled),
                    "disabled check boxes and fields");
    EXPECT_READABLE(c(QPalette::WindowText, QPalette::Disabled), c(QPalette::Window, QPalette::Disabled),
                    "disabled labels");
  }
}

// The year overview's own colours: red figures, a damaged month, the mark of a
// broken chain, each on what it is painted on.
TEST_F(ContrastTest, year_overview_figures_and_marks_read_in_every_scheme) {
  QTemporaryDir dir;
  const model::CTempex jan = testing_support::MakeMonth(2024, 1, 5, model::CHour(0));
  ASSERT_LT(jan.m_saldoSucc.GetMinutes(), 0);
  testing_support::SaveMonth(dir.path(), jan);
  // February carries in a negative balance that is not January's: a red figure on the mark.
  testing_support::SaveMonth(dir.path(), testing_support::MakeMonth(2024, 2, 21, model::CHour(-90)));
  QFile damaged(dir.filePath(QStringLiteral("2024_03.tpx")));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("not a month");
  damaged.close();

  platform::ScriptedUi ui;
  for (const Scheme& scheme : Schemes()) {
    Apply(scheme);
    CYearOverview view(dir.path(), 2024, ui);
    const QTableWidget& t = *view.Table();
    ASSERT_TRUE(view.Summary().months[1].chainBreak);
    const Rgb base = RgbOf(t.palette().color(QPalette::Base));
    int coloured = 0;
    for (int row = 0; row < t.rowCount(); ++row) {
      for (int col = 0; col < t.columnCount(); ++col) {
        const QTableWidgetItem* item = t.item(row, col);
        if (!item || item->text().isEmpty()) continue;
        const bool ownText = item->foreground().style() != Qt::NoBrush;
        const bool ownBack = item->background().style() != Qt::NoBrush;
        if (!ownText && !ownBack) continue;
        ++coloured;
        const Rgb text = ownText ? RgbOf(item->foreground().color()) : RgbOf(t.palette().color(QPalette::Text));
        const Rgb back = ownBack ? RgbOf(item->background().color()) : base;
        EXPECT_READABLE(text, back, item->text().toStdString());
      }
    }
    // January's negative figures, March's status, February's carried-in mark.
    EXPECT_GE(coloured, 4) << scheme.name;
  }
}

// The justification window: the absence to justify on red, and the two
// disabled check boxes that show the server's flags.
TEST_F(ContrastTest, justification_window_reads_in_every_scheme) {
  platform::ScriptedUi ui;
  for (const Scheme& scheme : Schemes()) {
    Apply(scheme);
    model::CGiustifDlg dlg;
    dlg.m_strShown[8] = QStringLiteral("02:00");
    dlg.m_bGiustif = 1;
    dialogs::CGiustifWindow window(dlg, ui);
    const auto* absence = window.findChild<QLabel*>(QStringLiteral("shown8"));
    ASSERT_NE(absence, nullptr);
    ASSERT_TRUE(absence->autoFillBackground());
    EXPECT_EQ(RgbOf(absence->palette().color(QPalette::Window)), 0xFF0000u) << "pure red, as it always was";
    EXPECT_READABLE(RgbOf(absence->palette().color(QPalette::WindowText)),
                    RgbOf(absence->palette().color(QPalette::Window)), "the absence to justify");
    for (const char* name : {"giustif", "pranzo"}) {
      const auto* box = window.findChild<QCheckBox*>(QString::fromLatin1(name));
      ASSERT_NE(box, nullptr);
      ASSERT_FALSE(box->isEnabled());
      if (!scheme.look) continue;  // the desktop's own greys are not ours
      EXPECT_READABLE(RgbOf(box->palette().color(QPalette::Disabled, QPalette::Text)),
                      RgbOf(box->palette().color(QPalette::Disabled, QPalette::Base)), name);
    }
  }
}

// The month sheet is white paper in every look: its colours are checked once.
TEST_F(ContrastTest, month_sheet_colours_read_on_their_cells) {
  const Scheme scheme{"month sheet", 0, {}};
  using namespace platform;
  EXPECT_READABLE(kSheetText, kSheetPaper, "figures");
  EXPECT_READABLE(kSheetRedText, kSheetPaper, "red figures");
  EXPECT_READABLE(kSheetRedText, kSheetYellow, "a red balance on an inconsistent day");
  EXPECT_READABLE(kSheetText, kSheetYellow, "a cell to look at");
  EXPECT_READABLE(kSheetText, kSheetRed, "a refused cell");
  EXPECT_READABLE(kSheetSelection.text, kSheetSelection.background, "the current cell");
  EXPECT_READABLE(TextOn(kDefaultGridColour), kDefaultGridColour, "the selection without the focus");
  for (Rgb button : {kDropButtonNormal, kDropButtonHot, kDropButtonPressed})
    EXPECT_READABLE(kDropButtonGlyph, button, "the drop-down button's chevron");
}

}  // namespace
}  // namespace desktop
