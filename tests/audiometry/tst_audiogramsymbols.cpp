/*
 * Checks the outlines that audiogramSymbolPath and audiogramLegendPath build, by geometry and not
 * by pixels. Qt Test runs a test once per row of the _data slot with the same name, so column
 * names and QFETCH names have to match. The mark tests centre on (100, 100) with size 5, so each
 * expected edge reads as an offset from 100. Where bounds alone cannot tell strokes apart,
 * hasSegment looks for single lines.
 */
#include "audiometry/AudiogramSymbols.h"
#include "audiometry/AudiometryTables.h"

#include "ChartTestSupport.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QtTest>

class TestAudiogramSymbols : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { pinChartFonts(); }

    // Marks centred at (100, 100) with size 5; the bounds include the arrow.
    void markBounds_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("isLeft");
        QTest::addColumn<bool>("masked");
        QTest::addColumn<bool>("response");
        QTest::addColumn<QRectF>("bounds");
        // QRectF takes a width and a height while the rows list edges: rect(94, 96, 104, 106) is
        // 10 by 10, starting at (94, 96).
        auto rect = [](double l, double t, double r, double b) {
            return QRectF(l, t, r - l, b - t);
        };
        QTest::newRow("air right") << 0 << false << false << true << rect(96, 96, 104, 104);
        // The arrow stretches the bounds towards its tip: 96 becomes 94 on the left and 104
        // becomes 106 at the bottom.
        QTest::newRow("air right, no response")
            << 0 << false << false << false << rect(94, 96, 104, 106);
        QTest::newRow("air right masked") << 0 << false << true << true << rect(95, 95, 105, 105);
        QTest::newRow("air right masked, no response")
            << 0 << false << true << false << rect(92, 95, 105, 108);
        QTest::newRow("air left") << 0 << true << false << true << rect(95, 95, 105, 105);
        QTest::newRow("air left, no response")
            << 0 << true << false << false << rect(95, 95, 108, 108);
        QTest::newRow("air left masked, no response")
            << 0 << true << true << false << rect(95, 95, 109, 108);
        QTest::newRow("bone right") << 1 << false << false << true << rect(97, 95, 103, 105);
        QTest::newRow("bone right, no response")
            << 1 << false << false << false << rect(97, 95, 103, 108);
        QTest::newRow("bone right masked, no response")
            << 1 << false << true << false << rect(93, 95, 103, 108);
        QTest::newRow("bone left, no response")
            << 1 << true << false << false << rect(97, 95, 103, 108);
        // With masking the two ears mirror each other about 100: the right edge is 107 here, the
        // left edge 93 for the right ear.
        QTest::newRow("bone left masked, no response")
            << 1 << true << true << false << rect(97, 95, 107, 108);
        QTest::newRow("sound field") << 2 << false << false << true << rect(97, 96, 103, 104);
        QTest::newRow("sound field right, no response")
            << 2 << false << false << false << rect(95, 96, 103, 108);
        QTest::newRow("sound field left, no response")
            << 2 << true << false << false << rect(97, 96, 103, 108);
        QTest::newRow("sound field right masked, no response")
            << 2 << false << true << false << rect(92, 95, 105, 108);
        QTest::newRow("sound field left masked, no response")
            << 2 << true << true << false << rect(95, 95, 108, 108);
        QTest::newRow("MCL right") << 3 << false << false << true << rect(96, 95, 104, 105);
        QTest::newRow("MCL left is one unit wider")
            << 3 << true << false << true << rect(95, 95, 105, 105);
        // Response is false, yet the bounds equal those of the row above; an arrow would push them
        // past 105.
        QTest::newRow("MCL never gets an arrow")
            << 3 << true << false << false << rect(95, 95, 105, 105);
        QTest::newRow("UCL") << 4 << false << false << false << rect(96, 95, 104, 105);
    }
    void markBounds()
    {
        QFETCH(int, row);
        QFETCH(bool, isLeft);
        QFETCH(bool, masked);
        QFETCH(bool, response);
        QFETCH(QRectF, bounds);
        QPainterPath path;
        audiogramSymbolPath(&path, 5, 100, 100, row, isLeft, masked, response);
        QCOMPARE(path.boundingRect(), bounds);
    }

    void sizeAndCentreRoundHalvesUp()
    {
        // 4.5 becomes 5, 99.5 becomes 100 and 100.49 drops to 100. Comparing whole paths checks
        // every element, not just the bounds.
        QPainterPath exact;
        audiogramSymbolPath(&exact, 5, 100, 100, 0, true, false, true);
        QPainterPath rounded;
        audiogramSymbolPath(&rounded, 4.5, 99.5, 100.49, 0, true, false, true);
        QCOMPARE(rounded, exact);
    }

    void rightArrowPointsDownLeftAndLeftArrowDownRight()
    {
        // Right ear circle: arrow start (97, 103), tip 3 px left and 3 px down.
        QPainterPath right;
        audiogramSymbolPath(&right, 5, 100, 100, 0, false, false, false);
        // Direction counts in hasSegment: the shaft ends at the tip, and each barb is drawn
        // starting from the tip.
        QVERIFY(hasSegment(right, {97, 103}, {94, 106}));
        QVERIFY(hasSegment(right, {94, 106}, {94, 104}));
        QVERIFY(hasSegment(right, {94, 106}, {96, 106}));
        QPainterPath left;
        audiogramSymbolPath(&left, 5, 100, 100, 0, true, false, false);
        QVERIFY(hasSegment(left, {105, 105}, {108, 108}));
        QVERIFY(hasSegment(left, {108, 108}, {106, 108}));
    }

    void nothingForMaskedComfortLevelsOrUnknownRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("masked");
        QTest::newRow("masked MCL") << 3 << true;
        QTest::newRow("masked UCL") << 4 << true;
        QTest::newRow("row 5") << 5 << false;
        QTest::newRow("row -1") << -1 << false;
    }
    void nothingForMaskedComfortLevelsOrUnknownRows()
    {
        QFETCH(int, row);
        QFETCH(bool, masked);
        // Response is false, so a stray arrow is caught as well as a stray mark. A new path per
        // ear keeps the two results apart.
        for (bool isLeft : {true, false}) {
            QPainterPath path;
            audiogramSymbolPath(&path, 5, 100, 100, row, isLeft, masked, false);
            QVERIFY(path.isEmpty());
        }
    }

    void legendRows_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("rows");
        QTest::newRow("compact") << true << 3;
        QTest::newRow("full") << false << 4;
    }
    void legendRows()
    {
        QFETCH(bool, compact);
        QFETCH(int, rows);
        QFont font("Source Han Sans Regular");
        font.setPixelSize(14);
        const double h = 1.5 * QFontMetricsF(font).height();
        QSizeF size;
        QPainterPath grid, text, marks;
        audiogramLegendPath(&size, true, compact, &grid, &text, &marks, QPointF(10, 5), 500, font);
        // The table starts 22 px right of the origin and 2 px below it. That leaves 500 - 2 * 22 =
        // 456 px of width and adds 2 * 2 = 4 px to the height of the rows.
        QCOMPARE(size, QSizeF(500, rows * h + 4));
        QCOMPARE(grid.boundingRect(), QRectF(32, 7, 456, rows * h));
        QVERIFY(!text.isEmpty());
        // Marks stay inside the table; the full legend has marks in its last row.
        QVERIFY(grid.boundingRect().contains(marks.boundingRect()));
        QCOMPARE(marks.boundingRect().bottom() > 7 + 3 * h, !compact);

        // The MCL and UCL cells of the no-response row hold a dash each.
        const double lw = QFontMetricsF(font).horizontalAdvance(QStringLiteral("无响应")) + 5;
        const double u = (456 - lw) / 8;
        const double dashY = 7 + 3.5 * h;
        int dashes = 0;
        for (const QLineF &line : longSegments(marks, u / 4)) {
            if (line.y1() == dashY && line.y2() == dashY)
                ++dashes;
        }
        QCOMPARE(dashes, compact ? 0 : 2);
    }

private:
    // Compares each element with the one before it. A line drawn the other way round is not found,
    // and a path with fewer than two elements gives false.
    static bool hasSegment(const QPainterPath &path, QPointF from, QPointF to)
    {
        for (int k = 1; k < path.elementCount(); ++k) {
            const QPainterPath::Element a = path.elementAt(k - 1);
            const QPainterPath::Element b = path.elementAt(k);
            // A line may start at a move or at the end of another line, so only the second
            // element's type matters; a move there just lifts the pen.
            if (b.type == QPainterPath::LineToElement && QPointF(a.x, a.y) == from &&
                QPointF(b.x, b.y) == to)
                return true;
        }
        return false;
    }
};

QTEST_MAIN(TestAudiogramSymbols)
#include "tst_audiogramsymbols.moc"
