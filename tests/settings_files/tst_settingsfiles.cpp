/*
 * Runs the start-up routine initSettings on throw-away folders and checks the three ini files it
 * leaves: system.ini, audiometer.ini and oae.ini. The helpers at the top build tables of expected
 * keys and values, with placeholders for what depends on the machine or is rich text. Before a
 * test, init() points the AppGlobals at an empty temporary folder; the test then prepares files,
 * calls initSettings and reads the result back. Reading goes through a Python script where a
 * second opinion on the format matters, and through SettingsFile or raw bytes where damaged or odd
 * files are tested. Language and upgrade state are global, so startAs() sets them ahead of a start
 * and cleanup() puts them back.
 */
#include "common/AppGlobals.h"
#include "common/ReportTexts.h"
#include "common/SettingsEnvironment.h"
#include "common/SettingsFile.h"
#include "common/SettingsFiles.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTranslator>
#include <QSettings>
#include <QtTest>

#include <thread>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using IniValues = QMap<QString, QString>;

namespace {

// Root reads a file whatever its mode. While one of these lives, the test's
// thread reads and writes as any other user does: its effective rights to
// go past permissions are set aside, and given back at the end.
class PermissionsHold {
public:
    // Reads the thread's capability sets into saved, then applies a copy with two effective bits
    // cleared. If either call fails, held stays false and the destructor changes nothing.
    PermissionsHold()
    {
        if (::syscall(SYS_capget, &header, saved) != 0)
            return;
        // The change is made on a copy because saved has to stay as it was read: the destructor
        // hands it back to the kernel.
        __user_cap_data_struct without[_LINUX_CAPABILITY_U32S_3];
        std::copy(std::begin(saved), std::end(saved), std::begin(without));
        // The two capabilities have the numbers 1 and 2, so both fall in word 0, with the masks 2
        // and 4. Only the effective set is changed. The permitted set keeps them, and that is what
        // allows the destructor to raise them again.
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            without[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
        held = ::syscall(SYS_capset, &header, without) == 0;
    }
    // Runs at the end of the enclosing block, so checks placed after that block have the former
    // rights again.
    ~PermissionsHold()
    {
        if (held)
            ::syscall(SYS_capset, &header, saved);
    }
    // A copy's destructor would give the rights back while the first object was still meant to
    // hold them.
    PermissionsHold(const PermissionsHold &) = delete;
    PermissionsHold &operator=(const PermissionsHold &) = delete;

    // Also true for an ordinary user, since lowering one's own rights is allowed; false means that
    // the mode of a file may still not stop root.
    bool isHeld() const { return held; }

private:
    // Process id 0 means the calling thread, so the object has to be made and destroyed on the
    // thread that does the reading. Version 3 splits a 64-bit set over two 32-bit words, hence the
    // arrays.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[_LINUX_CAPABILITY_U32S_3] = {};
    bool held = false;
};

// Size and modification time together serve as the sign that a file was not written between two
// looks at it.
struct FileTimes {
    qint64 size;
    qint64 modified;
    bool operator==(const FileTimes &o) const { return size == o.size && modified == o.modified; }
};

// Uses lstat, so a link would be described itself and not its target. A path that cannot be
// examined gives -1 for both fields, and two such results compare equal; a caller must check
// separately that the file exists.
FileTimes timesOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {-1, -1};
    // The seconds are widened to 64 bits before the multiplication, which would overflow 32 bits.
    // For example 2 s and 5 ns give 2000000005.
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// The head placeholders double as keys of the map given to compareIni, which holds the lines
// wanted for each. One that is missing from that map is compared as plain text and fails.
const QString kHeadA = "<<head A>>";
const QString kHeadOnid = "<<head ONID>>";
const QString kHeadC = "<<head C>>";
// This and the next two are replaced by withEnvironment() with values of the machine running the
// test.
const QString kDocuments = "<<documents>>";
const QString kPrinter = "<<printer>>";
// The documents folder in native form ending in its separator.
const QString kDocumentsFolder = "<<documents folder>>";

// The texts in a report that follow the language. The initialisers below rely on this order of
// fields.
struct Captions {
    QString reference, doctor, sign, result;
};

const Captions kChinese{"本测试结果仅供参考", "测试医师", "医师签名", "测试结果"};
const Captions kEnglish{"The test results are for reference only", "Testing Physician",
                        "Physician signature", "Test Result"};

// Takes keys and values in turn and stores them as "group/key": the group "zh" with "Categroy_A",
// "1" gives "zh/Categroy_A" = "1". A later call for the same group adds to it, and a repeated key
// replaces the earlier value.
void addGroup(IniValues &table, const QString &group, const QStringList &keyValues)
{
    // The test on i + 1 keeps a last key without a value from reading past the end; such a key is
    // dropped.
    for (int i = 0; i + 1 < keyValues.size(); i += 2)
        table.insert(group + "/" + keyValues.at(i), keyValues.at(i + 1));
}

// Written from the settings tables of the station's documentation; the
// placeholders stand for values of the machine and for the rich-text heads,
// which are checked by their structure.
IniValues expectedSystemIni()
{
    IniValues t;
    // Keys are compared letter by letter, so the spelling here has to be the one stored in the
    // file.
    addGroup(t, "Categroy", {"LastCategroy", "A"});
    addGroup(t, "zh", {"Categroy_A", "1", "Categroy_C", "1"});
    addGroup(t, "en", {"Categroy_A", "1", "Categroy_C", "1"});
    addGroup(t, "Transfer", {"HL7IP",      "127.0.0.1", "HL7Port",     "60000",   "HL7RecvName",
                             "DataCenter", "HL7Send",   "1",           "FTPIP",   "127.0.0.1",
                             "FTPPort",    "21",        "FTPUserName", "tonvela", "FTPPW",
                             "580937",     "DBIP",      "127.0.0.1",   "DBName",  "TTonvelaData",
                             "DBUserName", "sa",          "DBDriver",    "SQL SERVER"});
    // LastLanguage records the language the captions were written in, 0 for Chinese and 1 for
    // English. The English test replaces just this value; Language stays 0 there.
    addGroup(t, "Display", {"Language", "0", "SubjectMsg", "100", "LastLanguage", "0"});
    addGroup(t, "Statistics", {"DispCol", "0_1_2_3_4_5_6_7_8_9", "SavePath", kDocumentsFolder});
    addGroup(t, "Database", {"Password", "wuptracHN"});
    return t;
}

// The eight keys that audiometer.ini and oae.ini have in common, six for printing and two for the
// export.
void addPrintAndExport(IniValues &t)
{
    addGroup(t, "Print",
             {"Printer", kPrinter, "Margins_Left", "0", "Margins_Right", "0", "Margins_Top", "0",
              "Margins_Bottom", "0", "PaperId", "0"});
    addGroup(t, "DataExchange", {"LastExportDir", kDocuments, "LastExportType", "PDF (*.pdf)"});
}

// Gives nine keys. The text is passed as a placeholder because the stored value is HTML, which is
// compared by its paragraphs.
void addHead(IniValues &t, const QString &group, const QString &height, const QString &mode,
             const QString &logoFill, const QString &text)
{
    addGroup(t, group,
             {"HeadHeightToPrint", height, "HeadMode", mode, "Logo_FileName", "", "Logo_FillMode",
              logoFill, "Logo_Width_Offset", "0", "Pictrue_FileName", "", "Pictrue_FillMode", "0",
              "Pictrue_Height_Offset", "0", "Text", text});
}

void addSubject(IniValues &t, const QString &group)
{
    addGroup(t, group,
             {"SubjectHeightToPrint", "99", "RowCount",    "2",   "FontFamily",     "仿宋",
              "FontPointSize",        "15", "FontBold",    "0",   "FontItalic",     "0",
              "FontUnderline",        "0",  "LineSpace",   "1.5", "Margins_Left",   "80",
              "Margins_Right",        "80", "Margins_Top", "10",  "Margins_Bottom", "29"});
}

// Gives 15 keys, or 17 with the result caption, which the audiometer reports have and the OAE
// report does not.
void addInfo(IniValues &t, const QString &group, const QString &lineSpace, bool withResult,
             const Captions &c)
{
    addGroup(
        t, group,
        {"FontFamily",        "宋体",    "FontPointSize",    "12", "FontBold",          "0",
         "LineSpace",         lineSpace, "TextContent_Show", "1",  "TextContent_Text",  c.reference,
         "TextContent_Align", "0",       "TestDevice_Show",  "1",  "TestNumber_Show",   "1",
         "TestDate_Show",     "1",       "PrintDate_Show",   "1",  "TestDoctor_Mode",   "1",
         "TestDoctor_Rename", c.doctor,  "DoctorSign_Show",  "1",  "DoctorSign_Rename", c.sign});
    if (withResult)
        addGroup(t, group, {"TestResult_Show", "1", "TestResult_Rename", c.result});
}

// Gives 11 keys; the groups written with it differ in OBR4 alone.
void addUpload(IniValues &t, const QString &group, const QString &obr4)
{
    addGroup(t, group, {"DBUpload",           "0", "HL7Upload", "0",  "OBR4",       obr4,
                        "Additional",         "0", "OBX5",      "",   "FileUpload", "0",
                        "FileUploadType",     "0", "Path",      "",   "ReportType", "1",
                        "AdditionReportType", "0", "FileName",  "2_1"});
}

// The groups add up to 133 keys: 17 for Test, 8 for printing and export, 18 for two heads, 24 for
// two subjects, 8 for the chart, 34 for two info groups, 2 for ONID and 22 for two uploads. A new
// default has to be added here and to the counts in the tests.
IniValues expectedAudiometerIni(const Captions &c)
{
    IniValues t;
    addGroup(t, "Test",
             {"DamageLevel",
              "1",
              "BananaLine",
              "1",
              "Letter",
              "0",
              "Reverse",
              "0",
              "TableDisp",
              "1",
              "TableHead",
              "0",
              "HighFreq",
              "0",
              "TestFreq",
              "111010111110000000",
              "PTAFreq",
              "001010101000000000",
              "BonePTAFreq",
              "000000000000000000",
              "ONIDEnable",
              "0",
              "SpeechTotalWords",
              "10",
              "DataCheckToONID",
              "1",
              "BHFTA",
              "1",
              "MTWV",
              "1",
              "HighFreqAvr",
              "1",
              "SpeechFreqAvr",
              "1"});
    addPrintAndExport(t);
    addHead(t, "Report_Head", "168", "2", "0", kHeadA);
    addHead(t, "Report_Head_1", "250", "4", "2", kHeadOnid);
    addSubject(t, "Report_Subject");
    addSubject(t, "Report_Subject_1");
    addGroup(t, "Report_PureToneChart",
             {"DamageLevel", "0", "BananaLine", "0", "Letter", "0", "TableDisp", "1", "TableHead",
              "1", "AgeChartShift", "0", "AgeTableShift", "0", "Stretching", "0"});
    addInfo(t, "Report_Info", "2", true, c);
    // The groups ending in _1 start with the same captions as their partners, yet a later change
    // of language leaves them alone.
    addInfo(t, "Report_Info_1", "2", true, c);
    addGroup(t, "Report_ONID", {"TotalTable", "1", "TotalTableRemark", "1"});
    addUpload(t, "Report_Upload", "Audiometer");
    addUpload(t, "Report_Upload_1", "ONID");
    return t;
}

// The groups add up to 58 keys: 3 + 8 + 9 + 12 + 15 + 11, in the order of the calls below.
IniValues expectedOaeIni(const Captions &c)
{
    IniValues t;
    addGroup(t, "Display", {"ChartMode", "0", "NumberDisp", "1", "ThroughAreaDisp", "1"});
    addPrintAndExport(t);
    addHead(t, "Report_Head", "425", "6", "0", kHeadC);
    addSubject(t, "Report_Subject");
    addInfo(t, "Report_Info", "1.5", false, c);
    addUpload(t, "Report_Upload", "OAE");
    return t;
}

// One paragraph of a rich-text head: its text, point size and alignment.
struct HeadLine {
    QString text;
    int points;
};

// Lets QTextDocument parse the HTML and turns each paragraph into one entry. Comparing these
// entries keeps the tests independent of how the markup around the text is laid out.
QVector<HeadLine> headLines(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    QVector<HeadLine> lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // An uncentred paragraph becomes a marker that no expected line equals, so wrong alignment
        // shows up as a wrong text.
        if (b.blockFormat().alignment() != Qt::AlignHCenter)
            lines.append({"<not centred>", 0});
        else
            lines.append({b.text(), int(b.begin().fragment().charFormat().fontPointSize())});
    }
    return lines;
}

} // namespace

// Qt Test calls the private slots one by one, with init() before and cleanup() after each test and
// each row of its _data table. A row therefore starts with its own empty folder, and no test may
// count on files from another.
class TestSettingsFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Read once in initTestCase() and not changed afterwards; withEnvironment() takes the
    // machine's values from here.
    SettingsEnvironment env;
    QTranslator english;

    // Matches the configDir set in init(). A test that moves configDir elsewhere has to build its
    // own paths.
    QString iniPath(const QString &name) const { return dir->filePath("config/" + name); }

    // The file as an independent reader sees it.
    IniValues readIni(const QString &name)
    {
        // The script prints a JSON object of "group/key" names and text values. When it fails, its
        // error output is logged and an empty table is returned, so a comparison with expected
        // keys fails instead of passing unseen.
        QProcess python;
        python.start("/usr/bin/python3", {QFINDTESTDATA("read_ini.py"), iniPath(name)});
        // Allows one minute, then counts as a failure in the same way as a non-zero exit code.
        if (!python.waitForFinished(60000) || python.exitCode() != 0) {
            qWarning() << python.readAllStandardError();
            return {};
        }
        const QJsonObject object = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        IniValues values;
        for (auto it = object.begin(); it != object.end(); ++it)
            values.insert(it.key(), it.value().toString());
        return values;
    }

    // Works on its own copy of the table. With the documents folder /d/Docs, kDocuments becomes
    // "/d/Docs" and kDocumentsFolder becomes "/d/Docs/"; other values stay as they are.
    IniValues withEnvironment(IniValues expected) const
    {
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            if (it.value() == kDocuments)
                it.value() = env.documentsDir;
            else if (it.value() == kDocumentsFolder)
                it.value() = QDir::toNativeSeparators(env.documentsDir) + QDir::separator();
            else if (it.value() == kPrinter)
                it.value() = env.defaultPrinter;
        }
        return expected;
    }

    // Compares every key; heads are compared by their lines.
    void compareIni(const IniValues &actual, const IniValues &expectedTable,
                    const QMap<QString, QVector<HeadLine>> &heads)
    {
        const IniValues expected = withEnvironment(expectedTable);
        // QMap returns its keys sorted, so equal lists mean the same set, and a missing or extra
        // key fails before values are looked at. A failing check leaves only this helper: the test
        // is marked as failed, but its next statement still runs.
        QCOMPARE(actual.keys(), expected.keys());
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const QString got = actual.value(it.key());
            // Looked up by the expected value, which is the placeholder, and not by the name of
            // the key. With an empty map every value is compared literally.
            if (heads.contains(it.value())) {
                const QVector<HeadLine> lines = headLines(got);
                const QVector<HeadLine> want = heads.value(it.value());
                // Has to come before the loop, which indexes lines with the length of want.
                QCOMPARE(lines.size(), want.size());
                for (int i = 0; i < want.size(); ++i) {
                    QCOMPARE(lines.at(i).text, want.at(i).text);
                    QCOMPARE(lines.at(i).points, want.at(i).points);
                }
                // The parsed lines do not show these two: the mark that Qt puts into its own
                // rich-text HTML, and the font of the body.
                QVERIFY(got.contains("qrichtext"));
                QVERIFY(got.contains("font-family:'Source Han Sans Regular'; font-size:14px"));
            } else {
                QVERIFY2(got == it.value(), qPrintable(it.key() + ": " + got));
            }
        }
    }

    // Sets the given keys through SettingsFile and leaves the others in the file, so a test can
    // edit one value after a start has filled the rest.
    void writeIni(const QString &name, const QMap<QString, QString> &values)
    {
        SettingsFile file(iniPath(name));
        for (auto it = values.begin(); it != values.end(); ++it)
            file.setValue(it.key(), it.value());
    }

    // Copies of the written files for a person to read.
    void keepForInspection(const QStringList &names)
    {
        // Copies are made only when this variable is set; otherwise the files vanish with the
        // temporary folder.
        const QString output = qEnvironmentVariable("TONVELA_TEST_OUTPUT");
        if (output.isEmpty())
            return;
        const QString target = QDir(output).filePath("settings_files");
        QDir().mkpath(target);
        for (const QString &name : names) {
            // QFile::copy does not replace an existing file, so the copy from an earlier run has
            // to go first.
            QFile::remove(QDir(target).filePath(name));
            QFile::copy(iniPath(name), QDir(target).filePath(name));
        }
    }

    // A file as another program (or an older version) wrote it.
    QByteArray readRaw(const QString &name)
    {
        QFile file(iniPath(name));
        // The marker keeps a file that cannot be opened apart from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    void writeRaw(const QString &name, const QByteArray &content)
    {
        // init() does not create the config folder, so a test that plants a file before the first
        // start needs it made here.
        QVERIFY(QDir().mkpath(dir->filePath("config")));
        QFile file(iniPath(name));
        // Opening for writing empties the file, so content becomes all of it.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Reads with the program's own reader, which also takes files holding lines that the Python
    // script refuses.
    QString iniValue(const QString &name, const QString &key)
    {
        return SettingsFile(iniPath(name)).value(key).toString();
    }

    // Sets up what a start finds: the language, whether the database schema was upgraded, and the
    // matching translator. The Chinese texts appear when no translator is installed, so the
    // English one has to be removed again.
    void startAs(const QString &language, bool upgrade)
    {
        AppGlobals::language = language;
        AppGlobals::dbUpgrade = upgrade;
        if (language == "en")
            qApp->installTranslator(&english);
        else
            qApp->removeTranslator(&english);
    }

    // Must be taken after a test's own edits, or those would be counted as changes made by the
    // start.
    QMap<QString, IniValues> snapshot()
    {
        return {{"system.ini", readIni("system.ini")},
                {"audiometer.ini", readIni("audiometer.ini")},
                {"oae.ini", readIni("oae.ini")}};
    }

private slots:
    // Does the work needed once for all tests. Without the loaded translation, the English tests
    // would see Chinese texts.
    void initTestCase()
    {
        QVERIFY(english.load(":/tonvela_en.qm"));
        env = SettingsEnvironment::current();
    }

    void init()
    {
        // Replacing the pointer destroys the previous QTemporaryDir and the files in it.
        dir = std::make_unique<QTemporaryDir>();
        AppGlobals::mainThreadId = std::this_thread::get_id();
        AppGlobals::appDir = dir->path() + "/";
        // Ends in a slash, as does appDir. The folder itself is not created here, so a first start
        // has to create it.
        AppGlobals::configDir = dir->filePath("config") + "/";
        AppGlobals::deviceCategory = 0;
        // The last export is remembered in these globals, and choosing the same again writes
        // nothing. Values left over from an earlier row could therefore suppress the write that
        // the next row checks.
        AppGlobals::lastExportDir.clear();
        AppGlobals::lastExportType.clear();
        // An upgrade is the usual case here; tests of a plain later start call startAs() again
        // with false.
        startAs("zh", true);
    }
    // Takes the English translator out, so it cannot reach the next test.
    void cleanup() { startAs("zh", false); }

    void firstStartWritesEveryDefault()
    {
        QStringList problems;
        QVERIFY(initSettings(&problems));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
        compareIni(readIni("system.ini"), expectedSystemIni(), {});
        compareIni(readIni("audiometer.ini"), expectedAudiometerIni(kChinese),
                   {{kHeadA, {{"XXX医院", 32}, {"听力测试报告", 28}}},
                    {kHeadOnid, {{"XXX医院", 32}, {"职业性噪声聋诊断报告", 32}}}});
        compareIni(readIni("oae.ini"), expectedOaeIni(kChinese), {{kHeadC, {{"OAE测试报告", 30}}}});
        // The comparisons above cover every key; the totals repeat the sums of the tables, 133 and
        // 58, as plain numbers.
        QCOMPARE(readIni("audiometer.ini").size(), 133);
        QCOMPARE(readIni("oae.ini").size(), 58);
        keepForInspection({"system.ini", "audiometer.ini", "oae.ini"});
    }

    void englishDefaultsCarryEnglishCaptions()
    {
        startAs("en", true);
        QVERIFY(initSettings());
        IniValues system = expectedSystemIni();
        // The language comes from AppGlobals at this start, not from Display/Language, which keeps
        // its default 0.
        system["Display/LastLanguage"] = "1";
        compareIni(readIni("system.ini"), system, {});
        // The second line of the ONID head has no English form and stays Chinese, while the
        // hospital line changes.
        compareIni(readIni("audiometer.ini"), expectedAudiometerIni(kEnglish),
                   {{kHeadA, {{"*** Hospital", 32}, {"PT Test Report", 28}}},
                    {kHeadOnid, {{"*** Hospital", 32}, {"职业性噪声聋诊断报告", 32}}}});
        compareIni(readIni("oae.ini"), expectedOaeIni(kEnglish),
                   {{kHeadC, {{"OAE Test Report", 30}}}});
    }

    // The caption table holds its English texts literally; they must be what
    // the translation gives, or a caption at its default is never recognised.
    void captionTableMatchesTranslation()
    {
        // No start is made here, so the upgrade flag plays no part; only the installed translator
        // matters.
        startAs("en", false);
        // Heads are picked by position, 0 for the audiometer and 5 for OAE. If the order of the
        // table changes, these numbers have to follow.
        QCOMPARE(defaultAudiometerHeadText(), languageCaptions().at(0).en);
        QCOMPARE(defaultOaeHeadText(), languageCaptions().at(5).en);
        QCOMPARE(referenceOnlyCaption(), kEnglish.reference);
        QCOMPARE(testDoctorCaption(), kEnglish.doctor);
        QCOMPARE(doctorSignCaption(), kEnglish.sign);
        QCOMPARE(testResultCaption(), kEnglish.result);
    }

    void languageChangeRewritesOnlyDefaultCaptions_data()
    {
        // "from" is the language of the first start, "to" that of the second, and storedLanguage
        // the number written to Display/Language for "to".
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("storedLanguage");
        QTest::newRow("Chinese to English") << "zh"
                                            << "en"
                                            << "1";
        QTest::newRow("English to Chinese") << "en"
                                            << "zh"
                                            << "0";
    }
    void languageChangeRewritesOnlyDefaultCaptions()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, storedLanguage);
        // The first start writes all captions in the old language; the rewrite later recognises
        // them because they equal that language's defaults.
        startAs(from, true);
        QVERIFY(initSettings());
        // An edited caption and a removed key: neither is touched without an upgrade.
        writeIni("oae.ini", {{"Report_Info/DoctorSign_Rename", "签字"}});
        SettingsFile(iniPath("audiometer.ini")).remove("Test/MTWV");
        writeIni("system.ini", {{"Display/Language", storedLanguage}});
        // Taken after the edits above, so the list of changes holds only what the second start
        // did.
        const QMap<QString, IniValues> before = snapshot();

        startAs(to, false);
        QVERIFY(initSettings());
        const QMap<QString, IniValues> after = snapshot();

        QStringList changed;
        for (const QString &file : before.keys()) {
            // Equal key lists show that the removed key was not put back and that nothing was
            // added.
            QCOMPARE(after[file].keys(), before[file].keys());
            for (const QString &key : before[file].keys()) {
                if (before[file][key] != after[file][key])
                    changed << file + ":" + key;
            }
        }
        // Files and keys are visited in sorted order, so the list has to be in that order too. The
        // edited sign caption in oae.ini and the groups ending in _1 are absent because they must
        // not change.
        QCOMPARE(changed,
                 QStringList({"audiometer.ini:Report_Head/Text",
                              "audiometer.ini:Report_Info/DoctorSign_Rename",
                              "audiometer.ini:Report_Info/TestDoctor_Rename",
                              "audiometer.ini:Report_Info/TestResult_Rename",
                              "audiometer.ini:Report_Info/TextContent_Text",
                              "oae.ini:Report_Head/Text", "oae.ini:Report_Info/TestDoctor_Rename",
                              "oae.ini:Report_Info/TextContent_Text",
                              "system.ini:Display/LastLanguage"}));
        const Captions &c = to == "en" ? kEnglish : kChinese;
        QCOMPARE(after["audiometer.ini"]["Report_Info/TextContent_Text"], c.reference);
        QCOMPARE(after["oae.ini"]["Report_Info/TestDoctor_Rename"], c.doctor);
        QCOMPARE(after["oae.ini"]["Report_Info/DoctorSign_Rename"], QString("签字"));
        QCOMPARE(after["audiometer.ini"]["Report_Info_1/TextContent_Text"],
                 before["audiometer.ini"]["Report_Info_1/TextContent_Text"]);
    }

    // Language 2 resolves to Chinese; its stored text never equals the
    // recorded 0, so the rewrite runs at every start and finds nothing.
    void unknownLanguageValueCountsAsChinese()
    {
        QVERIFY(initSettings());
        writeIni("system.ini", {{"Display/Language", "2"}});
        const IniValues before = readIni("audiometer.ini");
        startAs("zh", false);
        // Started twice, so that a rewrite which altered something on a repeated run would show.
        QVERIFY(initSettings());
        QVERIFY(initSettings());
        QCOMPARE(iniValue("system.ini", "Display/LastLanguage"), QString("0"));
        QCOMPARE(readIni("audiometer.ini"), before);
    }

    // Files that are missing get their defaults at every start, not only on a
    // schema upgrade: a database kept while config/ was lost still offers its
    // device types.
    void missingFilesGetDefaultsWithoutUpgrade()
    {
        // init() leaves no config folder, so all three files are missing at this start.
        startAs("zh", false);
        QVERIFY(initSettings());
        QCOMPARE(iniValue("system.ini", "Display/LastLanguage"), QString("0"));
        QCOMPARE(iniValue("system.ini", "zh/Categroy_A"), QString("1"));
        QVERIFY(QFile::exists(iniPath("audiometer.ini")));
        QVERIFY(QFile::exists(iniPath("oae.ini")));
    }

    void upgradeKeepsExistingValuesAndFillsGaps_data()
    {
        // The file holds just this one key when the start begins, so the rows show what happens to
        // a value already there while the rest is filled in.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("edited value stays") << "audiometer.ini"
                                            << "Test/TestFreq"
                                            << "100000000000000000"
                                            << "100000000000000000";
        // Column 9 is appended to a list that lacks it, so 0_1_2_3 becomes 0_1_2_3_9; the next row
        // shows that it is not added twice.
        QTest::newRow("old column list gains 9") << "system.ini"
                                                 << "Statistics/DispCol"
                                                 << "0_1_2_3"
                                                 << "0_1_2_3_9";
        QTest::newRow("column list with 9 stays") << "system.ini"
                                                  << "Statistics/DispCol"
                                                  << "0_9"
                                                  << "0_9";
        // For the folder, export type and printer keys, an empty value counts as a gap and gets
        // the default. A printer that was chosen stays.
        QTest::newRow("empty save path filled") << "system.ini"
                                                << "Statistics/SavePath"
                                                << "" << kDocumentsFolder;
        QTest::newRow("empty export folder filled") << "oae.ini"
                                                    << "DataExchange/LastExportDir"
                                                    << "" << kDocuments;
        QTest::newRow("empty export type filled") << "audiometer.ini"
                                                  << "DataExchange/LastExportType"
                                                  << ""
                                                  << "PDF (*.pdf)";
        QTest::newRow("empty printer filled") << "audiometer.ini"
                                              << "Print/Printer"
                                              << "" << kPrinter;
        QTest::newRow("chosen printer stays") << "oae.ini"
                                              << "Print/Printer"
                                              << "Ward 3"
                                              << "Ward 3";
    }
    void upgradeKeepsExistingValuesAndFillsGaps()
    {
        QFETCH(QString, file);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QVERIFY(QDir().mkpath(dir->filePath("config")));
        writeIni(file, {{key, stored}});
        QVERIFY(initSettings());
        // The expected value may be a placeholder, so it is passed through withEnvironment() as a
        // table of one entry.
        QCOMPARE(readIni(file).value(key), withEnvironment({{key, expected}}).value(key));
    }

    // The file holds the passwords for the transfer and the database, so nobody but its owner may
    // read it.
    void systemIniIsPrivate()
    {
        QVERIFY(initSettings());
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                            QFile::WriteOther | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        // QFile::permissions also reports the rights of the current user as separate flags. The
        // mask drops those and leaves the owner, group and other bits, which must come to mode
        // 0600.
        QCOMPARE(QFile::permissions(iniPath("system.ini")) & (ownerOnly | others), ownerOnly);
        // A later writer keeps the mode.
        writeIni("system.ini", {{"Transfer/FTPPW", "secret"}});
        QCOMPARE(QFile::permissions(iniPath("system.ini")) & (ownerOnly | others), ownerOnly);
    }

    void filesAreUtf8AndEscapedValuesStillRead()
    {
        QVERIFY(initSettings());
        QFile raw(iniPath("oae.ini"));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // Searches for the UTF-8 bytes of a caption, which a file using \x escapes would not
        // contain.
        QVERIFY(raw.readAll().contains(QString("本测试结果仅供参考").toUtf8()));
        raw.close();
        // A file written in Qt's escaped form (older versions).
        writeRaw("legacy.ini", "[Report_Info]\nTestDoctor_Rename=\\x6d4b\\x8bd5\\x533b\\x5e08\n");
        // Each escape stands for one character: \x6d4b is 测, and the four together give the
        // caption.
        QCOMPARE(iniValue("legacy.ini", "Report_Info/TestDoctor_Rename"), QString("测试医师"));
    }

    void legacyFontFamilyLiteral_data()
    {
        // In the first two rows, stored is the escape as visible text: a backslash, an x and four
        // digits for each character, not the character itself.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("family");
        QTest::newRow("FangSong literal") << "\\x4eff\\x5b8b"
                                          << "仿宋";
        QTest::newRow("SimSun literal") << "\\x5b8b\\x4f53"
                                        << "宋体";
        QTest::newRow("real name") << "宋体"
                                   << "宋体";
        QTest::newRow("other font") << "Noto Sans CJK SC"
                                    << "Noto Sans CJK SC";
    }
    void legacyFontFamilyLiteral()
    {
        QFETCH(QString, stored);
        QFETCH(QString, family);
        // As an older file stores it: each backslash doubled.
        writeRaw("fonts.ini", "[Report_Subject]\nFontFamily=" +
                                  QString(stored).replace("\\", "\\\\").toUtf8() + "\n");
        // The first row goes through two steps. The file holds \\x4eff\\x5b8b, reading it undoes
        // the doubling and gives the text \x4eff\x5b8b, and reportFontFamily turns that into 仿宋. A
        // name without such escapes comes back unchanged.
        QCOMPARE(reportFontFamily(iniValue("fonts.ini", "Report_Subject/FontFamily")), family);
    }

    void saveLastExport_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("stored");
        // The stored form has single separators and none at the end, except for the root, which
        // would otherwise become empty.
        QTest::newRow("plain") << "/data/reports"
                               << "/data/reports";
        QTest::newRow("trailing separator") << "/data/reports/"
                                            << "/data/reports";
        QTest::newRow("doubled separators") << "/data//reports//"
                                            << "/data/reports";
        QTest::newRow("drive form") << "C:/Reports"
                                    << "C:/Reports";
        QTest::newRow("root") << "/"
                              << "/";
    }
    void saveLastExport()
    {
        QFETCH(QString, folder);
        QFETCH(QString, stored);
        QVERIFY(initSettings());
        // With this category the choice goes to audiometer.ini. The call below needs the leading
        // colons because this test has the same name as the function.
        AppGlobals::deviceCategory = 'A';
        ::saveLastExport(folder, "JPEG (*.jpg)");
        // The function also tidies the caller's variable: "/data//reports//" passed in has become
        // "/data/reports" here.
        QCOMPARE(folder, stored);
        QCOMPARE(AppGlobals::lastExportDir, stored);
        QCOMPARE(AppGlobals::lastExportType, QString("JPEG (*.jpg)"));
        QCOMPARE(iniValue("audiometer.ini", "DataExchange/LastExportDir"), stored);
        QCOMPARE(iniValue("audiometer.ini", "DataExchange/LastExportType"),
                 QString("JPEG (*.jpg)"));
        // The same choice again writes nothing.
        QVERIFY(QFile::remove(iniPath("audiometer.ini")));
        ::saveLastExport(folder, "JPEG (*.jpg)");
        // The file was removed before the second call, so any write would have brought it back.
        QVERIFY(!QFile::exists(iniPath("audiometer.ini")));
        // A later join never depends on the stored form.
        QCOMPARE(QDir(stored).filePath("a.pdf"), QDir::cleanPath(stored + "/a.pdf"));
    }

    void configFolderThatCannotBeCreated()
    {
        // An ordinary file stands where a folder is needed. That stops root as well, which taking
        // away permissions would not.
        QFile blocker(dir->filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        AppGlobals::configDir = dir->filePath("blocker/config") + "/";
        QStringList problems;
        // Without a config folder the start as a whole fails and returns false, unlike the case of
        // a single file that cannot be written.
        QVERIFY(!initSettings(&problems));
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems.first().contains("blocker"));
    }

    // The configuration folder reached through a link (to it or to a folder
    // above it) is the administrator's choice: the files are written where
    // the link leads, and the link stays.
    void aLinkedConfigFolderIsFollowed_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("config");
        // In both rows the files end up in disk/config: once config itself points there, once mnt
        // points to disk.
        QTest::newRow("config is a link") << "config" << "disk/config" << "config";
        QTest::newRow("a folder above is a link") << "mnt" << "disk" << "mnt/config";
    }
    void aLinkedConfigFolderIsFollowed()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QString, config);
        // The real folder has to exist before the start, since the test is about following the
        // link and not about creating its target.
        QVERIFY(QDir().mkpath(dir->filePath("disk/config")));
        QVERIFY(QFile::link(dir->filePath(target), dir->filePath(link)));
        AppGlobals::configDir = dir->filePath(config) + "/";
        QStringList problems;
        QVERIFY(initSettings(&problems));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
        // Replacing the link with a real folder would also give working files, so the link itself
        // is checked.
        QVERIFY(QFileInfo(dir->filePath(link)).isSymLink());
        // Read by the real path and not through the link, to prove where the files were written.
        const QString system = dir->filePath("disk/config/system.ini");
        QVERIFY(QFileInfo(system).isFile());
        QCOMPARE(SettingsFile(system).value("Display/LastLanguage").toString(), QString("0"));
        QCOMPARE(SettingsFile(dir->filePath("disk/config/oae.ini")).allKeys().size(), 58);
    }

    // A head picture's save killed half-way left its copy (a file that start-up
    // does not write itself); a user's files of like names stay.
    void startRemovesCopiesLeftByKilledSaves()
    {
        const QString left =
            ".5f2b7c0e9a1d4e3f8b6a2c1d0e9f8a7b.png.tonvela-copy-0123456789abcdef";
        writeRaw(left, "\x89PNG");
        // None of these contains ".tonvela-copy-" with its 16 hex digits, the part that marks a
        // left-over copy. The last one matches it up to ".png" and must still survive.
        const QStringList mine = {".x.abc", ".notes.backup", ".audiometer.ini.orig12",
                                  ".5f2b7c0e9a1d4e3f8b6a2c1d0e9f8a7b.png.Ab12Cd"};
        for (const QString &name : mine)
            writeRaw(name, "mine");
        QStringList problems;
        QVERIFY(initSettings(&problems));
        QVERIFY(!QFileInfo::exists(iniPath(left)));
        for (const QString &name : mine)
            QVERIFY2(QFileInfo::exists(iniPath(name)), qPrintable(name));
    }

    // system.ini that is a folder can be neither read nor written: the other
    // files are still written and the failure is named.
    void unwritableFileIsReported()
    {
        // Creates the config folder along with it. A folder in place of the file blocks reading
        // and writing for root too.
        QVERIFY(QDir().mkpath(iniPath("system.ini")));
        QStringList problems;
        // The result is still true: one file that fails is reported in problems but does not fail
        // the start.
        QVERIFY(initSettings(&problems));
        QVERIFY(!problems.isEmpty());
        QVERIFY(problems.first().contains("system.ini"));
        QCOMPARE(readIni("oae.ini").size(), 58);
    }

    // Every page reads a stored flag the same way: on only as the integer 1.
    void flagReadsOnlyTheIntegerOne_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("on");
        QTest::newRow("1") << QByteArray("Flag=1") << true;
        QTest::newRow("blanks round 1") << QByteArray("Flag= 1 ") << true;
        QTest::newRow("0") << QByteArray("Flag=0") << false;
        // This row and "true" would both count as on if the text were converted with
        // QVariant::toBool, which takes anything but empty, "0" and "false" as true.
        QTest::newRow("2") << QByteArray("Flag=2") << false;
        QTest::newRow("true") << QByteArray("Flag=true") << false;
        QTest::newRow("1.0") << QByteArray("Flag=1.0") << false;
        // Qt's ini format reads a comma as a list separator, so this is a list of two values and
        // not the number 1.
        QTest::newRow("list") << QByteArray("Flag=1,1") << false;
        QTest::newRow("empty") << QByteArray("Flag=") << false;
        QTest::newRow("missing") << QByteArray("Other=1") << false;
    }

    void flagReadsOnlyTheIntegerOne()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, on);
        writeRaw("audiometer.ini", "[Test]\n" + line + "\n");
        const SettingsFile file(iniPath("audiometer.ini"));
        QCOMPARE(file.flag("Test/Flag"), on);
        // The member and the free function are both checked, so the two ways of asking cannot
        // drift apart.
        QCOMPARE(settingFlag(file.value("Test/Flag")), on);
    }

    // A file that is there but cannot be read is named as such: the station
    // goes on with the defaults and leaves it exactly as it is (no
    // "defaults written"); the other files get theirs.
    void anUnreadableFileIsLeftAsItIs()
    {
        const QByteArray kept = "[Display]\nLanguage=1\n";
        writeRaw("system.ini", kept);
        const QString system = iniPath("system.ini");
        // Mode 0 refuses everyone except a process with the right to go past permissions, which
        // the block below sets aside.
        QVERIFY(QFile::setPermissions(system, QFile::Permissions()));
        const FileTimes before = timesOf(system);
        QStringList problems;
        {
            // Kept to a block of its own, so the lowered rights cover the start and nothing after
            // it.
            PermissionsHold asAnyUser;
            // As root, the rights must really have been given up; otherwise the file would be
            // readable and the test would check nothing.
            QVERIFY(asAnyUser.isHeld() || ::geteuid() != 0);
            QVERIFY(initSettings(&problems));
        }
        QCOMPARE(problems.size(), 1);
        // The message has to name the file and say that it cannot be read and that defaults are
        // used this time. It must not contain 已写入, "written".
        QVERIFY2(problems.first().contains(QDir::toNativeSeparators(system)) &&
                     problems.first().contains("无法读取") &&
                     problems.first().contains("本次使用默认设置") &&
                     !problems.first().contains("已写入"),
                 qPrintable(problems.first()));
        QVERIFY(timesOf(system) == before);
        struct stat st;
        QVERIFY(::lstat(QFile::encodeName(system).constData(), &st) == 0);
        // The mask leaves the permission bits and drops the file type; the start must not have
        // loosened the mode to get at the file.
        QCOMPARE(int(st.st_mode & 07777), 0);
        // Needed before the content can be compared, since an ordinary user could not open the
        // file at mode 0.
        QVERIFY(QFile::setPermissions(system, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(readRaw("system.ini"), kept);
        QCOMPARE(readIni("oae.ini").size(), 58);
    }

    // A file with a line no reader takes keeps that line and every key it
    // gave; the missing defaults are added and the message says so.
    void aDamagedLineKeepsEveryOtherKeyAndSaysSo()
    {
        writeRaw("audiometer.ini",
                 "[Print]\nPrinter=Office\nnot a key\n[Test]\nDamageLevel=2\nBananaLine=0\n");
        QStringList problems;
        QVERIFY(initSettings(&problems));
        QCOMPARE(problems.size(), 1);
        // The 3 counts the keys the file already had: Printer, DamageLevel and BananaLine.
        // Defaults added by this start are not in the number, and the message must not say that
        // defaults were written in place of the file.
        QVERIFY2(problems.first().contains(QDir::toNativeSeparators(iniPath("audiometer.ini"))) &&
                     problems.first().contains("其余 3 项设置均已保留") &&
                     !problems.first().contains("已写入默认设置"),
                 qPrintable(problems.first()));
        // The line breaks on both sides show that the line is whole and still stands on its own.
        QVERIFY(readRaw("audiometer.ini").contains("\nnot a key\n"));
        QCOMPARE(iniValue("audiometer.ini", "Print/Printer"), QString("Office"));
        QCOMPARE(iniValue("audiometer.ini", "Test/DamageLevel"), QString("2"));
        // The independent reader refuses the damaged line: counted here.
        QCOMPARE(SettingsFile(iniPath("audiometer.ini")).allKeys().size(), 133);
    }

    // The damaged line stays, and so do the words for it at every later
    // start, whether that start writes defaults or has none left to write.
    void aDamagedLineIsNamedTheSameAtEveryStart_data()
    {
        QTest::addColumn<bool>("upgrade");
        QTest::newRow("later start") << false;
        QTest::newRow("later start with a schema upgrade") << true;
    }
    void aDamagedLineIsNamedTheSameAtEveryStart()
    {
        QFETCH(bool, upgrade);
        writeRaw("system.ini", "[Display]\nLanguage=0\nnot a key\n");
        QStringList first;
        QVERIFY(initSettings(&first));
        const QByteArray written = readRaw("system.ini");
        // Counted after the first start has filled the file, because the later messages give that
        // total and not the single key written above.
        const int keys = SettingsFile(iniPath("system.ini")).allKeys().size();
        startAs("zh", upgrade);
        // Two starts in a row, so the message and the file must also hold steady after a start
        // that itself followed a later one.
        for (int start = 0; start < 2; ++start) {
            QStringList problems;
            QVERIFY(initSettings(&problems));
            QCOMPARE(problems.size(), 1);
            const QString &said = problems.first();
            // The wording says that some lines could not be read and were kept, as were the other
            // settings. The term for a format error, 格式错误, must not appear.
            QVERIFY2(said.contains(QDir::toNativeSeparators(iniPath("system.ini"))) &&
                         said.contains(QStringLiteral("中有无法读取的行，已原样保留；其余 %1 项设置均已保留")
                                           .arg(keys)) &&
                         !said.contains("格式错误"),
                     qPrintable(said));
            // Compared byte by byte: with nothing left to add, even an upgrade start leaves the
            // content as it was.
            QCOMPARE(readRaw("system.ini"), written);
        }
    }

    // A file holding no key and nothing unreadable (a byte-order mark, a
    // comment) was read: it gets the defaults as a new file does, keeps its
    // mark at its start, and is not called unreadable.
    void aFileWithoutKeysIsReadAndFilled_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf");
        QTest::newRow("comment") << QByteArray("; kept by hand\n");
        QTest::newRow("byte-order mark and comment") << QByteArray("\xef\xbb\xbf; kept\r\n");
    }
    void aFileWithoutKeysIsReadAndFilled()
    {
        QFETCH(QByteArray, content);
        // Without an upgrade, the defaults can only come from the file being treated like a new
        // one.
        startAs("zh", false);
        writeRaw("oae.ini", content);
        QStringList problems;
        QVERIFY(initSettings(&problems));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
        // The whole content is expected at the top, including the carriage return in the last row;
        // defaults go after it.
        QVERIFY(readRaw("oae.ini").startsWith(content));
        QCOMPARE(SettingsFile(iniPath("oae.ini")).allKeys().size(), 58);
    }

    void unreadableValuesAndMissingGroups()
    {
        // Four kinds of damage in one file: text before any group, a group name without its
        // closing bracket, a quote that is never closed, and a value without a key.
        writeRaw("audiometer.ini",
                 "garbage without section\n[Test\nTestFreq=\"unterminated\n[Print]\n=x\n");
        QStringList problems;
        QVERIFY(initSettings(&problems));
        // One message for the file, however many of its lines are damaged.
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems.first().contains("audiometer.ini"));
        // The lines no reader takes stay where they stood, so the file is
        // read as Qt's reader reads the format (the independent reader
        // refuses a line before the first group).
        QFile written(iniPath("audiometer.ini"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().startsWith("garbage without section\n"));
        QSettings qt(iniPath("audiometer.ini"), QSettings::IniFormat);
        qt.setIniCodec("UTF-8");
        // These two groups are not in the text written above, so their values show that defaults
        // were added and can be read despite the damage.
        QCOMPARE(qt.value("Report_Upload/OBR4").toString(), QString("Audiometer"));
        QCOMPARE(qt.value("Report_ONID/TotalTable").toString(), QString("1"));
    }
};

// Supplies main() and the application object, which startAs() needs for its translator. The moc
// output is included below because a class with Q_OBJECT is declared in this source file and not
// in a header.
QTEST_MAIN(TestSettingsFiles)
#include "tst_settingsfiles.moc"
