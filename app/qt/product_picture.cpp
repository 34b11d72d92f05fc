/*
 * Renders the product SVG from Qt resources into square transparent pixmaps, and gathers seven
 * sizes, 16 to 256, into one icon.
 */
#include "app/qt/product_picture.h"

#include <QPainter>
#include <QSvgRenderer>

namespace vorobsl {

QPixmap ProductPicture(int size) {
  QSvgRenderer renderer(QStringLiteral(":/vorobsl/product.svg"));
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter);
  return pixmap;
}

QIcon ProductIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addPixmap(ProductPicture(size));
  return icon;
}

}  // namespace vorobsl
