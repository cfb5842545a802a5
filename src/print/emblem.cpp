#include <QImage>

#include "print/forms.h"

namespace print {
namespace {
#include "print/emblem.xbm"
}  // namespace

const QImage& Emblem() {
  // An X bitmap keeps the rows padded to whole bytes, least significant bit first,
  // a set bit drawn in ink.
  static const QImage emblem = [] {
    constexpr int kStride = (emblem_width + 7) / 8;
    QImage image(emblem_bits, emblem_width, emblem_height, kStride, QImage::Format_MonoLSB);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    return image.copy();  // owns its pixels
  }();
  return emblem;
}

}  // namespace print
