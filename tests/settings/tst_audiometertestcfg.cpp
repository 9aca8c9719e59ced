// The audiometer test options page: the selection rules while editing, and
// what Save leaves in audiometer.ini, read back by Python's configparser.
#include "nControls/NControlsTestSupport.h"
#include "common/SettingsFile.h"
#include "settings/NAudiometerTestCfg.h"
#include "users/TestStation.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QProcess>
#include <QRadioButton>
#include <QtTest>

#include <memory>

namespace {

// The place of a name in this list is the place of its frequency in the 18-character selection
// strings, so the order matters. For example "001010101000000000" has its ones at places 2, 4, 6
// and 8, counted from 0, which are check500, check1K, check2K and check4K.
const char *const kTest[] = {"check125", "check250", "check500",   "check750",   "check1K",
                             "check1_5K", "check2K", "check3K",    "check4K",    "check6K",
                             "check8K",  "check9K",  "check10K",   "check11_2K", "check12_5K",
                             "check14K", "check16K", "check18K"};

} // namespace

// A typical test stores a Test group with writeTest(), builds the page over it with open(), clicks
// widgets found by object name and compares what save() returns. The stored values and the page
// meet only in the ini file, so the write has to come before open(), or be followed by
// reloadSettings() as in boneSwitch().
class TestAudiometerTestCfg : public QObject {
    Q_OBJECT

    std::unique_ptr<TestStation> station;
    std::unique_ptr<NAudiometerTestCfg> page;

    QString ini() const { return AppGlobals::configDir + QStringLiteral("audiometer.ini"); }
    // With clear set, the whole Test group goes first, so a key that is not in values is really
    // missing from the file and not left over from an earlier write or save. With clear false, the
    // keys not named in values stay.
    void writeTest(const QVariantMap &values, bool clear = true)
    {
        SettingsFile s(ini());
        if (clear)
            s.remove(QStringLiteral("Test"));
        for (auto it = values.begin(); it != values.end(); ++it)
            s.setValue(QStringLiteral("Test/") + it.key(), it.value());
    }
    // The Test group as Python's configparser reads the file.
    QMap<QString, QString> savedByPython() const
    {
        // A second parser checks that the file is readable outside Qt. The script turns
        // interpolation off so that a percent sign is plain text, and replaces optionxform because
        // configparser would otherwise turn the keys to lower case and "TestFreq" would not be
        // found. If the file or its Test group is missing, the script fails before printing and
        // the map stays empty.
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import configparser,sys\n"
                                 "c=configparser.ConfigParser(interpolation=None)\n"
                                 "c.optionxform=str\n"
                                 "c.read(sys.argv[1],encoding='utf-8')\n"
                                 "for k,v in c['Test'].items(): print(k+'='+v)\n"),
                  ini()});
        py.waitForFinished();
        QMap<QString, QString> map;
        // Only the first equals sign separates key from value, so a value that contains one stays
        // whole. The empty piece after the last line break has none and is skipped.
        for (const QString &line : QString::fromUtf8(py.readAllStandardOutput()).split('\n'))
            if (line.contains('='))
                map.insert(line.section('=', 0, 0), line.section('=', 1));
        return map;
    }
    // Check boxes, radio buttons and push buttons are all reached through their common base class.
    // A name the page does not have gives null, and the callers use the result without a check.
    QAbstractButton *b(const char *name) { return page->findChild<QAbstractButton *>(name); }
    // Reads one row of boxes from the screen in the format of the stored selections. The prefix
    // takes the place of "check" in each name, so "checkPTA" turns check1_5K into checkPTA1_5K,
    // and the result can be compared with a PTAFreq string.
    QString row(const char *prefix)
    {
        QString s;
        for (const char *name : kTest) {
            const QString n = QString::fromLatin1(name).replace("check", QLatin1String(prefix));
            s += page->findChild<QAbstractButton *>(n)->isChecked() ? '1' : '0';
        }
        return s;
    }
    void open()
    {
        page = std::make_unique<NAudiometerTestCfg>();
        page->resize(1011, 719);
        page->show();
    }
    // Clicks Save and reads the file back. Unless the page asked exactly once to go back, the
    // result is an empty map, whose value() gives empty strings, so a comparison with an
    // 18-character selection fails.
    QMap<QString, QString> save()
    {
        QSignalSpy back(page.get(), SIGNAL(signal_cfgBack()));
        b("btnSave")->click();
        if (back.count() != 1)
            return {};
        return savedByPython();
    }

private slots:
    void initTestCase()
    {
        captureWarnings();
        useStationLanguage(QStringLiteral("zh"));
    }
    void init()
    {
        capturedWarnings().clear();
        station = std::make_unique<TestStation>();
        AppGlobals::deviceCategory = 'A';
    }
    // Runs after a failed test too, so a language switched by one test does not reach the next.
    // The page goes before the station it was opened on. The warning looked for is the one Qt
    // prints when an on_object_signal slot finds no signal to connect to by name.
    void cleanup()
    {
        page.reset();
        station.reset();
        useStationLanguage(QStringLiteral("zh"));
        QVERIFY(capturedWarnings().filter(QStringLiteral("No matching signal")).isEmpty());
    }

    void whoLocksItsFrequenciesAndSaveIncludesThem()
    {
        // The stored test selection holds only 125 and 250 Hz, while the PTA selection is the WHO
        // set of 500, 1K, 2K and 4K. The page has to add those four to the test selection:
        // 110000000000000000 becomes 111010101000000000.
        writeTest({{"TestFreq", "110000000000000000"}, {"PTAFreq", "001010101000000000"}});
        open();
        QVERIFY(b("radioWHO")->isChecked());
        for (const char *n : {"check500", "check1K", "check2K", "check4K"}) {
            QVERIFY(b(n)->isChecked());
            QVERIFY(!b(n)->isEnabled());
        }
        // 125 Hz is among the tested frequencies, yet its PTA box is locked, because a preset
        // standard fixes the PTA row.
        QVERIFY(!b("checkPTA125")->isEnabled());
        const auto saved = save();
        QCOMPARE(saved.value("TestFreq"), QStringLiteral("111010101000000000"));
        QCOMPARE(saved.value("PTAFreq"), QStringLiteral("001010101000000000"));
        // The key was not stored, and saving does not add it. highFrequenciesNeverOnAudiometer()
        // covers a stored one, which keeps its value.
        QVERIFY(!saved.contains("HighFreq"));
    }

    void ansiKeeps4KChangeable()
    {
        // This PTA selection has ones at places 2, 4 and 6, so it is 500, 1K and 2K without 4K,
        // and the page recognises ANSI from that alone.
        writeTest({{"TestFreq", "111010111110000000"}, {"PTAFreq", "001010100000000000"}});
        open();
        QVERIFY(b("radioANSI")->isChecked());
        QVERIFY(b("check4K")->isEnabled());
        QVERIFY(!b("check2K")->isEnabled());
        // Clears place 8 of the test selection and nothing else: 111010111110000000 becomes
        // 111010110110000000.
        b("check4K")->click();
        QCOMPARE(save().value("TestFreq"), QStringLiteral("111010110110000000"));
    }

    void customPtaStaysWithinTestSelection()
    {
        // 500, 1K and 4K match neither preset, so the page falls back to the custom standard,
        // where the PTA boxes can be changed.
        writeTest({{"TestFreq", "111010111110000000"}, {"PTAFreq", "001010001000000000"}});
        open();
        QVERIFY(b("radioCustomize")->isChecked());
        QVERIFY(b("checkPTA500")->isEnabled());
        // Taking 500 Hz out of the test also clears and locks its PTA box. Putting it back unlocks
        // the box but does not restore the check, so the operator has to choose it again.
        b("check500")->click();
        QVERIFY(!b("checkPTA500")->isChecked());
        QVERIFY(!b("checkPTA500")->isEnabled());
        b("check500")->click();
        QVERIFY(b("checkPTA500")->isEnabled());
        QVERIFY(!b("checkPTA500")->isChecked());
        // 500 was lost above and 1K is switched off here, which leaves only 4K, the one at place
        // 8.
        b("checkPTA1K")->click();
        const auto saved = save();
        QCOMPARE(saved.value("PTAFreq"), QStringLiteral("000000001000000000"));
    }

    void whoToCustomKeepsPreset()
    {
        writeTest({{"TestFreq", "111010111110000000"}, {"PTAFreq", "001010101000000000"}});
        open();
        b("radioCustomize")->click();
        for (const char *n : {"check500", "check1K", "check2K", "check4K"})
            QVERIFY(b(n)->isEnabled());
        QVERIFY(b("checkPTA125")->isEnabled());
        // In the custom standard a PTA box can be used only where the frequency is tested, and 750
        // Hz is not in the stored test selection.
        QVERIFY(!b("checkPTA750")->isEnabled());
        QCOMPARE(save().value("PTAFreq"), QStringLiteral("001010101000000000"));
    }

    void onidLockAndRelease()
    {
        // Starts with 750 Hz on and everything from 1.5K up off, so that the switch has something
        // to clear as well as something to set.
        writeTest({{"TestFreq", "111110000000000000"}, {"PTAFreq", "110000000000000000"}});
        open();
        QVERIFY(!b("checkBHFTA")->isEnabled());
        b("btnONID")->click();
        // The ONID switch sets 2K, 3K, 4K and 6K and clears 750 Hz, while 125 and 250 Hz keep the
        // operator's choice. 111110000000000000 therefore becomes 111010111100000000.
        QCOMPARE(row("check"), QStringLiteral("111010111100000000"));
        for (const char *n : {"check500", "check750", "check3K", "check9K"})
            QVERIFY(!b(n)->isEnabled());
        for (const char *n : {"check125", "check250", "check1_5K", "check8K"})
            QVERIFY(b(n)->isEnabled());
        QVERIFY(b("checkBHFTA")->isEnabled());
        QVERIFY(b("btnGradingSuggestion")->isEnabled());
        // The option is chosen while ONID is on. Switching ONID off only locks the box and keeps
        // its check, so the choice is still there when ONID comes on again and is saved as 1.
        b("checkMTWV")->click();
        b("btnONID")->click();
        QVERIFY(b("check3K")->isEnabled());
        QVERIFY(!b("checkMTWV")->isEnabled());
        QVERIFY(b("checkMTWV")->isChecked());
        b("btnONID")->click();
        const auto saved = save();
        QCOMPARE(saved.value("ONIDEnable"), QStringLiteral("1"));
        QCOMPARE(saved.value("MTWV"), QStringLiteral("1"));
        // Places 2 to 9 are 500 Hz to 6K, and only 750 Hz and 1.5K are off among them.
        QCOMPARE(saved.value("TestFreq").mid(2, 8), QStringLiteral("10101111"));
    }

    void boneSwitch()
    {
        // A stored selection of 18 zeros means that the bone switch is off, unlike a missing key,
        // which leaves it on as missingKeysShowTheFormsChoice() shows.
        writeTest({{"BonePTAFreq", "000000000000000000"}});
        open();
        QVERIFY(!b("btnBonePTA")->isChecked());
        QVERIFY(!b("checkBonePTA500")->isEnabled());
        b("btnBonePTA")->click();
        QVERIFY(b("checkBonePTA500")->isEnabled());
        // Switched on without a frequency: still none.
        QCOMPARE(save().value("BonePTAFreq"), QStringLiteral("000000000000000000"));

        writeTest({{"BonePTAFreq", "001010100000000000"}});
        // The page is still open after Save, so the new file contents reach it only through a
        // reload.
        page->reloadSettings();
        QVERIFY(b("btnBonePTA")->isChecked());
        QVERIFY(b("checkBonePTA2K")->isChecked());
        b("checkBonePTA4K")->click();
        QCOMPARE(save().value("BonePTAFreq"), QStringLiteral("001010101000000000"));
    }

    void damagedSelectionsReadAsDefaults_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        // Values of the wrong length: 4, 2 and 1 characters where 18 are needed.
        QTest::newRow("short") << QVariantMap{{"TestFreq", "1110"}, {"PTAFreq", "01"},
                                              {"BonePTAFreq", "1"}};
        // One value has the right length but wrong characters, and one has right characters but is
        // 10000 long, so neither check alone would catch both.
        QTest::newRow("letters") << QVariantMap{{"TestFreq", QString(18, 'x')},
                                                {"PTAFreq", QString(10000, '1')},
                                                {"BonePTAFreq", "2"}};
    }
    void damagedSelectionsReadAsDefaults()
    {
        QFETCH(QVariantMap, stored);
        writeTest(stored);
        open();
        QVERIFY(b("radioWHO")->isChecked());
        QVERIFY(!b("btnBonePTA")->isChecked());
        QVERIFY(!b("btnONID")->isChecked());
        const auto saved = save();
        // Damaged values are replaced on saving by a full valid set: nine test frequencies, the
        // WHO selection for PTA and no bone selection.
        QCOMPARE(saved.value("TestFreq"), QStringLiteral("111010111110000000"));
        QCOMPARE(saved.value("PTAFreq"), QStringLiteral("001010101000000000"));
        QCOMPARE(saved.value("BonePTAFreq"), QStringLiteral("000000000000000000"));
        QCOMPARE(saved.value("ONIDEnable"), QStringLiteral("0"));
        QCOMPARE(saved.value("GradingSuggestion"), QStringLiteral("0"));
    }

    // Without Test keys the page shows the form's own choice: the custom
    // standard over 125 Hz and 1.5 kHz, and the bone switch on.
    void missingKeysShowTheFormsChoice_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::newRow("no keys") << QVariantMap();
        QTest::newRow("empty selections")
            << QVariantMap{{"TestFreq", ""}, {"PTAFreq", ""}, {"BonePTAFreq", ""}};
    }
    void missingKeysShowTheFormsChoice()
    {
        QFETCH(QVariantMap, stored);
        writeTest(stored);
        open();
        QVERIFY(b("radioCustomize")->isChecked());
        QCOMPARE(row("check"), QStringLiteral("100001000000000000"));
        QCOMPARE(row("checkPTA"), QStringLiteral("100001000000000000"));
        QVERIFY(b("checkPTA125")->isEnabled());
        QVERIFY(!b("checkPTA500")->isEnabled());
        QVERIFY(b("btnBonePTA")->isChecked());
        QVERIFY(b("checkBonePTA125")->isChecked());
        QVERIFY(b("checkBonePTA1_5K")->isChecked());
        // 500 Hz is not in the test selection, so its air PTA box is locked above, but the bone
        // box is open: the bone row does not follow the test selection.
        QVERIFY(b("checkBonePTA500")->isEnabled());
        QVERIFY(!b("btnONID")->isChecked());
        QVERIFY(!b("checkAirMTWV")->isChecked());
        const auto saved = save();
        QCOMPARE(saved.value("TestFreq"), QStringLiteral("100001000000000000"));
        QCOMPARE(saved.value("PTAFreq"), QStringLiteral("100001000000000000"));
        // Checked apart from the value, because value() gives an empty string for a missing key
        // too and the next line would pass without it.
        QVERIFY(saved.contains("BonePTAFreq"));
        QCOMPARE(saved.value("BonePTAFreq"), QString());
        for (const char *flag : {"ONIDEnable", "Air_BHFTA", "Air_BSFTA", "Air_MTWV",
                                 "Air_HighFreqAvr", "Air_SpeechFreqAvr", "BHFTA", "MTWV",
                                 "HighFreqAvr", "SpeechFreqAvr", "GradingSuggestion"})
            QCOMPARE(saved.value(QLatin1String(flag)), QStringLiteral("0"));
        QVERIFY(!saved.contains("HighFreq"));
    }

    void highFrequenciesNeverOnAudiometer()
    {
        // All 18 frequencies and the HighFreq flag are switched on in the file, which for device
        // category A must not bring the high ones back.
        writeTest({{"TestFreq", "111111111111111111"}, {"HighFreq", 1}, {"PTAFreq", "x"}});
        open();
        QVERIFY(b("check9K")->isHidden());
        QVERIFY(!b("check9K")->isChecked());
        const auto saved = save();
        // The last seven places are 9K to 18K, and all of them are saved as off.
        QVERIFY(saved.value("TestFreq").endsWith("0000000"));
        QCOMPARE(saved.value("HighFreq"), QStringLiteral("1"));
    }

    void englishHidesOnidButKeepsItsKeys()
    {
        useStationLanguage(QStringLiteral("en"));
        writeTest({{"ONIDEnable", 1}, {"BHFTA", 1}, {"TestFreq", "111111111110000000"}});
        open();
        QVERIFY(page->findChild<QWidget *>("frameONID")->isHidden());
        QVERIFY(page->findChild<QWidget *>("frameAirONID")->isHidden());
        // The ONID frames are hidden in English, but the stored switch still locks the frequencies
        // it governs.
        QVERIFY(!b("check3K")->isEnabled());
        const auto saved = save();
        QCOMPARE(saved.value("ONIDEnable"), QStringLiteral("1"));
        QCOMPARE(saved.value("BHFTA"), QStringLiteral("1"));
    }

    void unwritableFileSaysSoAndStays()
    {
        open();
        const QString saved = AppGlobals::configDir;
        // The page has been opened on the good folder, so only the saving meets a path where
        // nothing can be created.
        AppGlobals::configDir = QStringLiteral("/proc/tonvela-nowhere/");
        QString shown;
        // Set before the click, because the message box keeps the click from returning until it is
        // closed. The timer fires inside the box's own event loop, notes the text and presses OK.
        QTimer::singleShot(100, [&] {
            for (QWidget *w : QApplication::allWidgets())
                if (w->inherits("NMessageBox") && w->isVisible()) {
                    shown = w->findChild<QLabel *>("labelErrMsg")->text();
                    w->findChild<QAbstractButton *>("btnErrMsg_Ok")->click();
                }
        });
        QSignalSpy back(page.get(), SIGNAL(signal_cfgBack()));
        b("btnSave")->click();
        // Put back before the checks, since a failing check leaves the function at once and the
        // wrong folder would stay in the global.
        AppGlobals::configDir = saved;
        QCOMPARE(back.count(), 0);
        QVERIFY(!shown.isEmpty());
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
        useStationLanguage(language);
        writeTest({{"ONIDEnable", 1}, {"BonePTAFreq", "001010100000000000"}});
        open();
        // Wider than the size open() gives, for the picture and for the layout checks on it.
        page->resize(1100, 719);
        QVERIFY(!saveTestPicture(page.get(), "settings-audiometer-test-" + language).isEmpty());
        QCOMPARE(PictureChecks::lookProblems(page.get()), QString());
    }
};

QTEST_MAIN(TestAudiometerTestCfg)
#include "tst_audiometertestcfg.moc"
