// The OAE band graph and its chart container: where the chart, the pass area,
// the bars and the table go, which rows a record shows, the display options
// from oae.ini, and pictures of the three drawing styles.

#include "OAETestSupport.h"
#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "oae/NOAEGraph.h"
#include "oae/NOAEViewChart.h"
#include "oae/OAEGraphLayout.h"
#include "users/TestStation.h"

#include <QtTest>

namespace {

// Checks the OAE drawing at three levels: the layout functions by their numbers, single graphs by
// pixels of rendered images, and the chart container by which children it shows. The numbers
// worked out in the geometry tests, such as 5 px per dB and the 0 dB line at 185 for a 560 by 300
// graph, are the ones the pixel tests then probe. Display options reach a single graph directly,
// but reach a container through the ini file, so that file is written before the container is made
// or reloaded. The station and its ini file are shared by all tests here.
const QColor LeftEar(QStringLiteral("#1A4DCF"));
const QColor RightEar(QStringLiteral("#CF1A1A"));
const QColor PassArea(QStringLiteral("#B5F0E7"));
const QColor Grid(QStringLiteral("#D0D4DA"));

// Counts exact matches only. Pixels blended with the background at a smoothed edge are not
// counted, so callers ask for none, for some, or for more than a small number.
int countColour(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y).rgb() == colour.rgb();
    return n;
}

// Removes the whole group first, so nothing from an earlier data row remains. An invalid QVariant
// then leaves its key absent, which is how a test asks for the default.
void writeOaeDisplay(const QVariant &mode, const QVariant &numbers, const QVariant &area)
{
    SettingsFile ini(categoryIniPath('C'));
    ini.remove(QStringLiteral("Display"));
    if (mode.isValid())
        ini.setValue(QStringLiteral("Display/ChartMode"), mode);
    if (numbers.isValid())
        ini.setValue(QStringLiteral("Display/NumberDisp"), numbers);
    if (area.isValid())
        ini.setValue(QStringLiteral("Display/ThroughAreaDisp"), area);
}

// The widget's own background, in the corner no part of a graph reaches.
QColor background(const QImage &image)
{
    // In a 560 by 300 graph this is pixel (558, 299). The frame and the table end near x 540 and
    // the table's bottom line is at 295, so both stay clear of it.
    return image.pixelColor(image.width() - 2, image.height() - 1);
}

// For each of a chart's four graphs, whether marks in its ear's colour are
// drawn inside that graph's own part of the picture.
QVector<bool> earMarksDrawn(NOAEViewChart *chart)
{
    // The picture is taken before the positions are read: rendering a widget that was never shown
    // also lays out its children, so the rectangles below match what was drawn.
    const QImage picture = renderWidget(chart);
    QVector<bool> drawn;
    const QList<NOAEGraph *> graphs = chart->graphs();
    for (int i = 0; i < graphs.size(); ++i) {
        const QRect part(graphs.at(i)->mapTo(chart, QPoint()), graphs.at(i)->size());
        // The graphs come as TEOAE left, TEOAE right, DPOAE left, DPOAE right, so an even index is
        // a left ear.
        const QColor ear = i % 2 == 0 ? LeftEar : RightEar;
        // isVisibleTo() works for a chart that is never shown on screen, where isVisible() would
        // be false for each graph. More than 30 matching pixels are required, so a few stray ones
        // do not count as marks.
        drawn << (graphs.at(i)->isVisibleTo(chart)
                  && PictureChecks::pixelsOfColour(picture, part, ear) > 30);
    }
    return drawn;
}

// A graph of the given style and size holding one section.
struct GraphOnScreen {
    // Has no parent and is destroyed with the struct. Mode 0 draws bars, 1 points and 2 no marks;
    // numbers and pass area are off unless a test asks for them.
    NOAEGraph graph;
    GraphOnScreen(int target, bool chart, bool table, QSize size, bool left, bool teoae,
                  const OAEDataInfo &info, int mode = 0, bool numbers = false, bool area = false)
    {
        // The style goes before the data because the caption is made from the style in force when
        // the data is set.
        graph.setStyle(target, chart, table);
        graph.setDisplayOptions(mode, numbers, area);
        graph.setData(left, teoae, info);
        graph.resize(size);
    }
};

} // namespace

class TestOAEGraph : public QObject {
    Q_OBJECT

    std::unique_ptr<TestStation> station;

private slots:
    void initTestCase()
    {
        // Fonts and language are settled before any graph exists. The captions below are compared
        // as Chinese text.
        pinChartFonts();
        station = std::make_unique<TestStation>();
        useStationLanguage(QStringLiteral("zh"));
    }

    // The expected values follow from a few rules. The frame leaves 60 px of the width, is 30 dB
    // high, and is divided into one column more than there are bands: 500 / 7 = 71 for TEOAE, 500
    // / 5 = 100 for DPOAE. The first mark stands one column less a quarter from the frame's left
    // edge: 40 + 71 - 17 = 94. The pass area reaches from 30 dB down to 4 dB for TEOAE (26 * 5 =
    // 130) and to 6 dB for DPOAE (24 * 5 = 120).
    void chartGeometry_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("top");
        QTest::addColumn<bool>("teoae");
        QTest::addColumn<bool>("table");
        QTest::addColumn<int>("avail");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("columnWidth");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<int>("passHeight");
        QTest::addColumn<QList<int>>("ticks");

        // Screen style: 300 px high, table below: (265 - 90 - 20) / 30 = 5 px per dB.
        QTest::newRow("screen TEOAE with table")
            << QSize(560, 300) << 35 << true << true << 175 << 5 << 71
            << QRect(40, 35, 500, 150) << 130 << QList<int>{94, 165, 236, 307, 378, 449};
        QTest::newRow("screen DPOAE with table")
            << QSize(560, 300) << 35 << false << true << 175 << 5 << 100
            << QRect(40, 35, 500, 150) << 120 << QList<int>{115, 215, 315, 415};
        // Without a table the 90 px stay with the chart: 400 - 35 = 365, and (365 - 20) / 30 gives
        // 11 px per dB, rounded down.
        QTest::newRow("chart alone") << QSize(460, 400) << 35 << true << false << 365 << 11 << 57
                                     << QRect(40, 35, 400, 330) << 286
                                     << QList<int>{83, 140, 197, 254, 311, 368};
        // The header moves the top to 115: 500 - 115 - 90 = 295, and (295 - 20) / 30 gives 9 px
        // per dB.
        QTest::newRow("report header") << QSize(560, 500) << 115 << false << true << 295 << 9
                                       << 100 << QRect(40, 115, 500, 270) << 216
                                       << QList<int>{115, 215, 315, 415};
        // Under 50 px left for the chart: no unit, every mark on the 0 dB line.
        QTest::newRow("too little room") << QSize(560, 160) << 35 << true << true << 35 << 0 << 71
                                         << QRect(40, 35, 500, 0) << 0
                                         << QList<int>{94, 165, 236, 307, 378, 449};
        // 120 - 35 - 90 is below zero. avail keeps the negative number, while the unit and the
        // frame height stop at 0 and do not turn the chart upside down.
        QTest::newRow("negative room") << QSize(560, 120) << 35 << true << true << -5 << 0 << 71
                                       << QRect(40, 35, 500, 0) << 0
                                       << QList<int>{94, 165, 236, 307, 378, 449};
    }

    void chartGeometry()
    {
        QFETCH(QSize, size);
        QFETCH(int, top);
        QFETCH(bool, teoae);
        QFETCH(bool, table);
        const OAEChartLayout c =
            oaeChartLayout(size.width(), size.height(), top, teoae, table, 20);
        QTEST(c.avail, "avail");
        QTEST(c.unit, "unit");
        QTEST(c.columnWidth, "columnWidth");
        QTEST(c.frame, "frame");
        QTEST(c.passArea.height(), "passHeight");
        QCOMPARE(c.passArea.topLeft(), c.frame.topLeft());
        // The scale runs from 30 dB at the top to 0 dB at the bottom, so the five grid lines lie
        // at 25, 20, 15, 10 and 5 dB.
        QCOMPARE(c.bottom, top + 30 * c.unit);
        QTEST(QList<int>(c.ticks.begin(), c.ticks.end()), "ticks");
        const QVector<int> grid = {top + 5 * c.unit, top + 10 * c.unit, top + 15 * c.unit,
                                   top + 20 * c.unit, top + 25 * c.unit};
        QCOMPARE(c.gridLines, grid);
    }

    // QRect built from two points includes both corners, so a bar standing on the line at 185 has
    // its last row at 184. At 0 dB the top is 185 and the bottom 184, which is an empty rectangle.
    // Values outside the scale are not cut off: 35 dB gives 185 - 175 = 10, above the frame's top
    // at 35, and -3 dB reaches down to 185 + 15 = 200.
    void barsFollowTheValue_data()
    {
        QTest::addColumn<int>("snr");
        QTest::addColumn<QRect>("bar");
        // Frame 35..185, 5 px per dB, band 0 at x 94, half a bar 17 px.
        QTest::newRow("8 dB") << 8 << QRect(QPoint(77, 145), QPoint(110, 184));
        QTest::newRow("0 dB: no bar") << 0 << QRect(QPoint(77, 185), QPoint(110, 184));
        QTest::newRow("above the frame") << 35 << QRect(QPoint(77, 10), QPoint(110, 184));
        QTest::newRow("below the 0 dB line") << -3 << QRect(QPoint(77, 184), QPoint(110, 200));
    }

    void barsFollowTheValue()
    {
        QFETCH(int, snr);
        const OAEChartLayout c = oaeChartLayout(560, 300, 35, true, true, 20);
        QTEST(oaeBarRect(c, 0, snr), "bar");
        // A point uses the same scale as a bar: 8 dB lies at 185 - 40 = 145, the top of the 8 dB
        // bar.
        QCOMPARE(oaePointAt(c, 0, snr), QPoint(94, 185 - 5 * snr));
    }

    // Under a chart the table takes over the frame's left edge and width; alone it starts at 10
    // and is 15 px narrower than the widget. The head column takes what the division leaves over:
    // 500 - 6 * 71 = 74, and 545 - 6 * 77 = 83.
    void tableGeometry_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("teoae");
        QTest::addColumn<bool>("chart");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("tableWidth");
        QTest::addColumn<int>("columnWidth");
        QTest::addColumn<int>("headWidth");
        QTest::newRow("under the chart") << 560 << true << true << 40 << 500 << 71 << 74;
        QTest::newRow("alone TEOAE") << 560 << true << false << 10 << 545 << 77 << 83;
        QTest::newRow("alone DPOAE") << 560 << false << false << 10 << 545 << 109 << 109;
    }

    void tableGeometry()
    {
        QFETCH(int, width);
        QFETCH(bool, teoae);
        QFETCH(bool, chart);
        const OAETableLayout t = oaeTableLayout(width, teoae, chart);
        QTEST(t.left, "left");
        QTEST(t.width, "tableWidth");
        QTEST(t.columnWidth, "columnWidth");
        QTEST(t.headWidth, "headWidth");
        QCOMPARE(t.columnLefts.size(), oaeBandCount(teoae));
        // The lefts are those of the band columns, without the head. The last one must end exactly
        // on the table's right edge, so no rounding gap is left there.
        QCOMPARE(t.columnLefts.last() + t.columnWidth, t.left + t.width);
    }

    // The fixed heights 120 and 240 in containerRows are one and two of these items.
    void itemHeightIsFourRowsAndHeader() { QCOMPARE(NOAEGraph::itemHeight(), 120); }

    // Target 0 shows the time and the result, 1 the result in brackets, 2 the name alone. An
    // untested section has no time to show, so the list item goes from the colon straight to the
    // word.
    void captions_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("teoae");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("caption");
        QTest::newRow("list item passed") << 0 << true << true << TEPass
                                          << QStringLiteral("TEOAE_L:2020-01-02 14:00 通过");
        QTest::newRow("list item untested") << 0 << false << false << NotTested
                                            << QStringLiteral("DPOAE_R: 未测试");
        QTest::newRow("screen referred") << 1 << true << true << TERefer
                                         << QStringLiteral("TEOAE_L [转诊]");
        QTest::newRow("report") << 2 << false << true << TEPass << QStringLiteral("TEOAE_R");
    }

    void captions()
    {
        QFETCH(int, target);
        QFETCH(bool, left);
        QFETCH(bool, teoae);
        QFETCH(QString, section);
        // The other kind is left untested, so a caption taken from the wrong kind would not match.
        const OAEDataInfo info = teoae ? oaeRecord(section, section, NotTested, NotTested)
                                       : oaeRecord(NotTested, NotTested, section, section);
        NOAEGraph graph;
        graph.setStyle(target, true, true);
        graph.setData(left, teoae, info);
        QTEST(graph.captionText(), "caption");
    }

    void styleAfterDataKeepsTheCaption()
    {
        NOAEGraph graph;
        graph.setStyle(1, true, true);
        graph.setData(true, true, oaeRecord(TEPass, NotTested, NotTested, NotTested));
        graph.setStyle(2, true, true);
        // The brackets belong to target 1. A caption made anew for target 2 would be the bare
        // name, so this shows that setStyle() leaves the caption alone until the next setData().
        QCOMPARE(graph.captionText(), QStringLiteral("TEOAE_L [通过]"));
        QCOMPARE(graph.drawingTarget(), 2);
    }

    void laterUntestedSectionLeavesNoValues()
    {
        GraphOnScreen g(1, true, true, QSize(560, 300), true, true,
                        oaeRecord(TEPass, NotTested, NotTested, NotTested));
        // Proves that the first section did draw marks, without which the zero count below would
        // say nothing.
        QVERIFY(countColour(renderWidget(&g.graph), LeftEar) > 0);
        g.graph.setData(true, true, oaeRecord(NotTested, NotTested, NotTested, NotTested));
        QVERIFY(g.graph.isUntested());
        QCOMPARE(countColour(renderWidget(&g.graph), LeftEar), 0);
    }

    void barsAndPointsInTheEarColour()
    {
        const OAEDataInfo info = oaeRecord(TEPass, TEPass, NotTested, NotTested);
        GraphOnScreen left(1, true, true, QSize(560, 300), true, true, info, 0);
        const QImage image = renderWidget(&left.graph);
        // Band 0, 8 dB: a bar from 145 to the 0 dB line around x 94.
        QCOMPARE(image.pixelColor(94, 160).rgb(), LeftEar.rgb());
        QCOMPARE(image.pixelColor(94, 140), background(image));
        QCOMPARE(countColour(image, RightEar), 0);

        GraphOnScreen right(1, true, true, QSize(560, 300), false, true, info, 1);
        const QImage points = renderWidget(&right.graph);
        // In points mode the mark sits at the value itself, and y 170, where a bar would be
        // filled, stays empty.
        QCOMPARE(points.pixelColor(94, 145).rgb(), RightEar.rgb());
        QCOMPARE(points.pixelColor(94, 170), background(points));

        GraphOnScreen none(1, true, true, QSize(560, 300), true, true, info, 2);
        QCOMPARE(countColour(renderWidget(&none.graph), LeftEar), 0);
    }

    void passAreaOnlyWhenAsked()
    {
        const OAEDataInfo info = oaeRecord(NotTested, NotTested, DPPass, NotTested);
        // Mode 2 draws no marks, so nothing lies over the area. The probes at 150 and 162 also
        // keep clear of the grid line at 160.
        GraphOnScreen with(1, true, true, QSize(560, 300), true, false, info, 2, false, true);
        const QImage image = renderWidget(&with.graph);
        // DPOAE pass area: 30 dB down to 6 dB, 35..155.
        QCOMPARE(image.pixelColor(60, 150).rgb(), PassArea.rgb());
        QCOMPARE(image.pixelColor(60, 162), background(image));
        GraphOnScreen without(1, true, true, QSize(560, 300), true, false, info, 2, false, false);
        QCOMPARE(countColour(renderWidget(&without.graph), PassArea), 0);
    }

    void tableEndsFivePixelsAboveTheBottom()
    {
        GraphOnScreen g(1, true, true, QSize(560, 300), true, true,
                        oaeRecord(TEPass, NotTested, NotTested, NotTested));
        const QImage image = renderWidget(&g.graph);
        // Table from 35 + 175 + 5 = 215, four rows of 20: bottom line at 295.
        QCOMPARE(image.pixelColor(300, 295).rgb(), Grid.rgb());
        QCOMPARE(image.pixelColor(300, 215).rgb(), Grid.rgb());
        // Of the 90 px taken from the chart for the table, four rows use 80; 5 px lie above them
        // and 5 below, and this pixel is in the lower gap.
        QCOMPARE(image.pixelColor(300, 297), background(image));
    }

    // One tested ear is enough to show both graphs of its kind. The empty frames appear only
    // without a fixed height and when a kind is missing; with a fixed height the container shrinks
    // instead, to 120 for each kind shown and to 0 for none. A height of -1 means it is not
    // checked.
    void containerRows_data()
    {
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<bool>("fixHeight");
        QTest::addColumn<bool>("teoaeShown");
        QTest::addColumn<bool>("dpoaeShown");
        QTest::addColumn<bool>("emptyShown");
        QTest::addColumn<int>("fixedHeight");
        const QStringList teOnly = {TEPass, TERefer, NotTested, NotTested};
        const QStringList both = {TEPass, TERefer, DPPass, DPRefer};
        const QStringList none = {NotTested, NotTested, NotTested, NotTested};
        QTest::newRow("TEOAE only, screen") << teOnly << false << true << false << true << -1;
        QTest::newRow("TEOAE only, list item") << teOnly << true << true << false << false << 120;
        QTest::newRow("both, list item") << both << true << true << true << false << 240;
        QTest::newRow("both, screen") << both << false << true << true << false << -1;
        QTest::newRow("left ear only") << QStringList{TEPass, NotTested, NotTested, NotTested}
                                       << true << true << false << false << 120;
        QTest::newRow("nothing tested, list item") << none << true << false << false << false << 0;
        QTest::newRow("nothing tested, screen") << none << false << false << false << true << -1;
    }

    void containerRows()
    {
        QFETCH(QStringList, sections);
        QFETCH(bool, fixHeight);
        QFETCH(int, fixedHeight);
        NOAEViewChart chart;
        chart.setItemStyle(false, true);
        chart.setData(oaeRecord(sections[0], sections[1], sections[2], sections[3]), fixHeight);
        const QList<NOAEGraph *> graphs = chart.graphs();
        // isHidden() tells what the container decided. isVisible() would be false throughout,
        // because the chart itself is never shown.
        QTEST(!graphs[0]->isHidden(), "teoaeShown");
        QTEST(!graphs[1]->isHidden(), "teoaeShown");
        QTEST(!graphs[2]->isHidden(), "dpoaeShown");
        QTEST(!graphs[3]->isHidden(), "dpoaeShown");
        auto *emptyLeft = chart.findChild<QFrame *>(QStringLiteral("frameEmptyLeft"));
        auto *emptyRight = chart.findChild<QFrame *>(QStringLiteral("frameEmptyRight"));
        QTEST(!emptyLeft->isHidden(), "emptyShown");
        QTEST(!emptyRight->isHidden(), "emptyShown");
        if (fixedHeight >= 0) {
            QCOMPARE(chart.minimumHeight(), fixedHeight);
            QCOMPARE(chart.maximumHeight(), fixedHeight);
        }
    }

    void untestedEarOfAShownKindIsDrawnUntested()
    {
        NOAEViewChart chart;
        chart.setScreenStyle(true, true);
        chart.setData(oaeRecord(TEPass, NotTested, NotTested, NotTested), false);
        QVERIFY(!chart.graphs()[0]->isUntested());
        QVERIFY(chart.graphs()[1]->isUntested());
        QCOMPARE(chart.graphs()[1]->captionText(), QStringLiteral("TEOAE_R [未测试]"));
    }

    // The two switches are on only for the value 1: the words true and yes, and the number 2, all
    // count as off. A mode that is not a number falls back to 0, the same as a missing one.
    void displaySettings_data()
    {
        QTest::addColumn<QVariant>("mode");
        QTest::addColumn<QVariant>("numbers");
        QTest::addColumn<QVariant>("area");
        QTest::addColumn<int>("chartMode");
        QTest::addColumn<bool>("numberDisp");
        QTest::addColumn<bool>("areaDisp");
        QTest::newRow("no Display group") << QVariant() << QVariant() << QVariant() << 0 << false
                                          << false;
        QTest::newRow("points, numbers, area") << QVariant(1) << QVariant(1) << QVariant(1) << 1
                                               << true << true;
        QTest::newRow("a word is not 1") << QVariant(2) << QVariant(QStringLiteral("true"))
                                         << QVariant(QStringLiteral("yes")) << 2 << false << false;
        QTest::newRow("not a number") << QVariant(QStringLiteral("bars")) << QVariant(0)
                                      << QVariant(2) << 0 << false << false;
    }

    void displaySettings()
    {
        QFETCH(QVariant, mode);
        QFETCH(QVariant, numbers);
        QFETCH(QVariant, area);
        writeOaeDisplay(mode, numbers, area);
        NOAEViewChart chart;
        for (NOAEGraph *graph : chart.graphs()) {
            QTEST(graph->chartModeValue(), "chartMode");
            QTEST(graph->numbersShown(), "numberDisp");
            QTEST(graph->passAreaShown(), "areaDisp");
        }
        // The graphs exist by now, so the new mode can reach them only through reloadSettings().
        // The last graph is looked at, which shows that the reload gets past the first.
        writeOaeDisplay(1, 0, 0);
        chart.reloadSettings();
        QCOMPARE(chart.graphs()[3]->chartModeValue(), 1);
    }

    // Pins the length of the built-in sample text, then shows that it yields a tested and passed
    // section for each of the four graphs.
    void sampleRecordIsAllPassed()
    {
        QCOMPARE(NOAEViewChart::sampleRecordText().size(), 238);
        NOAEViewChart chart;
        chart.setScreenStyle(true, true);
        chart.setDemoData();
        const QStringList captions = {"TEOAE_L [通过]", "TEOAE_R [通过]", "DPOAE_L [通过]",
                                      "DPOAE_R [通过]"};
        for (int i = 0; i < 4; ++i) {
            QVERIFY(!chart.graphs()[i]->isHidden());
            QCOMPARE(chart.graphs()[i]->captionText(), captions[i]);
        }
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << QStringLiteral("zh");
        QTest::newRow("en") << QStringLiteral("en");
    }

    // The three styles as their owners show them, for a person to look at.
    void pictures()
    {
        QFETCH(QString, language);
        // The language is set before the charts get their data, since the captions are made at
        // that moment.
        useStationLanguage(language);
        writeOaeDisplay(0, 1, 1);
        const OAEDataInfo mixed = oaeRecord(TEPass, TERefer, DPPass, NotTested);

        // TEOAE left and right tested, DPOAE only on the left.
        const QVector<bool> mixedTested{true, true, true, false};
        NOAEViewChart item;
        item.setItemStyle(false, true);
        item.setData(mixed, true);
        // Only the width is chosen here. The record shows both kinds, so setData() has already
        // fixed the height at 2 * 120 = 240.
        item.resize(1151, item.height());
        QVERIFY(!savePicture(&item, "oae_chart_item_" + language).isEmpty());
        QCOMPARE(PictureChecks::lookProblems(&item), QString());

        NOAEViewChart screen;
        screen.setScreenStyle(true, true);
        screen.setData(mixed, false);
        screen.resize(886, 634);
        QVERIFY(!savePicture(&screen, "oae_chart_screen_" + language).isEmpty());
        QCOMPARE(PictureChecks::lookProblems(&screen), QString());
        // The untested right DPOAE graph is shown, because the left ear brings its kind in, but it
        // must hold no marks.
        QCOMPARE(earMarksDrawn(&screen), mixedTested);

        // A chart reads the options when it is made, so the file is rewritten before each change
        // of options and the charts above keep theirs.
        writeOaeDisplay(1, 1, 0);
        NOAEViewChart points;
        points.setScreenStyle(true, true);
        points.setDemoData();
        points.resize(886, 634);
        QVERIFY(!savePicture(&points, "oae_chart_screen_points_" + language).isEmpty());
        QCOMPARE(PictureChecks::lookProblems(&points), QString());
        // The sample record has all four sections tested, so marks are expected in each graph,
        // here as points.
        QCOMPARE(earMarksDrawn(&points), QVector<bool>(4, true));

        writeOaeDisplay(0, 0, 1);
        NOAEViewChart report;
        report.setReportStyle(true, true);
        report.setData(mixed, false);
        report.resize(1000, 760);
        QVERIFY(!savePicture(&report, "oae_chart_report_" + language).isEmpty());
        QCOMPARE(PictureChecks::lookProblems(&report), QString());
        QCOMPARE(earMarksDrawn(&report), mixedTested);
        // Puts back the language that initTestCase() chose, so the English row does not leave the
        // station in English.
        useStationLanguage(QStringLiteral("zh"));
    }
};

// Creates the QApplication that the widgets above need before any of them can be made.
QTEST_MAIN(TestOAEGraph)
#include "tst_oaegraph.moc"
