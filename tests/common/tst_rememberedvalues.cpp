// Values the station remembers for the operator (the last export folder
// and type, the statistics columns, the last device type) whose save fails
// because a link was planted at the settings file: the work goes on, and
// the operator is told once per value and run, naming the file.
#include "FileBytes.h"
#include "RememberedNotices.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "common/SettingsFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestRememberedValues : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exportChoiceIsToldOnceWhenItCannotBeSaved();
    void eachValueIsToldOnItsOwn();
    void savedValueTellsNothing();

private:
    // A link at path to a file elsewhere that must stay as it is.
    void plantLink(const QString &path);

    std::unique_ptr<QTemporaryDir> home;
    QTemporaryDir elsewhere;
    std::unique_ptr<RememberedNotices> notices;
};

void TestRememberedValues::init()
{
    home = std::make_unique<QTemporaryDir>();
    qputenv("TONVELA_HOME", home->path().toLocal8Bit());
    initAppPaths();
    QVERIFY(QDir().mkpath(AppGlobals::configDir));
    AppGlobals::deviceCategory = 'A';
    AppGlobals::lastExportDir.clear();
    AppGlobals::lastExportType.clear();
    notices = std::make_unique<RememberedNotices>();
}

void TestRememberedValues::cleanup()
{
    notices.reset();
}

void TestRememberedValues::plantLink(const QString &path)
{
    const QString victim = elsewhere.filePath(QFileInfo(path).fileName());
    plantFile(victim, "[Kept]\nValue=1\n");
    QVERIFY(QFile::link(victim, path));
}

void TestRememberedValues::exportChoiceIsToldOnceWhenItCannotBeSaved()
{
    const QString ini = categoryIniPath('A');
    plantLink(ini);
    QString folder = home->filePath(QStringLiteral("out"));
    saveLastExport(folder, QStringLiteral("PDF (*.pdf)"));
    QCOMPARE(notices->texts.size(), 1);
    QVERIFY2(notices->texts.first().startsWith(QStringLiteral("未能记住导出文件夹和文件类型：")),
             qPrintable(notices->texts.first()));
    QVERIFY2(notices->texts.first().contains(QDir::toNativeSeparators(ini)),
             qPrintable(notices->texts.first()));
    // The choice still holds for this run.
    QCOMPARE(AppGlobals::lastExportDir, folder);

    QString other = home->filePath(QStringLiteral("other"));
    saveLastExport(other, QStringLiteral("XML (*.xml)"));
    QCOMPARE(notices->texts.size(), 1);
    QCOMPARE(AppGlobals::lastExportType, QStringLiteral("XML (*.xml)"));
    QCOMPARE(fileBytes(elsewhere.filePath(QStringLiteral("audiometer.ini"))),
             QByteArray("[Kept]\nValue=1\n"));
}

void TestRememberedValues::eachValueIsToldOnItsOwn()
{
    plantLink(systemIniPath());
    for (int round = 0; round < 2; ++round) {
        for (RememberedValue value : {RememberedValue::StatisticsColumns,
                                      RememberedValue::DeviceType}) {
            SettingsFile system(systemIniPath(), SettingsFile::Private);
            system.setValue(QStringLiteral("Categroy/LastCategroy"), QStringLiteral("C"));
            QVERIFY(!saveRemembered(value, system));
        }
    }
    QCOMPARE(notices->texts.size(), 2);
    QVERIFY(notices->texts.at(0).startsWith(QStringLiteral("未能记住统计结果的显示列：")));
    QVERIFY(notices->texts.at(1).startsWith(QStringLiteral("未能记住所选的设备类型：")));
}

void TestRememberedValues::savedValueTellsNothing()
{
    QString folder = home->filePath(QStringLiteral("out"));
    saveLastExport(folder, QStringLiteral("PDF (*.pdf)"));
    QVERIFY(notices->texts.isEmpty());
    const SettingsFile ini(categoryIniPath('A'));
    QCOMPARE(ini.text(QStringLiteral("DataExchange/LastExportDir")), folder);
}

QTEST_GUILESS_MAIN(TestRememberedValues)
#include "tst_rememberedvalues.moc"
