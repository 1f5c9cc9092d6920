#include "runtime/src/text.h"

#include <QPainter>
#include <cmath>

namespace forms::detail {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

QStringList captionLines(const QString& text, const QFontMetricsF& metrics, qreal width)
{
    QStringList lines;
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString& paragraph : normalised.split(u'\n')) {
        QString line;
        qsizetype i = 0;
        const qsizetype n = paragraph.size();
        // Blanks that lead a paragraph are part of its first line, as typed.
        while (i < n && isBlank(paragraph[i]))
            line += paragraph[i++];
        bool first = true;
        while (i < n) {
            qsizetype end = i;
            while (end < n && !isBlank(paragraph[end]))
                ++end;
            const QString word = paragraph.mid(i, end - i);
            qsizetype next = end;
            while (next < n && isBlank(paragraph[next]))
                ++next;
            const QString blanks = paragraph.mid(end, next - end);
            if (!first && metrics.horizontalAdvance(line + word) > width) {
                // The blanks at a break belong to neither line.
                while (!line.isEmpty() && isBlank(line.back()))
                    line.chop(1);
                lines << line;
                line.clear();
            }
            line += word + blanks;
            first = false;
            i = next;
        }
        while (!line.isEmpty() && isBlank(line.back()))
            line.chop(1);
        lines << line;
    }
    return lines;
}

void drawCaption(QPainter& painter, const QRect& box, const QString& text)
{
    const QFontMetricsF metrics(painter.font());
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    // Lines lie on whole pixels, one line height apart, as the toolkit's own text drawing sets them.
    // The leading goes between lines, none above the first.
    qreal y = -metrics.leading();
    for (const QString& line : captionLines(text, metrics, box.width())) {
        y = std::ceil(y + metrics.leading());
        if (y >= box.height())
            break;
        painter.drawText(QPointF(box.left(), box.top() + y + metrics.ascent()), line);
        y += metrics.ascent() + metrics.descent();
    }
    painter.restore();
}

} // namespace forms::detail
