#include "print/printcontext.h"

#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace print {
namespace {

constexpr double kHundredthsPerInch = 2540.0;

// Whole hundredths of a millimetre from device pixels, as a printer reports its
// offsets and its sheet.
double PixelsToMillimetres(double pixels, int dpi) { return std::lround(pixels * kHundredthsPerInch / dpi) / 100.0; }

// Pixels from hundredths, rounded to the nearest pixel the way the classic
// integer scaling (multiply, then divide with rounding) does.
int HundredthsToPixels(double hundredths, int dpi) noexcept {
  const auto whole = static_cast<long long>(hundredths);  // truncated, as the forms' numbers are
  return static_cast<int>(std::llround(static_cast<double>(whole) * dpi / kHundredthsPerInch));
}

// The forms were drawn for the Windows fonts "Arial", "MS Sans Serif" and "Times
// New Roman". Liberation Sans and Liberation Serif have the same advance widths,
// so a text takes the room it took on the forms. They are named outright:
// fontconfig's own substitution for "Times" or "Arial" depends on what else is
// installed (with Ghostscript's fonts "Times" becomes Nimbus Roman, whose
// metrics differ), and the printed forms would change from machine to machine.
struct FormFont {
  QLatin1String face;  // as the forms ask for it, in any case
  QLatin1String family;
};
constexpr FormFont kFormFonts[] = {
    {QLatin1String("Arial"), QLatin1String("Liberation Sans")},
    {QLatin1String("MS Sans Serif"), QLatin1String("Liberation Sans")},
    {QLatin1String("Times New Roman"), QLatin1String("Liberation Serif")},
    {QLatin1String("Times"), QLatin1String("Liberation Serif")},
};

// The family drawn for a face; a face of no form is left to the font database.
QString FamilyOf(const QString& face) {
  for (const FormFont& f : kFormFonts)
    if (face.compare(f.face, Qt::CaseInsensitive) == 0) return f.family;
  return face;
}

QStringList SplitLines(const QString& text) {
  // Any of CR LF, LF and CR ends a line, as in the classic formatted-text call.
  QString normal = text;
  normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return normal.split(QLatin1Char('\n'));
}

}  // namespace

CPrintContext::CPrintContext(QPainter& dc) : m_pDC(&dc) {
  dc.save();
  m_baseTransform = dc.transform();
  QPaintDevice* device = dc.device();
  m_nLogPixelsX = device->logicalDpiX();
  m_nLogPixelsY = device->logicalDpiY();
  if (auto* paged = dynamic_cast<QPagedPaintDevice*>(device)) {
    // The painter's origin is the paintable rectangle's corner (the sheet's own
    // corner in full-page mode, where the two rectangles are one).
    const QPageLayout layout = paged->pageLayout();
    const QRect full = layout.fullRectPixels(m_nLogPixelsX);
    const QRect paint = layout.paintRectPixels(m_nLogPixelsX);
    const QRect fullY = layout.fullRectPixels(m_nLogPixelsY);
    const QRect paintY = layout.paintRectPixels(m_nLogPixelsY);
    m_offsetX = PixelsToMillimetres(paint.left() - full.left(), m_nLogPixelsX);
    m_offsetY = PixelsToMillimetres(paintY.top() - fullY.top(), m_nLogPixelsY);
    // The sheet itself: its pixel rectangle is rounded to whole points.
    const QSizeF sheet = layout.fullRect(QPageLayout::Millimeter).size();
    m_pageWidth = std::round(sheet.width() * 100) / 100;
    m_pageHeight = std::round(sheet.height() * 100) / 100;
  } else {
    m_pageWidth = PixelsToMillimetres(device->width(), m_nLogPixelsX);
    m_pageHeight = PixelsToMillimetres(device->height(), m_nLogPixelsY);
  }
  m_pen = QPen(Qt::black, 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  dc.setPen(m_pen);
  dc.setBrush(Qt::NoBrush);
}

CPrintContext::~CPrintContext() {
  m_pDC->setTransform(m_baseTransform);
  m_pDC->restore();
}

int CPrintContext::ToDeviceX(double hundredths) const noexcept { return HundredthsToPixels(hundredths, m_nLogPixelsX); }

int CPrintContext::ToDeviceY(double hundredths) const noexcept { return HundredthsToPixels(hundredths, m_nLogPixelsY); }

QPoint CPrintContext::MapPoint(double x, double y) const {
  if (!m_bRotate) return {ToDeviceX((x - m_offsetX) * 100), ToDeviceY((y - m_offsetY) * 100)};
  // The form's y runs across the sheet from its left edge, its x up from the
  // bottom edge; each printer offset belongs to the sheet's own axis.
  return {ToDeviceX((y - m_offsetX) * 100), ToDeviceY((m_pageHeight - x - m_offsetY) * 100)};
}

QRect CPrintContext::MapRect(const QRectF& rect, bool rotated) const {
  QPoint a, b;
  if (rotated) {
    a = MapPoint(rect.left(), rect.top());
    b = MapPoint(rect.right(), rect.bottom());
  } else {
    a = {ToDeviceX((rect.left() - m_offsetX) * 100), ToDeviceY((rect.top() - m_offsetY) * 100)};
    b = {ToDeviceX((rect.right() - m_offsetX) * 100), ToDeviceY((rect.bottom() - m_offsetY) * 100)};
  }
  // Right and bottom are exclusive, as in the device's own rectangles.
  return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
               QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1));
}

void CPrintContext::MoveTo(double x, double y) { m_current = MapPoint(x, y); }

void CPrintContext::LineTo(double x, double y) {
  const QPoint to = MapPoint(x, y);
  m_pDC->drawLine(m_current, to);
  m_current = to;
}

QRectF CPrintContext::RectCorners(double x1, double y1, double x2, double y2) {
  const QPoint corners[5] = {MapPoint(x1, y1), MapPoint(x2, y1), MapPoint(x2, y2), MapPoint(x1, y2), MapPoint(x1, y1)};
  m_pDC->drawPolyline(corners, 5);
  m_current = corners[4];
  return QRectF(QPointF(x1, y1), QPointF(x2, y2));
}

QRectF CPrintContext::RectBox(double x, double y, double width, double height) {
  return RectCorners(x, y, x + width, y + height);
}

CPrintContext::LineExtent CPrintContext::Measure(const QString& line) const {
  if (!m_metrics) return {0, 0};
  return {m_metrics->horizontalAdvance(line), m_metrics->height()};
}

bool CPrintContext::FitsIn(QPoint at, LineExtent extent, const QRect& clip) const {
  QRect box;
  switch (m_fontAngle) {
    case 0: box = QRect(at.x(), at.y(), extent.width, extent.height); break;
    case 90: box = QRect(at.x(), at.y() - extent.width, extent.height, extent.width); break;
    case 180: box = QRect(at.x() - extent.width, at.y() - extent.height, extent.width, extent.height); break;
    case 270: box = QRect(at.x() - extent.height, at.y(), extent.height, extent.width); break;
    default: return false;
  }
  return clip.contains(box);
}

void CPrintContext::DrawLineAt(QPoint at, const QString& line) {
  if (m_fontAngle == 0) {
    m_pDC->drawText(QPoint(at.x(), at.y() + m_ascent), line);
    return;
  }
  QTransform turn;
  turn.translate(at.x(), at.y());
  turn.rotate(-m_fontAngle);  // counterclockwise on the sheet
  m_pDC->setTransform(turn * m_baseTransform);
  m_pDC->drawText(QPoint(0, m_ascent), line);
  m_pDC->setTransform(m_baseTransform);
}

void CPrintContext::TextOut(double x, double y, const QString& text) { DrawLineAt(MapPoint(x, y), text); }

void CPrintContext::DrawText(const QRectF& rect, const QString& text, int format) {
  const QRect box = MapRect(rect, false);
  const QStringList lines = (format & DT_SINGLELINE) ? QStringList{text} : SplitLines(text);
  const int right = box.left() + box.width();
  const int bottom = box.top() + box.height();
  int top = box.top();
  bool clipping = false;
  for (const QString& line : lines) {
    const LineExtent extent = Measure(line);
    int x = box.left();
    if (format & DT_CENTER)
      x += (box.width() - extent.width) / 2;
    else if (format & DT_RIGHT)
      x = right - extent.width;
    int y = top;
    if (format & DT_SINGLELINE) {
      if (format & DT_VCENTER)
        y += (box.height() - extent.height) / 2;
      else if (format & DT_BOTTOM)
        y = bottom - extent.height;
    }
    const QPoint at(x, y);
    // A clip costs a state change in every output format; most texts fit.
    if (!clipping && !FitsIn(at, extent, box)) {
      m_pDC->setClipRect(box);
      clipping = true;
    }
    DrawLineAt(at, line);
    top += extent.height;
  }
  if (clipping) m_pDC->setClipping(false);
}

void CPrintContext::DrawMultiline(const QString& text, const QRectF& rect, int flags) {
  QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  if (lines.isEmpty()) return;
  std::vector<LineExtent> extents;
  extents.reserve(lines.size());
  int widest = 0, sumHeights = 0;
  for (const QString& line : lines) {
    extents.push_back(Measure(line));
    widest = std::max(widest, extents.back().width);
    sumHeights += extents.back().height;
  }
  const QRect box = MapRect(rect, m_bRotate != 0);
  const int rw = box.width(), rh = box.height();

  const int a = GetFontAngle();
  int bw = widest, bh = sumHeights, u = 0, t = 0;
  switch (a) {
    case 90:
      bw = sumHeights;
      bh = widest;
      t = widest;
      break;
    case 180:
      u = widest;
      t = sumHeights;
      break;
    case 270:
      bw = sumHeights;
      bh = widest;
      u = sumHeights;
      break;
    default: break;
  }
  if (flags & ML_HCENTER)
    u += (rw - bw) / 2;
  else if (flags & ML_RIGHT)
    u += rw - bw;
  if (flags & ML_VCENTER)
    t += (rh - bh) / 2;
  else if (flags & ML_BOTTOM)
    t += rh - bh;

  bool clipping = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const int w = extents[i].width;
    int b = 0, c = 0;
    switch (a) {
      case 0: b = (flags & ML_HCENTER) ? (bw - w) / 2 : (flags & ML_RIGHT) ? bw - w : 0; break;
      case 90: c = (flags & ML_VCENTER) ? -(bh - w) / 2 : (flags & ML_BOTTOM) ? 0 : w - bh; break;
      case 180: b = (flags & ML_HCENTER) ? -(bw - w) / 2 : (flags & ML_RIGHT) ? 0 : w - bw; break;
      case 270: c = (flags & ML_VCENTER) ? (bh - w) / 2 : (flags & ML_BOTTOM) ? bh - w : 0; break;
      default: break;
    }
    const QPoint at(box.left() + u + b, box.top() + t + c);
    if (!clipping && !FitsIn(at, extents[i], box)) {
      m_pDC->setClipRect(box);
      clipping = true;
    }
    DrawLineAt(at, lines[i]);
    switch (a) {
      case 0: t += extents[i].height; break;
      case 90: u += extents[i].height; break;
      case 180: t -= extents[i].height; break;
      case 270: u -= extents[i].height; break;
      default: break;
    }
  }
  if (clipping) m_pDC->setClipping(false);
}

int CPrintContext::DrawBitmap(const QImage& bitmap, double x, double y, double width, double height) {
  const QRect box = MapRect(QRectF(x, y, width, height), false);
  if (bitmap.isNull() || box.isEmpty()) return 0;
  m_pDC->drawImage(box, bitmap);
  return 1;
}

void CPrintContext::SetFont(double size, const QString& face, int style, int angle) {
  if (m_bRotate) angle += 90;
  m_fontAngle = ((angle % 360) + 360) % 360;
  QFont font(face.left(31));
  font.setPointSizeF(size);
  font.setWeight((style & FONT_BOLD) ? QFont::Bold : QFont::Normal);
  font.setItalic((style & FONT_ITALIC) != 0);
  font.setUnderline((style & FONT_UNDERLINE) != 0);
  m_font = font;
  // m_font keeps the face as the form asked for it; the painter gets the family
  // that stands in for it.
  QFont drawn = font;
  drawn.setFamilies({FamilyOf(font.family())});
  m_pDC->setFont(drawn);
  m_metrics.emplace(drawn, m_pDC->device());
  m_ascent = m_metrics->ascent();
}

void CPrintContext::SetPen(double width, Qt::PenStyle style) {
  const int pixels = static_cast<int>(width / 25.4 * m_nLogPixelsY);
  m_pen = QPen(Qt::black, pixels, style, Qt::RoundCap, Qt::RoundJoin);
  m_pDC->setPen(m_pen);
}

}  // namespace print
