// The real station with a report head whose text names a picture far over
// the picture limit (a small file declaring 30000 x 30000 pixels): the
// device settings page composes its report preview at once, without
// decoding the picture.

#include "StationDatabase.h"
#include "TonvelaRunner.h"
#include "common/HugePicture.h"
#include "common/SettingsFile.h"
#include "users/PasswordHash.h"

#include <QUrl>
#include <QtTest>

class TestReportPictures : public QObject {
    Q_OBJECT

private slots:
    void headTextNamingAHugePictureStillComposesReports()
    {
        TonvelaRunner runner;
        runner.writeSystemIni(QStringLiteral("Categroy/LastCategroy"), QStringLiteral("A"));
        // The first session makes the database and the settings files.
        QCOMPARE(runner.run(), 0);
        {
            StationDatabase db(runner);
            QVERIFY(db.exec(QStringLiteral("insert into TUserInfo (LoginName,Password,DispName,"
                                           "LastLogin) values(?,?,?,?)"),
                            {QStringLiteral("doc1"), PasswordHash::hash(QStringLiteral("pw1")),
                             QStringLiteral("张医师"), QStringLiteral("2026-01-01 10:00:00")}));
        }
        const QString huge = QDir(runner.home()).filePath(QStringLiteral("huge.png"));
        QVERIFY(HugePicture::write(huge, 30000, 30000));
        {
            SettingsFile ini(QDir(runner.home()).filePath(QStringLiteral("config/audiometer.ini")));
            ini.setValue(QStringLiteral("Report_Head/HeadMode"), 2);
            ini.setValue(QStringLiteral("Report_Head/Text"),
                         QStringLiteral("<p>听力中心<img src=\"%1\"></p>")
                             .arg(QUrl::fromLocalFile(huge).toString()));
            QVERIFY(ini.flush());
        }

        runner.newOutput();
        runner.setEnv(QStringLiteral("TONVELA_PROBE_USER"), QStringLiteral("doc1"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_PASSWORD"), QStringLiteral("pw1"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_CONFIG"), QStringLiteral("1"));
        // Decoding the picture would take half a minute and gigabytes for
        // each preview: the run would not end in time.
        QCOMPARE(runner.run(QStringList(), 60000), 0);
        QVERIFY(runner.waitForFile(QStringLiteral("config.png"), 1000));
        QCOMPARE(runner.readOutput(QStringLiteral("messages.txt")), QString());
        runner.keepOutput(QStringLiteral("config.png"),
                          QStringLiteral("config-head-text-huge-picture.png"));
        // The stored text keeps its words; the report left the picture out.
        SettingsFile ini(QDir(runner.home()).filePath(QStringLiteral("config/audiometer.ini")));
        QVERIFY(ini.value(QStringLiteral("Report_Head/Text")).toString().contains(
            QStringLiteral("听力中心")));
    }
};

QTEST_MAIN(TestReportPictures)
#include "tst_reportpictures.moc"
