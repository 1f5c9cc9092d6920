#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QWidget>
#include <cmath>

#include "runtime/src/drawing.h"
#include "runtime/src/pixels.h"
#include "runtime/src/resources.h"

namespace forms::detail {

// The painter clips to each rectangle in turn: within a single rectangle the toolkit fills and
// copies rows at once, where clipped to a region of several rectangles it goes span by span. On a
// scaled screen a logical rectangle's edges may fall inside device pixels, so there the whole of
// the region is filled and the whole picture drawn, clipped by the toolkit to the region's own
// device pixels, as before.

void fillRegion(QPainter& painter, const QWidget& widget, const QRegion& region, const QColor& colour)
{
    if (widget.devicePixelRatioF() != 1) {
        painter.fillRect(region.boundingRect(), colour);
        return;
    }
    for (const QRect& part : region) {
        painter.setClipRect(part);
        painter.fillRect(part, colour);
    }
    painter.setClipping(false);
}

void drawPictureIn(QPainter& painter, const QWidget& widget, QPoint at, Picture picture, const QRegion& region)
{
    // Piece by piece: a ball that moves a few pixels redraws the strips it uncovers, not the whole
    // picture clipped to them, and a small piece is drawn at once on this thread, where the toolkit
    // would hand a large picture to its worker threads and wait for them.
    if (widget.devicePixelRatioF() != 1) {
        drawPicture(painter, widget, at, picture);
        return;
    }
    const QRect bounds = pictureRect(at, picture);
    for (const QRect& part : region) {
        if (!part.intersects(bounds))
            continue;
        painter.setClipRect(part);
        drawPicture(painter, widget, at, picture);
    }
    painter.setClipping(false);
}

void drawPicture(QPainter& painter, const QWidget& widget, QPoint at, Picture picture)
{
    const qreal ratio = widget.devicePixelRatioF();
    if (ratio == 1) {
        painter.drawPixmap(at, pixmap(picture));
        return;
    }
    // The logical place whose device pixel is the rectangle's corner: drawn there, the rendition
    // falls on whole device pixels, one to one, whatever the ratio. Rounded up, it may be a
    // device pixel wider or taller than the rectangle, which leaves out its last column or row.
    const QRect device = deviceRect(widget, pictureRect(at, picture));
    const QPointF corner = QPointF(device.topLeft()) / ratio - QPointF(offsetInWindow(widget));
    painter.drawPixmap(QRectF(corner, QSizeF(device.size()) / ratio), pixmap(picture, ratio),
        QRectF(QPointF(0, 0), QSizeF(device.size())));
}

} // namespace forms::detail
