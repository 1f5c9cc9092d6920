#include <QApplication>
#include <QFile>
#include <QHash>
#include <QPalette>
#include <QString>
#include <cstdio>

#include "runtime/src/cursorfile.h"
#include "runtime/src/native.h"

namespace forms::detail {

QColor resolve(Colour code)
{
    if (!colour::isSystem(code))
        return QColor(int(code & 0xFF), int((code >> 8) & 0xFF), int((code >> 16) & 0xFF));
    const QPalette palette = QApplication::palette();
    switch (code & 0xFF) {
    case 0x01:
        return QColor(0x3A, 0x6E, 0xA5); // the desktop: a fixed blue, as no toolkit has one
    case 0x05:
        return palette.color(QPalette::Base);
    case 0x07:
        return palette.color(QPalette::WindowText);
    case 0x08:
        return palette.color(QPalette::Text);
    case 0x0D:
        return palette.color(QPalette::Highlight);
    case 0x0E:
        return palette.color(QPalette::HighlightedText);
    case 0x0F:
        return palette.color(QPalette::Button);
    case 0x12:
        return palette.color(QPalette::ButtonText);
    default:
        return palette.color(QPalette::Window);
    }
}

QFont font(const Font& f)
{
    const QString name = QString::fromUtf8(f.name.data(), qsizetype(f.name.size()));
    QStringList families{name};
    // The design's fonts fall back to metric-compatible ones, so texts wrap where the layouts
    // expect them to.
    if (name.compare("MS Sans Serif", Qt::CaseInsensitive) == 0)
        families << "Liberation Sans"
                 << "DejaVu Sans";
    else if (name.compare("Times New Roman", Qt::CaseInsensitive) == 0)
        families << "Liberation Serif"
                 << "DejaVu Serif";
    QFont font;
    font.setFamilies(families);
    // Points at 96 logical dots per inch, the scale at which twips were laid out.
    font.setPixelSize(std::max(1, int(std::lround(f.size * 96 / 72))));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeout);
    return font;
}

namespace {
QString path(Picture p)
{
    return QString::fromUtf8(p.resource.data(), qsizetype(p.resource.size()));
}

void missing(Picture p)
{
    std::fprintf(stderr, "Ivrandel: the picture %.*s cannot be read.\n", int(p.resource.size()), p.resource.data());
}
} // namespace

// Each picture is read once, the first time a window shows it, and kept.
template <class T> const T& cached(Picture picture)
{
    static QHash<QString, T> cache;
    const QString key = path(picture);
    auto it = cache.find(key);
    if (it == cache.end()) {
        T loaded(key);
        if (loaded.isNull() && !picture.empty())
            missing(picture);
        it = cache.insert(key, loaded);
    }
    return *it;
}

const QPixmap& pixmap(Picture picture)
{
    return cached<QPixmap>(picture);
}

QIcon icon(Picture picture)
{
    return cached<QIcon>(picture);
}

QCursor cursor(Picture picture)
{
    // The toolkit reads a cursor file's image but not its hotspot.
    int x = 0, y = 0;
    QFile file(path(picture));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(64);
        if (const auto spot = cursorHotspot(std::string_view(head.constData(), std::size_t(head.size()))))
            x = spot->x, y = spot->y;
    }
    return QCursor(pixmap(picture), x, y);
}

} // namespace forms::detail
