#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QWidget>

#include "runtime/src/drawing.h"
#include "runtime/src/resources.h"
#include "runtime/src/scaled.h"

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

} // namespace forms::detail
