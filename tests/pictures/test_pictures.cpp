// Checks the committed pictures byte by byte against what the windows rely on: the GIF, BMP,
// icon and cursor layouts, the masks, the creature/target mirror, that Qt loads every picture
// from the resources at its size, and that the generator still makes these pictures.

#include "assets/pictures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Every committed picture and every generator script is found under this directory, set at build
// time.
const QString sourceDir = QStringLiteral(IVRANDEL_SOURCE_DIR);

// An empty array stands both for a file that cannot be opened and for an empty one; since QFile
// reads Qt resources too, paths starting with ":/" work here as well.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A file of assets/pictures as committed, read from the source tree and not from the resources.
QByteArray committed(const QString& name)
{
    return readAll(sourceDir + "/assets/pictures/" + name);
}

// The generator runs with Debian's Python, Pillow and rsvg-convert; an empty answer when all are
// there, otherwise what is missing.
QString generatorMissing()
{
    // The generator is a tool of the Debian machine that builds the game; a Windows build's tests
    // (under Wine) cannot hand it their folders.
    if (QSysInfo::kernelType() == QLatin1String("winnt"))
        return "the generator runs on the Debian machine that builds the game, not on Windows";
    // Checked in order, so the reason given is the first thing missing.
    if (!QFile::exists("/usr/bin/python3"))
        return "/usr/bin/python3 is missing, so the generator cannot run";
    // execute() gives the script's exit status, nonzero when the import fails, and a negative
    // value when the interpreter cannot start or crashes.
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
    // Merged channels put the generator's errors and its output in one log, in the order printed.
    generator.setProcessChannelMode(QProcess::MergedChannels);
    generator.start("/usr/bin/python3", {sourceDir + "/tools/pictures/" + script, "--out", out});
    // 120000 milliseconds is the two minutes the message below names.
    const bool finished = generator.waitForFinished(120000);
    // Read even after a timeout, so the log still shows how far the script got.
    log = QString::fromUtf8(generator.readAll());
    if (!finished)
        log = script + " did not finish within two minutes\n" + log;
    // Success needs all three: the process finished, did not crash, and exited with status 0.
    return finished && generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0;
}

// Little-endian readers for the picture formats; callers check the length first.
uint8_t u8(const QByteArray& d, qsizetype at)
{
    return static_cast<uint8_t>(d.at(at));
}
uint16_t u16(const QByteArray& d, qsizetype at)
{
    // Low byte first: bytes 0x34 then 0x12 give 0x1234.
    return uint16_t(u8(d, at) | (u8(d, at + 1) << 8));
}
uint32_t u32(const QByteArray& d, qsizetype at)
{
    return uint32_t(u16(d, at)) | (uint32_t(u16(d, at + 2)) << 16);
}
int32_t i32(const QByteArray& d, qsizetype at)
{
    // The same bits read as signed, so FF FF FF FF gives -1; the BMP height's sign tells the row
    // order.
    return static_cast<int32_t>(u32(d, at));
}

// ---------------------------------------------------------------------------------------------
// GIF

// GIF's LZW; returns nothing when the stream is malformed.
std::optional<std::vector<uint8_t>> lzwDecode(const QByteArray& data, int minCodeSize)
{
    // With a minimum code size of 8, clear is 256, end is 257, the first free code is 258 and
    // codes start 9 bits wide.
    const int clear = 1 << minCodeSize, end = clear + 1;
    // GIF codes are at most 12 bits, so 4096 entries; prefix -1 marks a root code that stands for
    // one byte.
    std::vector<int> prefix(4096, -1);
    // first keeps each code's first byte, so a code defined by the code just read can be decoded
    // without walking the chain.
    std::vector<uint8_t> suffix(4096), first(4096);
    for (int i = 0; i < clear; ++i)
        suffix[size_t(i)] = first[size_t(i)] = uint8_t(i);
    // previous is -1 at the start and after each clear code, when no string is yet on hand to
    // extend.
    int size = minCodeSize + 1, next = end + 1, previous = -1;
    std::vector<uint8_t> out, stack;
    uint32_t bits = 0;
    int nbits = 0;
    bool ended = false;
    for (qsizetype at = 0; at < data.size() && !ended;) {
        // Codes are packed from the low bits up, so each new byte goes above the bits still
        // waiting.
        bits |= uint32_t(u8(data, at++)) << nbits;
        nbits += 8;
        while (nbits >= size && !ended) {
            // The next code is the lowest size bits.
            const int code = int(bits & ((1u << size) - 1));
            bits >>= size;
            nbits -= size;
            // A clear code restarts widths and numbering; old entries stay in the arrays but are
            // overwritten as codes are defined again.
            if (code == clear) {
                size = minCodeSize + 1;
                next = end + 1;
                previous = -1;
                continue;
            }
            // The end code stops both loops; any bytes after it are ignored.
            if (code == end) {
                ended = true;
                break;
            }
            // After a clear the first code must be a root code; nothing defined can be referred to
            // yet.
            if (previous < 0) {
                if (code >= clear)
                    return std::nullopt;
                out.push_back(uint8_t(code));
                previous = code;
                continue;
            }
            // A code may name at most the entry about to be defined; anything higher cannot be
            // decoded.
            if (code > next || next > 4096)
                return std::nullopt;
            // A code equal to next names the entry it is defining: previous's string followed by
            // previous's first byte, pushed first because the stack is reversed below and so comes
            // out last.
            int walk = code == next ? previous : code;
            stack.clear();
            if (code == next)
                stack.push_back(first[size_t(previous)]);
            // The chain is walked from the code back to its root, gathering bytes last to first.
            while (walk >= 0) {
                stack.push_back(suffix[size_t(walk)]);
                walk = prefix[size_t(walk)];
            }
            out.insert(out.end(), stack.rbegin(), stack.rend());
            // The new entry is previous's string plus the current string's first byte, which after
            // reversal is stack.back().
            if (next < 4096) {
                prefix[size_t(next)] = previous;
                suffix[size_t(next)] = stack.back();
                first[size_t(next)] = first[size_t(previous)];
                ++next;
                // Width grows when the next code no longer fits: at width 9, once code 511 is
                // defined next is 512 and codes become 10 bits; at 12 bits the table stays full
                // until a clear code.
                if (next == (1 << size) && size < 12)
                    ++size;
            }
            previous = code;
        }
    }
    // A stream that runs out without its end code counts as malformed even if it gave pixels.
    if (!ended)
        return std::nullopt;
    return out;
}

// Holds what the tests compare; with several images, the position, size, flags and indices are
// those of the last one, while images counts them all.
struct Gif {
    QString error; // empty when the block structure could be walked to the trailer
    QByteArray version;
    int width = 0, height = 0;
    // When set, the table has 2 to the power of (low bits + 1) entries.
    int globalEntries = 0; // 0: no global table
    std::vector<QRgb> table;
    int images = 0, extensions = 0;
    int imageLeft = -1, imageTop = -1, imageWidth = 0, imageHeight = 0;
    bool localTable = false, interlaced = false;
    // One palette index per pixel in stored order; interlacing is not undone.
    std::vector<uint8_t> indices;
};

// Walks the header, the screen descriptor, the global table, then block by block up to the
// trailer. Each failure returns the object at once with error set, through a comma expression that
// assigns and then yields g.
Gif parseGif(const QByteArray& d)
{
    Gif g;
    // Six bytes of signature and version plus seven of screen descriptor.
    if (d.size() < 13)
        return g.error = "too short", g;
    g.version = d.left(6);
    g.width = u16(d, 6);
    g.height = u16(d, 8);
    // Top bit: a global table follows; low three bits: its size, so 0xF7 gives 2 << 7 = 256
    // entries, 768 bytes.
    const uint8_t screen = u8(d, 10);
    qsizetype at = 13;
    if (screen & 0x80) {
        g.globalEntries = 2 << (screen & 7);
        if (d.size() < at + 3 * g.globalEntries)
            return g.error = "truncated colour table", g;
        for (int i = 0; i < g.globalEntries; ++i, at += 3)
            g.table.push_back(qRgb(u8(d, at), u8(d, at + 1), u8(d, at + 2)));
    }
    // Data sub-blocks are a length byte and that many bytes, ended by a zero length; false when
    // the data runs out first. A null target only skips them.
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
        // The trailer must be the last byte of the file.
        if (introducer == 0x3B) {
            if (at != d.size())
                g.error = "bytes after the trailer";
            return g;
        }
        if (introducer == 0x21) {
            ++g.extensions;
            // Extensions are only counted: their label is skipped and their data passed over.
            ++at; // label
            if (!subBlocks(nullptr))
                return g.error = "truncated extension", g;
        } else if (introducer == 0x2C) {
            // Nine bytes of descriptor plus the code-size byte that follows them.
            if (at + 10 > d.size())
                return g.error = "truncated image descriptor", g;
            ++g.images;
            g.imageLeft = u16(d, at);
            g.imageTop = u16(d, at + 2);
            g.imageWidth = u16(d, at + 4);
            g.imageHeight = u16(d, at + 6);
            // Top bit: local table; next bit: interlaced; low three bits: local table size.
            const uint8_t packed = u8(d, at + 8);
            g.localTable = packed & 0x80;
            g.interlaced = packed & 0x40;
            at += 9;
            // A local table is stepped over and never read, so table stays the global one.
            if (g.localTable)
                at += 3 * (2 << (packed & 7));
            const int minCodeSize = u8(d, at++);
            QByteArray data;
            if (!subBlocks(&data))
                return g.error = "truncated image data", g;
            // The index count is not checked against the image size here; gifLayout does that.
            auto decoded = lzwDecode(data, minCodeSize);
            if (!decoded)
                return g.error = "bad LZW data", g;
            g.indices = std::move(*decoded);
        } else {
            // Any other introducer stops the walk, shown as two hex digits, 0x01 as "0x01".
            return g.error = QString("unknown block 0x%1").arg(introducer, 2, 16, QChar('0')), g;
        }
    }
    // The data ended before a trailer byte was met.
    return g.error = "no trailer", g;
}

// The colours actually drawn, not the table's entries; table entries of the same colour count
// once.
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
    // From the 16-byte directory entry; in a cursor, planes and bitCount hold the hotspot's x and
    // y.
    int width = 0, height = 0, colourCount = 0, planes = 0, bitCount = 0; // directory entry
    uint32_t bytes = 0, offset = 0;
    // The rest is read from the image's bitmap header.
    uint32_t headerSize = 0;
    int32_t bmWidth = 0, bmHeight = 0;
    int bmPlanes = 0, bmBitCount = 0;
    uint32_t compression = 0, coloursUsed = 0;
    std::vector<QRgb> palette;
    // Bitmaps are stored bottom row first; these are turned to top row first.
    std::vector<int> indices; // top row first
    // true where the AND mask's bit is 1, a transparent pixel.
    std::vector<bool> masked; // top row first
};

// reserved is -1 until read; type is the directory's 1 for an icon, 2 for a cursor, as the tests
// expect.
struct IconFile {
    QString error;
    int reserved = -1, type = 0;
    std::vector<IconImage> images;
};

// Reads the directory, then each image's header, palette, colour bitmap and mask, refusing any
// layout other than uncompressed 1- or 4-bit images of the exact expected length.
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
        // A byte of 0 stands for 256 pixels.
        im.width = u8(d, e) ? u8(d, e) : 256;
        im.height = u8(d, e + 1) ? u8(d, e + 1) : 256;
        im.colourCount = u8(d, e + 2);
        im.planes = u16(d, e + 4);
        im.bitCount = u16(d, e + 6);
        im.bytes = u32(d, e + 8);
        im.offset = u32(d, e + 12);
        // The image must lie inside the file and hold at least the 40-byte header read below.
        if (qsizetype(im.offset) + im.bytes > d.size() || im.bytes < 40)
            return f.error = QString("image %1 lies outside the file").arg(n), f;
        const QByteArray b = d.mid(im.offset, im.bytes);
        im.headerSize = u32(b, 0);
        im.bmWidth = i32(b, 4);
        im.bmHeight = i32(b, 8);
        im.bmPlanes = u16(b, 12);
        im.bmBitCount = u16(b, 14);
        im.compression = u32(b, 16);
        // Offsets within BITMAPINFOHEADER: size 0, width 4, height 8, planes 12, bit count 14,
        // compression 16, colours used 32.
        im.coloursUsed = u32(b, 32);
        const int bpp = im.bmBitCount;
        if (bpp != 1 && bpp != 4)
            return f.error = QString("image %1 has %2 bits per pixel").arg(n).arg(bpp), f;
        // A count of 0 means the full palette, 16 entries at 4 bits.
        const int entries = im.coloursUsed ? int(im.coloursUsed) : 1 << bpp;
        // Pixel sizes come from the directory; the header's height counts the mask too.
        const int w = im.width, h = im.height;
        // Rows are padded to four bytes: 32 pixels at 4 bits take 16 bytes and their mask 4; 16
        // pixels at 4 bits take 8 and their mask 4.
        const int xorStride = ((w * bpp + 31) / 32) * 4, andStride = ((w + 31) / 32) * 4;
        const qsizetype pixels = qsizetype(im.headerSize) + 4 * entries;
        // The length must match exactly: 32 x 32 at 4 bits is 40 + 64 + (16 + 4) x 32 = 744 bytes.
        if (pixels + qsizetype(xorStride + andStride) * h != b.size())
            return f.error = QString("image %1 is %2 bytes, its bitmaps need %3")
                                 .arg(n)
                                 .arg(b.size())
                                 .arg(pixels + qsizetype(xorStride + andStride) * h),
                   f;
        for (int i = 0; i < entries; ++i) {
            const qsizetype at = im.headerSize + 4 * i;
            // Palette entries are stored blue, green, red, reserved.
            im.palette.push_back(qRgb(u8(b, at + 2), u8(b, at + 1), u8(b, at)));
        }
        for (int y = 0; y < h; ++y) {
            // Row y from the top is stored at row h-1-y; the whole mask follows the whole colour
            // bitmap.
            const qsizetype xorRow = pixels + qsizetype(xorStride) * (h - 1 - y);
            const qsizetype andRow = pixels + qsizetype(xorStride) * h + qsizetype(andStride) * (h - 1 - y);
            for (int x = 0; x < w; ++x) {
                const int bit = x * bpp;
                // Pixels start at the high bits: at 4 bits, x = 0 shifts by 4 and takes the high
                // nibble, x = 1 shifts by 0 and takes the low one.
                im.indices.push_back((u8(b, xorRow + bit / 8) >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1));
                im.masked.push_back((u8(b, andRow + x / 8) >> (7 - x % 8)) & 1);
            }
        }
        f.images.push_back(std::move(im));
    }
    return f;
}

// ---------------------------------------------------------------------------------------------
// A generated file against the committed one
//
// The generator's own encoders, and Pillow's scaling, colour reduction and PNG writer, give the
// same bytes for the same pixels on Debian 12, 13 and testing; the pixels themselves may differ.
// They come from rsvg-convert, whose gradients (drawn by cairo and pixman) move by a step from
// one release to another: 2.60 and 2.63 (Debian 13 and testing) shade a quarter of ghosts.bmp's
// pixels one step away from 2.54 (Debian 12), and a few pixels of the 2x renditions two. A file
// made on another release is then other bytes of the same picture, so a generated file is
// compared with the committed one as a picture: layout, sizes, frames, tables, masks, and colours
// within the tolerances below. The committed files themselves are checked exactly, above, for
// everything the windows rely on.

// Full-colour pictures (the BMP, the renditions, the icon set): every channel of every pixel.
constexpr int renderingTolerance = 2;

// Pictures reduced to a table of colours (GIF, icons, cursors) cannot be compared pixel by pixel:
// median cut, fed pixels a step apart, draws its boxes elsewhere, so the table and the indices
// change (3293 of ball.gif's 11772 indices on Debian 13) and a pixel of a sparse box may take a
// colour 64 steps away. What stays is the look from a little further off: the mean colour of
// every 8 x 8 block (within 2.5 steps on Debian 13), where a shape moved by a pixel or recoloured
// moves some block's mean by tens. The layout, the number of colours used and the pixels of the
// colours kept exact for backgrounds are compared exactly.
constexpr int blockSide = 8;
constexpr double blockTolerance = 4;

// Positions in failure messages, as "(3,7)".
QString pixelName(int x, int y)
{
    return QString("(%1,%2)").arg(x).arg(y);
}

QString colourName(QRgb c)
{
    // Eight hex digits including alpha, so qRgb(2, 2, 4) reads #ff020204.
    return QString("#%1").arg(c, 8, 16, QChar('0')); // AARRGGBB
}

// Empty when every channel of every pixel is within renderingTolerance.
QString unlikePixels(const QImage& made, const QImage& committedImage)
{
    if (made.size() != committedImage.size())
        return QString("%1x%2 pixels, committed %3x%4")
            .arg(made.width())
            .arg(made.height())
            .arg(committedImage.width())
            .arg(committedImage.height());
    // Both in one format, so a palette or a missing alpha channel is no difference in itself;
    // alpha is compared like the colours.
    const QImage a = made.convertToFormat(QImage::Format_ARGB32);
    const QImage b = committedImage.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int off = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            // The first pixel off, row by row, is reported: a channel of 100 against 103 is off by
            // 3 and fails.
            if (off > renderingTolerance)
                return QString("pixel %1 is %2, committed %3").arg(pixelName(x, y), colourName(p), colourName(q));
        }
    return {};
}

// Empty when the mean colour of every block is within blockTolerance on each channel.
QString unlikeBlocks(const QImage& made, const QImage& committedImage)
{
    if (made.size() != committedImage.size())
        return "sizes differ";
    const QImage a = made.convertToFormat(QImage::Format_ARGB32);
    const QImage b = committedImage.convertToFormat(QImage::Format_ARGB32);
    // Blocks at the right and bottom edges are smaller: 109 x 108 pixels leave a last column of
    // blocks 5 wide and a last row 4 high.
    for (int top = 0; top < a.height(); top += blockSide)
        for (int left = 0; left < a.width(); left += blockSide) {
            double sums[4] = {};
            int count = 0;
            for (int y = top; y < std::min(top + blockSide, a.height()); ++y)
                for (int x = left; x < std::min(left + blockSide, a.width()); ++x, ++count) {
                    const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                    // Signed differences, so pixels a step lighter and a step darker within one
                    // block cancel, as a mean colour should.
                    sums[0] += qRed(p) - qRed(q);
                    sums[1] += qGreen(p) - qGreen(q);
                    sums[2] += qBlue(p) - qBlue(q);
                    sums[3] += qAlpha(p) - qAlpha(q);
                }
            // Each channel's mean difference is compared alone.
            for (double sum : sums)
                if (std::abs(sum) / count > blockTolerance)
                    return QString("the block at %1 differs by %2 on average")
                        .arg(pixelName(left, top))
                        .arg(std::abs(sum) / count, 0, 'f', 1);
        }
    return {};
}

// Opaque pixels from the global table; callers compare layouts first, so both images have the same
// size.
QImage gifImage(const Gif& g)
{
    QImage image(g.width, g.height, QImage::Format_RGB32);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            image.setPixel(x, y, g.table[g.indices[size_t(y) * size_t(g.width) + size_t(x)]]);
    return image;
}

// The colours a GIF picture keeps exact wherever its drawing has them: backgrounds that melt into
// their windows, and the ghost portrait's five flat colours.
QSet<QRgb> keptColours(const QString& file)
{
    // Files not named here get an empty set and are judged by the block means alone.
    if (file == "title.gif")
        return {qRgb(0, 0, 0)};
    if (file == "creature.gif" || file == "target.gif" || file == "ball.gif")
        return {qRgb(0x02, 0x02, 0x04)};
    if (file == "glyph_banner.gif")
        return {qRgb(0xFF, 0xFF, 0xFF)};
    if (file == "ghost_portrait.gif")
        return {qRgb(0, 0, 0), qRgb(0x40, 0x40, 0x40), qRgb(0x80, 0x80, 0x80), qRgb(0xC0, 0xC0, 0xC0),
            qRgb(0xFF, 0xFF, 0xFF)};
    return {};
}

QString unlikeGifs(const Gif& made, const Gif& committedGif, const QSet<QRgb>& kept)
{
    // When both are unreadable, the generated file's error is the one reported.
    if (!made.error.isEmpty() || !committedGif.error.isEmpty())
        return made.error.isEmpty() ? "the committed file is unreadable: " + committedGif.error
                                    : "unreadable: " + made.error;
    // Everything structural in one string, so one comparison covers it and the message shows both
    // sides.
    const auto layout = [](const Gif& g) {
        return QString("%1 %2x%3, %4-entry table, %5 image(s) at %6,%7 %8x%9, %10 extension(s)%11%12")
            .arg(QString::fromLatin1(g.version))
            .arg(g.width)
            .arg(g.height)
            .arg(g.globalEntries)
            .arg(g.images)
            .arg(g.imageLeft)
            .arg(g.imageTop)
            .arg(g.imageWidth)
            .arg(g.imageHeight)
            .arg(g.extensions)
            .arg(g.localTable ? ", local table" : "")
            .arg(g.interlaced ? ", interlaced" : "");
    };
    if (layout(made) != layout(committedGif))
        return QString("%1, committed %2").arg(layout(made), layout(committedGif));
    if (made.indices.size() != committedGif.indices.size())
        return "another number of pixels";
    // Counts of distinct indices, not which ones, so a reordered table with the same pixels
    // passes.
    const QSet<uint8_t> usedMade(made.indices.begin(), made.indices.end());
    const QSet<uint8_t> usedCommitted(committedGif.indices.begin(), committedGif.indices.end());
    if (usedMade.size() != usedCommitted.size())
        return QString("%1 colours used, committed %2").arg(usedMade.size()).arg(usedCommitted.size());
    for (size_t i = 0; i < made.indices.size(); ++i) {
        const QRgb p = made.table[made.indices[i]], q = committedGif.table[committedGif.indices[i]];
        // Either side having a kept colour there is enough: a background that gains or loses
        // pixels fails.
        if ((kept.contains(p) || kept.contains(q)) && p != q)
            return QString("pixel %1 is %2, committed %3, a colour kept exact")
                .arg(pixelName(int(i % size_t(made.width)), int(i / size_t(made.width))), colourName(p), colourName(q));
    }
    // Only pixels outside the kept colours can still differ, and only within the block tolerance.
    return unlikeBlocks(gifImage(made), gifImage(committedGif));
}

QImage iconImage(const IconImage& im)
{
    QImage image(im.width, im.height, QImage::Format_ARGB32);
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x) {
            const size_t at = size_t(y) * size_t(im.width) + size_t(x);
            // Masked pixels become fully transparent whatever colour they hold, so only the
            // visible shape is compared.
            image.setPixel(x, y, im.masked[at] ? qRgba(0, 0, 0, 0) : im.palette[size_t(im.indices[at])]);
        }
    return image;
}

QString unlikeIcons(const IconFile& made, const IconFile& committedIcon)
{
    if (!made.error.isEmpty() || !committedIcon.error.isEmpty())
        return made.error.isEmpty() ? "the committed file is unreadable: " + committedIcon.error
                                    : "unreadable: " + made.error;
    // Same kind of file and the same number of images before any image is compared.
    if (made.type != committedIcon.type || made.images.size() != committedIcon.images.size())
        return QString("type %1 with %2 image(s), committed type %3 with %4")
            .arg(made.type)
            .arg(made.images.size())
            .arg(committedIcon.type)
            .arg(committedIcon.images.size());
    for (size_t n = 0; n < made.images.size(); ++n) {
        const IconImage &a = made.images[n], &b = committedIcon.images[n];
        const QString at = QString("image %1: ").arg(n);
        // Every directory and header field, offsets and lengths included, must match exactly.
        const auto layout = [](const IconImage& im) {
            return QList<qint64>{im.width, im.height, im.colourCount, im.planes, im.bitCount, im.bytes, im.offset,
                im.headerSize, im.bmWidth, im.bmHeight, im.bmPlanes, im.bmBitCount, im.compression, im.coloursUsed};
        };
        if (layout(a) != layout(b))
            return at + "another directory entry or bitmap header";
        // Unlike a GIF's table, the palette and the mask must match exactly; only the indices may
        // drift.
        if (a.palette != b.palette)
            return at + "another palette";
        if (a.masked != b.masked)
            return at + "another mask";
        // Checked before iconImage looks an index up in the palette; with colours used below 2 to
        // the bit count an index can lie past it.
        for (const IconImage* im : {&a, &b})
            for (int i : im->indices)
                if (size_t(i) >= im->palette.size())
                    return at + QString("index %1 lies beyond the palette").arg(i);
        if (const QString blocks = unlikeBlocks(iconImage(a), iconImage(b)); !blocks.isEmpty())
            return at + blocks;
    }
    return {};
}

// Empty when a generated file shows the committed picture; otherwise how it differs.
QString unlike(const QString& file, const QByteArray& made, const QByteArray& committedBytes)
{
    // Identical bytes settle it without reading either file.
    if (made == committedBytes)
        return {};
    if (file.endsWith(".gif"))
        return unlikeGifs(parseGif(made), parseGif(committedBytes), keptColours(file));
    if (file.endsWith(".ico") || file.endsWith(".cur"))
        return unlikeIcons(parseIcon(made), parseIcon(committedBytes));
    if (file.endsWith(".png") || file.endsWith(".bmp")) {
        const QImage a = QImage::fromData(made), b = QImage::fromData(committedBytes);
        if (a.isNull() || b.isNull())
            return a.isNull() ? "unreadable" : "the committed file is unreadable";
        // The 14-byte file header and the 40-byte info header must match exactly; only pixels get
        // the tolerance.
        if (file.endsWith(".bmp") && made.left(54) != committedBytes.left(54))
            return "another bitmap header";
        return unlikePixels(a, b);
    }
    // Any other kind, such as the scalable drawing, must match byte for byte.
    return "other bytes"; // a copied source, such as the scalable icon
}

// ---------------------------------------------------------------------------------------------
// The catalogue as the windows use it

enum class Kind { Gif, Bmp, Icon, Cursor };

struct Entry {
    const char* name;
    forms::Picture picture;
    const char* file;
    Kind kind;
    // One size per image in the file's order, so aide.ico lists three.
    QList<QSize> sizes; // every image of the file
};

const QList<Entry>& catalogue()
{
    // Built on first use and kept for every later call.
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
    // The resource path as the picture catalogue holds it, turned into a QString.
    return QString::fromUtf8(e.picture.resource.data(), qsizetype(e.picture.resource.size()));
}

} // namespace

// Lets QTest hold a list of sizes in a data column.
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
    void windowsIconHoldsTheIconSet();
    void comparisonTellsPicturesApart();
};

void TestPictures::catalogueNamesItsFiles_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("file");
    // One row per catalogued picture, named after it.
    for (const Entry& e : catalogue())
        QTest::newRow(e.name) << resourcePath(e) << QString(e.file);
}

void TestPictures::catalogueNamesItsFiles()
{
    QFETCH(QString, resource);
    QFETCH(QString, file);
    // The catalogue must point at the resource of the same file name.
    QCOMPARE(resource, ":/pictures/" + file);
    QVERIFY2(QFile::exists(resource), qPrintable(resource + " is not in the resources"));
    const QByteArray source = committed(file);
    QVERIFY2(!source.isEmpty(), qPrintable("cannot read assets/pictures/" + file));
    // The embedded bytes must be the committed file's own.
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
    // A single-image format may report a count of 0; it is taken as one image.
    QCOMPARE(reader.imageCount() > 0 ? reader.imageCount() : 1, sizes.size());
    for (int n = 0; n < sizes.size(); ++n) {
        // The first image is read where the reader already stands.
        QVERIFY(n == 0 || reader.jumpToImage(n));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(QString("image %1: %2").arg(n).arg(reader.errorString())));
        QCOMPARE(image.size(), sizes[n]);
        if (masked) {
            QVERIFY2(image.hasAlphaChannel(), "Qt did not read the mask");
            // Outside the shape, the top-left corner, fully transparent; the middle fully opaque.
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
    // The sentinel 0 is transparent black, distinct from qRgb(0, 0, 0), which is opaque
    // (0xFF000000), so a black promise still counts.
    QTest::addColumn<QRgb>("corners"); // 0: no colour promised at the corners
    QTest::addColumn<int>("minimumUsed");
    const QRgb nearBlack = qRgb(0x02, 0x02, 0x04);
    QTest::newRow("title") << "title.gif" << QSize(284, 111) << qRgb(0, 0, 0) << 2;
    // 256 used means every table entry appears in the picture.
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
    // Every GIF has a full 256-entry global table and a single image covering the screen.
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
        // The corners as indices: for 284 x 111, 0, 283, 31240 and 31523.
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
    // Exactly these five colours, none missing and none added.
    QCOMPARE(usedColours(g), expected);
}

void TestPictures::targetMirrorsCreature()
{
    const Gif creature = parseGif(committed("creature.gif"));
    const Gif target = parseGif(committed("target.gif"));
    QVERIFY2(creature.error.isEmpty() && target.error.isEmpty(), "unreadable GIF");
    // Same table, so mirroring the indices mirrors the colours.
    QCOMPARE(target.table, creature.table);
    QCOMPARE(QSize(target.width, target.height), QSize(creature.width, creature.height));
    const int w = creature.width;
    std::vector<uint8_t> mirrored(creature.indices.size());
    for (size_t i = 0; i < creature.indices.size(); ++i)
        mirrored[i] = creature.indices[i - i % w + (w - 1 - i % w)];
    QVERIFY(target.indices == mirrored);
    // A symmetric creature would pass the mirror check trivially.
    QVERIFY2(creature.indices != mirrored, "the creature is its own mirror image");
}

void TestPictures::bitmapLayout()
{
    const QByteArray d = committed("ghosts.bmp");
    // Rows are padded to four bytes; 320 x 3 = 960 already is, but a width of 109 would give 327,
    // rounded to 328.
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
    // No padding or data after the pixels: 54 + 960 x 240 = 230454 bytes.
    QCOMPARE(d.size(), qsizetype(54 + stride * h));
}

struct ExpectedIcon {
    int width, height, bitCount, colourCount;
};

// Lets the expected images stand in a data column.
Q_DECLARE_METATYPE(QList<ExpectedIcon>)

void TestPictures::iconLayout_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<ExpectedIcon>>("images");
    QTest::addColumn<QPoint>("hotspot"); // cursors only
    QTest::newRow("accueilIcon") << "accueil.ico" << 1 << QList<ExpectedIcon>{{32, 32, 4, 16}} << QPoint();
    // Type 2 rows carry a hotspot; icon rows an empty point, never read.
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
            // For cursors the directory's planes and bit count hold the hotspot.
            QCOMPARE(QPoint(im.planes, im.bitCount), hotspot);
        } else {
            QCOMPARE(im.planes, 1);
            QCOMPARE(im.bitCount, want.bitCount);
        }
        QCOMPARE(im.headerSize, 40u);
        QCOMPARE(im.bmWidth, want.width);
        // The header's height covers the colour bitmap and the mask stacked together.
        QCOMPARE(im.bmHeight, 2 * want.height); // colour bitmap and mask
        QCOMPARE(im.bmPlanes, 1);
        QCOMPARE(im.bmBitCount, want.bitCount);
        QCOMPARE(im.compression, 0u);
        // A full palette: 16 entries at 4 bits, 2 at 1 bit.
        QCOMPARE(qsizetype(im.palette.size()), qsizetype(1) << want.bitCount);

        // Masked pixels hold black, so none of them inverts the screen; the picture has both
        // transparent corners and an opaque middle.
        int maskedCount = 0;
        for (size_t i = 0; i < im.masked.size(); ++i) {
            if (!im.masked[i])
                continue;
            ++maskedCount;
            // A masked pixel's colour is still applied to the screen, so it must be black to leave
            // it unchanged.
            QVERIFY2(im.palette[size_t(im.indices[i])] == qRgb(0, 0, 0),
                at + QString("pixel (%1,%2) is masked but not black").arg(i % im.width).arg(i / im.width).toUtf8());
        }
        QVERIFY2(maskedCount > 0 && maskedCount < im.width * im.height, at + "no transparency or nothing opaque");
        // front() is the top-left pixel and back() the bottom-right, as the indices run from the
        // top row.
        QVERIFY2(im.masked.front() && im.masked.back(), at + "a corner is opaque");
        // The middle of 32 x 32 is index 32 x 16 + 16 = 528.
        QVERIFY2(!im.masked[size_t(im.width * (im.height / 2) + im.width / 2)], at + "the middle is transparent");
        for (size_t i = 0; i < im.indices.size(); ++i)
            QVERIFY2(im.indices[i] < want.colourCount, at + "pixel beyond the declared colours");
    }
    if (type == 2) {
        // The hotspot lies on the drawn outline of the hand's ring: opaque and dark.
        const IconImage& im = f.images.front();
        // The hotspot (7,7) of a 32-pixel-wide cursor is index 7 x 32 + 7 = 231.
        const size_t at = size_t(hotspot.y() * im.width + hotspot.x());
        QVERIFY2(!im.masked[at], "the hotspot is on a transparent pixel");
        // A grey level below 96 counts as dark.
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
            // The name up to the first dot: "ghost_portrait" from "ghost_portrait.gif".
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
            // Rounded up so the rendition covers the whole rectangle: 109 x 1.5 = 163.5 gives 164,
            // 167 x 1.5 = 250.5 gives 251.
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
            // Pictures without a mask must be opaque everywhere, not only at the corners.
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
    // The ratios as they appear in the file names.
    for (const char* ratio : {"1.5", "2"}) {
        const QImage creature(QString(":/pictures/creature@%1x.png").arg(ratio));
        const QImage target(QString(":/pictures/target@%1x.png").arg(ratio));
        QVERIFY(!creature.isNull() && !target.isNull());
#if QT_VERSION >= QT_VERSION_CHECK(6, 9, 0)
        const QImage mirrored = creature.flipped(Qt::Horizontal);
#else
        const QImage mirrored = creature.mirrored(true, false);
#endif
        // Compared without alpha, so only the colours must mirror.
        QCOMPARE(target.convertToFormat(QImage::Format_RGB32), mirrored.convertToFormat(QImage::Format_RGB32));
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
            // Each size has a transparent corner and an opaque middle.
            QVERIFY2(image.hasAlphaChannel() && qAlpha(image.pixel(0, 0)) == 0, qPrintable(file));
            QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
        }
}

// The generator still makes the committed files: the same names, and each one the same picture
// (the same bytes on the release they were made on; see unlike() for other releases).
void TestPictures::generatorMakesTheCommittedFiles()
{
    if (const QString missing = generatorMissing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    // The folder and what the generator writes into it are removed when the test ends.
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QString log;
    QVERIFY2(runGenerator("make_pictures.py", out.path(), log), qPrintable(log));

    // Both lists sorted by name, so order on disk does not matter.
    QStringList made = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    QStringList expected = QDir(sourceDir + "/assets/pictures").entryList(QDir::Files, QDir::Name);
    // Every file the catalogue uses must be committed.
    for (const Entry& e : catalogue())
        QVERIFY(expected.contains(e.file));
    // The generator makes exactly the committed names, none extra and none missing.
    QCOMPARE(made, expected);
    QStringList unlikeFiles;
    // Every differing file is listed before failing, so one run shows them all.
    for (const QString& name : made)
        if (const QString how = unlike(name, readAll(out.filePath(name)), committed(name)); !how.isEmpty())
            unlikeFiles << name + ": " + how;
    QVERIFY2(unlikeFiles.isEmpty(),
        qPrintable("the generator makes other pictures (run it and commit):\n  " + unlikeFiles.join("\n  ")));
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

    // Paths relative to the root, through every subfolder, sorted.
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
    QStringList unlikeFiles;
    for (const QString& name : made)
        if (const QString how = unlike(name, readAll(out.filePath(name)), readAll(committedSet + "/" + name));
            !how.isEmpty())
            unlikeFiles << name + ": " + how;
    QVERIFY2(unlikeFiles.isEmpty(),
        qPrintable("the generator makes another icon set (run it and commit):\n  " + unlikeFiles.join("\n  ")));
}

// The icon of ivrandel.exe (tools/pictures/make_windows_icon.py): the icon set's own PNG files at
// the sizes Windows asks for, so that a new drawing of the icon reaches Windows too once the
// generator has run.
void TestPictures::windowsIconHoldsTheIconSet()
{
    const QByteArray ico = readAll(sourceDir + "/assets/windows/ivrandel.ico");
    QVERIFY2(ico.size() > 6, "assets/windows/ivrandel.ico is missing or empty");
    // Local readers returning int and qint64, so that offset + length below cannot wrap.
    const auto u8 = [&](qsizetype at) { return int(quint8(ico.at(at))); };
    const auto u16 = [&](qsizetype at) { return u8(at) | u8(at + 1) << 8; };
    const auto u32 = [&](qsizetype at) { return qint64(u16(at)) | qint64(u16(at + 2)) << 16; };
    // Reserved word 0 and type 1.
    QCOMPARE(u16(0), 0);
    QCOMPARE(u16(2), 1); // an icon, not a cursor
    const int count = u16(4);
    QList<int> sizes;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 6 + 16 * i;
        QVERIFY2(entry + 16 <= ico.size(), "the icon's directory runs past its end");
        // A side byte of 0 stands for 256; the height must equal it, so each image is square.
        const int side = u8(entry) ? u8(entry) : 256;
        QCOMPARE(u8(entry + 1) ? u8(entry + 1) : 256, side);
        const qint64 length = u32(entry + 8), offset = u32(entry + 12);
        // Checked before mid(), so a directory that runs past the file fails with its size named.
        QVERIFY2(offset + length <= ico.size(), qPrintable(QString("the %1-pixel image runs past the end").arg(side)));
        const QString png = QString("%1/assets/icons/hicolor/%2x%2/apps/example.ivrandel.ivrandel.png").arg(sourceDir).arg(side);
        // Each image stored in the icon must be the PNG file of that size, byte for byte.
        QVERIFY2(ico.mid(offset, length) == readAll(png),
            qPrintable(QString("the %1-pixel image is not the icon set's (run make_windows_icon.py)").arg(side)));
        sizes << side;
    }
    // Sizes in directory order, smallest first.
    QCOMPARE(sizes, (QList<int>{16, 24, 32, 48, 64, 128, 256}));
}

// The comparison of generated files lets through what another release's renderer changes, and
// nothing that another drawing would: each change below is made to a committed picture.
void TestPictures::comparisonTellsPicturesApart()
{
    const Gif ball = parseGif(committed("ball.gif"));
    QVERIFY2(ball.error.isEmpty(), qPrintable(ball.error));
    const QSet<QRgb> kept = keptColours("ball.gif");
    const int w = ball.width, h = ball.height;
    // The most used colour that is not the background, and a pixel of the background.
    std::vector<int> uses(256);
    for (uint8_t i : ball.indices)
        ++uses[i];
    int common = -1;
    for (int i = 0; i < 256; ++i)
        if (!kept.contains(ball.table[size_t(i)]) && (common < 0 || uses[size_t(i)] > uses[size_t(common)]))
            common = i;
    const size_t corner = 0;
    // The top-left pixel must be background for the cases below that rely on it.
    QVERIFY(kept.contains(ball.table[ball.indices[corner]]));
    const auto step = [](QRgb c, int by) {
        const auto channel = [by](int v) { return std::clamp(v + by, 0, 255); };
        // Moves each colour channel by the given amount, clamped, and keeps alpha: qRgb(250, 10,
        // 0) by 24 gives (255, 34, 24).
        return qRgba(channel(qRed(c)), channel(qGreen(c)), channel(qBlue(c)), qAlpha(c));
    };
    const struct {
        const char* what;
        std::function<void(Gif&)> change;
        bool alike;
    } gifCases[] = {
        {"its table in another order",
            [](Gif& g) {
                // Reversed table and indices mapped i to 255 - i: every pixel keeps its colour,
                // which works only because the table has all 256 entries.
                std::reverse(g.table.begin(), g.table.end());
                for (uint8_t& i : g.indices)
                    i = uint8_t(255 - i);
            },
            true},
        {"every colour but the background a step away",
            [&](Gif& g) {
                // Kept colours stay exact; every other colour moves by 1, within the block
                // tolerance of 4.
                for (QRgb& c : g.table)
                    if (!kept.contains(c))
                        c = step(c, 1);
            },
            true},
        {"its most used colour 24 steps away",
            [&](Gif& g) { g.table[size_t(common)] = step(g.table[size_t(common)], 24); }, false},
        {"a background pixel in another colour", [&](Gif& g) { g.indices[corner] = uint8_t(common); }, false},
        {"an 8 x 8 square painted over",
            [&](Gif& g) {
                // Painted in the background's colour, so the kept-colour check catches it even
                // where block means would not.
                for (int y = h / 2; y < h / 2 + 8; ++y)
                    for (int x = w / 2; x < w / 2 + 8; ++x)
                        g.indices[size_t(y * w + x)] = ball.indices[corner];
            },
            false},
        {"moved a pixel to the right",
            [&](Gif& g) {
                // Column 0 keeps its own index; every other column takes the committed one to its
                // left.
                for (int y = 0; y < h; ++y)
                    for (int x = 1; x < w; ++x)
                        g.indices[size_t(y * w + x)] = ball.indices[size_t(y * w + x - 1)];
            },
            false},
        {"one colour fewer",
            [&](Gif& g) {
                // The most used colour's pixels take index 1, or 2 when that colour is itself 1.
                for (uint8_t& i : g.indices)
                    if (i == common)
                        i = uint8_t(common == 1 ? 2 : 1);
            },
            false},
        {"an extension block", [](Gif& g) { ++g.extensions; }, false},
    };
    for (const auto& c : gifCases) {
        // Each case starts from an unchanged copy of the ball.
        Gif changed = ball;
        c.change(changed);
        const QString how = unlikeGifs(changed, ball, kept);
        // The comparison must say alike exactly when the case is expected to be.
        QVERIFY2(how.isEmpty() == c.alike,
            qPrintable(QString("ball.gif, %1: %2").arg(c.what, how.isEmpty() ? "alike" : how)));
    }

    const QImage rendition = QImage(":/pictures/ball@2x.png").convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!rendition.isNull());
    const QPoint middle(rendition.width() / 2, rendition.height() / 2);
    const struct {
        const char* what;
        std::function<void(QImage&)> change;
        bool alike;
    } pixelCases[] = {
        {"every pixel two steps away",
            [&](QImage& image) {
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        image.setPixel(x, y, step(image.pixel(x, y), qGray(image.pixel(x, y)) > 128 ? -2 : 2));
            },
            true},
        {"one pixel three steps away", [&](QImage& image) { image.setPixel(middle, step(image.pixel(middle), 3)); },
            false},
        {"one pixel half transparent",
            [&](QImage& image) {
                const QRgb p = image.pixel(middle);
                // Alpha 128 against 255 is off by 127.
                image.setPixel(middle, qRgba(qRed(p), qGreen(p), qBlue(p), 128));
            },
            false},
        {"a row shorter", [](QImage& image) { image = image.copy(0, 0, image.width(), image.height() - 1); }, false},
    };
    for (const auto& c : pixelCases) {
        QImage changed = rendition;
        c.change(changed);
        const QString how = unlikePixels(changed, rendition);
        QVERIFY2(how.isEmpty() == c.alike,
            qPrintable(QString("ball@2x.png, %1: %2").arg(c.what, how.isEmpty() ? "alike" : how)));
    }

    const IconFile cursor = parseIcon(committed("pointer.cur"));
    QVERIFY2(cursor.error.isEmpty(), qPrintable(cursor.error));
    const struct {
        const char* what;
        std::function<void(IconImage&)> change;
    } iconCases[] = {
        {"a palette entry changed", [](IconImage& im) { im.palette[5] = qRgb(0xFF, 0, 0xFF); }},
        {"one more pixel masked",
            [](IconImage& im) {
                // The first opaque pixel becomes masked.
                const auto at = std::find(im.masked.begin(), im.masked.end(), false);
                *at = true;
            }},
        {"another hotspot", [](IconImage& im) { ++im.planes; }},
    };
    // A file compared with itself must be alike, or the cases below would prove nothing.
    QVERIFY(unlikeIcons(cursor, cursor).isEmpty());
    for (const auto& c : iconCases) {
        IconFile changed = cursor;
        c.change(changed.images.front());
        QVERIFY2(!unlikeIcons(changed, cursor).isEmpty(), qPrintable(QString("pointer.cur, %1: alike").arg(c.what)));
    }
}

// Generates the test program's main, which makes the application object and runs the private slots
// in declaration order.
QTEST_MAIN(TestPictures)
#include "test_pictures.moc"
