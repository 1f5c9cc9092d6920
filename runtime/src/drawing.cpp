#include <QPainter>
#include <QPixmap>
#include <QRegion>

#include "runtime/src/native.h"

namespace forms::detail {

// The painter clips to each rectangle in turn: within a single rectangle the toolkit fills and
// copies rows at once, where clipped to a region of several rectangles it goes span by span.

void fillRegion(QPainter& painter, const QRegion& region, const QColor& colour)
{
    for (const QRect& part : region) {
        painter.setClipRect(part);
        painter.fillRect(part, colour);
    }
    painter.setClipping(false);
}

void drawPicture(QPainter& painter, const QPoint& at, const QPixmap& picture, const QRegion& region)
{
    // Piece by piece: a ball that moves a few pixels redraws the strips it uncovers, not the whole
    // picture clipped to them, and a small piece is drawn at once on this thread, where the toolkit
    // would hand a large picture to its worker threads and wait for them.
    const QRect drawn(at, picture.deviceIndependentSize().toSize());
    const qreal ratio = picture.devicePixelRatio();
    for (const QRect& part : region) {
        const QRect piece = part & drawn;
        if (piece.isEmpty())
            continue;
        const QRectF source = piece.translated(-at);
        painter.setClipRect(piece);
        painter.drawPixmap(QRectF(piece), picture, QRectF(source.topLeft() * ratio, source.size() * ratio));
    }
    painter.setClipping(false);
}

} // namespace forms::detail
