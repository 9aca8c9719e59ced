// The display options pages of the audiometer and of the OAE screener: what
// loading shows, what a click changes, what Save writes.
#include "nControls/NControlsTestSupport.h"
#include "common/SettingsFile.h"
#include "settings/NAudiometerDispCfg.h"
#include "settings/NOAEDispCfg.h"
#include "users/TestStation.h"

#include <QAbstractButton>
#include <QLabel>
#include <QtTest>

#include <memory>

// Tests the two display option pages by themselves, outside the configuration window. A typical
// test writes ini values, builds the page, reads or clicks its buttons, saves, and reads the file
// again. Clicks stay in the widgets until btnSave is pressed, so reloading or reading the file
// brings back the stored state. The audiometer page is expected to show its settings once
// constructed, while the OAE tests call reloadSettings() first. AppGlobals::deviceCategory is set
// before a page is built.
class TestDisplayCfg : public QObject {
    Q_OBJECT

    std::unique_ptr<TestStation> station;

    static void write(const QString &file, const QVariantMap &values)
    {
        SettingsFile s(AppGlobals::configDir + file);
        for (auto it = values.begin(); it != values.end(); ++it)
            s.setValue(it.key(), it.value());
    }
    // Opens the file anew, so the result is what was written to it and not what a page holds.
    // Numbers come back as text, which is why the checks compare with "1" and "0".
    static QString read(const QString &file, const QString &key)
    {
        SettingsFile s(AppGlobals::configDir + file);
        return s.value(key).toString();
    }
    template <class Page> static QAbstractButton *b(Page &page, const char *name)
    {
        // The template keyword is required because the type of page depends on the template
        // parameter. Searching for QAbstractButton covers switches, push buttons and radio buttons
        // alike.
        return page.template findChild<QAbstractButton *>(name);
    }
    template <class Page> static bool save(Page &page)
    {
        // The spy must exist before the click, or the signal would be missed. The signal is named
        // as text because the two pages are reached through a template; a page without it would
        // leave the count at 0 and make save() return false.
        QSignalSpy back(&page, SIGNAL(signal_cfgBack()));
        b(page, "btnSave")->click();
        return back.count() == 1;
    }

private slots:
    void initTestCase() { useStationLanguage(QStringLiteral("zh")); }
    void init() { station = std::make_unique<TestStation>(); }
    void cleanup()
    {
        station.reset();
        useStationLanguage(QStringLiteral("zh"));
    }

    // A flag is on for the number 1 and off for the other values tried, even for 2 or "yes", which
    // a plain conversion to bool would accept.
    void audiometerFlagsReadOnlyTheIntegerOne_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("1") << QVariant(1) << true;
        QTest::newRow("2") << QVariant(2) << false;
        QTest::newRow("word") << QVariant("yes") << false;
        QTest::newRow("0") << QVariant(0) << false;
    }
    void audiometerFlagsReadOnlyTheIntegerOne()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, on);
        AppGlobals::deviceCategory = 'A';
        write("audiometer.ini", {{"Test/BananaLine", stored}, {"Test/TableDisp", stored}});
        NAudiometerDispCfg page;
        QCOMPARE(b(page, "btnBanana")->isChecked(), on);
        // The table flag is checked through a button that depends on it: the table head option is
        // enabled just while the table is on.
        QCOMPARE(b(page, "btnTableHead")->isEnabled(), on);
        QVERIFY(save(page));
        // Saving writes the state shown and not the value loaded, so a stored 2 or "yes" becomes
        // 0.
        QCOMPARE(read("audiometer.ini", "Test/BananaLine"), on ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // The first two selections are the sets that the summaries name WHO and ANSI. The third holds
    // 500 Hz alone and matches neither, so no damage level can be offered.
    void damageLevelNeedsWhoOrAnsi_data()
    {
        QTest::addColumn<QString>("pta");
        QTest::addColumn<bool>("usable");
        QTest::newRow("who") << "001010101000000000" << true;
        QTest::newRow("ansi") << "001010100000000000" << true;
        QTest::newRow("custom") << "001000000000000000" << false;
        QTest::newRow("empty") << "" << false;
    }
    void damageLevelNeedsWhoOrAnsi()
    {
        QFETCH(QString, pta);
        QFETCH(bool, usable);
        AppGlobals::deviceCategory = 'A';
        write("audiometer.ini", {{"Test/PTAFreq", pta}, {"Test/DamageLevel", 1}});
        NAudiometerDispCfg page;
        // Needed for the label check: isVisible() is false for every child until the page itself
        // is shown.
        page.show();
        QCOMPARE(b(page, "btnDamage")->isEnabled(), usable);
        // The button stays checked even when it is disabled. Saving therefore keeps the stored 1,
        // and the choice is still there once a usable frequency set is selected again.
        QVERIFY(b(page, "btnDamage")->isChecked());
        QCOMPARE(page.findChild<QLabel *>("labelLevelQuestion")->isVisible(), !usable);
        QVERIFY(save(page));
        QCOMPARE(read("audiometer.ini", "Test/DamageLevel"), QStringLiteral("1"));
    }

    void tableSwitchGovernsItsRows()
    {
        AppGlobals::deviceCategory = 'A';
        write("audiometer.ini", {{"Test/TableDisp", 1}});
        NAudiometerDispCfg page;
        // The table starts switched on, so this click turns it off and must disable the rows that
        // depend on it. The next one turns it on and enables them again.
        b(page, "btnTableDisp")->click();
        QVERIFY(!b(page, "btnTableHead")->isEnabled());
        QVERIFY(!b(page, "btnTableShift")->isEnabled());
        b(page, "btnTableDisp")->click();
        QVERIFY(b(page, "btnTableHead")->isEnabled());
        // Not saved: the next opening shows what is stored.
        b(page, "btnTableDisp")->click();
        // Three clicks have left the switch off, so the checked state found after this call can
        // come just from the stored 1.
        page.reloadSettings();
        QVERIFY(b(page, "btnTableDisp")->isChecked());
    }

    void englishWritesAgeCorrectionsOff()
    {
        useStationLanguage(QStringLiteral("en"));
        AppGlobals::deviceCategory = 'A';
        write("audiometer.ini", {{"Test/AgeChartShift", 1}, {"Test/AgeTableShift", 1}});
        NAudiometerDispCfg page;
        QVERIFY(b(page, "btnChartShift")->isHidden());
        // Both corrections are stored as 1, but in English the hidden button must be off. Saving
        // then replaces both stored values with 0.
        QVERIFY(!b(page, "btnChartShift")->isChecked());
        QVERIFY(save(page));
        QCOMPARE(read("audiometer.ini", "Test/AgeChartShift"), QStringLiteral("0"));
        QCOMPARE(read("audiometer.ini", "Test/AgeTableShift"), QStringLiteral("0"));
    }

    // Mode 1 alone selects the line chart: 0, 2, -1 and a word all give the histogram. The numbers
    // follow the rule of the audiometer flags, so 2 and "true" count as off.
    void oaeOptions_data()
    {
        QTest::addColumn<QVariant>("mode");
        QTest::addColumn<QVariant>("numbers");
        QTest::addColumn<bool>("line");
        QTest::addColumn<bool>("numbersOn");
        QTest::newRow("bar") << QVariant(0) << QVariant(1) << false << true;
        QTest::newRow("line") << QVariant(1) << QVariant(2) << true << false;
        QTest::newRow("mode out of range") << QVariant(2) << QVariant("true") << false << false;
        QTest::newRow("mode negative") << QVariant(-1) << QVariant(1) << false << true;
        QTest::newRow("mode word") << QVariant("line") << QVariant(0) << false << false;
    }
    void oaeOptions()
    {
        QFETCH(QVariant, mode);
        QFETCH(QVariant, numbers);
        QFETCH(bool, line);
        QFETCH(bool, numbersOn);
        AppGlobals::deviceCategory = 'C';
        write("oae.ini", {{"Display/ChartMode", mode}, {"Display/NumberDisp", numbers}});
        const QString path = AppGlobals::configDir + "oae.ini";
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        // The bytes are taken before the page exists, so the later comparison covers both its
        // construction and the reload.
        const QByteArray bytes = before.readAll();
        NOAEDispCfg page;
        page.reloadSettings();
        // Opening writes nothing.
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), bytes);
        QCOMPARE(b(page, "radioLineChart")->isChecked(), line);
        QCOMPARE(b(page, "radioHistogram")->isChecked(), !line);
        QCOMPARE(b(page, "btnNumberDisp")->isChecked(), numbersOn);
        QVERIFY(save(page));
        // Saving replaces an unusable mode with the one shown: a stored -1 or "line" ends up as 0.
        QCOMPARE(read("oae.ini", "Display/ChartMode"), line ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(read("oae.ini", "Display/NumberDisp"), numbersOn ? QStringLiteral("1") : QStringLiteral("0"));
    }

    void oaeClicksChangeOnlyThePreview()
    {
        AppGlobals::deviceCategory = 'C';
        NOAEDispCfg page;
        page.reloadSettings();
        b(page, "radioLineChart")->click();
        b(page, "btnThroughAreaDisp")->click();
        // This test writes no ini, so the 0 is the station's own value. It must survive both
        // clicks, and the reload below must return to the histogram.
        QCOMPARE(read("oae.ini", "Display/ChartMode"), QStringLiteral("0"));
        page.reloadSettings();
        QVERIFY(b(page, "radioHistogram")->isChecked());
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh";
        QTest::newRow("en") << "en";
    }
    void screenshots()
    {
        QFETCH(QString, language);
        // Has to come before the pages are built, so that their texts are in the row's language.
        useStationLanguage(language);
        AppGlobals::deviceCategory = 'A';
        write("audiometer.ini", {{"Test/TableDisp", 1}, {"Test/BananaLine", 1}});
        {
            // The inner block destroys this page before the category changes to the OAE device.
            NAudiometerDispCfg page;
            page.resize(1211, 719);
            page.show();
            QVERIFY(PictureChecks::shownAndLaidOut(&page));
            QVERIFY(!saveTestPicture(&page, "settings-audiometer-display-" + language).isEmpty());
            // Comparing with an empty text, where a plain true or false would do, makes a failure
            // print the problems found.
            QCOMPARE(PictureChecks::lookProblems(&page), QString());
        }
        AppGlobals::deviceCategory = 'C';
        write("oae.ini", {{"Display/ChartMode", 1}, {"Display/NumberDisp", 1}});
        NOAEDispCfg page;
        page.reloadSettings();
        page.resize(1100, 600);
        page.show();
        QVERIFY(PictureChecks::shownAndLaidOut(&page));
        QVERIFY(!saveTestPicture(&page, "settings-oae-display-" + language).isEmpty());
        QCOMPARE(PictureChecks::lookProblems(&page), QString());
    }
};

QTEST_MAIN(TestDisplayCfg)
#include "tst_displaycfg.moc"
