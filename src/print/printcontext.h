#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <optional>
#include <vector>

class QImage;
class QPainter;

namespace print {

// Text formats of DrawText, with the bit values of the classic formatted-text
// call, and the three one-line combinations the forms use.
enum : int {
  DT_LEFT = 0x00,
  DT_CENTER = 0x01,
  DT_RIGHT = 0x02,
  DT_VCENTER = 0x04,
  DT_BOTTOM = 0x08,
  DT_SINGLELINE = 0x20,

  DT_LINE_LEFT = DT_LEFT | DT_VCENTER | DT_SINGLELINE,        // 36
  DT_LINE_CENTERED = DT_CENTER | DT_VCENTER | DT_SINGLELINE,  // 37
  DT_LINE_BOTTOM = DT_BOTTOM | DT_SINGLELINE,                 // 40
};

// Alignment flags of DrawMultiline: 1 centred across, 2 right, 4 centred down,
// 8 at the bottom; 5 centres the block both ways.
enum : int {
  ML_HCENTER = 0x01,
  ML_RIGHT = 0x02,
  ML_VCENTER = 0x04,
  ML_BOTTOM = 0x08,
};

// Style bits of SetFont.
enum : int {
  FONT_BOLD = 0x01,
  FONT_ITALIC = 0x02,
  FONT_UNDERLINE = 0x04,
};

// Drawing in millimetres measured from the top-left corner of the physical sheet,
// on any painter: a printer, the print preview, a PDF writer or an image.
//
// A printer cannot print up to the sheet's edge, and its painter's origin is the
// first printable point, m_offsetX and m_offsetY millimetres in from the edges. The
// context subtracts those offsets, so a line the form puts 16 mm from the left edge
// lands 16 mm from the edge on paper, whatever the printer. A PDF or an image
// has no unprintable margin: offsets 0.
//
// With m_bRotate set the form draws a landscape page across the portrait sheet:
// the form's x axis runs up the sheet from its bottom edge and its y axis across
// from the left edge, and every text turns with it (SetFont adds 90 degrees).
// DrawText and DrawBitmap never rotate.
//
// Coordinates become device pixels as the printer would have it: millimetres to
// whole hundredths (truncated), then to pixels at the device's resolution; pen
// widths are truncated pixels, 0 the thinnest pen. Texts are placed by the top of
// their line (ascent above the baseline), never by the baseline.
//
// The faces the forms name ("Arial", "MS Sans Serif", "Times New Roman", "Times")
// are drawn in Liberation Sans and Liberation Serif, whose widths match them,
// never in whatever the machine's font configuration would pick.
//
// One context serves one page. It saves the painter's state when made and puts it
// back when destroyed, so the font and pen it selected go with it.
class CPrintContext {
 public:
  explicit CPrintContext(QPainter& dc);
  ~CPrintContext();
  CPrintContext(const CPrintContext&) = delete;
  CPrintContext& operator=(const CPrintContext&) = delete;

  QPoint MapPoint(double x, double y) const;

  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  // The four sides, from (x1, y1) clockwise; answers the rectangle drawn.
  QRectF RectCorners(double x1, double y1, double x2, double y2);
  QRectF RectBox(double x, double y, double width, double height);

  // The text with the top-left of its line at the point, turned with the font.
  void TextOut(double x, double y, const QString& text);
  // The text laid out in the rectangle (left, top, right, bottom) with a DT_
  // format, clipped to it. The rectangle is never rotated; a turned font draws
  // each line from the place the unturned line would start.
  void DrawText(const QRectF& rect, const QString& text, int format);
  // The lines of the text (empty ones dropped) as one block aligned in the
  // rectangle with ML_ flags, in the direction of the font's angle.
  void DrawMultiline(const QString& text, const QRectF& rect, int flags);
  // The picture stretched into the box, never rotated; 1 when drawn, 0 for an
  // empty picture or an empty box.
  int DrawBitmap(const QImage& bitmap, double x, double y, double width, double height);

  // size in points, style FONT_ bits, angle in degrees counterclockwise.
  void SetFont(double size, const QString& face, int style, int angle);
  // width in millimetres at the device's resolution; solid or dotted.
  void SetPen(double width, Qt::PenStyle style);
  // The angle of the selected font, 0, 90, 180 or 270 in practice.
  int GetFontAngle() const noexcept { return m_fontAngle; }

  QPainter* m_pDC;
  double m_offsetX = 0;  // mm from the sheet's left edge to the first printable point
  double m_offsetY = 0;
  double m_pageWidth = 0;  // the physical sheet, mm
  double m_pageHeight = 0;
  int m_nLogPixelsX = 0;
  int m_nLogPixelsY = 0;
  QFont m_font;  // as the form asked for it; the painter draws its stand-in family
  QPen m_pen;
  int m_bRotate = 0;

 private:
  struct LineExtent {
    int width;
    int height;
  };

  int ToDeviceX(double hundredths) const noexcept;
  int ToDeviceY(double hundredths) const noexcept;
  QRect MapRect(const QRectF& rect, bool rotated) const;
  LineExtent Measure(const QString& line) const;
  // One line with the top-left of its (turned) cell at the device point.
  void DrawLineAt(QPoint at, const QString& line);
  // Whether a line drawn at the point in the current angle stays inside clip.
  bool FitsIn(QPoint at, LineExtent extent, const QRect& clip) const;

  QTransform m_baseTransform;
  QPoint m_current;
  int m_fontAngle = 0;
  int m_ascent = 0;
  std::optional<QFontMetrics> m_metrics;
};

}  // namespace print
