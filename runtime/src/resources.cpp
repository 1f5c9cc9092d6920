#include "runtime/src/resources.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPalette>
#include <QString>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "runtime/src/cursorfile.h"
#include "runtime/src/display/display.h"
#include "runtime/src/text.h"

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
    const QString name = qstring(f.name);
    QStringList families{name};
    // The design's fonts fall back to metric-compatible ones, so texts wrap where the layouts
    // expect them to. MS Sans Serif itself is a font of bitmaps where it is installed (Windows'
    // own, and Wine's), which the toolkit draws only at the sizes of its bitmaps: a 24-point
    // score would come out at 8 points. Its scalable successor with the same widths, Microsoft
    // Sans Serif, stands in for it where it exists (on Windows).
    if (name.compare("MS Sans Serif", Qt::CaseInsensitive) == 0)
        families = {"Microsoft Sans Serif", "Liberation Sans", "DejaVu Sans"};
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
    return qstring(p.resource);
}

void missing(Picture p)
{
    std::fprintf(stderr, "Ivrandel: the picture %.*s cannot be read.\n", int(p.resource.size()), p.resource.data());
}

// Each picture is read once, the first time a window shows it, and kept. Found by its name as
// the program spells it, with no conversion on the way (a ball's place is worked out from its
// picture's size at every step), and kept where it was put, so that what a caller holds stays.
template <class T> const T& cached(Picture picture)
{
    static std::map<std::string, T, std::less<>> cache;
    auto it = cache.find(picture.resource);
    if (it == cache.end()) {
        T loaded(path(picture));
        if (loaded.isNull() && !picture.empty())
            missing(picture);
        it = cache.emplace(std::string(picture.resource), std::move(loaded)).first;
    }
    return it->second;
}

} // namespace

const QPixmap& pixmap(Picture picture)
{
    return cached<QPixmap>(picture);
}

namespace {
// The generator draws each picture again at these device pixel ratios, beside the picture:
// ball.gif has ball@1.5x.png and ball@2x.png.
constexpr qreal renditionRatios[] = {1.5, 2};
// The sizes drawn of the window icons beside their icon files, as accueil-<size>.png.
constexpr int iconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QString sibling(const QString& path, const QString& suffix)
{
    return path.left(path.lastIndexOf('.')) + suffix;
}

QString renditionPath(const QString& path, qreal ratio)
{
    return sibling(path, QString("@%1x.png").arg(ratio));
}
} // namespace

QRect pictureRect(QPoint at, Picture picture)
{
    return QRect(at, pixmap(picture).deviceIndependentSize().toSize());
}

const QPixmap& pixmap(Picture picture, qreal ratio)
{
    if (ratio == 1)
        return pixmap(picture);
    static QHash<QString, QPixmap> cache;
    const QString key = path(picture) + QString("|%1").arg(ratio);
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    const QPixmap& own = pixmap(picture);
    // Rounded up, so that the rendition covers every device pixel of the picture's rectangle.
    const QSize size(int(std::ceil(own.width() * ratio - 1e-9)), int(std::ceil(own.height() * ratio - 1e-9)));
    // The rendition of this ratio, else the next larger one; enlarging only where the screen's
    // ratio is above every rendition, or for a picture that has none.
    QImage source;
    for (qreal r : renditionRatios) {
        QImage rendition(renditionPath(path(picture), r));
        if (rendition.isNull())
            continue;
        source = rendition;
        if (r >= ratio)
            break;
    }
    if (source.isNull())
        source = own.toImage();
    // Qt's smooth scaling averages every source pixel under a target pixel when it reduces, and
    // interpolates between them when it enlarges: the best filter that it has for both.
    if (source.size() != size && !source.isNull())
        source = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap result = QPixmap::fromImage(source);
    result.setDevicePixelRatio(ratio);
    return *cache.insert(key, result);
}

QIcon icon(Picture picture)
{
    static QHash<QString, QIcon> cache;
    const QString key = path(picture);
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    // The icon file and every other size drawn of it, so that a desktop takes the size it asks
    // for rather than a blurred 32 x 32 image. Where a 32 x 32 drawing of its own comes with it
    // (the program's icon set), that replaces the icon file's 16-colour image.
    QIcon set;
    if (!QFile::exists(sibling(key, "-32.png")))
        set = cached<QIcon>(picture);
    for (int size : iconSizes)
        if (const QString file = sibling(key, QString("-%1.png").arg(size)); QFile::exists(file)) {
            // Read as PNG, which the toolkit reads itself: left to guess, it would first load
            // and ask each of its image format plugins whether it reads the file.
            QImageReader reader(file, "png");
            reader.setAutoDetectImageFormat(false);
            const QImage image = reader.read();
            if (image.isNull()) {
                const QByteArray name = file.toUtf8();
                missing(Picture{std::string_view(name.constData(), std::size_t(name.size()))});
                continue;
            }
            set.addPixmap(QPixmap::fromImage(image));
        }
    return *cache.insert(key, set);
}

QCursor cursor(Picture picture, qreal ratio)
{
    // The toolkit reads a cursor file's image but not its hotspot.
    int x = 0, y = 0;
    QFile file(path(picture));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(64);
        if (const auto spot = cursorHotspot(std::string_view(head.constData(), std::size_t(head.size()))))
            x = spot->x, y = spot->y;
    }
    if (ratio == 1)
        return QCursor(pixmap(picture), x, y);
    // The display knows how its windowing system takes a scaled cursor's hotspot.
    return display().cursorFor(pixmap(picture, ratio), QPoint(x, y), ratio);
}

} // namespace forms::detail
