// The subject record page of the real station after a restart: the
// noise-deafness evaluation stored as switched on in an earlier session is
// offered on the record page of the new session, in the real main window.

#include "TonvelaRunner.h"
#include "StationDatabase.h"
#include "common/AppGlobals.h"
#include "common/SettingsFile.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"
#include "users/PasswordHash.h"

#include <QSqlDatabase>
#include <QtTest>

class TestRecordRestart : public QObject {
    Q_OBJECT

private slots:
    void recordPageFollowsTheStoredEvaluationFlag_data()
    {
        QTest::addColumn<int>("enabled");
        QTest::newRow("evaluation on") << 1;
        QTest::newRow("evaluation off") << 0;
    }
    void recordPageFollowsTheStoredEvaluationFlag()
    {
        QFETCH(int, enabled);
        TonvelaRunner runner;
        runner.writeSystemIni(QStringLiteral("Categroy/LastCategroy"), QStringLiteral("A"));
        // The first session makes the database and the settings files.
        QCOMPARE(runner.run(), 0);
        QVERIFY2(runner.readOutput(QStringLiteral("messages.txt")).isEmpty(),
                 qPrintable(runner.readOutput(QStringLiteral("messages.txt"))));
        {
            StationDatabase db(runner);
            QVERIFY(db.exec(QStringLiteral("insert into TUserInfo (LoginName,Password,DispName,"
                                           "LastLogin) values(?,?,?,?)"),
                            {QStringLiteral("doc1"), PasswordHash::hash(QStringLiteral("pw1")),
                             QStringLiteral("张医师"), QStringLiteral("2026-01-01 10:00:00")}));
            QVERIFY(db.exec(QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,"
                                           "LastName,Name,Sex,Birthday,CreateDT) values"
                                           "(?,?,?,?,1,?,?)"),
                            {QStringLiteral("0123456789abcdef0123456789abcdef"),
                             QStringLiteral("R1"), QStringLiteral("王"), QStringLiteral("五"),
                             QStringLiteral("19700101"), QStringLiteral("2026-01-01 09:00:00")}));
        }
        {
            // What the test settings page stores when the evaluation is switched.
            SettingsFile ini(QDir(runner.home()).filePath(QStringLiteral("config/audiometer.ini")));
            ini.setValue(QStringLiteral("Test/ONIDEnable"), enabled);
            QVERIFY(ini.flush());
        }

        runner.newOutput();
        runner.setEnv(QStringLiteral("TONVELA_PROBE_USER"), QStringLiteral("doc1"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_PASSWORD"), QStringLiteral("pw1"));
        runner.setEnv(QStringLiteral("TONVELA_PROBE_RECORD"), QStringLiteral("1"));
        QCOMPARE(runner.run(), 0);
        QCOMPARE(runner.readOutput(QStringLiteral("messages.txt")), QString());
        QCOMPARE(runner.readOutput(QStringLiteral("record.txt")),
                 QStringLiteral("王五-档案\tonid=%1").arg(enabled));
        runner.keepOutput(QStringLiteral("record.png"),
                       QStringLiteral("shell_record_onid%1.png").arg(enabled));
    }
};

QTEST_GUILESS_MAIN(TestRecordRestart)
#include "tst_recordrestart.moc"
