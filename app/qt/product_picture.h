// The product picture (Image1) and the application icon, drawn from the
// product's SVG at the sizes asked for.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace vorobsl {

QPixmap ProductPicture(int size);
QIcon ProductIcon();

}  // namespace vorobsl
