// The settings files over several starts of the real station on one data
// folder: Chinese texts survive every start and every save, a save changes
// only its own groups, the language switch rewrites captions both ways, and
// a save that cannot be written whole leaves the old file and says so.
#include "common/FileSizeLimit.h"
#include "TonvelaRunner.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/ReportTexts.h"
#include "common/SettingsFile.h"
#include "common/SettingsFiles.h"
#include "nControls/NControlsTestSupport.h"
#include "nControls/NDialog.h"
#include "nControls/NItemReportUpload.h"
#include "reportcfg/PrintSetup.h"
#include "reports/NAudiometerReportInfo.h"
#include "reports/NReportHead.h"
#include "settings/NAudiometerDispCfg.h"
#include "settings/NAudiometerTestCfg.h"
#include "settings/NNetworkCfg.h"
#include "settings/NOAEDispCfg.h"
#include "storage/LocalDatabase.h"
#include "subjects/SubjectColumnFlags.h"
#include "transfer/ReportUploadCfg.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlDatabase>
#include <QtTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

// Base names only. Callers put the config folder in front, and each whole-file comparison and
// snapshot loops over this list, so a settings file added here is covered by them.
const QStringList kFiles = {QStringLiteral("system.ini"), QStringLiteral("audiometer.ini"),
                            QStringLiteral("oae.ini")};

// A file that cannot be opened gives the same empty array as an empty file, so a comparison of two
// results cannot tell the two apart.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each group's bytes, header to the last line before the next group.
QMap<QString, QByteArray> groupsOf(const QByteArray &bytes)
{
    QMap<QString, QByteArray> groups;
    QString name;
    // Splitting drops the line ends and the loop adds one back to each kept line, so a last line
    // with or without its newline gives the same bytes.
    for (const QByteArray &line : bytes.split('\n')) {
        // The name changes before the line is stored, so a header belongs to its own group. For
        // "[Test]" the bracket is at 5 and mid(1, 4) gives "Test". Lines ahead of the first header
        // collect under an empty name.
        if (line.startsWith('['))
            name = QString::fromUtf8(line.mid(1, line.indexOf(']') - 1));
        // Blank lines are left out, so a save that only moves the spacing between groups does not
        // count as a change.
        if (!line.trimmed().isEmpty())
            groups[name] += line + '\n';
    }
    return groups;
}

// "file/group" of every group of the three files.
QMap<QString, QByteArray> snapshot()
{
    // Keys look like "audiometer.ini/Test", the form used in Save::groups. The file name is
    // appended to configDir as it stands, so configDir has to end with a slash and openStation has
    // to run first.
    QMap<QString, QByteArray> all;
    for (const QString &file : kFiles) {
        const auto groups = groupsOf(fileBytes(AppGlobals::configDir + file));
        for (auto it = groups.begin(); it != groups.end(); ++it)
            all.insert(file + QLatin1Char('/') + it.key(), it.value());
    }
    return all;
}

// Opens its own SettingsFile on each call, apart from the objects the saved page or block worked
// with.
QString readKey(const QString &file, const QString &key)
{
    return SettingsFile(AppGlobals::configDir + file).text(key);
}

// findChild searches the whole tree below root by object name and gives null when nothing matches.
// The callers use the result at once, so the named widget must exist. It need not be visible, as
// the pages here are not shown.
template <class T> T *child(QObject *root, const char *name)
{
    return root->findChild<T *>(QLatin1String(name));
}

// One row of the table everySave builds. The groups are a permission, not a demand: a listed group
// may stay as it was, but a change in another existing group fails the test. What must have been
// written is stated in expected.
struct Save {
    QString name;
    QStringList groups; // "file/group" the save may change
    std::function<void()> action;
    // "file|key" read back after the save; "~text": the value holds text
    // (a rich text as the editor stores it).
    QMap<QString, QString> expected;
};

} // namespace

// Each test gets its own TonvelaRunner and home folder, and runs the station as a separate process
// on it. Only the first test also loads that home into the test process, through openStation, to
// press the save buttons directly; cleanup then takes the database connection away.
class TestSettingsRestart : public QObject {
    Q_OBJECT

    // Chinese texts planted in every file after the first start.
    void plantChinese(const QString &home)
    {
        // filePath only joins the parts, so the trailing slash stays and file names can be
        // appended directly.
        const QString config = QDir(home).filePath(QStringLiteral("config/"));
        {
            SettingsFile system(config + QStringLiteral("system.ini"), SettingsFile::Private);
            system.setValue(QStringLiteral("Transfer/HL7RecvName"), QStringLiteral("数据中心"));
            system.setValue(QStringLiteral("SubjectDB/Name"), QStringLiteral("姓名"));
            // A failed QVERIFY returns from this helper only. The test is marked as failed, but
            // its caller goes on.
            QVERIFY(system.flush());
        }
        {
            SettingsFile audiometer(config + QStringLiteral("audiometer.ini"));
            // Report_Info_1 is a different group from the Report_Info that the information block
            // saves, so this text must outlive every save. The export folder below is replaced by
            // the last save and is therefore not among the texts read back at the end.
            audiometer.setValue(QStringLiteral("Report_Info_1/TestDoctor_Rename"),
                                QStringLiteral("主检医师"));
            audiometer.setValue(QStringLiteral("DataExchange/LastExportDir"),
                                QStringLiteral("/home/医生/导出"));
            QVERIFY(audiometer.flush());
        }
        {
            SettingsFile oae(config + QStringLiteral("oae.ini"));
            oae.setValue(QStringLiteral("Report_Info/TextContent_Text"),
                         QStringLiteral("结果仅供参考（筛查）"));
            QVERIFY(oae.flush());
        }
    }

    // Points the test process at the home the station has used. The variable is set before
    // initAppPaths, and the database is added after it, when the paths are in place. The language
    // is set here because globals of the station's process do not reach this one.
    void openStation(const QString &home)
    {
        qputenv("TONVELA_HOME", home.toLocal8Bit());
        initAppPaths();
        AppGlobals::language = QStringLiteral("zh");
        AppGlobals::reportFileFieldLabels = reportFileFieldLabels();
        addCipherDatabase(QStringLiteral("sqlite3"), localDatabasePath(), databasePassword());
    }

    // Only builds the table; nothing is saved until the test runs the actions, in this order and
    // in one process. Rows that depend on the global device category set it themselves, 'A' for
    // audiometer.ini and 'C' for oae.ini, so they do not rely on the row before.
    QList<Save> everySave()
    {
        QList<Save> saves;
        saves.append({"audiometer test options", {"audiometer.ini/Test"}, [] {
                           AppGlobals::deviceCategory = 'A';
                           NAudiometerTestCfg page;
                           child<QAbstractButton>(&page, "btnSave")->click();
                       }, {}});
        saves.append({"audiometer display options", {"audiometer.ini/Test"}, [] {
                           AppGlobals::deviceCategory = 'A';
                           NAudiometerDispCfg page;
                           child<QAbstractButton>(&page, "btnSave")->click();
                       }, {}});
        saves.append({"OAE display options", {"oae.ini/Display"}, [] {
                           AppGlobals::deviceCategory = 'C';
                           NOAEDispCfg page;
                           child<QAbstractButton>(&page, "btnSave")->click();
                       }, {}});
        saves.append({"report information block", {"audiometer.ini/Report_Info"}, [] {
                           AppGlobals::deviceCategory = 'A';
                           NAudiometerReportInfo block;
                           block.setTestDoctor(1, QStringLiteral("检查医师"));
                           // The text holds an ASCII comma on purpose of the check below: ini
                           // readers such as QSettings take an unquoted comma as a list separator,
                           // and the text must come back as one string.
                           block.setTextContent(true, QStringLiteral("仅供参考, 以医生诊断为准"), 0);
                           QVERIFY(block.save());
                       }, {{"audiometer.ini|Report_Info/TestDoctor_Rename", "检查医师"},
                           {"audiometer.ini|Report_Info/TextContent_Text",
                            "仅供参考, 以医生诊断为准"}}});
        saves.append({"report head", {"oae.ini/Report_Head"}, [] {
                           AppGlobals::deviceCategory = 'C';
                           NReportHead head('C', 0);
                           // The head is stored as rich text, so its expected value starts with
                           // "~" and is only searched for, not compared whole.
                           head.setText(oaeHeadText(QStringLiteral("耳声发射筛查报告")));
                           QVERIFY(head.save());
                       }, {{"oae.ini|Report_Head/Text", "~耳声发射筛查报告"}}});
        saves.append({"upload settings", {"audiometer.ini/Report_Upload"}, [] {
                           // The row is declared before the dialog, so it is destroyed after it.
                           // The page belongs to the dialog and holds a pointer to the row, which
                           // stays valid as long as the page lives.
                           NItemReportUpload row('A', 0);
                           NDialog dialog;
                           auto *page = new NNetworkCfg(&dialog);
                           page->setUploadItem(&row);
                           child<QLineEdit>(page, "editOBR4")->setText(QStringLiteral("纯音"));
                           child<QAbstractButton>(page, "btnUploadCfgSave")->click();
                       }, {{"audiometer.ini|Report_Upload/OBR4", "纯音"}}});
        saves.append({"export file-name pattern", {"oae.ini/Report_Upload"}, [] {
                           NItemReportUpload row('C', 0);
                           NDialog dialog;
                           auto *page = new NNetworkCfg(&dialog);
                           // Starts from the pattern "3_0" and ticks the entry at index 2. The
                           // pattern saved must be "3_0_1": the newly ticked field goes to the end
                           // and the earlier order stays.
                           page->setFileNameItem(QStringLiteral("3_0"), &row);
                           child<QListWidget>(page, "listFileName")
                               ->item(2)
                               ->setCheckState(Qt::Checked);
                           child<QAbstractButton>(page, "btnNameCfgSave")->click();
                       }, {{"oae.ini|Report_Upload/FileName", "3_0_1"}}});
        saves.append({"printer and paper", {"audiometer.ini/Print"}, [] {
                           // The stored setup is read first and only the margins are replaced. The
                           // four sides differ, so a left margin mixed up with another would not
                           // read back as 11.
                           PrintSetup setup = PrintSetup::read('A');
                           setup.margins = QMarginsF(11, 12, 13, 14);
                           QVERIFY(setup.write('A', false, false));
                       }, {{"audiometer.ini|Print/Margins_Left", "11"}}});
        saves.append({"subject list columns", {"system.ini/Display"}, [] {
                           QVERIFY(SubjectColumnFlags::save(QStringLiteral("111")));
                       }, {{"system.ini|Display/SubjectMsg", "111"}}});
        saves.append({"last export folder", {"audiometer.ini/DataExchange"}, [] {
                           AppGlobals::deviceCategory = 'A';
                           QString folder = QStringLiteral("/srv/报告");
                           saveLastExport(folder, QStringLiteral("JPEG (*.jpg)"));
                       }, {{"audiometer.ini|DataExchange/LastExportDir", "/srv/报告"}}});
        return saves;
    }

private slots:
    // Runs after every test, also those that never add the connection; the false keeps database()
    // from opening it. The temporary handle is gone before removeDatabase, which warns when a
    // connection is still in use.
    void cleanup()
    {
        QSqlDatabase::database(QStringLiteral("sqlite3"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("sqlite3"));
    }

    void everySaveAfterASecondStartKeepsTheOtherGroups()
    {
        TonvelaRunner runner;
        QCOMPARE(runner.run(), 0);
        plantChinese(runner.home());
        const QString config = QDir(runner.home()).filePath(QStringLiteral("config/"));
        // Taken after the planting, so the second start is measured against files that already
        // hold the Chinese texts.
        QMap<QString, QByteArray> before;
        for (const QString &file : kFiles)
            before.insert(file, fileBytes(config + file));

        runner.newOutput();
        QCOMPARE(runner.run(), 0);
        QCOMPARE(runner.readOutput(QStringLiteral("messages.txt")), QString());
        // The second start changed nothing: no default was missing, the
        // language is the same.
        for (const QString &file : kFiles)
            QCOMPARE(fileBytes(config + file), before.value(file));

        openStation(runner.home());
        for (const Save &save : everySave()) {
            // Taken anew for each save, so a save is compared with what the previous one left and
            // a stray change is reported under the right name.
            const QMap<QString, QByteArray> groupsBefore = snapshot();
            save.action();
            const QMap<QString, QByteArray> groupsAfter = snapshot();
            // Walks the groups that existed before. One that vanished reads as empty and fails;
            // one that the save created is not looked at.
            for (auto it = groupsBefore.begin(); it != groupsBefore.end(); ++it) {
                if (!save.groups.contains(it.key()))
                    QVERIFY2(groupsAfter.value(it.key()) == it.value(),
                             qPrintable(save.name + QLatin1String(": ") + it.key()));
            }
            for (auto it = save.expected.begin(); it != save.expected.end(); ++it) {
                // The bar separates file and key because the key has a slash of its own:
                // "oae.ini|Report_Head/Text" gives "oae.ini" and "Report_Head/Text".
                const QStringList fileKey = it.key().split(QLatin1Char('|'));
                const QString stored = readKey(fileKey.at(0), fileKey.at(1));
                if (it.value().startsWith(QLatin1Char('~')))
                    QVERIFY2(stored.contains(it.value().mid(1)), qPrintable(stored));
                else
                    QCOMPARE(stored, it.value());
            }
        }
        // What was planted reads as it was typed.
        QCOMPARE(readKey("system.ini", "Transfer/HL7RecvName"), QStringLiteral("数据中心"));
        QCOMPARE(readKey("audiometer.ini", "Report_Info_1/TestDoctor_Rename"),
                 QStringLiteral("主检医师"));
        QCOMPARE(readKey("oae.ini", "Report_Info/TextContent_Text"),
                 QStringLiteral("结果仅供参考（筛查）"));
        // Looks at the raw bytes: the text must stand in the file as readable UTF-8, not as escape
        // sequences that would still read back correctly.
        QVERIFY(fileBytes(config + "audiometer.ini").contains("主检医师"));
    }

    // Chinese to English and back at start-up: the captions still at one
    // language's default follow, edited ones stay, and the language is
    // recorded with them.
    void languageSwitchRewritesCaptionsBothWays()
    {
        TonvelaRunner runner;
        QCOMPARE(runner.run(), 0);
        const QString audiometer =
            QDir(runner.home()).filePath(QStringLiteral("config/audiometer.ini"));
        const QString oae = QDir(runner.home()).filePath(QStringLiteral("config/oae.ini"));
        const QString system = QDir(runner.home()).filePath(QStringLiteral("config/system.ini"));
        {
            // The block ends this object before the station starts and reads the file.
            SettingsFile file(audiometer);
            file.setValue(QStringLiteral("Report_Info/DoctorSign_Rename"), QStringLiteral("签字"));
        }
        // Language "1" is English and "0" Chinese. The third step repeats the first to show that
        // captions the station itself rewrote still count as defaults and follow again.
        const struct {
            QString language;
            QString doctor;
            QString reference;
        } steps[] = {{"1", "Testing Physician", "The test results are for reference only"},
                     {"0", "测试医师", "本测试结果仅供参考"},
                     {"1", "Testing Physician", "The test results are for reference only"}};
        for (const auto &step : steps) {
            {
                SettingsFile file(system, SettingsFile::Private);
                file.setValue(QStringLiteral("Display/Language"), step.language);
            }
            runner.newOutput();
            QCOMPARE(runner.run(), 0);
            QCOMPARE(runner.readOutput(QStringLiteral("messages.txt")), QString());
            QCOMPARE(SettingsFile(audiometer).text("Report_Info/TestDoctor_Rename"), step.doctor);
            QCOMPARE(SettingsFile(oae).text("Report_Info/TextContent_Text"), step.reference);
            // The planted caption is no language's default, so it must be the same after all three
            // switches.
            QCOMPARE(SettingsFile(audiometer).text("Report_Info/DoctorSign_Rename"),
                     QStringLiteral("签字"));
            QCOMPARE(SettingsFile(system).text("Display/LastLanguage"), step.language);
        }
    }

    // A nearly full disk at start-up: the caption rewrite cannot be written,
    // the files stay whole, the failure is shown, and the switch is tried
    // again at the next start.
    void aSwitchThatCannotBeWrittenIsReportedAndTriedAgain()
    {
        TonvelaRunner runner;
        QCOMPARE(runner.run(), 0);
        const QString config = QDir(runner.home()).filePath(QStringLiteral("config/"));
        {
            SettingsFile file(config + "system.ini", SettingsFile::Private);
            file.setValue(QStringLiteral("Display/Language"), 1);
        }
        // Taken after the language request is written, so that change is not counted against the
        // station.
        QMap<QString, QByteArray> before;
        for (const QString &file : kFiles)
            before.insert(file, fileBytes(config + file));
        // The limit below is 1024 bytes; a smaller audiometer.ini could be rewritten under it and
        // nothing would fail.
        QVERIFY(before.value("audiometer.ini").size() > 1024);

        runner.newOutput();
        QProcess *station = nullptr;
        {
            // A process takes over its parent's limits when it starts, so the limit only has to be
            // in force around start(). The station keeps it after the block ends.
            const FileSizeLimit limit(1024);
            station = runner.start();
        }
        QVERIFY(station->waitForFinished(60000));
        QCOMPARE(station->exitCode(), 0);
        const QString shown = runner.readOutput(QStringLiteral("messages.txt"));
        QVERIFY2(shown.contains(QStringLiteral("audiometer.ini")), qPrintable(shown));
        // system.ini is compared too: LastLanguage must not record a switch that did not happen,
        // or the next start would have no reason to try again.
        for (const QString &file : kFiles)
            QVERIFY2(fileBytes(config + file) == before.value(file), qPrintable(file));

        // The same request, now without the limit: the captions change, the language is recorded
        // and no message is shown.
        runner.newOutput();
        QCOMPARE(runner.run(), 0);
        QCOMPARE(runner.readOutput(QStringLiteral("messages.txt")), QString());
        QCOMPARE(SettingsFile(config + "audiometer.ini").text("Report_Info/TestDoctor_Rename"),
                 QStringLiteral("Testing Physician"));
        QCOMPARE(SettingsFile(config + "system.ini").text("Display/LastLanguage"),
                 QStringLiteral("1"));
    }
};

// Supplies the application object that the widgets in everySave need. The moc include follows
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestSettingsRestart)
#include "tst_settingsrestart.moc"
