#pragma once

#include <QLayout>
#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

namespace dialogs {

// Places each widget on a rectangle given in dialog units: a quarter of the
// font's average character width across, an eighth of its line height down.
// A window laid out this way keeps its proportions and grows with its font and
// the screen's resolution, as the dialogs users know from the desktop do.
//
// A text that needs more room than its rectangle (another font, a larger one)
// grows around it, away from its alignment, instead of being cut; a control whose
// natural height is taller than its rectangle grows about its middle.
class CDluLayout final : public QLayout {
 public:
  // size: the window's client area in dialog units.
  CDluLayout(QWidget* parent, QSize size);
  ~CDluLayout() override;

  // textAlign: how a text that needs more room grows (Qt::AlignLeft keeps the
  // left edge, Qt::AlignCenter the middle); 0 keeps the rectangle's width.
  void AddWidget(QWidget* widget, QRect dlu, Qt::Alignment textAlign = {});

  // Pixels per dialog unit across and down, from the parent's font.
  static QSizeF PixelsPerUnit(const QWidget* widget);

  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  struct Placed {
    std::unique_ptr<QLayoutItem> item;
    QRect dlu;
    Qt::Alignment textAlign;
  };

  QRect ToPixels(const QRect& dlu) const;

  QSize m_size;
  std::vector<Placed> m_items;
};

}  // namespace dialogs
