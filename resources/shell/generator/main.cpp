// Writes the shell's pictures, animations and user manuals into the folder
// given as the first argument, from the manual sources in the second.
// Run by resources/shell/generate.sh; its output is committed.
#include "GifWriter.h"
#include "ManualWriter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

const QColor blue(0x1F, 0x6F, 0xD1);
const QColor green(0x2E, 0xAD, 0x5B);
const QColor red(0xD9, 0x3B, 0x3B);
const QColor gray(0x9A, 0xA1, 0xAB);
const QColor dark(0x4A, 0x50, 0x59);

// The fill is required: a new QImage holds uninitialised pixels. The transparent default leaves
// icons without a background.
QImage canvas(int w, int h, const QColor &fill = Qt::transparent)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

using Painting = std::function<void(QPainter &)>;

// Calls paint before returning, so painters passed in may capture the caller's locals by
// reference. The QPainter is declared after the image because locals are destroyed in reverse
// order, and a painter must end before its image goes.
QImage drawn(int w, int h, const Painting &paint, const QColor &fill = Qt::transparent)
{
    QImage img = canvas(w, h, fill);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return img;
}

// Sized in pixels, not points, so the text fills the same part of the picture whatever the screen
// resolution.
QFont latinFont(int pixels, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The points are fractions of r, so the ear scales with it; the open curve starts low on the left,
// rises to the top centre and loops back down to the middle. For the logo's 18 by 24 box at (4, 3)
// it runs from (9.4, 24.6) to (13, 19.8) with a pen about 2.6 wide.
void drawEar(QPainter &p, const QRectF &r, const QColor &c)
{
    QPainterPath ear;
    ear.moveTo(r.left() + r.width() * 0.3, r.bottom() - r.height() * 0.1);
    ear.cubicTo(r.left(), r.top() + r.height() * 0.6, r.left(), r.top(), r.center().x(), r.top());
    ear.cubicTo(r.right(), r.top(), r.right(), r.center().y(), r.center().x(),
                r.top() + r.height() * 0.7);
    p.setPen(QPen(c, r.width() / 7, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(ear);
}

QImage logo()
{
    return drawn(136, 30, [](QPainter &p) {
        drawEar(p, QRectF(4, 3, 18, 24), blue);
        p.setPen(dark);
        p.setFont(latinFont(18, true));
        p.drawText(QRect(28, 0, 108, 30), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Tonvela"));
    });
}

// An audiometer seen from the front: console, display, two dials, keys.
QImage audiometer(const QString &model, const QColor &accent)
{
    return drawn(256, 145, [&](QPainter &p) {
        p.setPen(QPen(QColor(0xB8, 0xBE, 0xC6), 2));
        p.setBrush(QColor(0xF4, 0xF6, 0xF8));
        p.drawRoundedRect(QRectF(18, 28, 220, 96), 10, 10);
        p.setBrush(QColor(0x24, 0x2A, 0x33));
        p.drawRoundedRect(QRectF(88, 40, 80, 44), 4, 4);
        p.setPen(QPen(QColor(0x5C, 0xE0, 0x8A), 2));
        QPainterPath curve;
        curve.moveTo(94, 52);
        // The formula has no random part, so the curve is the same on each run. Its points go from
        // (105, 57) for i = 1 to (160, 67) for i = 6 and stay inside the display, which spans x 88
        // to 168 and y 40 to 84.
        for (int i = 1; i <= 6; ++i)
            curve.lineTo(94 + i * 11, 52 + (i * i) % 7 * 3 + i * 2);
        p.drawPath(curve);
        // The dials mirror each other: 52 and 204 both lie 76 from the picture's middle at 128.
        for (int side = 0; side < 2; ++side) {
            const QPointF c(side ? 204 : 52, 68);
            p.setPen(QPen(QColor(0x8A, 0x92, 0x9C), 2));
            p.setBrush(Qt::white);
            p.drawEllipse(c, 22, 22);
            p.setBrush(accent);
            p.drawEllipse(c, 6, 6);
        }
        p.setPen(Qt::NoPen);
        // Six keys, 14 apart and 10 wide, end at 88 + 70 + 10 = 168, flush with the display's
        // right edge. Even ones take the accent colour.
        for (int i = 0; i < 6; ++i) {
            p.setBrush(i % 2 ? QColor(0xC9, 0xCF, 0xD6) : accent);
            p.drawRoundedRect(QRectF(88 + i * 14, 94, 10, 8), 2, 2);
        }
        // The model's name is stamped on the console; the carousel shows it as the title.
        p.setPen(QColor(0x8A, 0x92, 0x9C));
        p.setFont(latinFont(9, true));
        p.drawText(QRect(88, 106, 80, 14), Qt::AlignCenter, model);
    });
}

QImage oaeScreener()
{
    return drawn(256, 145, [](QPainter &p) {
        p.setPen(QPen(QColor(0xB8, 0xBE, 0xC6), 2));
        p.setBrush(QColor(0xF4, 0xF6, 0xF8));
        p.drawRoundedRect(QRectF(40, 14, 76, 116), 14, 14);
        p.setBrush(QColor(0x24, 0x2A, 0x33));
        p.drawRoundedRect(QRectF(50, 26, 56, 42), 4, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        p.drawRoundedRect(QRectF(56, 40, 20, 12), 3, 3);
        p.setBrush(blue);
        p.drawEllipse(QPointF(78, 96), 12, 12);
        p.setPen(QPen(dark, 3, Qt::SolidLine, Qt::RoundCap));
        // Without this the blue brush of the button would fill the bow of the cable.
        p.setBrush(Qt::NoBrush);
        QPainterPath cable;
        cable.moveTo(116, 40);
        cable.cubicTo(170, 20, 150, 110, 196, 96);
        p.drawPath(cable);
        p.setPen(QPen(QColor(0x8A, 0x92, 0x9C), 2));
        p.setBrush(Qt::white);
        // Painted after the cable so that the white disc covers the cable's end at (196, 96).
        p.drawEllipse(QPointF(208, 92), 14, 14);
        p.setPen(dark);
        p.setFont(latinFont(13, true));
        p.drawText(QRect(120, 118, 130, 20), Qt::AlignCenter, QStringLiteral("OAE"));
    });
}

// Mixes each channel linearly: t = 0 gives from, 1 gives to, and 0.5 the halfway colour. Alpha is
// left out, so the result is opaque.
QColor fade(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}

// A ring of dots whose bright dot moves one step per frame.
QList<QImage> spinnerFrames(const QSize &size, int frames, const QColor &background,
                            const std::function<void(QPainter &)> &backdrop, QPointF centre,
                            qreal radius)
{
    QList<QImage> out;
    // The count is both the number of pictures and the number of dots, so the step from the last
    // picture to the first is the same as the others and the loop has no jump.
    for (int f = 0; f < frames; ++f) {
        out.append(drawn(
            size.width(), size.height(),
            [&](QPainter &p) {
                backdrop(p);
                // Set after backdrop, which may leave its own pen behind on the shared painter.
                p.setPen(Qt::NoPen);
                for (int i = 0; i < frames; ++i) {
                    // Steps since the bright dot was at i. With 12 frames and f = 2, dot 2 has age
                    // 0 and is fully blue, dot 1 has age 1, and dot 3 has 11, the palest; adding
                    // frames keeps the remainder from going negative.
                    const int age = (f - i + frames) % frames;
                    // Subtracting a quarter turn puts dot 0 at the top, and as y grows downwards
                    // the angle runs clockwise.
                    const qreal a = 2 * M_PI * i / frames - M_PI / 2;
                    p.setBrush(fade(blue, QColor(0xDD, 0xE3, 0xEA), qreal(age) / frames));
                    p.drawEllipse(centre + QPointF(qCos(a), qSin(a)) * radius, radius / 5.5,
                                  radius / 5.5);
                }
            },
            background));
    }
    return out;
}

// The name becomes the file name without its extension; size is the side in pixels and also the
// coordinate range that paint has to stay within.
struct Icon {
    const char *name;
    int size;
    Painting paint;
};

QPen stroke(const QColor &c, qreal w = 2)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// An entry added here is written by main without further changes. The painters rely on a fresh
// QPainter, whose brush is empty: that keeps the circles of help and about hollow.
QList<Icon> icons()
{
    return {
        {"statistics", 20,
         [](QPainter &p) {
             // The default pen would add a thin black outline to the bars, which share the
             // baseline y = 18.
             p.setPen(Qt::NoPen);
             p.setBrush(dark);
             p.drawRect(QRectF(3, 10, 3, 8));
             p.drawRect(QRectF(8.5, 5, 3, 13));
             p.drawRect(QRectF(14, 2, 3, 16));
         }},
        {"help", 20,
         [](QPainter &p) {
             p.setPen(stroke(dark, 1.6));
             p.drawEllipse(QRectF(2, 2, 16, 16));
             p.setFont(latinFont(12, true));
             p.drawText(QRect(2, 2, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
         }},
        {"about", 20,
         [](QPainter &p) {
             p.setPen(stroke(dark, 1.6));
             p.drawEllipse(QRectF(2, 2, 16, 16));
             p.setFont(latinFont(12, true));
             p.drawText(QRect(2, 2, 16, 16), Qt::AlignCenter, QStringLiteral("i"));
         }},
        {"minSize", 20,
         [](QPainter &p) {
             p.setPen(stroke(dark));
             p.drawLine(QPointF(4, 14), QPointF(16, 14));
         }},
        {"exit", 20,
         [](QPainter &p) {
             p.setPen(stroke(dark));
             p.drawLine(QPointF(5, 5), QPointF(15, 15));
             p.drawLine(QPointF(15, 5), QPointF(5, 15));
         }},
        {"exitHover", 20,
         [](QPainter &p) {
             p.setPen(stroke(red));
             p.drawLine(QPointF(5, 5), QPointF(15, 15));
             p.drawLine(QPointF(15, 5), QPointF(5, 15));
         }},
        {"pause", 20,
         [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(blue);
             p.drawRect(QRectF(5, 4, 3.5, 12));
             p.drawRect(QRectF(11.5, 4, 3.5, 12));
         }},
        {"resume", 20,
         [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(green);
             p.drawPolygon(QPolygonF({QPointF(6, 4), QPointF(16, 10), QPointF(6, 16)}));
         }},
        {"cancel", 20,
         [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(red);
             p.drawRoundedRect(QRectF(5, 5, 10, 10), 1.5, 1.5);
         }},
        {"switchUser", 20,
         [](QPainter &p) {
             // White on transparent: the icon shows up only against a darker background.
             p.setPen(stroke(Qt::white, 1.8));
             p.drawLine(QPointF(3, 7), QPointF(16, 7));
             p.drawLine(QPointF(12, 3), QPointF(16, 7));
             p.drawLine(QPointF(17, 13), QPointF(4, 13));
             p.drawLine(QPointF(8, 17), QPointF(4, 13));
         }},
        {"user", 20,
         [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::white);
             p.drawEllipse(QRectF(6.5, 2, 7, 7));
             // Angles are in sixteenths of a degree, so this is the upper half of the ellipse. Its
             // box reaches y = 26, but the visible half ends at 18, inside the 20-pixel canvas.
             p.drawPie(QRectF(3, 10, 14, 16), 0, 180 * 16);
         }},
        {"add", 20,
         [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(blue);
             p.drawEllipse(QRectF(1, 1, 18, 18));
             p.setPen(stroke(Qt::white));
             p.drawLine(QPointF(10, 5.5), QPointF(10, 14.5));
             p.drawLine(QPointF(5.5, 10), QPointF(14.5, 10));
         }},
        {"weilianjie", 16,
         [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(gray);
             p.drawEllipse(QRectF(2, 2, 12, 12));
         }},
        {"connectSucceed", 16,
         [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(blue);
             p.drawEllipse(QRectF(1, 1, 14, 14));
             p.setPen(stroke(Qt::white, 1.8));
             p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5.5)}));
         }},
        {"connectSucceed_green", 16,
         [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(green);
             p.drawEllipse(QRectF(1, 1, 14, 14));
             p.setPen(stroke(Qt::white, 1.8));
             p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5.5)}));
         }},
        {"shibai", 16,
         [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(red);
             p.drawEllipse(QRectF(1, 1, 14, 14));
             p.setPen(stroke(Qt::white, 1.8));
             p.drawLine(QPointF(5, 5), QPointF(11, 11));
             p.drawLine(QPointF(11, 5), QPointF(5, 11));
         }},
    };
}

// WriteOnly truncates, so an existing file is replaced. A write that takes fewer bytes than given
// counts as a failure, like a failed open.
bool save(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool savePng(const QString &path, const QImage &img)
{
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Fonts and text drawing need a QGuiApplication, so it comes before the pictures. It also
    // removes Qt's own options from argc and argv, which is why the count is tested after it.
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output folder> <manual sources>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QDir sources(QString::fromLocal8Bit(argv[2]));
    // Creates the output folder too when it is missing. The result is not tested; a failure shows
    // up in the saves below.
    QDir().mkpath(out.filePath(QStringLiteral("icons")));
    // The &= operator does not short-circuit, so one failed picture does not stop the rest, and a
    // single run reports all failures. The exit status is 1 if something failed, 2 for missing
    // arguments.
    bool ok = true;

    ok &= savePng(out.filePath(QStringLiteral("logo.png")), logo());
    ok &= savePng(out.filePath(QStringLiteral("ZR774.png")),
                  audiometer(QStringLiteral("ZR774"), blue));
    ok &= savePng(out.filePath(QStringLiteral("ZR770.png")),
                  audiometer(QStringLiteral("ZR770"), green));
    ok &= savePng(out.filePath(QStringLiteral("OAE_EN.png")), oaeScreener());
    for (const Icon &icon : icons())
        ok &= savePng(out.filePath(QStringLiteral("icons/%1.png").arg(QLatin1String(icon.name))),
                      drawn(icon.size, icon.size, icon.paint));

    // Drawn once and reused in all twelve frames; x = 172 centres it, since (480 - 136) / 2 = 172.
    const QImage title = logo();
    ok &= save(out.filePath(QStringLiteral("init.gif")),
               encodeAnimatedGif(spinnerFrames(
                                     QSize(480, 270), 12, Qt::white,
                                     [&](QPainter &p) {
                                         p.drawImage(QPointF(172, 40), title);
                                         p.setPen(QPen(QColor(0xE4, 0xE7, 0xEC), 1));
                                         p.drawLine(40, 90, 440, 90);
                                     },
                                     QPointF(240, 170), 36),
                                 100));

    // The same base name selects the .txt source and the .pdf result. A manual that fails is
    // reported and the loop goes on.
    for (const char *name :
         {"UserManual_A_zh", "UserManual_A_en", "UserManual_C_zh", "UserManual_C_en"}) {
        const QString base = QLatin1String(name);
        if (!writeManual(sources.filePath(base + QStringLiteral(".txt")),
                         out.filePath(base + QStringLiteral(".pdf")))) {
            std::fprintf(stderr, "cannot write the manual %s\n", name);
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
