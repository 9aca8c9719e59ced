/*
 * Checks the arithmetic that places framed dialogs, preview images and pictures, and the fitting
 * of a message into its box, by passing sizes to plain functions and comparing what they return.
 * No dialog is opened. Each _data() function holds the rows for the slot of the same name, which
 * Qt Test runs once per row. QTEST compares a result with the column it names, so the two must
 * keep the same spelling. The expected rectangles are written out as numbers, so a changed margin
 * or rounding fails a row.
 */
#include "nControls/DialogGeometry.h"
#include "nControls/MessageText.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTest>

class TestDialogGeometry : public QObject {
    Q_OBJECT

private slots:
    void overlay_data();
    void overlay();
    void windowMode_data();
    void windowMode();
    void preview_data();
    void preview();
    void pictureModes_data();
    void pictureModes();
    void messageFits_data();
    void messageFits();
};

void TestDialogGeometry::overlay_data()
{
    QTest::addColumn<QSize>("page");
    QTest::addColumn<bool>("fullWidth");
    QTest::addColumn<bool>("fullHeight");
    QTest::addColumn<QRect>("title");
    QTest::addColumn<QSize>("shown");
    // Cover 1000 x 700, title bar 80: room 920 x 580.
    QTest::newRow("small page keeps its size")
        << QSize(500, 200) << false << false << QRect(250, 210, 500, 80) << QSize(500, 200);
    // The page is cut to the room without keeping its aspect. With the bar it is 580 + 80 = 660
    // high, so the bar starts at ((1000 - 920) / 2, (700 - 660) / 2) = (40, 20).
    QTest::newRow("large page shrinks to the room")
        << QSize(1500, 900) << false << false << QRect(40, 20, 920, 80) << QSize(920, 580);
    QTest::newRow("fill width") << QSize(500, 200) << true << false << QRect(40, 210, 920, 80)
                                << QSize(920, 200);
    QTest::newRow("fill both") << QSize(500, 200) << true << true << QRect(40, 20, 920, 80)
                               << QSize(920, 580);
    // (1000 - 501) / 2 = 249.5 and (700 - 281) / 2 = 209.5 both lose their half.
    QTest::newRow("odd sizes truncate")
        << QSize(501, 201) << false << false << QRect(249, 209, 501, 80) << QSize(501, 201);
}

void TestDialogGeometry::overlay()
{
    QFETCH(QSize, page);
    QFETCH(bool, fullWidth);
    QFETCH(bool, fullHeight);
    const OverlayPlacement place =
        overlayPlacement(QSize(1000, 700), page, 80, fullWidth, fullHeight);
    QTEST(place.title, "title");
    QTEST(place.page, "shown");
}

void TestDialogGeometry::windowMode_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("page");
    QTest::addColumn<QRect>("expected");
    // The window adds 20 to the page both ways and the bar's 80 to the height: 520 x 300, at
    // ((1920 - 520) / 2, (1040 - 300) / 2).
    QTest::newRow("centred") << QSize(1920, 1040) << QSize(500, 200) << QRect(700, 370, 520, 300);
    // Nothing is clamped: (800 - 1020) / 2 = -110, so the window sticks out evenly on both sides.
    QTest::newRow("larger than the screen is not shrunk")
        << QSize(800, 600) << QSize(1000, 700) << QRect(-110, -100, 1020, 800);
}

void TestDialogGeometry::windowMode()
{
    QFETCH(QSize, available);
    QFETCH(QSize, page);
    QTEST(windowModeGeometry(available, page, 80), "expected");
}

void TestDialogGeometry::preview_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<int>("margin");
    QTest::addColumn<bool>("keepSize");
    QTest::addColumn<QRect>("expected");
    // The margin leaves 960 x 760. The height limits the scale: 1050 x 760 / 1485 = 537.4, cut to
    // 537, and (1000 - 537) / 2 = 231.5, cut to 231.
    QTest::newRow("report page scaled, aspect kept")
        << QSize(1050, 1485) << 20 << false << QRect(231, 20, 537, 760);
    QTest::newRow("chart that fits keeps its size")
        << QSize(400, 300) << 60 << true << QRect(300, 250, 400, 300);
    QTest::newRow("small image enlarged without keepSize")
        << QSize(400, 300) << 60 << false << QRect(60, 70, 880, 660);
    QTest::newRow("keepSize but too large is scaled")
        << QSize(2000, 500) << 60 << true << QRect(60, 290, 880, 220);
    QTest::newRow("no image draws nothing") << QSize() << 20 << false << QRect(500, 400, 0, 0);
}

void TestDialogGeometry::preview()
{
    QFETCH(QSize, image);
    QFETCH(int, margin);
    QFETCH(bool, keepSize);
    const QRect rect = previewImageRect(QSize(1000, 800), image, margin, keepSize);
    QFETCH(QRect, expected);
    // An empty result may lie anywhere, so the position in that row is not compared.
    if (expected.isEmpty())
        QVERIFY(rect.isEmpty());
    else
        QCOMPARE(rect, expected);
}

void TestDialogGeometry::pictureModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("draws");
    QTest::addColumn<QRectF>("mapped"); // where the 100 x 50 picture lands in a 400 x 300 frame
    QTest::newRow("fixed size") << 0 << 2.0 << true << QRectF(0, 0, 200, 100);
    QTest::newRow("fixed size centred") << 1 << 2.0 << true << QRectF(100, 100, 200, 100);
    // The smaller of 400 / 100 = 4 and 300 / 50 = 6 is used, which gives 400 x 200 centred in the
    // height. The scale of 1.0 plays no part.
    QTest::newRow("zoom to fit") << 2 << 1.0 << true << QRectF(0, 50, 400, 200);
    QTest::newRow("size to picture") << 3 << 0.5 << true << QRectF(0, 0, 50, 25);
    QTest::newRow("unknown mode") << 4 << 1.0 << false << QRectF();
    QTest::newRow("negative mode") << -1 << 1.0 << false << QRectF();
}

void TestDialogGeometry::pictureModes()
{
    QFETCH(int, mode);
    QFETCH(double, scale);
    QTransform transform;
    const bool draws = pictureTransform(mode, QSize(400, 300), QSize(100, 50), scale, &transform);
    QTEST(draws, "draws");
    if (draws)
        QTEST(transform.mapRect(QRectF(0, 0, 100, 50)), "mapped");
}

void TestDialogGeometry::messageFits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("elided");
    QTest::newRow("short") << QStringLiteral("保存成功") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("long words wrap")
        << QStringLiteral("The subject has stored tests and cannot be removed now") << false;
    QTest::newRow("one unbreakable token")
        << QStringLiteral("/very/long/path/without/any/space/at/all/to/break/on/anywhere") << false;
    // 480 full-width characters of 16 px, 18 to a line of 300 px, need 27 lines where 100 px holds
    // 6 at most.
    QTest::newRow("too many lines") << QStringLiteral("数据库执行失败：").repeated(60) << true;
    QTest::newRow("long SQL statement")
        << QStringLiteral("insert into TSubjectInfo values('%1','%2','%3');").repeated(40) << true;
}

void TestDialogGeometry::messageFits()
{
    QFETCH(QString, text);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(16);
    const QSize area(300, 100);
    bool elided = false;
    const QString shown = fitMessageText(text, font, area, &elided);
    QTEST(elided, "elided");
    const QFontMetrics metrics(font);
    const QStringList lines = shown.split(QLatin1Char('\n'));
    QVERIFY(lines.size() * metrics.lineSpacing() <= area.height());
    for (const QString &line : lines)
        QVERIFY2(metrics.horizontalAdvance(line) <= area.width(), qPrintable(line));
    if (elided) {
        QVERIFY(shown.endsWith(QStringLiteral("…")));
    } else {
        // Wrapping may add line breaks and drop spaces but lose no other character, so both texts
        // are compared without them.
        QString joined = shown;
        joined.remove(QLatin1Char('\n'));
        QString original = text;
        QCOMPARE(joined.remove(QLatin1Char(' ')), original.remove(QLatin1Char(' ')));
    }
}

// QFontMetrics needs a running GUI application, which this main creates.
QTEST_MAIN(TestDialogGeometry)
#include "tst_dialoggeometry.moc"
