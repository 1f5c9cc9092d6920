#pragma once

// The layouts' colours, fonts, pictures, icons and cursors, as the toolkit takes them.

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRect>

#include "runtime/picture.h"
#include "runtime/types.h"

namespace forms::detail {

QColor resolve(Colour code);
QFont font(const Font& font);
// Pictures are loaded once and kept for the life of the program.
const QPixmap& pixmap(Picture picture);
// The picture for a screen of that device pixel ratio: the picture itself at 1, else its
// rendition of that ratio, or the next larger one reduced smoothly, kept for each ratio.
const QPixmap& pixmap(Picture picture, qreal ratio);
// Where a picture drawn at a logical place lies: from there, at its own size, in logical pixels.
QRect pictureRect(QPoint at, Picture picture);
// A window's icon: the icon file with every other size drawn of it.
QIcon icon(Picture picture);
// A cursor drawn at the ratio, its hotspot scaled with it.
QCursor cursor(Picture picture, qreal ratio = 1);

} // namespace forms::detail
