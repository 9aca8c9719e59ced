/*
 * Checks the chart geometry, value table, pointer handling and device cursor of AudiogramScene
 * without showing a window. Each test describes its input in a SceneSetup, lets makeScene turn it
 * into a ready scene, then compares the scene's paths and positions with numbers worked out by
 * hand or with symbol paths drawn by audiogramSymbolPath. Positions run through one mapping: a
 * frequency index picks a column and a level picks a height, while the table takes its block off
 * the bottom and so sets the row step. Scenes are not shared between tests, so the tests do not
 * depend on their order.
 */
#include "audiometry/AudiogramScene.h"
#include "audiometry/AudiogramSymbols.h"

#include "AudiometerStatus.h"
#include "ChartTestSupport.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QtTest>

#include <memory>

namespace {

// One character per frequency index, 18 in all, with '1' marking a chosen frequency. Indexes 0 to
// 10 run from 125 Hz to 8000 Hz; the last seven are the high frequencies.
const QString AllLowFreq = "111111111110000000";
// Nine columns: 750 Hz (index 3) and index 5 are off, which the tests for extra columns rely on.
const QString DefaultTestFreq = "111010111110000000";
// Indexes 2, 4, 6 and 8, which are 500, 1000, 2000 and 4000 Hz. The mask also selects the set of
// grade lines, see degreeLines.
const QString WhoMask = "001010101000000000";
const QString AnsiMask = "001010100000000000";

// The defaults give round numbers: the frame starts at x = 48 and ends at 748, so 14 columns are
// exactly 50 pixels wide. A test changes only the fields it is about.
struct SceneSetup {
    int width = 750;
    int height = 626;
    bool isLeft = true;
    bool tableHead = true;
    bool highFreq = false;
    bool ageTableShift = false;
    bool ageChartShift = false;
    QString testFreq = DefaultTestFreq;
    // Points are written as row,frequency index,level,flag and joined by '|'. Rows are 0 air, 1
    // bone, 2 sound field, 3 MCL and 4 UCL. Flag 1 is heard, 0 no response, 2 masked without
    // response and 3 masked and heard. So "0,4,30,1" is air at 1000 Hz, 30 dB, heard.
    QString points;
};

// Returns a scene whose paths and table can be read at once; the caller owns it. Later changes
// through the setters act on a scene that already refreshes itself.
std::unique_ptr<AudiogramScene> makeScene(const SceneSetup &setup)
{
    auto scene = std::make_unique<AudiogramScene>();
    scene->setSize(QSize(setup.width, setup.height));
    scene->setLeftEar(setup.isLeft);
    scene->setTableHeadShow(setup.tableHead);
    scene->setHighFreq(setup.highFreq);
    scene->setAgeTableShift(setup.ageTableShift);
    scene->setAgeChartShift(setup.ageChartShift);
    scene->setTestFreq(setup.testFreq);
    scene->setPtaFreq(WhoMask);
    // The points go straight into the data object instead of through setPoint, so they must be in
    // place before refreshing is switched on in the next step.
    scene->data().readDataText(setup.points);
    scene->setRefreshEnabled(true);
    return scene;
}

// Chain lines span more than half a column sideways; marks are narrower.
QVector<QLineF> chainLines(const AudiogramScene &scene, const QPainterPath &path)
{
    QVector<QLineF> lines;
    // A minimum length of 0 leaves the choice to the test on dx below, which looks at the sideways
    // extent and not at the length.
    for (const QLineF &line : longSegments(path, 0)) {
        // markSize is at most a quarter of xStep, so a stroke two mark sizes wide is at most xStep
        // / 2 and the strict comparison drops it. Choose points well apart when counting lines:
        // with 1.5 mark sizes cut off at both ends, a level line between neighbouring columns can
        // shrink to xStep / 4 and be dropped as well.
        if (qAbs(line.dx()) > scene.xStep() / 2)
            lines << line;
    }
    return lines;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data, one run per row.
class TestAudiogramScene : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. Row heights and label outlines depend on font metrics, so the
    // fonts have to be fixed before the first scene is made.
    void initTestCase() { pinChartFonts(); }

    void columnSteps_data()
    {
        QTest::addColumn<bool>("highFreq");
        QTest::addColumn<double>("xStep");
        QTest::newRow("up to 8000 Hz") << false << 50.0;
        // The same 700 pixels are shared by 21 columns instead of 14, about 33.3 pixels each.
        QTest::newRow("up to 18000 Hz") << true << 700.0 / 21;
    }
    void columnSteps()
    {
        QFETCH(bool, highFreq);
        QFETCH(double, xStep);
        SceneSetup setup;
        setup.highFreq = highFreq;
        auto scene = makeScene(setup);
        QCOMPARE(scene->xStep(), xStep);
        QCOMPARE(scene->markSize(), 0.25 * qMin(scene->xStep(), scene->yStep()));
        const double fh = QFontMetricsF(scene->regularFont()).height();
        // The 15 rows of 10 dB, from -20 to 130, share what is left of the height after 20 pixels
        // on top, one line of text, a gap of 10 and the table. With the default table of 62 pixels
        // that is (534 - fh) / 15.
        QCOMPARE(scene->yStep(), (626 - 20 - fh - 10 - scene->table().blockHeight()) / 15);
        QCOMPARE(scene->paths().frame.boundingRect(),
                 QRectF(48, 20, xStep * (highFreq ? 21 : 14), scene->yStep() * 15));
    }

    // Octaves are two columns apart and the frequencies between them take the column in the
    // middle. 500, 750 and 1000 Hz are columns 5, 6 and 7, so x is 48 + 5 * 50 = 298, then 348 and
    // 398.
    void frequencyColumns_data()
    {
        QTest::addColumn<int>("freqIndex");
        QTest::addColumn<double>("x");
        QTest::newRow("125 Hz") << 0 << 98.0;
        QTest::newRow("250 Hz") << 1 << 198.0;
        QTest::newRow("500 Hz") << 2 << 298.0;
        QTest::newRow("750 Hz") << 3 << 348.0;
        QTest::newRow("1000 Hz") << 4 << 398.0;
        QTest::newRow("8000 Hz") << 10 << 698.0;
        // Index 11 is column 14, so 48 + 14 * 50 = 748 falls on the frame's right edge even though
        // the high frequencies are off.
        QTest::newRow("9000 Hz on the right edge") << 11 << 748.0;
    }
    void frequencyColumns()
    {
        QFETCH(int, freqIndex);
        QFETCH(double, x);
        auto scene = makeScene({});
        QCOMPARE(scene->pointPos(freqIndex, 0).x(), x);
        QCOMPARE(scene->pointPos(freqIndex, -20).y(), 20.0);
        QCOMPARE(scene->pointPos(freqIndex, 130).y(), 20 + 15 * scene->yStep());
    }

    // Valid indexes are 0 to 17. One step outside at either end gives the null point instead of an
    // extrapolated column.
    void noFrequencyNoPosition()
    {
        auto scene = makeScene({});
        QCOMPARE(scene->pointPos(-1, 40), QPointF());
        QCOMPARE(scene->pointPos(18, 40), QPointF());
    }

    // A table is 20 pixels per row plus 2, so three rows make 62. The age row adds a flat 50
    // without counting in rows(), and a second table for the high frequencies doubles the block: 2
    // * 62 = 124.
    void tableHeights_data()
    {
        QTest::addColumn<bool>("tableHead");
        QTest::addColumn<bool>("highFreq");
        QTest::addColumn<bool>("ageTableShift");
        QTest::addColumn<QString>("testFreq");
        QTest::addColumn<QString>("points");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("block");
        QTest::newRow("head, air and bone")
            << true << false << false << DefaultTestFreq << "" << 3 << 62;
        QTest::newRow("no head") << false << false << false << DefaultTestFreq << "" << 2 << 42;
        QTest::newRow("one sound-field point adds a row")
            << true << false << false << DefaultTestFreq << "2,4,30,1" << 4 << 82;
        QTest::newRow("MCL and UCL add two rows")
            << true << false << false << DefaultTestFreq << "3,4,60,1|4,5,90,1" << 5 << 102;
        QTest::newRow("age row adds 50")
            << true << false << true << DefaultTestFreq << "" << 3 << 112;
        QTest::newRow("high table") << true << true << false << "111010111111000000"
                                    << "" << 3 << 124;
        // TestFreq holds no high frequency here; the air point at index 15 alone brings in the
        // second table. HighFreq must be on for that, as the next row shows for a chosen column.
        QTest::newRow("high point forces the high table")
            << true << true << false << DefaultTestFreq << "0,15,40,1" << 3 << 124;
        QTest::newRow("high column without HighFreq stays one table")
            << true << false << false << "111010111111000000"
            << "" << 3 << 62;
    }
    void tableHeights()
    {
        QFETCH(bool, tableHead);
        QFETCH(bool, highFreq);
        QFETCH(bool, ageTableShift);
        QFETCH(QString, testFreq);
        QFETCH(QString, points);
        QFETCH(int, rows);
        QFETCH(int, block);
        SceneSetup setup;
        setup.tableHead = tableHead;
        setup.highFreq = highFreq;
        setup.ageTableShift = ageTableShift;
        setup.testFreq = testFreq;
        setup.points = points;
        auto scene = makeScene(setup);
        QCOMPARE(scene->table().rows(), rows);
        QCOMPARE(scene->table().blockHeight(), block);
        // The low table starts at the top of the block, also when a high table follows: with 124
        // pixels it begins at 626 - 124 = 502. Its height counts the rows only, not the 2 extra
        // pixels or the age row.
        QCOMPARE(scene->table().lowTable(), QRect(1, 626 - block, 748, 20 * rows));
    }

    // The width of 748 is divided by the columns plus one for the labels, rounded down, and the
    // label column takes the remainder. For 11 columns: 748 / 12 = 62 and 748 - 11 * 62 = 66. For
    // 7: 748 / 8 = 93 and 748 - 7 * 93 = 97. With no column the labels get everything.
    void tableColumnWidths_data()
    {
        QTest::addColumn<QString>("testFreq");
        QTest::addColumn<int>("columnWidth");
        QTest::addColumn<int>("labelWidth");
        QTest::newRow("all 11 columns") << AllLowFreq << 62 << 66;
        QTest::newRow("7 octave columns") << "111010101010000000" << 93 << 97;
        QTest::newRow("no column") << "000000000000000000" << 748 << 748;
    }
    void tableColumnWidths()
    {
        QFETCH(QString, testFreq);
        QFETCH(int, columnWidth);
        QFETCH(int, labelWidth);
        SceneSetup setup;
        setup.testFreq = testFreq;
        auto scene = makeScene(setup);
        QCOMPARE(scene->table().lowTable().width(), 748);
        QCOMPARE(scene->table().columnWidth(true), columnWidth);
        QCOMPARE(scene->table().labelWidth(true), labelWidth);
    }

    // The columns shown are those of TestFreq joined with the ones that hold a point: nine plus
    // 750 Hz make ten, and the label column brings the divisor to 11.
    void testedFrequencyGetsAColumn()
    {
        SceneSetup setup;
        setup.points = "0,3,30,1"; // 750 Hz, not in TestFreq
        auto scene = makeScene(setup);
        QCOMPARE(scene->table().text(), QString("111110111110000000"));
        QCOMPARE(scene->table().columnWidth(true), 748 / 11);
    }

    // Follows one scene through adding and removing a point. The sound-field row appears and
    // disappears with its only value, and since chart and table share the height, yStep has to
    // shrink and then return to its first value.
    void cellChangesKeepTheTableInStep()
    {
        auto scene = makeScene({});
        const double yStep = scene->yStep();
        scene->setPoint(RowSoundField, 4, 30, 1);
        QCOMPARE(scene->table().blockHeight(), 82);
        QVERIFY(scene->table().rowShown(RowSoundField));
        QVERIFY(scene->yStep() < yStep);
        // EmptyLevel together with NoPointFlag is how setPoint deletes a cell.
        scene->setPoint(RowSoundField, 4, EmptyLevel, NoPointFlag);
        QCOMPARE(scene->table().blockHeight(), 62);
        QCOMPARE(scene->yStep(), yStep);
        QVERIFY(scene->table().valuePath().isEmpty());

        // A value in a column of its own lands in that column's cell.
        scene->setPoint(RowAir, 4, 35, 1);
        const AudiogramValueTable &table = scene->table();
        const QRectF value = table.valuePath().boundingRect();
        const QRect low = table.lowTable();
        // 125, 250 and 500 Hz come first: 1000 Hz is the fourth column.
        const int cellLeft = low.left() + table.labelWidth(true) + 3 * table.columnWidth(true);
        QVERIFY(value.left() >= cellLeft);
        QVERIFY(value.right() <= cellLeft + table.columnWidth(true));
        // The head fills the first 20 pixels, so the air row lies from 20 to 40 below the table's
        // top.
        QVERIFY(value.top() >= low.top() + 20 && value.bottom() <= low.top() + 40);
    }

    // The chart and the table treat flag 3 in the MCL row differently: no symbol is drawn, yet the
    // row is shown and its value printed.
    void maskedComfortPointHasNoMarkButAValue()
    {
        SceneSetup setup;
        setup.points = "3,4,60,3";
        auto scene = makeScene(setup);
        QVERIFY(scene->paths().marks.isEmpty());
        QVERIFY(scene->table().rowShown(RowMcl));
        const QRectF value = scene->table().valuePath().boundingRect();
        const int mclTop = scene->table().lowTable().top() + 20 + 2 * 20; // head, air, bone
        QVERIFY(value.top() >= mclTop && value.bottom() <= mclTop + 20);
    }

    // Bone symbols 2 dB or less from the air point at the same frequency are shifted sideways so
    // that the two do not overlap: to the right for the left ear, to the left for the right ear.
    // At 3 dB the symbol stays on its column.
    void boneNearAirMovesAside_data()
    {
        QTest::addColumn<bool>("isLeft");
        QTest::addColumn<int>("bone");
        QTest::addColumn<int>("direction");
        QTest::newRow("left ear, 2 dB apart") << true << 32 << 1;
        QTest::newRow("right ear, same level") << false << 30 << -1;
        QTest::newRow("left ear, 3 dB apart stays") << true << 33 << 0;
    }
    void boneNearAirMovesAside()
    {
        QFETCH(bool, isLeft);
        QFETCH(int, bone);
        QFETCH(int, direction);
        SceneSetup setup;
        setup.isLeft = isLeft;
        setup.points = QString("0,4,30,1|1,4,%1,1").arg(bone);
        auto scene = makeScene(setup);
        // The shift is cut to whole pixels: with a mark size of 8.5 it is int(18.0) = 18. The cast
        // must match the scene's own, or the expected path is off by a fraction.
        const double off = static_cast<int>(2 * scene->markSize() + 1);
        const QPointF air = scene->pointPos(4, 30);
        const QPointF bonePos = scene->pointPos(4, bone);
        QPainterPath expected;
        // Comparing painter paths is comparing their elements in sequence, so air has to be added
        // before bone, as the scene does.
        audiogramSymbolPath(&expected, scene->markSize(), air.x(), air.y(), RowAir, isLeft, false,
                            true);
        audiogramSymbolPath(&expected, scene->markSize(), bonePos.x() + direction * off,
                            bonePos.y(), RowBone, isLeft, false, true);
        QCOMPARE(scene->paths().marks, expected);
    }

    // A point without response ends the line; an untested frequency between
    // two heard points is bridged by one line.
    void lineChains_data()
    {
        QTest::addColumn<QString>("points");
        QTest::addColumn<QList<int>>("linkedFrom"); // frequency index where each line starts
        QTest::newRow("bridges an untested frequency") << "0,2,20,1|0,6,30,1" << QList<int>{2};
        QTest::newRow("no response breaks the chain")
            << "0,2,20,1|0,4,120,0|0,6,30,1|0,8,40,1" << QList<int>{6};
        QTest::newRow("all heard") << "0,2,20,1|0,4,25,1|0,6,30,1" << QList<int>{2, 4};
        QTest::newRow("masked no response too") << "0,2,20,1|0,4,90,2|0,6,30,1" << QList<int>{};
    }
    // Checks the number of lines first and then where each begins, because a broken chain and a
    // bridged one can differ only in the starting column.
    void lineChains()
    {
        QFETCH(QString, points);
        QFETCH(QList<int>, linkedFrom);
        SceneSetup setup;
        setup.points = points;
        auto scene = makeScene(setup);
        const QVector<QLineF> lines = chainLines(*scene, scene->paths().marks);
        QCOMPARE(lines.size(), linkedFrom.size());
        const double clip = 1.5 * scene->markSize();
        for (int k = 0; k < lines.size(); ++k) {
            const double startX = scene->pointPos(linkedFrom[k], 0).x();
            // Lines stop 1.5 mark sizes short of both marks.
            QVERIFY(qAbs(lines[k].p1().x() - startX) <= clip + 1e-9);
            QVERIFY(lines[k].p1().x() > startX);
        }
    }

    // Without the high frequencies the chart ends at 8000 Hz: points of
    // 9000 Hz and up are left out of it (they stay in the data and the table).
    void highPointsAreLeftOutWithoutHighFrequencies_data()
    {
        QTest::addColumn<bool>("highFreq");
        QTest::newRow("high frequencies off") << false;
        QTest::newRow("high frequencies on") << true;
    }
    void highPointsAreLeftOutWithoutHighFrequencies()
    {
        QFETCH(bool, highFreq);
        SceneSetup setup;
        setup.highFreq = highFreq;
        // Air points lie on both sides of the 8000 Hz limit: indexes 9 and 10 below or at it, 11
        // and 17 above. The bone point at index 13 is above it too.
        setup.points = "0,9,30,1|0,10,40,1|0,11,50,1|0,17,60,1|1,13,40,1";
        auto scene = makeScene(setup);
        const QRectF widget(0, 0, setup.width, setup.height);
        const QRectF frame = scene->paths().frame.boundingRect();
        for (const QPainterPath &path : {scene->paths().marks, scene->paths().dottedLines}) {
            const QRectF drawn = path.boundingRect();
            QVERIFY2(drawn.isEmpty() || widget.contains(drawn),
                     qPrintable(QStringLiteral("%1,%2 %3x%4").arg(drawn.x()).arg(drawn.y())
                                    .arg(drawn.width()).arg(drawn.height())));
            // Marks may stand out of the frame by half a mark, no more.
            QVERIFY2(drawn.right() <= frame.right() + scene->markSize() + 1e-9,
                     qPrintable(QStringLiteral("%1 > %2").arg(drawn.right()).arg(frame.right())));
        }
        // Only 6000 to 8000 Hz may be joined; a second line would mean that the chain ran on to
        // 9000 Hz.
        if (!highFreq)
            QCOMPARE(chainLines(*scene, scene->paths().marks).size(), 1);
        // The bone point at 11.2 kHz is a mark only with the high frequencies.
        const double boneX = scene->pointPos(13, 40).x();
        // pointPos still gives a column beyond the frame when the high frequencies are off: 48 +
        // 16 * 50 = 848, a hundred pixels past the right edge, which no mark may reach.
        QCOMPARE(scene->paths().marks.boundingRect().right() > boneX - 1, highFreq);
        QCOMPARE(scene->data().value(RowAir, 17), 60);
    }

    void noResponsePointAtMaximumOutputHasItsArrow()
    {
        // ZR774 at 1000 Hz: 120 dB HL, stored by the device as not heard.
        SceneSetup setup;
        setup.isLeft = false;
        setup.points = "0,2,20,1";
        auto scene = makeScene(setup);
        const int level = deviceMaxOutput('4', RowAir, 4, true);
        AudiometerDataInfo r = audiometerStatus(0, 0, false, 1000, level, NoMaskingDb);
        // The status alone only reports the device's current setting; the action is what makes
        // setDeviceData store a point, here one without response.
        r.action = ActionStoreNotHeard;
        QVERIFY(scene->setDeviceData(r, EmptyLevel, false));
        const QPointF at = scene->pointPos(4, 120);
        QPainterPath expected;
        audiogramSymbolPath(&expected, scene->markSize(), scene->pointPos(2, 20).x(),
                            scene->pointPos(2, 20).y(), RowAir, false, false, true);
        // The last argument is false for a point without response, which selects the symbol with
        // the arrow. This symbol comes second because 1000 Hz follows 500 Hz in the path.
        audiogramSymbolPath(&expected, scene->markSize(), at.x(), at.y(), RowAir, false, false,
                            false);
        QCOMPARE(scene->paths().marks, expected);
        // The 500 Hz point is heard, but a line to a point without response must not be drawn.
        QVERIFY(chainLines(*scene, scene->paths().marks).isEmpty());
    }

    // Bone lines go into a path of their own so they can be drawn with another pen; the solid path
    // must not hold them as well.
    void boneLinesAreDotted()
    {
        SceneSetup setup;
        setup.points = "1,2,20,1|1,6,30,1";
        auto scene = makeScene(setup);
        QCOMPARE(chainLines(*scene, scene->paths().dottedLines).size(), 1);
        QVERIFY(chainLines(*scene, scene->paths().marks).isEmpty());
    }

    void ageChartShiftDrawsAirTwice()
    {
        SceneSetup setup;
        setup.ageChartShift = true;
        setup.points = "0,2,20,1|0,8,50,1";
        auto scene = makeScene(setup);
        // Without an age group both pictures coincide.
        QCOMPARE(scene->paths().uncorrectedAir, scene->paths().marks);

        scene->data().setAgeSex(65, true);
        // setAgeSex changes the data object directly, so the point paths have to be rebuilt by
        // hand before they show the correction.
        scene->buildPoints();
        const QVector<QLineF> faded = chainLines(*scene, scene->paths().uncorrectedAir);
        const QVector<QLineF> corrected = chainLines(*scene, scene->paths().marks);
        QCOMPARE(faded.size(), 1);
        QCOMPARE(corrected.size(), 1);
        // 4000 Hz: 50 dB measured, 50 - 28 = 22 dB corrected for a man of 65.
        QVERIFY(qAbs(faded[0].p2().y() - scene->levelY(50)) < scene->markSize() * 1.5);
        QVERIFY(qAbs(corrected[0].p2().y() - scene->levelY(22)) < scene->markSize() * 1.5);
    }

    // A point whose frequency carries a mask hint moves from the steady marks to the blink path;
    // it must not be in both, or it would never vanish while blinking.
    void maskHintMarksBlink()
    {
        SceneSetup setup;
        setup.points = "0,4,60,1";
        auto scene = makeScene(setup);
        scene->setMaskHint(4, true);
        scene->buildPoints();
        QVERIFY(scene->paths().marks.isEmpty());
        QVERIFY(!scene->paths().blink.isEmpty());
    }

    // The result is 1 on a frequency column, 0 inside the frame where no frequency lies and -1
    // outside. Levels snap to steps of 5 dB: 42 becomes 40, 43 becomes 45 and 129.9 becomes 130.
    void hitTest_data()
    {
        QTest::addColumn<bool>("highFreq");
        QTest::addColumn<double>("column");
        QTest::addColumn<double>("level");
        QTest::addColumn<int>("hit");
        QTest::addColumn<int>("freqIndex");
        QTest::addColumn<int>("placedLevel");
        // Column 2 lies halfway between 125 Hz (column 1) and 250 Hz (column 3), and column 4
        // between 250 and 500 Hz. Neither belongs to a frequency, so no point can be placed there.
        QTest::newRow("column 2") << false << 2.0 << 40.0 << 0 << -1 << 0;
        QTest::newRow("column 4") << false << 4.0 << 40.0 << 0 << -1 << 0;
        QTest::newRow("column 6 is 750 Hz") << false << 6.0 << 40.0 << 1 << 3 << 40;
        QTest::newRow("column 1 is 125 Hz") << false << 1.1 << 42.0 << 1 << 0 << 40;
        QTest::newRow("column 7 is 1000 Hz") << false << 7.0 << 43.0 << 1 << 4 << 45;
        QTest::newRow("column 14 without HighFreq") << false << 14.0 << 40.0 << -1 << -1 << 0;
        QTest::newRow("column 15 with HighFreq") << true << 15.0 << 40.0 << 1 << 12 << 40;
        QTest::newRow("top edge") << false << 7.0 << -20.0 << 1 << 4 << -20;
        QTest::newRow("bottom edge") << false << 7.0 << 129.9 << 1 << 4 << 130;
        QTest::newRow("left of the frame") << false << -0.1 << 40.0 << -1 << -1 << 0;
        QTest::newRow("above the frame") << false << 7.0 << -21.0 << -1 << -1 << 0;
    }
    void hitTest()
    {
        QFETCH(bool, highFreq);
        QFETCH(double, column);
        QFETCH(double, level);
        QFETCH(int, hit);
        QFETCH(int, freqIndex);
        QFETCH(int, placedLevel);
        SceneSetup setup;
        setup.highFreq = highFreq;
        auto scene = makeScene(setup);
        const QPoint pos(qFloor(scene->columnX(column)), qFloor(scene->levelY(level)));
        QCOMPARE(scene->hitTest(pos, nullptr, nullptr), hit);
        int index = -1;
        int placed = 0;
        // placePointAt must agree with hitTest: it stores a point and fills both outputs only for
        // a hit of 1. For 0 and -1 the data stays empty.
        QCOMPARE(scene->placePointAt(pos, RowAir, 1, &index, &placed), hit == 1);
        if (hit == 1) {
            QCOMPARE(index, freqIndex);
            QCOMPARE(placed, placedLevel);
            QCOMPARE(scene->data().value(RowAir, freqIndex), placedLevel);
        } else {
            QVERIFY(scene->data().isEmpty());
        }
    }

    void hoverTexts_data()
    {
        QTest::addColumn<bool>("highFreq");
        QTest::addColumn<double>("column");
        QTest::addColumn<QString>("freqText");
        QTest::newRow("125") << false << 1.0 << "125";
        QTest::newRow("750") << false << 6.0 << "750";
        QTest::newRow("6K") << false << 12.0 << "6K";
        QTest::newRow("8K") << false << 13.0 << "8K";
        QTest::newRow("9K") << true << 14.0 << "9K";
        QTest::newRow("10K") << true << 15.0 << "10K";
        QTest::newRow("18K") << true << 20.0 << "18K";
    }
    void hoverTexts()
    {
        QFETCH(bool, highFreq);
        QFETCH(double, column);
        QFETCH(QString, freqText);
        SceneSetup setup;
        setup.highFreq = highFreq;
        auto scene = makeScene(setup);
        QString freq = "untouched";
        QString db = "untouched";
        const QPoint pos(qRound(scene->columnX(column)), qRound(scene->levelY(40)));
        QCOMPARE(scene->hoverText(pos, &freq, &db), 1);
        QCOMPARE(freq, freqText);
        QCOMPARE(db, QString("40"));
        QString freq2 = "untouched";
        // Outside the frame the result is -1 and the frequency text is not written, so a caller
        // has to look at the result before using it.
        QCOMPARE(scene->hoverText(QPoint(2, 2), &freq2, &db), -1);
        QCOMPARE(freq2, QString("untouched"));
    }

    // Removing the point also drops the mask hint of its frequency; a hint left behind would refer
    // to a point that no longer exists. A position outside the frame removes nothing and returns
    // false.
    void removePointAtClearsTheCellAndItsHint()
    {
        SceneSetup setup;
        setup.points = "0,4,60,1";
        auto scene = makeScene(setup);
        scene->setMaskHint(4, true);
        QVERIFY(scene->removePointAt(scene->pointPos(4, 60).toPoint(), RowAir));
        QVERIFY(scene->data().isEmpty());
        QVERIFY(!scene->data().anyMaskHint());
        QVERIFY(!scene->removePointAt(QPoint(5, 5), RowAir));
    }

    // The PTA mask decides the grades: the two known masks bring their own levels, and another
    // mask gives no lines at all.
    void degreeLines_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QList<int>>("levels");
        QTest::newRow("WHO") << WhoMask << QList<int>{-10, 25, 40, 60, 80};
        QTest::newRow("ANSI") << AnsiMask << QList<int>{-10, 25, 40, 55, 70, 90};
        QTest::newRow("custom mask draws none") << "001000100000000000" << QList<int>{};
    }
    void degreeLines()
    {
        QFETCH(QString, mask);
        QFETCH(QList<int>, levels);
        auto scene = makeScene({});
        scene->setPtaFreq(mask);
        // The minimum length of one column keeps the strokes of the labels out. The shorter grade
        // piece is 14 - 12.75 = 1.25 columns long and still passes.
        const QVector<QLineF> lines = longSegments(scene->paths().degree, scene->xStep());
        QCOMPARE(lines.size(), 2 * levels.size());
        for (int k = 0; k < levels.size(); ++k) {
            const double y = scene->levelY(levels[k]);
            // Each level gives two pieces, left before right, leaving the middle of the plot free:
            // with 50 pixel columns they run from 48 to 185.5 and from 685.5 to 748.
            QCOMPARE(lines[2 * k], QLineF(48, y, 48 + 2.75 * scene->xStep(), y));
            QCOMPARE(lines[2 * k + 1], QLineF(48 + 12.75 * scene->xStep(), y, 748, y));
        }
        // Each line carries its label below it at x = 58.
        if (!levels.isEmpty()) {
            const QRectF bounds = scene->paths().degree.boundingRect();
            QVERIFY(bounds.left() == 48);
            const QFontMetrics metrics(scene->regularFont());
            QVERIFY(bounds.bottom() > scene->levelY(levels.last()));
            QVERIFY(bounds.bottom() <=
                    scene->levelY(levels.last()) + metrics.height() + metrics.descent());
        }
    }

    // However low the chart (the panel under it open on a 1366 x 768
    // screen), no line across the plot strikes a grade's name through and
    // the level caption keeps clear of the level numbers.
    void labelsKeepClearOfLines_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("mask");
        QTest::newRow("tall, WHO") << 626 << WhoMask;
        QTest::newRow("tall, ANSI") << 626 << AnsiMask;
        QTest::newRow("1366 x 768, panel open, WHO") << 318 << WhoMask;
        QTest::newRow("1366 x 768, panel open, ANSI") << 318 << AnsiMask;
    }
    void labelsKeepClearOfLines()
    {
        QFETCH(int, height);
        QFETCH(QString, mask);
        SceneSetup setup;
        setup.width = 460;
        setup.height = height;
        auto scene = makeScene(setup);
        scene->setPtaFreq(mask);
        // Collects the horizontal frame lines as well as the grade lines, since both can run
        // through a label when the rows are low.
        QVector<double> across; // heights of the lines across the plot
        for (const QLineF &line : longSegments(scene->paths().frame, 0) +
                                      longSegments(scene->paths().degree, scene->xStep()))
            if (line.dy() == 0)
                across << line.y1();
        // Glyph outlines: every closed outline of the grade names.
        int glyphs = 0;
        for (const QPolygonF &outline : scene->paths().degree.toSubpathPolygons()) {
            const QRectF ink = outline.boundingRect();
            // A straight grade line has a bounding box without height, which tells it apart from a
            // letter in the same path.
            if (ink.height() == 0 || ink.width() == 0)
                continue; // a grade line
            ++glyphs;
            for (double y : across)
                QVERIFY2(y <= ink.top() || y >= ink.bottom(),
                         qPrintable(QStringLiteral("line at %1 through a grade name at %2..%3")
                                        .arg(y)
                                        .arg(ink.top())
                                        .arg(ink.bottom())));
        }
        // Without this check the loop would pass trivially if the grade names were not drawn at
        // all.
        QVERIFY(glyphs > 0);
        // The caption has a column of its own (a longer translation reaches
        // the three-digit levels).
        const QRectF caption = scene->paths().levelCaption.boundingRect();
        QVERIFY(caption.left() >= 0);
        for (const QPolygonF &outline : scene->paths().axisText.toSubpathPolygons()) {
            const QRectF ink = outline.boundingRect();
            // The axis text path holds other labels too. Only outlines that end left of the plot
            // are level numbers, and the caption has to end before each of them.
            if (ink.right() < AudiogramScene::LeftMargin)
                QVERIFY2(caption.right() < ink.left(),
                         qPrintable(QStringLiteral("caption up to %1, a level number from %2")
                                        .arg(caption.right())
                                        .arg(ink.left())));
        }
    }

    // The outline spans columns 3 to 12, which is 250 to 6000 Hz, and levels 10 to 50 dB. At the
    // default width that is x from 198 to 648.
    void bananaOutline()
    {
        auto scene = makeScene({});
        const QRectF bounds = scene->paths().banana.boundingRect();
        QCOMPARE(bounds, QRectF(scene->columnX(3), scene->levelY(10), 9 * scene->xStep(),
                                scene->levelY(50) - scene->levelY(10)));
    }

    // The third argument of audiometerStatus says whether the left ear is tested, followed by
    // frequency, level and masking level. The scene shows one ear, so the same report means
    // different things for the two ears.
    void cursorFollowsTheReports()
    {
        SceneSetup setup;
        setup.isLeft = true;
        auto scene = makeScene(setup);
        scene->placeCursor(audiometerStatus(0, 0, true, 1000, 35, NoMaskingDb));
        QVERIFY(scene->deviceLive());
        QVERIFY(scene->cursorOnTestEar());
        QCOMPARE(scene->cursorPos(), scene->pointPos(4, 35));

        // Masking noise on this ear while the other ear is tested.
        scene->placeCursor(audiometerStatus(0, 0, false, 2000, 60, 40));
        QVERIFY(scene->deviceLive());
        QVERIFY(!scene->cursorOnTestEar());
        // On the masked ear the cursor stands at the masking level, 40 dB, not at the 60 dB of the
        // test tone.
        QCOMPARE(scene->cursorPos(), scene->pointPos(6, 40));

        scene->placeCursor(audiometerStatus(0, 0, false, 2000, 60, NoMaskingDb));
        // With the other ear tested and no masking, this ear has no signal, so the cursor is not
        // live.
        QVERIFY(!scene->deviceLive());

        scene->placeCursor(audiometerStatus(0, 0, true, 1200, 35, NoMaskingDb));
        // 1200 Hz has no column, so the cursor gets the null point.
        QCOMPARE(scene->cursorPos(), QPointF());
    }

    // A rebuild recomputes the cursor's position for the new size from the last report, but must
    // leave the live flag alone; otherwise resizing would bring back a cursor that was switched
    // off.
    void rebuildMovesButDoesNotReshowTheCursor()
    {
        auto scene = makeScene({});
        scene->setDeviceData(audiometerStatus(0, 0, true, 1000, 35, NoMaskingDb), EmptyLevel, true);
        QVERIFY(scene->deviceLive());
        scene->setDeviceLive(false);
        scene->setSize(QSize(600, 500));
        scene->rebuild();
        QVERIFY(!scene->deviceLive());
        QCOMPARE(scene->cursorPos(), scene->pointPos(4, 35));
    }

    void clearAllEmptiesEveryRowAndTheTable()
    {
        SceneSetup setup;
        setup.points = "0,4,35,1|2,4,30,1|3,5,60,1|4,6,90,1";
        auto scene = makeScene(setup);
        // Head, air and bone are there without any points; sound field, MCL and UCL each add a
        // row, giving six. Clearing has to bring the table back to three.
        QCOMPARE(scene->table().rows(), 6);
        AudiometerDataInfo clear = audiometerStatus(0, 0, true, 1000, 0, NoMaskingDb);
        clear.action = ActionClearAll;
        scene->setDeviceData(clear, EmptyLevel, false);
        QVERIFY(scene->data().isEmpty());
        QCOMPARE(scene->table().rows(), 3);
        QVERIFY(scene->paths().marks.isEmpty());
        QVERIFY(scene->table().valuePath().isEmpty());
    }

    // A width of 40 ends before the plot's left edge at 48, and a height of 60 is less than the 62
    // pixel table, so no plot area is left. The paths stay empty despite the point, and each hit
    // test counts as outside.
    void tooSmallDrawsNothing()
    {
        SceneSetup setup;
        setup.width = 40;
        setup.height = 60;
        setup.points = "0,4,35,1";
        auto scene = makeScene(setup);
        QVERIFY(scene->paths().frame.isEmpty());
        QVERIFY(scene->paths().marks.isEmpty());
        QCOMPARE(scene->hitTest(QPoint(10, 10), nullptr, nullptr), -1);
    }
};

// Supplies main(). The class with Q_OBJECT is declared in a source file, so its moc output has to
// be included after it, on the next line.
QTEST_MAIN(TestAudiogramScene)
#include "tst_audiogramscene.moc"
