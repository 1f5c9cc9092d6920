// Checks the committed pictures byte by byte against what the windows rely on: the GIF, BMP,
// icon and cursor layouts, the masks, the creature/target mirror, that Qt loads every picture
// from the resources at its size, and that the generator still makes exactly these files.

#include "assets/pictures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

const QString sourceDir = QStringLiteral(IVRANDEL_SOURCE_DIR);

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray committed(const QString& name)
{
    return readAll(sourceDir + "/assets/pictures/" + name);
}

// The generator runs with Debian's Python, Pillow and rsvg-convert; an empty answer when all are
// there, otherwise what is missing.
QString generatorMissing()
{
    if (!QFile::exists("/usr/bin/python3"))
        return "/usr/bin/python3 is missing, so the generator cannot run";
    if (QProcess::execute("/usr/bin/python3", {"-c", "import PIL"}) != 0)
        return "Pillow is missing for /usr/bin/python3 (Debian package python3-pil)";
    if (QStandardPaths::findExecutable("rsvg-convert").isEmpty())
        return "rsvg-convert is missing (Debian package librsvg2-bin)";
    return {};
}

// Runs one script of the picture generator, writing into out; its output goes to log.
bool runGenerator(const QString& script, const QString& out, QString& log)
{
    QProcess generator;
    generator.setProcessChannelMode(QProcess::MergedChannels);
    generator.start("/usr/bin/python3", {sourceDir + "/tools/pictures/" + script, "--out", out});
    const bool finished = generator.waitForFinished(120000);
    log = QString::fromUtf8(generator.readAll());
    if (!finished)
        log = script + " did not finish within two minutes\n" + log;
    return finished && generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0;
}

uint8_t u8(const QByteArray& d, qsizetype at)
{
    return static_cast<uint8_t>(d.at(at));
}
uint16_t u16(const QByteArray& d, qsizetype at)
{
    return uint16_t(u8(d, at) | (u8(d, at + 1) << 8));
}
uint32_t u32(const QByteArray& d, qsizetype at)
{
    return uint32_t(u16(d, at)) | (uint32_t(u16(d, at + 2)) << 16);
}
int32_t i32(const QByteArray& d, qsizetype at)
{
    return static_cast<int32_t>(u32(d, at));
}

// ---------------------------------------------------------------------------------------------
// GIF

// GIF's LZW; returns nothing when the stream is malformed.
std::optional<std::vector<uint8_t>> lzwDecode(const QByteArray& data, int minCodeSize)
{
    const int clear = 1 << minCodeSize, end = clear + 1;
    std::vector<int> prefix(4096, -1);
    std::vector<uint8_t> suffix(4096), first(4096);
    for (int i = 0; i < clear; ++i)
        suffix[size_t(i)] = first[size_t(i)] = uint8_t(i);
    int size = minCodeSize + 1, next = end + 1, previous = -1;
    std::vector<uint8_t> out, stack;
    uint32_t bits = 0;
    int nbits = 0;
    bool ended = false;
    for (qsizetype at = 0; at < data.size() && !ended;) {
        bits |= uint32_t(u8(data, at++)) << nbits;
        nbits += 8;
        while (nbits >= size && !ended) {
            const int code = int(bits & ((1u << size) - 1));
            bits >>= size;
            nbits -= size;
            if (code == clear) {
                size = minCodeSize + 1;
                next = end + 1;
                previous = -1;
                continue;
            }
            if (code == end) {
                ended = true;
                break;
            }
            if (previous < 0) {
                if (code >= clear)
                    return std::nullopt;
                out.push_back(uint8_t(code));
                previous = code;
                continue;
            }
            if (code > next || next > 4096)
                return std::nullopt;
            int walk = code == next ? previous : code;
            stack.clear();
            if (code == next)
                stack.push_back(first[size_t(previous)]);
            while (walk >= 0) {
                stack.push_back(suffix[size_t(walk)]);
                walk = prefix[size_t(walk)];
            }
            out.insert(out.end(), stack.rbegin(), stack.rend());
            if (next < 4096) {
                prefix[size_t(next)] = previous;
                suffix[size_t(next)] = stack.back();
                first[size_t(next)] = first[size_t(previous)];
                ++next;
                if (next == (1 << size) && size < 12)
                    ++size;
            }
            previous = code;
        }
    }
    if (!ended)
        return std::nullopt;
    return out;
}

struct Gif {
    QString error; // empty when the block structure could be walked to the trailer
    QByteArray version;
    int width = 0, height = 0;
    int globalEntries = 0; // 0: no global table
    std::vector<QRgb> table;
    int images = 0, extensions = 0;
    int imageLeft = -1, imageTop = -1, imageWidth = 0, imageHeight = 0;
    bool localTable = false, interlaced = false;
    std::vector<uint8_t> indices;
};

Gif parseGif(const QByteArray& d)
{
    Gif g;
    if (d.size() < 13)
        return g.error = "too short", g;
    g.version = d.left(6);
    g.width = u16(d, 6);
    g.height = u16(d, 8);
    const uint8_t screen = u8(d, 10);
    qsizetype at = 13;
    if (screen & 0x80) {
        g.globalEntries = 2 << (screen & 7);
        if (d.size() < at + 3 * g.globalEntries)
            return g.error = "truncated colour table", g;
        for (int i = 0; i < g.globalEntries; ++i, at += 3)
            g.table.push_back(qRgb(u8(d, at), u8(d, at + 1), u8(d, at + 2)));
    }
    auto subBlocks = [&](QByteArray* into) {
        while (at < d.size()) {
            const int n = u8(d, at++);
            if (n == 0)
                return true;
            if (at + n > d.size())
                return false;
            if (into)
                into->append(d.mid(at, n));
            at += n;
        }
        return false;
    };
    while (at < d.size()) {
        const uint8_t introducer = u8(d, at++);
        if (introducer == 0x3B) {
            if (at != d.size())
                g.error = "bytes after the trailer";
            return g;
        }
        if (introducer == 0x21) {
            ++g.extensions;
            ++at; // label
            if (!subBlocks(nullptr))
                return g.error = "truncated extension", g;
        } else if (introducer == 0x2C) {
            if (at + 10 > d.size())
                return g.error = "truncated image descriptor", g;
            ++g.images;
            g.imageLeft = u16(d, at);
            g.imageTop = u16(d, at + 2);
            g.imageWidth = u16(d, at + 4);
            g.imageHeight = u16(d, at + 6);
            const uint8_t packed = u8(d, at + 8);
            g.localTable = packed & 0x80;
            g.interlaced = packed & 0x40;
            at += 9;
            if (g.localTable)
                at += 3 * (2 << (packed & 7));
            const int minCodeSize = u8(d, at++);
            QByteArray data;
            if (!subBlocks(&data))
                return g.error = "truncated image data", g;
            auto decoded = lzwDecode(data, minCodeSize);
            if (!decoded)
                return g.error = "bad LZW data", g;
            g.indices = std::move(*decoded);
        } else {
            return g.error = QString("unknown block 0x%1").arg(introducer, 2, 16, QChar('0')), g;
        }
    }
    return g.error = "no trailer", g;
}

QSet<QRgb> usedColours(const Gif& g)
{
    QSet<QRgb> used;
    for (uint8_t i : g.indices)
        used.insert(g.table[i]);
    return used;
}

// ---------------------------------------------------------------------------------------------
// Icons and cursors

struct IconImage {
    int width = 0, height = 0, colourCount = 0, planes = 0, bitCount = 0; // directory entry
    uint32_t bytes = 0, offset = 0;
    uint32_t headerSize = 0;
    int32_t bmWidth = 0, bmHeight = 0;
    int bmPlanes = 0, bmBitCount = 0;
    uint32_t compression = 0, coloursUsed = 0;
    std::vector<QRgb> palette;
    std::vector<int> indices; // top row first
    std::vector<bool> masked; // top row first
};

struct IconFile {
    QString error;
    int reserved = -1, type = 0;
    std::vector<IconImage> images;
};

IconFile parseIcon(const QByteArray& d)
{
    IconFile f;
    if (d.size() < 6)
        return f.error = "too short", f;
    f.reserved = u16(d, 0);
    f.type = u16(d, 2);
    const int count = u16(d, 4);
    if (d.size() < 6 + 16 * count)
        return f.error = "truncated directory", f;
    for (int n = 0; n < count; ++n) {
        const qsizetype e = 6 + 16 * n;
        IconImage im;
        im.width = u8(d, e) ? u8(d, e) : 256;
        im.height = u8(d, e + 1) ? u8(d, e + 1) : 256;
        im.colourCount = u8(d, e + 2);
        im.planes = u16(d, e + 4);
        im.bitCount = u16(d, e + 6);
        im.bytes = u32(d, e + 8);
        im.offset = u32(d, e + 12);
        if (qsizetype(im.offset) + im.bytes > d.size() || im.bytes < 40)
            return f.error = QString("image %1 lies outside the file").arg(n), f;
        const QByteArray b = d.mid(im.offset, im.bytes);
        im.headerSize = u32(b, 0);
        im.bmWidth = i32(b, 4);
        im.bmHeight = i32(b, 8);
        im.bmPlanes = u16(b, 12);
        im.bmBitCount = u16(b, 14);
        im.compression = u32(b, 16);
        im.coloursUsed = u32(b, 32);
        const int bpp = im.bmBitCount;
        if (bpp != 1 && bpp != 4)
            return f.error = QString("image %1 has %2 bits per pixel").arg(n).arg(bpp), f;
        const int entries = im.coloursUsed ? int(im.coloursUsed) : 1 << bpp;
        const int w = im.width, h = im.height;
        const int xorStride = ((w * bpp + 31) / 32) * 4, andStride = ((w + 31) / 32) * 4;
        const qsizetype pixels = qsizetype(im.headerSize) + 4 * entries;
        if (pixels + qsizetype(xorStride + andStride) * h != b.size())
            return f.error = QString("image %1 is %2 bytes, its bitmaps need %3")
                                 .arg(n)
                                 .arg(b.size())
                                 .arg(pixels + qsizetype(xorStride + andStride) * h),
                   f;
        for (int i = 0; i < entries; ++i) {
            const qsizetype at = im.headerSize + 4 * i;
            im.palette.push_back(qRgb(u8(b, at + 2), u8(b, at + 1), u8(b, at)));
        }
        for (int y = 0; y < h; ++y) {
            const qsizetype xorRow = pixels + qsizetype(xorStride) * (h - 1 - y);
            const qsizetype andRow = pixels + qsizetype(xorStride) * h + qsizetype(andStride) * (h - 1 - y);
            for (int x = 0; x < w; ++x) {
                const int bit = x * bpp;
                im.indices.push_back((u8(b, xorRow + bit / 8) >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1));
                im.masked.push_back((u8(b, andRow + x / 8) >> (7 - x % 8)) & 1);
            }
        }
        f.images.push_back(std::move(im));
    }
    return f;
}

// ---------------------------------------------------------------------------------------------
// The catalogue as the windows use it

enum class Kind { Gif, Bmp, Icon, Cursor };

struct Entry {
    const char* name;
    forms::Picture picture;
    const char* file;
    Kind kind;
    QList<QSize> sizes; // every image of the file
};

const QList<Entry>& catalogue()
{
    static const QList<Entry> entries{
        {"accueilIcon", pictures::accueilIcon, "accueil.ico", Kind::Icon, {{32, 32}}},
        {"title", pictures::title, "title.gif", Kind::Gif, {{284, 111}}},
        {"creature", pictures::creature, "creature.gif", Kind::Gif, {{185, 167}}},
        {"jeuIcon", pictures::jeuIcon, "jeu.cur", Kind::Cursor, {{32, 32}}},
        {"pointer", pictures::pointer, "pointer.cur", Kind::Cursor, {{32, 32}}},
        {"ball", pictures::ball, "ball.gif", Kind::Gif, {{109, 108}}},
        {"target", pictures::target, "target.gif", Kind::Gif, {{185, 167}}},
        {"aideIcon", pictures::aideIcon, "aide.ico", Kind::Icon, {{32, 32}, {32, 32}, {32, 32}}},
        {"ghosts", pictures::ghosts, "ghosts.bmp", Kind::Bmp, {{320, 240}}},
        {"glyphBanner", pictures::glyphBanner, "glyph_banner.gif", Kind::Gif, {{100, 50}}},
        {"webBanner", pictures::webBanner, "web_banner.gif", Kind::Gif, {{100, 50}}},
        {"ghostPortrait", pictures::ghostPortrait, "ghost_portrait.gif", Kind::Gif, {{55, 48}}},
        {"gagneIcon", pictures::gagneIcon, "gagne.ico", Kind::Icon, {{32, 32}, {16, 16}}},
        {"cheer", pictures::cheer, "cheer.gif", Kind::Gif, {{320, 240}}},
    };
    return entries;
}

QString resourcePath(const Entry& e)
{
    return QString::fromUtf8(e.picture.resource.data(), qsizetype(e.picture.resource.size()));
}

} // namespace

Q_DECLARE_METATYPE(QList<QSize>)

class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void catalogueNamesItsFiles_data();
    void catalogueNamesItsFiles();
    void loadsFromResources_data();
    void loadsFromResources();
    void gifLayout_data();
    void gifLayout();
    void ghostPortraitUsesItsFiveColours();
    void targetMirrorsCreature();
    void bitmapLayout();
    void iconLayout_data();
    void iconLayout();
    void renditions_data();
    void renditions();
    void renditionsOfTheTargetMirrorTheCreature();
    void windowIconsComeInSeveralSizes();
    void generatorMakesTheCommittedFiles();
    void generatorMakesTheCommittedIconSet();
};

void TestPictures::catalogueNamesItsFiles_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("file");
    for (const Entry& e : catalogue())
        QTest::newRow(e.name) << resourcePath(e) << QString(e.file);
}

void TestPictures::catalogueNamesItsFiles()
{
    QFETCH(QString, resource);
    QFETCH(QString, file);
    QCOMPARE(resource, ":/pictures/" + file);
    QVERIFY2(QFile::exists(resource), qPrintable(resource + " is not in the resources"));
    const QByteArray source = committed(file);
    QVERIFY2(!source.isEmpty(), qPrintable("cannot read assets/pictures/" + file));
    QVERIFY2(readAll(resource) == source, "the embedded file differs from the committed one");
}

void TestPictures::loadsFromResources_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<bool>("masked"); // icons and cursors: transparent outside their shape
    for (const Entry& e : catalogue())
        QTest::newRow(e.name) << resourcePath(e) << e.sizes << (e.kind == Kind::Icon || e.kind == Kind::Cursor);
}

void TestPictures::loadsFromResources()
{
    QFETCH(QString, resource);
    QFETCH(QList<QSize>, sizes);
    QFETCH(bool, masked);
    QImageReader reader(resource);
    QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
    QCOMPARE(reader.imageCount() > 0 ? reader.imageCount() : 1, sizes.size());
    for (int n = 0; n < sizes.size(); ++n) {
        QVERIFY(n == 0 || reader.jumpToImage(n));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(QString("image %1: %2").arg(n).arg(reader.errorString())));
        QCOMPARE(image.size(), sizes[n]);
        if (masked) {
            QVERIFY2(image.hasAlphaChannel(), "Qt did not read the mask");
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
        } else {
            QCOMPARE(qAlpha(image.pixel(0, 0)), 255);
        }
    }
}

void TestPictures::gifLayout_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRgb>("corners"); // 0: no colour promised at the corners
    QTest::addColumn<int>("minimumUsed");
    const QRgb nearBlack = qRgb(0x02, 0x02, 0x04);
    QTest::newRow("title") << "title.gif" << QSize(284, 111) << qRgb(0, 0, 0) << 2;
    QTest::newRow("creature") << "creature.gif" << QSize(185, 167) << nearBlack << 256;
    QTest::newRow("ball") << "ball.gif" << QSize(109, 108) << nearBlack << 2;
    QTest::newRow("target") << "target.gif" << QSize(185, 167) << nearBlack << 256;
    QTest::newRow("glyphBanner") << "glyph_banner.gif" << QSize(100, 50) << QRgb(0) << 2;
    QTest::newRow("webBanner") << "web_banner.gif" << QSize(100, 50) << QRgb(0) << 2;
    QTest::newRow("ghostPortrait") << "ghost_portrait.gif" << QSize(55, 48) << qRgb(0xC0, 0xC0, 0xC0) << 5;
    QTest::newRow("cheer") << "cheer.gif" << QSize(320, 240) << QRgb(0) << 256;
}

void TestPictures::gifLayout()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(QRgb, corners);
    QFETCH(int, minimumUsed);
    const Gif g = parseGif(committed(file));
    QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
    QCOMPARE(g.version, QByteArray("GIF89a"));
    QCOMPARE(QSize(g.width, g.height), size);
    QCOMPARE(g.globalEntries, 256);
    QCOMPARE(g.extensions, 0);
    QCOMPARE(g.images, 1);
    QCOMPARE(QRect(g.imageLeft, g.imageTop, g.imageWidth, g.imageHeight), QRect(QPoint(0, 0), size));
    QVERIFY(!g.localTable);
    QVERIFY(!g.interlaced);
    QCOMPARE(qsizetype(g.indices.size()), qsizetype(size.width()) * size.height());
    QSet<int> used(g.indices.begin(), g.indices.end());
    QVERIFY2(used.size() >= minimumUsed, qPrintable(QString("%1 colours used").arg(used.size())));
    if (corners) {
        const int w = size.width(), h = size.height();
        for (size_t at : {size_t(0), size_t(w - 1), size_t(w) * (h - 1), size_t(w) * h - 1})
            QCOMPARE(g.table[g.indices[at]], corners);
    }
}

void TestPictures::ghostPortraitUsesItsFiveColours()
{
    const Gif g = parseGif(committed("ghost_portrait.gif"));
    QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
    const QSet<QRgb> expected{
        qRgb(0, 0, 0), qRgb(0x40, 0x40, 0x40), qRgb(0x80, 0x80, 0x80), qRgb(0xFF, 0xFF, 0xFF), qRgb(0xC0, 0xC0, 0xC0)};
    QCOMPARE(usedColours(g), expected);
}

void TestPictures::targetMirrorsCreature()
{
    const Gif creature = parseGif(committed("creature.gif"));
    const Gif target = parseGif(committed("target.gif"));
    QVERIFY2(creature.error.isEmpty() && target.error.isEmpty(), "unreadable GIF");
    QCOMPARE(target.table, creature.table);
    QCOMPARE(QSize(target.width, target.height), QSize(creature.width, creature.height));
    const int w = creature.width;
    std::vector<uint8_t> mirrored(creature.indices.size());
    for (size_t i = 0; i < creature.indices.size(); ++i)
        mirrored[i] = creature.indices[i - i % w + (w - 1 - i % w)];
    QVERIFY(target.indices == mirrored);
    QVERIFY2(creature.indices != mirrored, "the creature is its own mirror image");
}

void TestPictures::bitmapLayout()
{
    const QByteArray d = committed("ghosts.bmp");
    const int w = 320, h = 240, stride = (w * 3 + 3) & ~3;
    QVERIFY(d.size() >= 54);
    QCOMPARE(d.left(2), QByteArray("BM"));
    QCOMPARE(u32(d, 2), uint32_t(d.size()));
    QCOMPARE(u32(d, 10), 54u); // pixels right after the headers: no palette
    QCOMPARE(u32(d, 14), 40u); // BITMAPINFOHEADER
    QCOMPARE(i32(d, 18), w);
    QCOMPARE(i32(d, 22), h); // positive: rows bottom-up
    QCOMPARE(u16(d, 26), 1); // planes
    QCOMPARE(u16(d, 28), 24); // bits per pixel
    QCOMPARE(u32(d, 30), 0u); // BI_RGB
    QCOMPARE(u32(d, 46), 0u); // no colour table
    QCOMPARE(d.size(), qsizetype(54 + stride * h));
}

struct ExpectedIcon {
    int width, height, bitCount, colourCount;
};

Q_DECLARE_METATYPE(QList<ExpectedIcon>)

void TestPictures::iconLayout_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<ExpectedIcon>>("images");
    QTest::addColumn<QPoint>("hotspot"); // cursors only
    QTest::newRow("accueilIcon") << "accueil.ico" << 1 << QList<ExpectedIcon>{{32, 32, 4, 16}} << QPoint();
    QTest::newRow("jeuIcon") << "jeu.cur" << 2 << QList<ExpectedIcon>{{32, 32, 4, 16}} << QPoint(4, 16);
    QTest::newRow("pointer") << "pointer.cur" << 2 << QList<ExpectedIcon>{{32, 32, 4, 16}} << QPoint(7, 7);
    QTest::newRow("aideIcon") << "aide.ico" << 1 << QList<ExpectedIcon>{{32, 32, 4, 8}, {32, 32, 1, 2}, {32, 32, 4, 16}}
                              << QPoint();
    QTest::newRow("gagneIcon") << "gagne.ico" << 1 << QList<ExpectedIcon>{{32, 32, 4, 16}, {16, 16, 4, 16}} << QPoint();
}

void TestPictures::iconLayout()
{
    QFETCH(QString, file);
    QFETCH(int, type);
    QFETCH(QList<ExpectedIcon>, images);
    QFETCH(QPoint, hotspot);
    const IconFile f = parseIcon(committed(file));
    QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
    QCOMPARE(f.reserved, 0);
    QCOMPARE(f.type, type);
    QCOMPARE(qsizetype(f.images.size()), images.size());
    for (qsizetype n = 0; n < images.size(); ++n) {
        const IconImage& im = f.images[size_t(n)];
        const ExpectedIcon& want = images[n];
        const QByteArray at = QString("image %1: ").arg(n).toUtf8();
        QCOMPARE(QSize(im.width, im.height), QSize(want.width, want.height));
        QCOMPARE(im.colourCount, want.colourCount);
        if (type == 2) {
            QCOMPARE(QPoint(im.planes, im.bitCount), hotspot);
        } else {
            QCOMPARE(im.planes, 1);
            QCOMPARE(im.bitCount, want.bitCount);
        }
        QCOMPARE(im.headerSize, 40u);
        QCOMPARE(im.bmWidth, want.width);
        QCOMPARE(im.bmHeight, 2 * want.height); // colour bitmap and mask
        QCOMPARE(im.bmPlanes, 1);
        QCOMPARE(im.bmBitCount, want.bitCount);
        QCOMPARE(im.compression, 0u);
        QCOMPARE(qsizetype(im.palette.size()), qsizetype(1) << want.bitCount);

        // Masked pixels hold black, so none of them inverts the screen; the picture has both
        // transparent corners and an opaque middle.
        int maskedCount = 0;
        for (size_t i = 0; i < im.masked.size(); ++i) {
            if (!im.masked[i])
                continue;
            ++maskedCount;
            QVERIFY2(im.palette[size_t(im.indices[i])] == qRgb(0, 0, 0),
                at + QString("pixel (%1,%2) is masked but not black").arg(i % im.width).arg(i / im.width).toUtf8());
        }
        QVERIFY2(maskedCount > 0 && maskedCount < im.width * im.height, at + "no transparency or nothing opaque");
        QVERIFY2(im.masked.front() && im.masked.back(), at + "a corner is opaque");
        QVERIFY2(!im.masked[size_t(im.width * (im.height / 2) + im.width / 2)], at + "the middle is transparent");
        for (size_t i = 0; i < im.indices.size(); ++i)
            QVERIFY2(im.indices[i] < want.colourCount, at + "pixel beyond the declared colours");
    }
    if (type == 2) {
        // The hotspot lies on the drawn outline of the hand's ring: opaque and dark.
        const IconImage& im = f.images.front();
        const size_t at = size_t(hotspot.y() * im.width + hotspot.x());
        QVERIFY2(!im.masked[at], "the hotspot is on a transparent pixel");
        QVERIFY2(qGray(im.palette[size_t(im.indices[at])]) < 96, "the hotspot is not on the outline");
    }
}

// The renditions for scaled screens: every picture at 1.5 and 2 device pixels to one, covering
// its rectangle (sizes rounded up), embedded beside it, with the backgrounds that must melt into
// their windows kept exact, and the cursor's hard mask and scaled hotspot.
void TestPictures::renditions_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRgb>("corners"); // 0: none promised; transparent ones for icons
    const QRgb nearBlack = qRgb(0x02, 0x02, 0x04);
    for (double ratio : {1.5, 2.0}) {
        for (const Entry& e : catalogue()) {
            const QString stem = QString(e.file).section('.', 0, 0);
            if (stem == "jeu" || stem == "aide" || stem == "gagne")
                continue; // only window icons: their sizes are below
            QRgb corners = 0;
            if (stem == "title")
                corners = qRgb(0, 0, 0);
            else if (stem == "creature" || stem == "target" || stem == "ball")
                corners = nearBlack;
            else if (stem == "ghost_portrait")
                corners = qRgb(0xC0, 0xC0, 0xC0);
            else if (e.kind == Kind::Icon || e.kind == Kind::Cursor)
                corners = qRgba(0, 0, 0, 0);
            const QSize s = e.sizes.front();
            const QSize size(int(std::ceil(s.width() * ratio)), int(std::ceil(s.height() * ratio)));
            const QString file = QString("%1@%2x.png").arg(stem).arg(ratio);
            QTest::newRow(qPrintable(file)) << file << ratio << size << corners;
        }
    }
}

void TestPictures::renditions()
{
    QFETCH(QString, file);
    QFETCH(double, ratio);
    QFETCH(QSize, size);
    QFETCH(QRgb, corners);
    QVERIFY2(readAll(":/pictures/" + file) == committed(file), "missing from the resources or not the committed file");
    const QImage image = QImage(":/pictures/" + file).convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!image.isNull(), "unreadable");
    QCOMPARE(image.size(), size);
    const bool masked = file.startsWith("pointer"); // jeu.cur serves only as an icon
    const bool icon = masked || file.startsWith("jeu") || file.startsWith("accueil") || file.startsWith("aide")
        || file.startsWith("gagne");
    if (corners || icon) {
        const int w = size.width() - 1, h = size.height() - 1;
        for (QPoint at : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)})
            QCOMPARE(icon ? qAlpha(image.pixel(at)) : image.pixel(at), icon ? 0 : corners);
    }
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            QVERIFY2(icon || qAlpha(p) == 255, "a picture without transparency has a transparent pixel");
            if (masked)
                QVERIFY2(qAlpha(p) == 0 || qAlpha(p) == 255, "a cursor's mask is hard");
            colours.insert(p);
        }
    if (file.startsWith("ghost_portrait"))
        QCOMPARE(colours,
            (QSet<QRgb>{qRgb(0, 0, 0), qRgb(0x40, 0x40, 0x40), qRgb(0x80, 0x80, 0x80), qRgb(0xFF, 0xFF, 0xFF),
                qRgb(0xC0, 0xC0, 0xC0)}));
    if (file.startsWith("pointer")) {
        // The hotspot, scaled with the picture, is still on the dark outline of the ring.
        const int hot = int(std::floor(7 * ratio));
        QCOMPARE(qAlpha(image.pixel(hot, hot)), 255);
        QVERIFY2(qGray(image.pixel(hot, hot)) < 96, "the scaled hotspot is not on the outline");
    }
}

void TestPictures::renditionsOfTheTargetMirrorTheCreature()
{
    for (const char* ratio : {"1.5", "2"}) {
        const QImage creature(QString(":/pictures/creature@%1x.png").arg(ratio));
        const QImage target(QString(":/pictures/target@%1x.png").arg(ratio));
        QVERIFY(!creature.isNull() && !target.isNull());
        QCOMPARE(target.convertToFormat(QImage::Format_RGB32),
            creature.mirrored(true, false).convertToFormat(QImage::Format_RGB32));
        QVERIFY(target.convertToFormat(QImage::Format_RGB32) != creature.convertToFormat(QImage::Format_RGB32));
    }
}

void TestPictures::windowIconsComeInSeveralSizes()
{
    // The welcome window's icon is the program's icon set, embedded from assets/icons.
    const QString set = sourceDir + "/assets/icons/hicolor/%1x%1/apps/example.ivrandel.ivrandel.png";
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QVERIFY2(readAll(QString(":/pictures/accueil-%1.png").arg(size)) == readAll(set.arg(size)),
            qPrintable(QString("accueil-%1.png is not the icon set's").arg(size)));
    for (const char* stem : {"jeu", "aide", "gagne"})
        for (int size : {16, 24, 48, 64, 128}) {
            if (QString(stem) == "gagne" && size == 16)
                continue; // in the icon file itself
            const QString file = QString("%1-%2.png").arg(stem).arg(size);
            const QImage image(":/pictures/" + file);
            QVERIFY2(!image.isNull(), qPrintable(file + " is missing"));
            QCOMPARE(image.size(), QSize(size, size));
            QVERIFY2(image.hasAlphaChannel() && qAlpha(image.pixel(0, 0)) == 0, qPrintable(file));
            QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
        }
}

void TestPictures::generatorMakesTheCommittedFiles()
{
    if (const QString missing = generatorMissing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QString log;
    QVERIFY2(runGenerator("make_pictures.py", out.path(), log), qPrintable(log));

    QStringList made = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    QStringList expected = QDir(sourceDir + "/assets/pictures").entryList(QDir::Files, QDir::Name);
    for (const Entry& e : catalogue())
        QVERIFY(expected.contains(e.file));
    QCOMPARE(made, expected);
    for (const QString& name : made)
        QVERIFY2(readAll(out.filePath(name)) == committed(name),
            qPrintable(name + " differs from the committed file: run the generator and commit"));
}

// The desktop's icon set: every file of assets/icons, and no other, as the generator makes it.
void TestPictures::generatorMakesTheCommittedIconSet()
{
    if (const QString missing = generatorMissing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QString log;
    QVERIFY2(runGenerator("make_icons.py", out.path(), log), qPrintable(log));

    const auto files = [](const QString& root) {
        QStringList names;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << QDir(root).relativeFilePath(it.next());
        names.sort();
        return names;
    };
    const QString committedSet = sourceDir + "/assets/icons";
    const QStringList made = files(out.path());
    QCOMPARE(files(committedSet), made);
    QCOMPARE(made.size(), 9); // eight PNG sizes and the scalable drawing
    for (const QString& name : made)
        QVERIFY2(readAll(out.filePath(name)) == readAll(committedSet + "/" + name),
            qPrintable(name + " differs from the committed file: run the generator and commit"));
}

QTEST_MAIN(TestPictures)
#include "test_pictures.moc"
