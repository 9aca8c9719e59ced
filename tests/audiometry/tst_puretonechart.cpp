/*
 * Drives the two-ear chart and a single audiogram from outside: settings come from an ini file,
 * device reports and mouse events go in, and point texts, hints, signals and pictures are checked.
 * init restores the seeded settings and the language before each test. A test that needs other
 * values therefore changes them first and builds its chart afterwards, because the chart takes
 * them up in loadSettings. Charts are shown and sized before positions are used, since points are
 * placed by the current layout. The picture tests also save their images.
 */
#include "audiometry/AudiogramSymbols.h"
#include "audiometry/NAudiogram.h"
#include "audiometry/NPureToneTestChart.h"
#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"

#include "AudiometerStatus.h"
#include "ChartTestSupport.h"
#include "common/SettingsFile.h"
#include "nControls/PictureChecks.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

using Keys = QList<QPair<QString, QVariant>>;

// The values the foundation seeds audiometer.ini with.
const Keys SeededKeys = {{"Test/DamageLevel", 1},
                         {"Test/BananaLine", 1},
                         {"Test/Letter", 0},
                         {"Test/Reverse", 0},
                         {"Test/TableDisp", 1},
                         {"Test/TableHead", 0},
                         {"Test/HighFreq", 0},
                         {"Test/TestFreq", "111010111110000000"},
                         {"Test/PTAFreq", "001010101000000000"},
                         {"Test/BonePTAFreq", "000000000000000000"},
                         {"Report_PureToneChart/DamageLevel", 0},
                         {"Report_PureToneChart/BananaLine", 0},
                         {"Report_PureToneChart/Letter", 0},
                         {"Report_PureToneChart/TableDisp", 1},
                         {"Report_PureToneChart/TableHead", 1},
                         {"Report_PureToneChart/AgeChartShift", 0},
                         {"Report_PureToneChart/AgeTableShift", 0},
                         {"Report_PureToneChart/Stretching", 0}};

// Delivers the event synchronously, so signals and point changes can be checked right after the
// call. A move carries no pressed button, as in hovering; press and double click carry the left
// one.
void sendMouse(QWidget *target, QEvent::Type type, QPoint pos)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Goes through the chart's own scale, so clicks still hit the intended point when the layout
// changes.
QPoint at(NAudiogram *chart, int freqIndex, int level)
{
    return chart->pointPos(freqIndex, level).toPoint();
}

// The legend picture's mark colours, one per ear.
const QColor LeftMarks(16, 0, 213);
const QColor RightMarks(213, 0, 16);

} // namespace

class TestPureToneChart : public QObject {
    Q_OBJECT

    QTemporaryDir configDir;

    // The old file is removed first, otherwise keys from an earlier test would survive beside the
    // new ones.
    void writeIni(const Keys &keys)
    {
        QFile::remove(categoryIniPath('A'));
        SettingsFile ini(categoryIniPath('A'));
        for (const auto &key : keys)
            ini.setValue(key.first, key.second);
    }
    // Works on a copy of the seeded keys. A listed key such as Test/Reverse gets its new value in
    // place; an unlisted one such as Test/TableAllFreq is appended.
    Keys seededWith(const Keys &changes)
    {
        Keys keys = SeededKeys;
        for (const auto &change : changes) {
            auto it = std::find_if(keys.begin(), keys.end(),
                                   [&](const auto &k) { return k.first == change.first; });
            if (it != keys.end())
                it->second = change.second;
            else
                keys << change;
        }
        return keys;
    }
    // A chart laid out at its own size, as a page would show it.
    std::unique_ptr<NPureToneTestChart> shownChart(bool reportMode = false, bool keepHeight = false)
    {
        // Settings go in before the chart is shown. The pending events are run last so that the
        // layout has placed both audiograms; without that, positions could still belong to an
        // earlier size.
        auto chart = std::make_unique<NPureToneTestChart>();
        chart->loadSettings(reportMode, keepHeight);
        chart->show();
        chart->resize(1213, 658);
        QCoreApplication::processEvents();
        return chart;
    }

private slots:
    void initTestCase()
    {
        pinChartFonts();
        QVERIFY(configDir.isValid());
        AppGlobals::configDir = configDir.path() + "/";
        AppGlobals::language = "zh";
    }
    void init()
    {
        // Some tests switch to English and do not switch back, so the language is reset before
        // each test and each data row.
        AppGlobals::language = "zh";
        writeIni(SeededKeys);
    }

    void layoutSides_data()
    {
        QTest::addColumn<bool>("reportMode");
        QTest::addColumn<int>("reverse");
        QTest::addColumn<bool>("leftEarOnLeftSide");
        QTest::newRow("default: right ear on the left-hand side") << false << 0 << false;
        QTest::newRow("Reverse on screen") << false << 1 << true;
        QTest::newRow("report ignores Reverse") << true << 1 << false;
    }
    void layoutSides()
    {
        QFETCH(bool, reportMode);
        QFETCH(int, reverse);
        QFETCH(bool, leftEarOnLeftSide);
        writeIni(seededWith({{"Test/Reverse", reverse}}));
        auto chart = shownChart(reportMode);
        QCOMPARE(chart->objectName(), QString("NPureToneTestChart"));
        // The object names tell the ears, not the sides, which is why the side is read from x()
        // below.
        NAudiogram *left = chart->findChild<NAudiogram *>("frameLeftChart");
        NAudiogram *right = chart->findChild<NAudiogram *>("frameRightChart");
        QVERIFY(left && right);
        QVERIFY(left->isLeftEar() && !right->isLeftEar());
        QCOMPARE(left->x() < right->x(), leftEarOnLeftSide);
    }

    void settingsReachTheAudiograms()
    {
        // The first three keys are not in the seeded list and get appended. HighFreq is written as
        // text to show that "1" counts like the number, while "yes" does not.
        writeIni(seededWith({{"Test/TableAllFreq", 1},
                             {"Test/AgeChartShift", 1},
                             {"Test/Air_BHFTA", 1},
                             {"Test/HighFreq", "1"},
                             {"Test/Letter", "yes"}}));
        auto chart = shownChart();
        const AudiogramScene &scene = chart->leftChart()->scene();
        // A mask holds one character per frequency, 18 in all. TableAllFreq turns the seeded test
        // mask into all ones but leaves the mask for the average alone.
        QCOMPARE(scene.testFreq(), QString("111111111111111111"));
        QVERIFY(scene.options().ageChartShift);
        QVERIFY(scene.options().highFreq);
        QVERIFY(scene.options().damageLevel && scene.options().bananaLine);
        QVERIFY(!scene.options().letter); // only the integer 1 switches on
        QVERIFY(!scene.options().tableHead);
        QVERIFY(chart->diagnosisSettings().showBHFTA);
        QVERIFY(chart->diagnosisSettings().noiseCorrected);
        QCOMPARE(scene.ptaFreq(), QString("001010101000000000"));
        QCOMPARE(chart->rightChart()->scene().testFreq(), QString("111111111111111111"));
    }

    void englishSwitchesAgeShiftAndNoiseItemsOff()
    {
        // The ini file asks for each of these options, so it is the language that turns them off.
        // It has to be set before the chart is built.
        AppGlobals::language = "en";
        writeIni(seededWith({{"Test/AgeChartShift", 1},
                             {"Test/AgeTableShift", 1},
                             {"Test/Air_BHFTA", 1},
                             {"Test/Air_BSFTA", 1},
                             {"Test/Air_MTWV", 1},
                             {"Test/Air_HighFreqAvr", 1},
                             {"Test/Air_SpeechFreqAvr", 1}}));
        auto chart = shownChart();
        const PureToneDiagnosisSettings &s = chart->diagnosisSettings();
        QVERIFY(!s.showBHFTA && !s.showBSFTA && !s.showMTWV && !s.showHighFreqAvr &&
                !s.showSpeechFreqAvr && !s.noiseCorrected);
        QVERIFY(!chart->leftChart()->ageShiftOn());
    }

    void missingSettingsFileLeavesOptionsOff()
    {
        QFile::remove(categoryIniPath('A'));
        auto chart = shownChart();
        const AudiogramScene &scene = chart->leftChart()->scene();
        QVERIFY(!scene.options().tableDisp && !scene.options().damageLevel);
        QCOMPARE(scene.ptaFreq(), QString());
        // The points are there, but without a mask to choose the frequencies the average is
        // reported as incomplete for both ears.
        chart->setDemoData();
        // A missing bone mask is not eighteen zeros: its line stays, incomplete.
        QCOMPARE(chart->auxiliaryDiagnosisText(),
                 QString("气导平均听阈[左:参数不全  右:参数不全]()\n\n"
                         "骨导平均听阈[左:参数不全  右:参数不全]()"));
    }

    void reportHeights_data()
    {
        QTest::addColumn<int>("stretching");
        QTest::addColumn<bool>("keepHeight");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("Stretching 0") << 0 << false << true;
        QTest::newRow("Stretching 1") << 1 << false << false;
        QTest::newRow("keepHeight") << 0 << true << false;
    }
    void reportHeights()
    {
        QFETCH(int, stretching);
        QFETCH(bool, keepHeight);
        QFETCH(bool, fixed);
        writeIni(seededWith({{"Report_PureToneChart/Stretching", stretching}}));
        // Not built with shownChart, which would set a height of 658; 900 leaves an audiogram
        // plenty of room to grow past 626.
        auto chart = std::make_unique<NPureToneTestChart>();
        chart->loadSettings(true, keepHeight);
        chart->show();
        chart->resize(1213, 900);
        QCoreApplication::processEvents();
        // A fixed audiogram stays at 626 px whatever the window height; in the other cases the
        // height only has to differ from 626.
        for (NAudiogram *a : {chart->leftChart(), chart->rightChart()})
            QCOMPARE(a->height() == 626, fixed);
    }

    void deviceReportsDriveTheMaskingHint()
    {
        auto chart = shownChart();
        NAudiogram *left = chart->leftChart();
        NAudiogram *right = chart->rightChart();
        // Stores left bone at 15 dB, which gives no hint by itself. The right air value of 60 dB
        // that follows lies 45 dB above it, so the ear measured by air gets the hint at index 4,
        // 1000 Hz.
        chart->setDeviceData(audiometerStatus(1, 1, true, 1000, 15), true);
        QVERIFY(!chart->isBlinking());
        chart->setDeviceData(audiometerStatus(1, 0, false, 1000, 60), true);
        QVERIFY(right->maskHint(4));
        QVERIFY(!left->maskHint(4));
        QVERIFY(chart->isBlinking());
        // A masked store of the same point leaves the hint alone.
        chart->setDeviceData(audiometerStatus(1, 0, false, 1000, 60, 30), true);
        QVERIFY(right->maskHint(4));
        // Point, level and masking are the same as before; only the first value, 3 instead of 1,
        // clears the hint. It was the last one, so the blinking stops too.
        chart->setDeviceData(audiometerStatus(3, 0, false, 1000, 60, 30), true);
        QVERIFY(!right->maskHint(4));
        QVERIFY(!chart->isBlinking());
    }

    void noContraBoneNoHint()
    {
        auto chart = shownChart();
        // The same 60 dB as in the test above, but there is no bone value of the left ear to
        // compare it with.
        chart->setDeviceData(audiometerStatus(1, 0, false, 1000, 60), true);
        QVERIFY(!chart->rightChart()->maskHint(4));
        QVERIFY(!chart->isBlinking());
    }

    void speechReportsNeverTouchTheBlink()
    {
        auto chart = shownChart();
        chart->setDeviceData(audiometerStatus(1, 1, true, 1000, 15), true);
        chart->setDeviceData(audiometerStatus(1, 0, false, 1000, 60), true);
        QVERIFY(chart->isBlinking());
        // In speech mode action 4 counts a failed word; the blink keeps running.
        chart->setDeviceData(audiometerStatus(4, 2, false, 1000, 60), true);
        QVERIFY(chart->isBlinking());
    }

    void blinkFlipsThePhaseOfTheHintedEar()
    {
        auto chart = shownChart();
        chart->setDeviceData(audiometerStatus(1, 1, true, 1000, 15), true);
        chart->setDeviceData(audiometerStatus(1, 0, false, 1000, 60), true);
        // The starting phase is not assumed. Two calls have to leave the opposite phase, so there
        // is one flip per two calls; a flip on each would end where it began.
        const bool before = chart->rightChart()->scene().blinkPhase();
        chart->onTimeout();
        chart->onTimeout();
        QCOMPARE(chart->rightChart()->scene().blinkPhase(), !before);
        QVERIFY(chart->leftChart()->scene().blinkPhase());
    }

    void hoverSignals()
    {
        auto chart = shownChart();
        NAudiogram *left = chart->leftChart();
        QSignalSpy update(chart.get(), &NPureToneTestChart::signal_mouseUpdateFreqDb);
        QSignalSpy leave(chart.get(), &NPureToneTestChart::signal_mouseLeave);
        sendMouse(left, QEvent::MouseMove, at(left, 4, 40));
        QCOMPARE(update.count(), 0);

        chart->setManualInput(true);
        // Qt drops moves without a pressed button for widgets that do not track the mouse, so
        // manual input has to switch tracking on.
        QVERIFY(left->hasMouseTracking());
        sendMouse(left, QEvent::MouseMove, at(left, 4, 40));
        QCOMPARE(update.count(), 1);
        QCOMPARE(update.last(), QVariantList({true, "1K", "40"}));
        // Still inside the plot but at no frequency to pick: update is sent again, now with false,
        // and leave is not sent.
        sendMouse(left, QEvent::MouseMove, QPoint(qRound(left->scene().columnX(2)), 200));
        QCOMPARE(update.last().first().toBool(), false);
        // This is left of and above the plot, which starts at (48, 20), and so counts as leaving.
        sendMouse(left, QEvent::MouseMove, QPoint(3, 3));
        QCOMPARE(leave.count(), 1);

        chart->setManualInput(false);
        sendMouse(left, QEvent::MouseMove, at(left, 4, 40));
        QCOMPARE(update.count(), 2);
    }

    void manualClicksPlaceAndRemovePoints()
    {
        auto chart = shownChart();
        NAudiogram *left = chart->leftChart();
        QSignalSpy diagnosis(chart.get(), &NPureToneTestChart::signal_updateAuxiliaryDiagnosis);
        chart->setManualInput(true);
        chart->setManualPointKind(RowAir, 1);
        sendMouse(left, QEvent::MouseButtonPress, at(left, 2, 30));
        // A point is written as row, frequency index, level and flag: air, index 2 for 500 Hz, 30
        // dB, unmasked response.
        QCOMPARE(chart->leftDataText(), QString("0,2,30,1"));
        QCOMPARE(diagnosis.count(), 1);
        sendMouse(left, QEvent::MouseButtonPress, QPoint(2, 2));
        QCOMPARE(diagnosis.count(), 1);
        // Only the double click is sent here; a real one starts with a press at the same place,
        // which sets a point first.
        sendMouse(left, QEvent::MouseButtonDblClick, at(left, 2, 30));
        QCOMPARE(chart->leftDataText(), QString());
        QCOMPARE(diagnosis.count(), 2);
    }

    void manualBoneClickHintsTheOtherEar()
    {
        auto chart = shownChart();
        NAudiogram *left = chart->leftChart();
        NAudiogram *right = chart->rightChart();
        // Right air is in place at 55 dB. The left bone click at 10 dB makes the gap 45 dB, and
        // the hint goes to the ear tested by air, not to the one clicked.
        chart->setPoint(false, RowAir, 6, 55, 1);
        chart->setManualInput(true);
        chart->setManualPointKind(RowBone, 1);
        sendMouse(left, QEvent::MouseButtonPress, at(left, 6, 10));
        QVERIFY(right->maskHint(6));
        QVERIFY(chart->isBlinking());

        // A masked manual air click on that ear clears it.
        chart->setManualPointKind(RowAir, 3);
        // Flag 3 is masked plus response, at the level already stored, so it is the masking and
        // not a lower level that ends the hint.
        sendMouse(right, QEvent::MouseButtonPress, at(right, 6, 55));
        QVERIFY(!right->maskHint(6));
        QVERIFY(!chart->isBlinking());

        // An unmasked one 40 dB over the other ear's bone sets it again;
        // removing the point takes the hint away.
        chart->setManualPointKind(RowAir, 1);
        sendMouse(right, QEvent::MouseButtonPress, at(right, 6, 50));
        QVERIFY(right->maskHint(6));
        sendMouse(right, QEvent::MouseButtonDblClick, at(right, 6, 50));
        QVERIFY(!right->maskHint(6));
        QVERIFY(!chart->isBlinking());
    }

    void demoData()
    {
        auto chart = shownChart();
        chart->setDemoData();
        QVERIFY(!chart->isEmpty());
        QCOMPARE(chart->leftDataText().split('|').size(), 22);
        QCOMPARE(chart->rightDataText().split('|').size(), 22);
        QVERIFY(chart->leftDataText().startsWith("0,0,20,1|0,1,15,1|"));
        QVERIFY(chart->rightDataText().startsWith("0,0,15,1|0,1,10,1|"));
        // Levels can be below 0 dB, so a negative value must not be taken for a missing one.
        QCOMPARE(chart->value(false, RowBone, 2), -5);
        QVERIFY(chart->hasAirData() && chart->hasBoneData() && !chart->hasSoundFieldData());
        // The seeded mask selects indexes 2, 4, 6 and 8, the four frequencies named in the text.
        // The bone mask is all zeros, which drops the bone line altogether, unlike a missing mask.
        QCOMPARE(chart->auxiliaryDiagnosisText(),
                 QString("气导平均听阈[左:18dB(正常)  右:8dB(正常)](WHO-500Hz 1KHz 2KHz 4KHz)"));
    }

    void audiogramFollowsItsSize()
    {
        NAudiogram audiogram;
        audiogram.setTestFreq("111010111110000000");
        audiogram.resize(750, 626);
        audiogram.show();
        // Nothing is laid out before refreshing is switched on.
        QCOMPARE(audiogram.scene().xStep(), 0.0);
        audiogram.setRefreshEnabled(true);
        // 50 px of the width are not plot: (750 - 50) / 14 = 50 per step, and (610 - 50) / 14 = 40
        // after the resize.
        QCOMPARE(audiogram.scene().xStep(), 50.0);
        // The plot starts at x = 48 and 1000 Hz lies seven steps in: 48 + 7 * 50 = 398.
        QCOMPARE(audiogram.pointPos(4, 0).x(), 398.0);
        audiogram.resize(610, 626);
        QCOMPARE(audiogram.scene().xStep(), 40.0);
        QCOMPARE(audiogram.scene().table().lowTable().width(), 608);
    }

    // The demo chart as the settings pages show it, in both languages: saved
    // for a person to look at, and checked by geometry.
    void demoChartPicture_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("reportMode");
        QTest::newRow("zh") << "zh" << false;
        QTest::newRow("en") << "en" << false;
        QTest::newRow("report") << "zh" << true;
    }
    void demoChartPicture()
    {
        QFETCH(QString, language);
        QFETCH(bool, reportMode);
        QTranslator translator;
        if (language == "en") {
            // Loaded and installed before the chart is built, so that its texts are looked up in
            // English from the start.
            QVERIFY(translator.load(":/tonvela_en.qm"));
            QCoreApplication::installTranslator(&translator);
        }
        AppGlobals::language = language;
        auto chart = shownChart(reportMode);
        chart->setDemoData();
        const QImage image = chart->grab().toImage();
        // Removed as soon as the picture is taken, so a failing check below cannot leave the
        // translator installed. In the other rows it was never installed and the call does
        // nothing.
        QCoreApplication::removeTranslator(&translator);
        QVERIFY(image.save(testOutputDir() +
                           QString("/puretone_chart_demo_%1.png").arg(QTest::currentDataTag())));
        QCOMPARE(image.size(), QSize(1213, 658));

        for (NAudiogram *a : {chart->leftChart(), chart->rightChart()}) {
            const AudiogramScene &scene = a->scene();
            QCOMPARE(scene.paths().frame.boundingRect(),
                     QRectF(48, 20, scene.plotWidth(), scene.plotHeight()));
            // Two table rows plus the head row of the report's table.
            QCOMPARE(scene.table().lowTable().bottom(), a->height() - 3);
            QCOMPARE(scene.table().rows(), reportMode ? 3 : 2);
            for (int i = 0; i <= 10; ++i) {
                const QPointF p = a->pointPos(i, a->value(RowAir, i));
                QVERIFY(scene.paths().marks.boundingRect().contains(p));
                // The left ear's cross crosses at the point; the right ear's
                // circle passes one mark size left of it.
                const double s = roundHalfUp(scene.markSize());
                const QPointF onMark = a->isLeftEar() ? p : p - QPointF(s - 1, 0);
                // The position belongs to the audiogram but the picture shows the whole chart, so
                // it is mapped to the parent and rounded to a pixel.
                const QColor c =
                    image.pixelColor(a->mapTo(chart.get(), QPoint(int(roundHalfUp(onMark.x())),
                                                                  int(roundHalfUp(onMark.y())))));
                if (a->isLeftEar())
                    QVERIFY2(c.blue() > c.red() + 60, qPrintable(c.name()));
                else
                    QVERIFY2(c.red() > c.blue() + 60, qPrintable(c.name()));
            }
        }
    }

    // One audiogram with every kind of mark and overlay, at the size of a
    // report chart.
    void audiogramOverlaysPicture()
    {
        // The options are set while refreshing is off. Points and hint follow once it is on, and
        // refreshPoints is called after both are in.
        NAudiogram audiogram;
        audiogram.resize(750, 626);
        audiogram.setLeftEar(false);
        audiogram.setAgeSex(65, true);
        audiogram.setTestFreq("111010111110000000");
        audiogram.setPtaFreq("001010100000000000");
        audiogram.setHighFreq(true);
        audiogram.setLetterShow(true);
        audiogram.setAgeTableShift(true);
        audiogram.setRefreshEnabled(true);
        // Entries are row, frequency index, level, flag. 0,4,120,0 is air at 1000 Hz with no
        // response at 120 dB; 0,12,70,1 lies at 10 kHz, beyond the 11 low frequencies.
        audiogram.setDataText("0,0,20,1|0,1,25,1|0,2,30,3|0,4,120,0|0,6,40,1|0,8,60,1|0,9,55,1|"
                              "0,10,50,1|0,12,70,1|1,2,30,1|1,4,35,3|1,6,38,1|1,8,70,0|"
                              "2,2,50,1|2,4,55,2|2,6,45,1|3,4,70,1|3,6,75,3|4,4,95,1|4,6,100,1");
        audiogram.setMaskHint(9, true);
        audiogram.refreshPoints();
        // 3000 Hz is index 7. The report is for the right ear and so is this audiogram, which is
        // why the cursor counts as being on the test ear.
        AudiometerDataInfo cursor = audiometerStatus(0, 0, false, 3000, 45);
        audiogram.setDeviceData(cursor, EmptyLevel, true);
        audiogram.show();
        QCoreApplication::processEvents();
        const QImage image = audiogram.grab().toImage();
        QVERIFY(image.save(testOutputDir() + "/audiogram_overlays.png"));

        const AudiogramScene &scene = audiogram.scene();
        QCOMPARE(scene.table().blockHeight(), 2 * (20 * 6 + 2) + 50);
        // With the high frequencies on, the same 700 px hold 21 steps instead of 14, about 33.3 px
        // each instead of 50.
        QCOMPARE(scene.xStep(), 700.0 / 21);
        QVERIFY(!scene.paths().blink.isEmpty());
        QVERIFY(!scene.paths().letters.isEmpty());
        QVERIFY(scene.deviceLive() && scene.cursorOnTestEar());
        QCOMPARE(scene.cursorPos(), scene.pointPos(7, 45));
    }

    void legendPicture()
    {
        QFont font("Source Han Sans Regular");
        font.setPixelSize(14);
        QImage image(900, 160, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QSizeF size;
        QPointF origin(0, 0);
        QList<QRect> legends;
        // The right ear comes first and becomes entry 0 of legends; the colour check at the end
        // relies on this order.
        for (bool isLeft : {false, true}) {
            QPainterPath grid, text, marks;
            audiogramLegendPath(&size, isLeft, false, &grid, &text, &marks, origin, 450, font);
            // The key's texts and marks stay inside its table.
            const QRectF table = grid.boundingRect();
            QVERIFY(table.contains(text.boundingRect()));
            QVERIFY(table.contains(marks.boundingRect()));
            QVERIFY(QRectF(origin, size).contains(table.adjusted(0.5, 0.5, -0.5, -0.5)));
            legends << QRectF(origin, size).toAlignedRect();
            painter.setPen(Qt::black);
            painter.drawPath(grid);
            painter.fillPath(text, Qt::black);
            painter.setPen(QPen(isLeft ? LeftMarks : RightMarks, 2));
            painter.drawPath(marks);
            // The next key starts where the reported width ends, so a width that is too small
            // would let the second key run into the first.
            origin.rx() += size.width();
        }
        painter.end();
        QVERIFY(image.save(testOutputDir() + "/audiogram_legend.png"));
        // Both keys fit the picture, each drawn in its own half, its marks in
        // its ear's colour only.
        QVERIFY(QRect(QPoint(), image.size()).contains(legends.at(0).united(legends.at(1))));
        for (int i = 0; i < 2; ++i) {
            const QColor own = i == 0 ? RightMarks : LeftMarks;
            const QColor other = i == 0 ? LeftMarks : RightMarks;
            // More than 100 pixels show real strokes and not a stray dot, and the zero for the
            // other colour shows that neither key spills into its neighbour.
            QVERIFY(PictureChecks::pixelsOfColour(image, legends.at(i), own) > 100);
            QCOMPARE(PictureChecks::pixelsOfColour(image, legends.at(i), other), 0);
            QVERIFY(PictureChecks::pixelsOfColour(image, legends.at(i), Qt::black) > 100);
        }
    }
};

QTEST_MAIN(TestPureToneChart)
#include "tst_puretonechart.moc"
