// Draws the program's pictures (button icons, LEDs, window and application
// icons, the skin's window ground and wordmark) with QPainter. Run by the
// build: picturegen <folder> <file>... writes each named picture into the
// folder. Every icon pairs a dark outline with a light or saturated fill,
// so its shape reads on light and on dark backgrounds alike.

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

// The dark tones serve as outlines and rings, the lighter or stronger ones as fills. The drawing
// helpers below use them in pairs, so changing one side alters the contrast of each icon built
// from it.
const QColor kOutline(0x2f, 0x3b, 0x4a);
const QColor kPaper(0xf5, 0xf7, 0xfa);
const QColor kPaperFold(0xd5, 0xdc, 0xe6);
const QColor kPaperLines(0x7d, 0x8b, 0x9e);
const QColor kFolderBack(0xd9, 0x97, 0x2b);
const QColor kFolderFront(0xf6, 0xc4, 0x5a);
const QColor kFolderOutline(0x5c, 0x3d, 0x07);
const QColor kAddFill(0x23, 0x91, 0x3a);
const QColor kAddRing(0x0f, 0x4d, 0x1c);
const QColor kDelFill(0xcf, 0x30, 0x30);
const QColor kDelRing(0x6b, 0x10, 0x10);

QImage Canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill, whatever the drawing leaves
    // uncovered would show as noise instead of transparency.
    image.fill(Qt::transparent);
    return image;
}

// Render hints belong to a painter, not to the image, so each drawing function calls this right
// after it creates its own painter.
void Begin(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
}

QPen Pen(const QColor& colour, qreal width)
{
    QPen pen(colour, width);
    // Round joins and caps keep sharp corners, such as the page fold, from growing spikes, and let
    // strokes that end at the same point merge without a notch.
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// A sheet with a folded top-right corner inside `box`.
void DrawPage(QPainter& p, const QRectF& box, bool lines)
{
    // The fold scales with the width: FileIcon's box, 16 wide, gets a corner of 5.12. The sheet's
    // outline cuts that corner off, and the triangle drawn after it fills in the folded part.
    const qreal fold = box.width() * 0.32;
    QPainterPath sheet;
    sheet.moveTo(box.left(), box.top());
    sheet.lineTo(box.right() - fold, box.top());
    sheet.lineTo(box.right(), box.top() + fold);
    sheet.lineTo(box.right(), box.bottom());
    sheet.lineTo(box.left(), box.bottom());
    sheet.closeSubpath();
    p.setPen(Pen(kOutline, 1.4));
    p.setBrush(kPaper);
    p.drawPath(sheet);

    QPainterPath corner;
    corner.moveTo(box.right() - fold, box.top());
    corner.lineTo(box.right() - fold, box.top() + fold);
    corner.lineTo(box.right(), box.top() + fold);
    corner.closeSubpath();
    p.setBrush(kPaperFold);
    p.drawPath(corner);

    if (lines) {
        p.setPen(Pen(kPaperLines, 1.2));
        const qreal left = box.left() + 3.5;
        // Lines that would come within 3 units of the bottom edge are dropped. In FileIcon's box
        // the four fall at y 10.12, 13.62, 17.12 and 20.62, all above the limit of 21.5. Odd lines
        // end 3 units earlier, which gives a ragged right margin.
        for (int i = 0; i < 4; ++i) {
            const qreal y = box.top() + fold + 3.5 + i * 3.5;
            if (y > box.bottom() - 3)
                break;
            const qreal right = box.right() - 3.5 - (i % 2) * 3.0;
            p.drawLine(QPointF(left, y), QPointF(right, y));
        }
    }
}

// A folder in `box`: back with a tab, lighter front.
void DrawFolder(QPainter& p, const QRectF& box)
{
    const qreal tabWidth = box.width() * 0.42;
    const qreal tabHeight = box.height() * 0.18;
    QPainterPath back;
    back.moveTo(box.left(), box.top() + tabHeight);
    back.lineTo(box.left(), box.bottom());
    back.lineTo(box.right(), box.bottom());
    back.lineTo(box.right(), box.top() + tabHeight * 2);
    back.lineTo(box.left() + tabWidth + tabHeight, box.top() + tabHeight * 2);
    back.lineTo(box.left() + tabWidth, box.top());
    back.lineTo(box.left() + 1.5, box.top());
    back.closeSubpath();
    p.setPen(Pen(kFolderOutline, 1.3));
    p.setBrush(kFolderBack);
    p.drawPath(back);

    QPainterPath front;
    // The back's main edge lies 2 tab heights below the box top and the front starts at 3.2, so a
    // strip of 1.2 tab heights of the darker back stays visible. The front has to be painted
    // second, because it covers the lower part of the back.
    const qreal frontTop = box.top() + tabHeight * 3.2;
    front.moveTo(box.left(), box.bottom());
    front.lineTo(box.left() + box.width() * 0.08, frontTop);
    front.lineTo(box.right(), frontTop);
    front.lineTo(box.right(), box.bottom());
    front.closeSubpath();
    p.setBrush(kFolderFront);
    p.drawPath(front);
}

// A round badge with a plus or a minus, centred on `centre`.
void DrawBadge(QPainter& p, QPointF centre, qreal radius, bool plus)
{
    p.setPen(Pen(plus ? kAddRing : kDelRing, 1.2));
    p.setBrush(plus ? kAddFill : kDelFill);
    p.drawEllipse(centre, radius, radius);
    p.setPen(Pen(Qt::white, 2.0));
    // With radius 5.5 the arm is 3.025 long; the round cap of the 2.0 pen adds 1, so the sign ends
    // near 4.03 and stays inside the disc.
    const qreal arm = radius * 0.55;
    p.drawLine(QPointF(centre.x() - arm, centre.y()), QPointF(centre.x() + arm, centre.y()));
    if (plus)
        p.drawLine(QPointF(centre.x(), centre.y() - arm), QPointF(centre.x(), centre.y() + arm));
}

// The sign of badge picks the variant: 0 draws the bare page, a positive value adds a plus, a
// negative one a minus.
QImage FileIcon(int badge)
{
    QImage image = Canvas(25, 27);
    QPainter p(&image);
    Begin(p);
    DrawPage(p, QRectF(3.5, 1.5, 16, 23), true);
    // The badge comes last so that it covers the page corner. Its reach of 5.5 plus half the 1.2
    // pen ends at 24.6 across and 26.6 down, just within the 25 x 27 canvas; a larger radius or a
    // shifted centre would be clipped.
    if (badge != 0)
        DrawBadge(p, QPointF(18.5, 20.5), 5.5, badge > 0);
    return image;
}

QImage FolderIcon(bool add)
{
    QImage image = Canvas(27, 25);
    QPainter p(&image);
    Begin(p);
    DrawFolder(p, QRectF(1.5, 3.5, 22, 17));
    // The same badge as on the file icons ends at 26.6 across and 24.6 down, which is why this
    // canvas is 27 x 25.
    if (add)
        DrawBadge(p, QPointF(20.5, 18.5), 5.5, true);
    return image;
}

// A folder small enough for a 16 px icon: one body with a tab.
void DrawSmallFolder(QPainter& p, const QRectF& box)
{
    QPainterPath shape;
    // The tab's drop is a fixed size rather than a share of the box, so it stays visible in the
    // low boxes of StructDirIcon, where 18 per cent of 4.6 would be less than one pixel.
    const qreal tab = 1.6;
    shape.moveTo(box.left(), box.top());
    shape.lineTo(box.left() + box.width() * 0.42, box.top());
    shape.lineTo(box.left() + box.width() * 0.42 + tab, box.top() + tab);
    shape.lineTo(box.right(), box.top() + tab);
    shape.lineTo(box.right(), box.bottom());
    shape.lineTo(box.left(), box.bottom());
    shape.closeSubpath();
    p.setPen(Pen(kFolderOutline, 1.0));
    p.setBrush(kFolderFront);
    p.drawPath(shape);
}

// Folders kept as a tree: the output repeats the source's folder structure.
QImage StructDirIcon()
{
    QImage image = Canvas(16, 16);
    QPainter p(&image);
    Begin(p);
    p.setPen(Pen(kPaperLines, 1.3));
    // The connectors are drawn before the folders, which then cover their ends. The branches stop
    // at x 6.5, the left edge of both child folders, and meet them at or near mid-height: 6.2 +
    // 4.6 / 2 = 8.5 for the upper one.
    p.drawLine(QPointF(3.0, 6.0), QPointF(3.0, 13.0));
    p.drawLine(QPointF(3.0, 8.5), QPointF(6.5, 8.5));
    p.drawLine(QPointF(3.0, 13.0), QPointF(6.5, 13.0));
    DrawSmallFolder(p, QRectF(0.5, 0.5, 9.0, 5.5));
    DrawSmallFolder(p, QRectF(6.5, 6.2, 9.0, 4.6));
    DrawSmallFolder(p, QRectF(6.5, 10.9, 9.0, 4.6));
    return image;
}

// One folder with a name tag: the output keeps the source's last folder.
QImage NameDirIcon()
{
    QImage image = Canvas(16, 16);
    QPainter p(&image);
    Begin(p);
    DrawFolder(p, QRectF(0.8, 2.0, 14.4, 12.0));
    p.setPen(Pen(kOutline, 1.0));
    p.setBrush(kPaper);
    // The tag overlaps the upper edge of the folder's front, which lies at 2.0 + 12.0 * 0.18 * 3.2
    // = 8.91, so it has to be drawn after the folder.
    p.drawRoundedRect(QRectF(4.0, 8.2, 8.0, 3.6), 1.0, 1.0);
    return image;
}

// red has an effect only together with on; an unlit lamp is grey either way.
QImage Led(bool on, bool red = false)
{
    QImage image = Canvas(16, 16);
    QPainter p(&image);
    Begin(p);
    const QPointF centre(8.0, 8.0);
    // The gradient's centre sits 2.5 units up and left of the disc's centre, which reads as a
    // highlight. The far rim is 9.1 units away from it, beyond the radius of 7.5, and there the
    // last colour simply continues.
    QRadialGradient glow(QPointF(6.5, 6.0), 7.5);
    if (on && red) {
        glow.setColorAt(0.0, QColor(0xff, 0xd0, 0xc8));
        glow.setColorAt(0.45, QColor(0xe0, 0x30, 0x28));
        glow.setColorAt(1.0, QColor(0x96, 0x14, 0x10));
        p.setPen(Pen(QColor(0x46, 0x0a, 0x08), 1.2));
    } else if (on) {
        glow.setColorAt(0.0, QColor(0xd8, 0xff, 0xc8));
        glow.setColorAt(0.45, QColor(0x3c, 0xd0, 0x46));
        glow.setColorAt(1.0, QColor(0x1a, 0x8a, 0x25));
        p.setPen(Pen(QColor(0x0e, 0x3f, 0x12), 1.2));
    } else {
        glow.setColorAt(0.0, QColor(0xe0, 0xe0, 0xe0));
        glow.setColorAt(0.45, QColor(0xa4, 0xa4, 0xa4));
        glow.setColorAt(1.0, QColor(0x78, 0x78, 0x78));
        p.setPen(Pen(QColor(0x26, 0x26, 0x26), 1.2));
    }
    p.setBrush(glow);
    p.drawEllipse(centre, 6.6, 6.6);
    return image;
}

// The program's emblem at any size: a dark blue tile with a light rim, a
// smooth white wave and the amber steps of its sampled form.
QImage Emblem(int size)
{
    QImage image = Canvas(size, size);
    QPainter p(&image);
    Begin(p);
    // Measures are given for a 256-pixel tile and scaled by s. Stroke widths also have a lower
    // bound, because at size 16 the rim would shrink to 0.375 pixels and fade away.
    const qreal s = size / 256.0;
    const qreal rim = std::max(1.0, 6.0 * s);
    // A stroke is centred on its path, so the tile is inset by half the rim plus a margin. At size
    // 256 it runs from 7 to 249, and the rim's outer edge lies 4 pixels inside the image.
    const QRectF tile(rim / 2 + 4 * s, rim / 2 + 4 * s, size - rim - 8 * s, size - rim - 8 * s);
    QLinearGradient body(tile.topLeft(), tile.bottomLeft());
    body.setColorAt(0.0, QColor(0x2a, 0x6b, 0xb0));
    body.setColorAt(1.0, QColor(0x14, 0x36, 0x5e));
    p.setPen(Pen(QColor(0xa8, 0xcb, 0xee), rim));
    p.setBrush(body);
    p.drawRoundedRect(tile, 44 * s, 44 * s);

    const qreal left = tile.left() + 26 * s;
    const qreal right = tile.right() - 26 * s;
    const qreal mid = tile.center().y();
    const qreal amplitude = tile.height() * 0.28;
    // The loop below includes both ends, so this gives 13 treads, or 7 in small images, where more
    // would blur together.
    const int steps = size >= 48 ? 12 : 6;
    QPainterPath stairs;
    for (int i = 0; i <= steps; ++i) {
        const qreal x0 = left + (right - left) * i / (steps + 1);
        const qreal x1 = left + (right - left) * (i + 1) / (steps + 1);
        // Each tread holds the sine's value at its left end, as a sample-and-hold would. The sine
        // is subtracted because y grows downwards, so the first half period rises on screen.
        const qreal y = mid - amplitude * std::sin(2 * M_PI * (x0 - left) / (right - left));
        if (i == 0)
            stairs.moveTo(x0, y);
        else
            stairs.lineTo(x0, y);
        stairs.lineTo(x1, y);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(QColor(0xff, 0xb2, 0x38), std::max(1.2, 10.0 * s)));
    p.drawPath(stairs);

    QPainterPath wave;
    const int points = 96;
    // One full period in 97 points, close enough together for straight segments to look curved. It
    // is drawn after the stairs, so the white line lies over the amber steps.
    for (int i = 0; i <= points; ++i) {
        const qreal x = left + (right - left) * i / points;
        const qreal y = mid - amplitude * std::sin(2 * M_PI * i / points);
        if (i == 0)
            wave.moveTo(x, y);
        else
            wave.lineTo(x, y);
    }
    p.setPen(Pen(Qt::white, std::max(1.5, 14.0 * s)));
    p.drawPath(wave);
    return image;
}

// An ICO container of uncompressed 32-bit images (BITMAPINFOHEADER, BGRA
// rows bottom up, then the 1-bit AND mask), the form every ICO reader takes.
QByteArray IcoFile(const QList<QImage>& images)
{
    QByteArray out;
    // ICO fields are little-endian; converting explicitly keeps the output the same on any build
    // machine.
    auto put16 = [&out](quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
    auto put32 = [&out](quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
    // The directory header: a reserved zero, type 1 for an icon, then the number of images.
    put16(0);
    put16(1);
    put16(quint16(images.size()));
    QList<QByteArray> bodies;
    for (const QImage& source : images) {
        // The conversion undoes the premultiplied alpha of Canvas, since ICO pixels carry plain
        // colour values, and it fixes the layout that the QRgb row pointers below rely on.
        const QImage image = source.convertToFormat(QImage::Format_ARGB32);
        const int w = image.width();
        const int h = image.height();
        // Mask rows are padded to whole 32-bit words: widths 16, 24 and 32 take 4 bytes, 48 and 64
        // take 8.
        const int maskStride = ((w + 31) / 32) * 4;
        QByteArray body;
        auto b32 = [&body](quint32 v) { char b[4]; qToLittleEndian(v, b); body.append(b, 4); };
        auto b16 = [&body](quint16 v) { char b[2]; qToLittleEndian(v, b); body.append(b, 2); };
        b32(40);
        b32(quint32(w));
        // The header's height counts the colour rows and the mask rows together, so a 32-pixel
        // image states 64.
        b32(quint32(h * 2));
        b16(1);
        b16(32);
        b32(0);
        // For a 16-pixel image this is 1024 bytes of colour plus 64 of mask; with the 40-byte
        // header the body is 1088 + 40 = 1128 bytes.
        b32(quint32(w * h * 4 + maskStride * h));
        b32(0);
        b32(0);
        b32(0);
        b32(0);
        for (int y = h - 1; y >= 0; --y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const char bgra[4] = {char(qBlue(row[x])), char(qGreen(row[x])), char(qRed(row[x])),
                                      char(qAlpha(row[x]))};
                body.append(bgra, 4);
            }
        }
        for (int y = h - 1; y >= 0; --y) {
            QByteArray mask(maskStride, '\0');
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            // A set bit marks a fully transparent pixel, and the leftmost pixel takes the highest
            // bit: x = 10 sets 0x20 in byte 1. Partly transparent pixels stay unmarked and rely on
            // their alpha value.
            for (int x = 0; x < w; ++x)
                if (qAlpha(row[x]) == 0)
                    mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
            body.append(mask);
        }
        bodies.append(body);
    }
    // Image data begins after the 6-byte header and one 16-byte entry per image, at 86 for five
    // images. The bodies are built beforehand because each entry states its body's size and
    // position: with a first body of 1128 bytes the second starts at 1214.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (int i = 0; i < images.size(); ++i) {
        const QImage& image = images[i];
        // The size fields are one byte wide, and the format writes 256 as 0.
        out.append(char(image.width() >= 256 ? 0 : image.width()));
        out.append(char(image.height() >= 256 ? 0 : image.height()));
        out.append(char(0));
        out.append(char(0));
        put16(1);
        put16(32);
        put32(quint32(bodies[i].size()));
        put32(offset);
        offset += quint32(bodies[i].size());
    }
    // The bodies must follow in the order of the entries, or the offsets written above would point
    // to the wrong image.
    for (const QByteArray& body : bodies)
        out.append(body);
    return out;
}

// The window's ground: a dark blue-grey tile with faint diagonal hatching,
// seamless at 256 x 256 (every period divides the size), so the style
// sheet can repeat it under any window size. Light text (200,200,200) on it
// keeps a contrast above 6:1 everywhere.
QImage WindowGround()
{
    const int size = 256;
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            int lift = 0;
            if ((x + y) % 8 == 0)
                lift += 5;
            // A slow ripple of period 64 in both directions, at most 3 steps.
            lift += int(std::lround(1.5 + 1.5 * std::sin((x + 2 * y) * 2.0 * M_PI / 64.0)));
            // Adding the same lift to all three channels keeps the blue-grey tint. The lift
            // reaches at most 5 + 3 = 8, so the brightest pixel is (48, 52, 60); raising it lowers
            // the contrast of light text.
            row[x] = qRgb(40 + lift, 44 + lift, 52 + lift);
        }
    }
    return image;
}

// The wordmark "Tarnwell" in light strokes on a transparent ground,
// 300 x 52: a small wave emblem, then the name in a geometric hand drawn
// as paths, so no font of the build machine is needed.
QImage Wordmark()
{
    QImage image = Canvas(300, 52);
    QPainter p(&image);
    Begin(p);
    const QColor ink(236, 239, 244);
    p.setBrush(Qt::NoBrush);

    // Emblem: a ring with one period of a wave across it.
    p.setPen(Pen(ink, 3.0));
    const QPointF centre(44, 26);
    p.drawEllipse(centre, 17.0, 17.0);
    QPainterPath wave;
    for (int i = 0; i <= 40; ++i) {
        const qreal t = i / 40.0;
        // The wave runs from x 33 to 55 and swings 6.5 units up and down, which leaves a gap to
        // the ring of radius 17 around it.
        const QPointF point(centre.x() - 11 + 22 * t, centre.y() - 6.5 * std::sin(t * 2.0 * M_PI));
        if (i == 0)
            wave.moveTo(point);
        else
            wave.lineTo(point);
    }
    p.drawPath(wave);

    // Letters on a baseline at 42, x-height from 20, cap height and
    // ascender from 10.
    p.setPen(Pen(ink, 4.6));
    // x is the left edge of the current letter. Each block draws relative to it and then adds that
    // letter's own advance, so changing one advance shifts all the letters after it.
    qreal x = 74;
    const qreal base = 42;
    const qreal top = 20;
    // The letters share one path that is stroked in a single call with no brush set, so open
    // shapes such as the n stay unfilled.
    QPainterPath letters;
    // T
    letters.moveTo(x, 10);
    letters.lineTo(x + 24, 10);
    letters.moveTo(x + 12, 10);
    letters.lineTo(x + 12, base);
    x += 29;
    // a
    letters.addEllipse(QPointF(x + 10, 31), 10.0, 10.5);
    // The bowl ends at x + 20, half a unit left of the stem, so the 4.6-wide strokes merge into
    // one shape.
    letters.moveTo(x + 20.5, top);
    letters.lineTo(x + 20.5, base);
    x += 29;
    // r
    letters.moveTo(x + 2, top);
    letters.lineTo(x + 2, base);
    letters.moveTo(x + 2, 30);
    letters.cubicTo(x + 2, 23, x + 7, 20, x + 15, 20.5);
    x += 21;
    // n
    letters.moveTo(x + 2, top);
    letters.lineTo(x + 2, base);
    // The arch starts on the stem as a new subpath. Its two curves meet at (x + 11, 20) with both
    // neighbouring control points at y 20, which keeps the join smooth.
    letters.moveTo(x + 2, 29);
    letters.cubicTo(x + 2, 22.5, x + 6, 20, x + 11, 20);
    letters.cubicTo(x + 17, 20, x + 20, 23, x + 20, 29);
    letters.lineTo(x + 20, base);
    x += 28;
    // w
    letters.moveTo(x, top);
    letters.lineTo(x + 7, base);
    // The middle peak stops at 25, below the outer tips at 20.
    letters.lineTo(x + 14, 25);
    letters.lineTo(x + 21, base);
    letters.lineTo(x + 28, top);
    x += 34;
    // e
    letters.moveTo(x + 1, 31);
    letters.lineTo(x + 21, 31);
    // Moving to the arc's start first prevents a stray line from the bar. Angles run
    // counter-clockwise from the right, so 315 degrees pass over the top, left and bottom and
    // leave the e open at the lower right, just under its bar.
    letters.arcMoveTo(QRectF(x + 0.5, 20.5, 21, 21), 0);
    letters.arcTo(QRectF(x + 0.5, 20.5, 21, 21), 0, 315);
    x += 29;
    // l l
    for (int i = 0; i < 2; ++i) {
        letters.moveTo(x + 2, 9);
        letters.lineTo(x + 2, base);
        x += 11;
    }
    p.drawPath(letters);
    p.end();
    return image;
}

bool WritePng(const QImage& image, const QString& path)
{
    // The format is named outright, so it does not depend on the file's extension.
    return image.save(path, "PNG");
}

bool WriteIco(const QString& path)
{
    QList<QImage> images;
    // Each size is drawn afresh rather than scaled down, so the small ones get their wider strokes
    // and fewer steps.
    for (int size : {16, 24, 32, 48, 64})
        images.append(Emblem(size));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray data = IcoFile(images);
    // QFile buffers its writes, so a full disk may show only at the flush; both results are needed
    // to report success.
    return file.write(data) == data.size() && file.flush();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output folder> <picture file>...\n", argv[0]);
        return 2;
    }
    using TWriter = std::function<bool(const QString&)>;
    // Wraps a drawing function as a writer. draw is captured by value because the writer outlives
    // this call, and nothing is drawn until the writer runs, so pictures not asked for cost no
    // work.
    auto png = [](std::function<QImage()> draw) {
        return TWriter([draw](const QString& path) { return WritePng(draw(), path); });
    };
    // The keys double as output paths below the folder and must match the arguments exactly,
    // letter case and sub-folder included.
    const std::map<std::string, TWriter> pictures = {
        {"File.png", png([] { return FileIcon(0); })},
        {"FileAdd.png", png([] { return FileIcon(1); })},
        {"FileDel.png", png([] { return FileIcon(-1); })},
        {"Folder.png", png([] { return FolderIcon(false); })},
        {"FolderAdd.png", png([] { return FolderIcon(true); })},
        {"StructDir.png", png(StructDirIcon)},
        {"NameDir.png", png(NameDirIcon)},
        {"Led On.png", png([] { return Led(true); })},
        {"Led Off.png", png([] { return Led(false); })},
        {"Led On Red.png", png([] { return Led(true, true); })},
        {"TarnwellIcon.png", png([] { return Emblem(256); })},
        {"Halvard.ico", TWriter(WriteIco)},
        {"BaseAl.png", png(WindowGround)},
        {"Styles/logos/drel-text-logo-wt-300x52.png", png(Wordmark)},
    };
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    // The first unknown name or failed write ends the run with 1, and pictures written before it
    // stay on disk.
    for (int i = 2; i < argc; ++i) {
        const auto found = pictures.find(argv[i]);
        if (found == pictures.end()) {
            std::fprintf(stderr, "no drawing for %s\n", argv[i]);
            return 1;
        }
        // Some pictures live in sub-folders of the resource tree.
        const QString path = folder.filePath(QString::fromLocal8Bit(argv[i]));
        // The sub-folder has to exist before the writer opens the file, and || keeps that order.
        // mkpath also succeeds when the folder is already there.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !found->second(path)) {
            std::fprintf(stderr, "cannot write %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
