/*
 * Checks CPrintContext, which maps form coordinates in millimetres onto the device, by drawing
 * through it either onto a white 600 dpi A4 image, where dark pixels are counted, or onto a
 * one-page PDF whose words are read back with boxes in millimetres from the sheet's top-left. The
 * tests cover pen widths, printer offsets and the turned page, font resolution and angle, text
 * placement in boxes, multiline centring and bitmaps. Setting m_bRotate turns later drawing; the
 * tests call SetFont again after it, since the font angle is taken when the font is set.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <functional>

#include "print/printcontext.h"
#include "support/pdfreader.h"

using print::CPrintContext;

namespace {

// QImage takes resolution in dots per metre: 600 / 0.0254 is about 23622.
constexpr double kDotsPerMetre600 = 600 / 0.0254;

// A white A4 sheet at 600 dpi, as a laser printer without margins would see it.
QImage Sheet600() {
  // 210 / 25.4 * 600 is about 4960.6 and 297 / 25.4 * 600 about 7015.7, both rounded up.
  QImage image(4961, 7016, QImage::Format_RGB32);  // 210 x 297 mm
  image.setDotsPerMeterX(qRound(kDotsPerMetre600));
  image.setDotsPerMeterY(qRound(kDotsPerMetre600));
  image.fill(Qt::white);
  return image;
}

// Counts pixels darker than mid-grey along row y; across a vertical line this is the line's width
// in pixels.
int DarkRun(const QImage& image, int y) {
  int count = 0;
  for (int x = 0; x < image.width(); ++x) count += qGray(image.pixel(x, y)) < 128;
  return count;
}

class PrintContextTest : public ::testing::Test {
 protected:
  // Draws on one A4 page of a PDF whose printable area starts margins in from the
  // sheet's edges (a printer's physical offsets), and reads it back.
  PdfContents DrawPdf(QMarginsF margins, const std::function<void(CPrintContext&)>& draw) {
    const QString path = m_dir.filePath(QStringLiteral("page.pdf"));
    {
      QPdfWriter pdf(path);
      pdf.setResolution(600);
      pdf.setPageLayout(
          QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, margins, QPageLayout::Millimeter, QMarginsF()));
      // Declared after the writer, the painter is destroyed first, ending painting before the
      // writer goes.
      QPainter painter(&pdf);
      CPrintContext pc(painter);
      draw(pc);
    }
    return ReadPdf(path);
  }

  static PdfWord Only(const PdfContents& pdf, const QString& text) {
    const auto found = pdf.Find(1, text);
    EXPECT_EQ(found.size(), 1u) << text.toStdString();
    // After recording the failure, hands back an empty word so the caller never indexes an empty
    // list.
    return found.empty() ? PdfWord{} : found.front();
  }

  QTemporaryDir m_dir;
};

TEST_F(PrintContextTest, pen_width_is_truncated_pixels_at_the_device_resolution) {
  struct Case {
    double mm;
    int pixels;
  };
  // A millimetre is about 23.6 pixels at 600 dpi: 0.4 mm gives 9.45, truncated to 9; 1.0 gives 23;
  // 0.1 gives 2.36, so 2; zero still draws one pixel.
  for (const Case c : {Case{0.4, 9}, Case{0, 1}, Case{1.0, 23}, Case{0.1, 2}}) {
    QImage sheet = Sheet600();
    {
      QPainter painter(&sheet);
      CPrintContext pc(painter);
      // The image's dots per metre must read back as 600 dpi for these pixel counts to hold.
      ASSERT_EQ(pc.m_nLogPixelsY, 600);
      pc.SetPen(c.mm, Qt::SolidLine);
      pc.MoveTo(100, 50);
      pc.LineTo(100, 150);
    }
    // Row 2338, about 99 mm down, crosses the line drawn from 50 to 150 mm.
    EXPECT_EQ(DarkRun(sheet, sheet.height() / 3), c.pixels) << c.mm << " mm";
  }
}

TEST_F(PrintContextTest, measures_offsets_and_sheet_from_the_page_layout) {
  QPdfWriter pdf(m_dir.filePath(QStringLiteral("m.pdf")));
  pdf.setResolution(600);
  pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(4, 4.5, 3, 6),
                                QPageLayout::Millimeter, QMarginsF()));
  // The device keeps its margins in whole points: its printable corner is where
  // it puts the painter's origin.
  const QPoint origin = pdf.pageLayout().paintRectPixels(600).topLeft();
  QPainter painter(&pdf);
  CPrintContext pc(painter);
  // Within 0.2 mm because the device stores its margins in whole points; the sheet size ignores
  // the margins.
  EXPECT_NEAR(pc.m_offsetX, 4, 0.2);
  EXPECT_NEAR(pc.m_offsetY, 4.5, 0.2);
  EXPECT_NEAR(pc.m_pageWidth, 210, 0.01);
  EXPECT_NEAR(pc.m_pageHeight, 297, 0.01);
  // Millimetres to 600 dpi pixels: 16 mm gives 377.95, rounded to 378.
  auto onSheet = [](double mm) { return qRound(mm * 600 / 25.4); };
  // MapPoint answers relative to the printable corner, hence the origin is subtracted.
  EXPECT_NEAR(pc.MapPoint(16, 20).x(), onSheet(16) - origin.x(), 1);
  EXPECT_NEAR(pc.MapPoint(16, 20).y(), onSheet(20) - origin.y(), 1);
  pc.m_bRotate = 1;
  // Across from the left edge by the form's y, up from the bottom edge by its x.
  EXPECT_NEAR(pc.MapPoint(100, 16).x(), onSheet(16) - origin.x(), 1);
  // A form x of 100 mm lands 297 - 100 = 197 mm down from the top edge.
  EXPECT_NEAR(pc.MapPoint(100, 16).y(), onSheet(297 - 100) - origin.y(), 1);
}

TEST_F(PrintContextTest, offsets_of_the_printer_do_not_move_the_form_on_paper) {
  // The same drawing without and with printer offsets; positions on paper must not change.
  for (QMarginsF margins : {QMarginsF(), QMarginsF(4, 4.5, 4, 4.5)}) {
    const PdfContents pdf = DrawPdf(margins, [](CPrintContext& pc) {
      pc.SetFont(12, QStringLiteral("Arial"), 0, 0);
      pc.TextOut(16, 30, QStringLiteral("Flat"));
      pc.SetPen(0, Qt::SolidLine);
      pc.RectBox(16, 40, 20, 10);
      pc.m_bRotate = 1;
      // Set again after m_bRotate so the new font takes the quarter turn.
      pc.SetFont(12, QStringLiteral("Arial"), 0, 0);
      pc.TextOut(100, 16, QStringLiteral("Turned"));
    });
    const PdfWord flat = Only(pdf, QStringLiteral("Flat"));
    EXPECT_NEAR(flat.box.left(), 16, 0.3) << margins.left();
    EXPECT_NEAR(flat.box.top(), 30, 0.5) << margins.top();
    // The turned text reads upwards from 100 mm above the bottom edge, its top
    // against the line 16 mm from the left edge.
    const PdfWord turned = Only(pdf, QStringLiteral("Turned"));
    EXPECT_NEAR(turned.box.left(), 16, 0.5) << margins.left();
    EXPECT_NEAR(turned.box.bottom(), 297 - 100, 0.3) << margins.top();
    // A turned word is taller than it is wide.
    EXPECT_GT(turned.box.height(), turned.box.width());
  }
}

TEST_F(PrintContextTest, fonts_keep_their_names_and_turn_with_the_page) {
  QImage sheet = Sheet600();
  QPainter painter(&sheet);
  CPrintContext pc(painter);
  struct Case {
    const char* face;
    const char* family;
  };
  for (const Case c :
       {Case{"Arial", "Liberation Sans"}, Case{"ARIAL", "Liberation Sans"}, Case{"Times", "Liberation Serif"}}) {
    pc.SetFont(9, QString::fromLatin1(c.face), print::FONT_BOLD | print::FONT_ITALIC, 0);
    // The context keeps the name as asked; the family the painter resolved is checked below.
    EXPECT_EQ(pc.m_font.family(), QString::fromLatin1(c.face));
    const QFontInfo info(painter.font());
    // Capitals resolve like the lowercase name, so the lookup ignores case.
    EXPECT_EQ(info.family(), QString::fromLatin1(c.family)) << c.face;
    EXPECT_TRUE(info.bold());
    EXPECT_TRUE(info.italic());
  }
  // 9 points at 600 dpi: 75 pixels from the top of an accent to the bottom of a g,
  // the same em a printer would make.
  EXPECT_EQ(QFontInfo(painter.font()).pixelSize(), 75);
  pc.SetFont(9, QStringLiteral("Arial"), 0, 0);
  EXPECT_EQ(pc.GetFontAngle(), 0);
  pc.m_bRotate = 1;
  pc.SetFont(9, QStringLiteral("Arial"), 0, 0);
  EXPECT_EQ(pc.GetFontAngle(), 90);
  pc.SetFont(9, QStringLiteral("Arial"), 0, 270);
  // The angles add modulo 360: the turn's 90 plus 270 gives 0.
  EXPECT_EQ(pc.GetFontAngle(), 0);
}

// Box (50, 100)-(80, 120): where a single word lands with each text format.
TEST_F(PrintContextTest, draw_text_formats_place_a_line_in_the_rectangle) {
  struct Case {
    int format;
    const char* where;
  };
  // The expected placement for each code; 37 is 36 plus the same 1 that moves format 0 to centred.
  const Case cases[] = {
      {0, "left top"}, {1, "centre top"}, {36, "left middle"}, {37, "centre middle"}, {40, "left bottom"}};
  // A 30 by 20 mm box whose centre is (65, 110).
  const QRectF box(QPointF(50, 100), QPointF(80, 120));
  for (const Case c : cases) {
    const PdfContents pdf = DrawPdf(QMarginsF(), [&](CPrintContext& pc) {
      pc.SetFont(10, QStringLiteral("Arial"), 0, 0);
      pc.DrawText(box, QStringLiteral("word"), c.format);
    });
    const PdfWord w = Only(pdf, QStringLiteral("word"));
    const QString where = QString::fromLatin1(c.where);
    if (where.startsWith("left")) {
      EXPECT_NEAR(w.box.left(), 50, 0.3) << c.format;
    }
    if (where.startsWith("centre")) {
      EXPECT_NEAR(w.box.center().x(), 65, 0.3) << c.format;
    }
    if (where.endsWith("top")) {
      EXPECT_NEAR(w.box.top(), 100, 0.5) << c.format;
    }
    if (where.endsWith("middle")) {
      EXPECT_NEAR(w.box.center().y(), 110, 0.5) << c.format;
    }
    if (where.endsWith("bottom")) {
      EXPECT_NEAR(w.box.bottom(), 120, 0.5) << c.format;
    }
  }
}

TEST_F(PrintContextTest, multiline_block_is_centred_line_by_line) {
  // The statement total's cell, 14.4 by 6.5 mm with centre (89.8, 106.85).
  const QRectF box(QPointF(82.6, 103.6), QPointF(97, 110.1));
  for (int rotate : {0, 1}) {
    const PdfContents pdf = DrawPdf(QMarginsF(), [&](CPrintContext& pc) {
      pc.m_bRotate = rotate;
      pc.SetFont(7, QStringLiteral("ARIAL"), print::FONT_BOLD, 0);
      pc.DrawMultiline(QStringLiteral("04:00\n1gg"), box, print::ML_HCENTER | print::ML_VCENTER);
      // A second block 20 mm lower that begins with a line feed.
      pc.DrawMultiline(QStringLiteral("\n2gg"), box.translated(0, 20), print::ML_HCENTER | print::ML_VCENTER);
    });
    // In the form's own frame: on a turned page its x runs up from the bottom edge.
    auto inForm = [&](const PdfWord& w) {
      if (!rotate) return w.box;
      // Turning back: form x = 297 - page y and form y = page x, 297 being the sheet's height.
      return QRectF(QPointF(297 - w.box.bottom(), w.box.left()), QPointF(297 - w.box.top(), w.box.right()));
    };
    const QRectF hours = inForm(Only(pdf, QStringLiteral("04:00")));
    const QRectF days = inForm(Only(pdf, QStringLiteral("1gg")));
    const QRectF alone = inForm(Only(pdf, QStringLiteral("2gg")));
    EXPECT_NEAR(hours.center().x(), box.center().x(), 0.3) << rotate;
    EXPECT_NEAR(days.center().x(), box.center().x(), 0.3) << rotate;
    EXPECT_GT(days.top(), hours.top() + 2) << "second line under the first";
    // The pair is centred as a block: the midpoint of the first line's top and the last line's
    // bottom sits on the box's centre.
    EXPECT_NEAR((hours.top() + days.bottom()) / 2, box.center().y(), 0.5) << rotate;
    EXPECT_NEAR(alone.center().x(), box.center().x(), 0.3) << rotate;
    EXPECT_NEAR(alone.center().y(), box.center().y() + 20, 0.5) << "a leading line feed is dropped";
  }
}

TEST_F(PrintContextTest, bitmap_fills_its_box_and_refuses_nothing_to_draw) {
  QImage sheet = Sheet600();
  {
    QPainter painter(&sheet);
    CPrintContext pc(painter);
    QImage black(4, 4, QImage::Format_RGB32);
    black.fill(Qt::black);
    // Returns 1 when drawn and 0 for an empty image or a zero width.
    EXPECT_EQ(pc.DrawBitmap(black, 10, 10, 10, 5), 1);
    EXPECT_EQ(pc.DrawBitmap(QImage(), 10, 10, 10, 5), 0);
    EXPECT_EQ(pc.DrawBitmap(black, 10, 10, 0, 5), 0);
  }
  // (15, 12.5) mm is the centre of the 10 by 5 mm box at (10, 10).
  const QPoint inside = QPoint(qRound(15 * 600 / 25.4), qRound(12.5 * 600 / 25.4));
  EXPECT_EQ(qGray(sheet.pixel(inside)), 0);
  // 3 mm lower, at 15.5 mm, is past the box's bottom at 15 mm, so the 4-pixel image was stretched
  // to the box and no further.
  EXPECT_EQ(qGray(sheet.pixel(inside + QPoint(0, qRound(3 * 600 / 25.4)))), 255);
}

}  // namespace
