#pragma once

#include <QFontMetricsF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <string_view>

class QPainter;

namespace forms::detail {

// The program's UTF-8 text as the toolkit's.
inline QString qstring(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A label's caption broken into lines for a box of the given width: at line ends in the text, and
// where the next word would overflow, at blanks only (never after a hyphen, so "copiez-le" stays
// whole). A word wider than the box keeps a line of its own and is cut at the box's edge when drawn.
QStringList captionLines(const QString& text, const QFontMetricsF& metrics, qreal width);

// Draws a label's caption left-aligned from the top of its box, in the painter's font and pen,
// cut at the box's edges.
void drawCaption(QPainter& painter, const QRect& box, const QString& text);

} // namespace forms::detail
