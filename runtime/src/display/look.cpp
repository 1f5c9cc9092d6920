// The one painter of a picture box's or an image's look, whoever puts it on the screen.

#include <QImage>
#include <QPainter>

#include "display.h"

namespace forms::detail {

QImage rendered(const Look& look, QSize device, qreal ratio, QSize logical)
{
    QImage image(device, QImage::Format_RGB32);
    image.fill(look.fill);
    QPainter p(&image);
    // The rendition one to one from its corner.
    p.drawPixmap(QRectF(QPointF(0, 0), QSizeF(device)), look.picture, QRectF(QPointF(0, 0), QSizeF(device)));
    if (look.border) {
        p.scale(ratio, ratio);
        p.setPen(*look.border);
        p.drawRect(QRect(QPoint(0, 0), logical).adjusted(0, 0, -1, -1));
    }
    return image;
}

} // namespace forms::detail
