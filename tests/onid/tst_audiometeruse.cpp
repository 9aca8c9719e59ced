// An audiometer login's device-use page in the real main window: the subject
// chooser and the audiometer test page in NUseDevice, wired to the device link.

#include "../audiometry/AudiometerStatus.h"
#include "../audiometry/ChartTestSupport.h"
#include "NMainDialog.h"
#include "audiometry/NAudiometerTest.h"
#include "audiometry/NPureToneTest.h"
#include "audiometry/NPureToneTestChart.h"
#include "common/SettingsFile.h"
#include "device/NDeviceMsg.h"
#include "device/NSerialPort.h"
#include "device/NUseDevice.h"
#include "common/GlobalHelpers.h"
#include "users/TestStation.h"

#include <QtTest>

#include "subjects/NSelectSubject.h"

class TestAudiometerUse : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        pinChartFonts();
        AppGlobals::deviceCategory = 'A';
        AppGlobals::language = QStringLiteral("zh");
    }

    void templatesAndSwitchAreLoaded()
    {
        TestStation station;
        QVERIFY(execSql(QStringLiteral("sqlite3"),
                        QStringLiteral("insert into TDiagnosticTmpl (TestDevCategroy,SubType,Seq,"
                                       "TmplTitle,TmplContant) values ('A',1,0,'噪声聋','内容'),"
                                       "('A',0,1,'二','2'),('A',0,0,'一','1'),"
                                       "('C',0,0,'OAE','x')")));
        {
            SettingsFile ini(AppGlobals::configDir + QStringLiteral("audiometer.ini"));
            ini.setValue(QStringLiteral("Test/ONIDEnable"), 1);
        }
        NMainDialog window;
        QCOMPARE(AppGlobals::pureToneTmplTitles, QStringList({"一", "二"}));
        QCOMPARE(AppGlobals::onidTmplTitles, QStringList({"噪声聋"}));
        QCOMPARE(AppGlobals::tmplContents.value(intPairKey(0, 1)), QStringLiteral("2"));
        QVERIFY(AppGlobals::onidEnabled);
    }

    // The main window's services that the test pages reach through
    // ReportOutputs: a renamed or re-typed service must fail here.
    void mainWindowServicesTheTestPagesCallExist_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::newRow("upload") << "addUploadTask(SubjectInfo,TestInfo)";
        QTest::newRow("print") << "addPrintTask(SubjectInfo,TestInfo)";
        QTest::newRow("save") << "saveReportFile(SubjectInfo,TestInfo,QString,QString*)";
        QTest::newRow("file name") << "reportFileName(SubjectInfo,TestInfo)";
        QTest::newRow("channel") << "hasUploadChannel(char,int)";
    }
    void mainWindowServicesTheTestPagesCallExist()
    {
        QFETCH(QString, signature);
        QVERIFY(NMainDialog::staticMetaObject.indexOfMethod(
                    QMetaObject::normalizedSignature(signature.toLatin1().constData())) >= 0);
    }

    void chooserAndTestPageAreWired()
    {
        TestStation station;
        NMainDialog window;
        window.resize(1400, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *useDevice = qobject_cast<NUseDevice *>(window.page(NMainDialog::TestPage));
        QVERIFY(useDevice);
        auto *select = useDevice->findChild<NSelectSubject *>();
        auto *testPage = useDevice->findChild<NAudiometerTest *>();
        QVERIFY(select && testPage);
        QVERIFY(!select->isHidden());
        QVERIFY(testPage->isHidden());

        SubjectInfo subject;
        subject.subjectId = QStringLiteral("0123456789abcdef0123456789abcdef");
        subject.birthday = QStringLiteral("19800101");
        emit select->signal_startNewTest(subject);
        QVERIFY(!testPage->isHidden());
        QVERIFY(testPage->isLive());

        auto *deviceMsg = qobject_cast<NDeviceMsg *>(window.page(NMainDialog::DevicePage));
        QVERIFY(deviceMsg);
        window.setDeviceConnectState(true, true, QStringLiteral("ZR774"));
        emit deviceMsg->serialPort()->signal_audiometerReturnInfo(
            audiometerStatus(0, 0, true, 1000, 30));
        emit deviceMsg->serialPort()->signal_audiometerReturnInfo(
            audiometerStatus(1, 0, true, 1000, 30));
        auto *chart = testPage->pureTonePage()->findChild<NPureToneTestChart *>(
            QStringLiteral("framePureToneChart"));
        QCOMPARE(chart->value(true, 0, 4), 30);

        QString subjectId;
        QString testNumber;
        QVERIFY(window.currentAudiometerTest(subjectId, testNumber));
        QCOMPARE(subjectId, subject.subjectId);
        QVERIFY(testNumber.isEmpty());

        window.backToSelectSubject();
        QVERIFY(testPage->isHidden());
        QVERIFY(!select->isHidden());
        QVERIFY(!testPage->isLive());
    }
};

QTEST_MAIN(TestAudiometerUse)
#include "tst_audiometeruse.moc"
