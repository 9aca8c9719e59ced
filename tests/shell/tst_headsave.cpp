// The report head editor of the real station, under the station's own style
// sheet on a real X server: Save pressed with the head untouched, and Save
// after a letter typed and undone with real keys, leave config/audiometer.ini
// as it was but for the new names of the logo's and the picture's copies and
// the head's measured height; in the data folder where the head was stored
// and in a copy of it moved elsewhere, the old one removed.

#include "../subjects_edit/XTestKeyboard.h"
#include "StationDatabase.h"
#include "TonvelaRunner.h"
#include "common/GlobalHelpers.h"
#include "common/HostilePictures.h"
#include "common/PictureCopies.h"
#include "common/SettingsFile.h"
#include "common/XServerRun.h"
#include "reportcfg/RenewedHeadKeys.h"

#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

namespace {

const char *const NotChecked =
    "The head editor's Save on the real station is played with real keys on an X server only.";

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestHeadSave : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void untouchedHeadIsSavedAsItWas_data();
    void untouchedHeadIsSavedAsItWas();

private:
    void saveInEditor(TonvelaRunner &runner, const QString &home, bool typedAndUndone,
                      bool measuredBefore, const QString &picture);
    void storeHeadWithPictures(const QString &home);
};

void TestHeadSave::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP(xServerRun(NotChecked, "tst_headsave_xvfb").constData());
    QVERIFY2(XTestKeyboard().isOpen(), "the X server has no XTest extension");
}

// The station opens the editor, the keys are played, Save is pressed and the
// station is left; the file is then as before but for the renewed keys,
// which name copies in the current configuration folder, and the height
// where a Save of the station measured it before.
void TestHeadSave::saveInEditor(TonvelaRunner &runner, const QString &home, bool typedAndUndone,
                                bool measuredBefore, const QString &picture)
{
    const QString iniPath = QDir(home).filePath(QStringLiteral("config/audiometer.ini"));
    const QByteArray before = fileBytes(iniPath);
    runner.setEnv(QStringLiteral("TONVELA_HOME"), home);
    runner.newOutput();
    QProcess *station = runner.start();
    QVERIFY(runner.waitForFile(QStringLiteral("head_open.txt"), 120000));
    const QString shown = runner.readOutput(QStringLiteral("head_open.txt"));
    if (typedAndUndone) {
        // At the text's end a letter, then Ctrl+Z, as an operator types them.
        XTestKeyboard keys;
        QVERIFY(keys.isOpen());
        const QStringList presses{"Control_L", "End", "-End", "-Control_L", "z", "-z",
                                  "Control_L", "z",   "-z",   "-Control_L"};
        for (const QString &press : presses) {
            if (press.startsWith(QLatin1Char('-')))
                keys.release(press.mid(1), 30);
            else
                keys.press(press, 30);
        }
        keys.play();
        QTRY_VERIFY_WITH_TIMEOUT(keys.played(), 60000);
    }
    const QString request = typedAndUndone ? QStringLiteral("undone") : QStringLiteral("untouched");
    QVERIFY(runner.handToProbe(QStringLiteral("head_save"), request.toUtf8() + '\n'));
    QVERIFY(station->waitForFinished(120000));
    QCOMPARE(station->exitStatus(), QProcess::NormalExit);
    QCOMPARE(station->exitCode(), 0);
    QCOMPARE(runner.readOutput(QStringLiteral("messages.txt")), QString());
    runner.keepOutput(QStringLiteral("head_editor.png"), picture);
    // The probe acted on the request as written; the keys reached the box
    // and were undone there: the box shows what it showed when it opened,
    // and the letter can be typed again by Redo.
    QCOMPARE(runner.readOutput(QStringLiteral("head_saved.txt")),
             QString(request + QLatin1Char('\t') + shown
                     + (typedAndUndone ? QStringLiteral("\tredo") : QStringLiteral("\tno redo"))));

    const QByteArray after = fileBytes(iniPath);
    QCOMPARE(RenewedHeadKeys::linesWithoutThem(after), RenewedHeadKeys::linesWithoutThem(before));
    const QString height = RenewedHeadKeys::headValue(after, "HeadHeightToPrint");
    qInfo("%s Save: HeadHeightToPrint %s, before %s", typedAndUndone ? "typed and undone" : "untouched",
          qPrintable(height), qPrintable(RenewedHeadKeys::headValue(before, "HeadHeightToPrint")));
    if (measuredBefore)
        QCOMPARE(height, RenewedHeadKeys::headValue(before, "HeadHeightToPrint"));
    // A name the Save wrote anew is a file in the current configuration
    // folder: a copy it made, or the shipped default where the head mode
    // shows none.
    const QDir config(QDir(home).filePath(QStringLiteral("config")));
    const QStringList defaults{config.filePath(QStringLiteral("logo.png")),
                               config.filePath(QStringLiteral("picture.png"))};
    for (const char *key : {"Logo_FileName", "Pictrue_FileName"}) {
        const QString copy = RenewedHeadKeys::headValue(after, key);
        if (copy == RenewedHeadKeys::headValue(before, key) || defaults.contains(copy))
            continue;
        QVERIFY2(PictureCopies::isCopyName(QFileInfo(copy).fileName()), qPrintable(copy));
        QCOMPARE(QFileInfo(copy).absolutePath(), config.path());
        QVERIFY2(QFileInfo(copy).isFile(), qPrintable(copy));
    }
}

// A head as the station saves one: the logo, the picture and a picture of the
// text copied beside the settings under names of 32 hexadecimal digits,
// named by absolute path; the text with a rule, a bold word and a picture.
void TestHeadSave::storeHeadWithPictures(const QString &home)
{
    const QDir config(QDir(home).filePath(QStringLiteral("config")));
    const QString logo = config.filePath(newUuidText() + QStringLiteral(".png"));
    const QString picture = config.filePath(newUuidText() + QStringLiteral(".png"));
    const QString textPicture = config.filePath(newUuidText() + QStringLiteral(".png"));
    QVERIFY(HostilePictures::writeSolid(logo, 300, 300, qRgb(220, 0, 0)));
    QVERIFY(HostilePictures::writeSolid(picture, 900, 300, qRgb(0, 160, 0)));
    QVERIFY(HostilePictures::writeSolid(textPicture, 60, 60, qRgb(0, 0, 220)));
    SettingsFile ini(config.filePath(QStringLiteral("audiometer.ini")));
    ini.setValue(QStringLiteral("Report_Head/HeadMode"), 5);
    ini.setValue(QStringLiteral("Report_Head/Logo_FileName"), logo);
    ini.setValue(QStringLiteral("Report_Head/Pictrue_FileName"), picture);
    ini.setValue(QStringLiteral("Report_Head/Text"),
                 QStringLiteral("<p align=\"center\"><span style=\"font-size:28pt\">北京和平"
                                "<b>听力</b>中心</span><img src=\"%1\" /></p><hr>"
                                "<p>电话 010-12345678</p>")
                     .arg(textPicture));
    QVERIFY(ini.flush());
}

void TestHeadSave::untouchedHeadIsSavedAsItWas_data()
{
    QTest::addColumn<bool>("pictures");
    QTest::newRow("default head") << false;
    QTest::newRow("head with pictures") << true;
}

void TestHeadSave::untouchedHeadIsSavedAsItWas()
{
    QFETCH(bool, pictures);
    const QString row = pictures ? QStringLiteral("pictures") : QStringLiteral("default");
    TonvelaRunner runner;
    runner.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QDir top(runner.home());
    const QString oldHome = top.filePath(QStringLiteral("station"));
    const QString newHome = top.filePath(QStringLiteral("new-disk/station"));
    QVERIFY(QDir().mkpath(QDir(oldHome).filePath(QStringLiteral("config"))));
    {
        SettingsFile system(QDir(oldHome).filePath(QStringLiteral("config/system.ini")));
        system.setValue(QStringLiteral("Categroy/LastCategroy"), QStringLiteral("A"));
        QVERIFY(system.flush());
    }
    // The first start makes the database and the settings files.
    runner.setEnv(QStringLiteral("TONVELA_HOME"), oldHome);
    QCOMPARE(runner.run(), 0);
    QVERIFY(StationDatabase(oldHome).storeDoctor());
    if (pictures)
        storeHeadWithPictures(oldHome);
    if (QTest::currentTestFailed())
        return;
    runner.setEnv(QStringLiteral("TONVELA_PROBE_USER"), QStringLiteral("doc1"));
    runner.setEnv(QStringLiteral("TONVELA_PROBE_PASSWORD"), QStringLiteral("pw1"));
    runner.setEnv(QStringLiteral("TONVELA_PROBE_HEAD"), QStringLiteral("1"));

    saveInEditor(runner, oldHome, false, false, QStringLiteral("head_save_%1_untouched.png").arg(row));
    if (QTest::currentTestFailed())
        return;
    saveInEditor(runner, oldHome, true, true, QStringLiteral("head_save_%1_undone.png").arg(row));
    if (QTest::currentTestFailed())
        return;

    QVERIFY(top.mkpath(QStringLiteral("new-disk")));
    QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), oldHome, newHome}), 0);
    QVERIFY(QDir(oldHome).removeRecursively());
    saveInEditor(runner, newHome, false, true, QStringLiteral("head_save_%1_moved_untouched.png").arg(row));
    if (QTest::currentTestFailed())
        return;
    saveInEditor(runner, newHome, true, true, QStringLiteral("head_save_%1_moved_undone.png").arg(row));
}

QTEST_MAIN(TestHeadSave)
#include "tst_headsave.moc"
