// A report exported from the real station's test page to a path it cannot
// write: the operator is told which file was not written and why, in the
// words of the writer.

#include "StationDatabase.h"
#include "TonvelaRunner.h"
#include "common/WholeFile.h"

#include <QtTest>

#include <cerrno>
#include <cstring>

class TestReportExport : public QObject {
    Q_OBJECT

private slots:
    void unwrittenReportNamesTheFileAndTheReason_data();
    void unwrittenReportNamesTheFileAndTheReason();
};

void TestReportExport::unwrittenReportNamesTheFileAndTheReason_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("link at the path") << "link";
    QTest::newRow("missing folder") << "folder";
}

void TestReportExport::unwrittenReportNamesTheFileAndTheReason()
{
    QFETCH(QString, planted);
    TonvelaRunner runner;
    runner.writeSystemIni(QStringLiteral("Categroy/LastCategroy"), QStringLiteral("A"));
    QCOMPARE(runner.run(), 0);
    QVERIFY(StationDatabase(runner).storeDoctorSubjectAndTest());

    const QDir home(runner.home());
    QString path;
    QString told;
    if (planted == QLatin1String("link")) {
        // A dangling link: writing through it would make a file elsewhere.
        path = home.filePath(QStringLiteral("report.pdf"));
        QVERIFY(QFile::link(home.filePath(QStringLiteral("elsewhere.pdf")), path));
        told = WholeFile::linkRefusal(path);
    } else {
        path = home.filePath(QStringLiteral("gone/report.pdf"));
        told = QStringLiteral("文件未能写入：%1（%2）")
                   .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(ENOENT)));
    }
    runner.newOutput();
    runner.setEnv(QStringLiteral("TONVELA_PROBE_USER"), QStringLiteral("doc1"));
    runner.setEnv(QStringLiteral("TONVELA_PROBE_PASSWORD"), QStringLiteral("pw1"));
    runner.setEnv(QStringLiteral("TONVELA_PROBE_RECORD"), QStringLiteral("1"));
    runner.setEnv(QStringLiteral("TONVELA_PROBE_EXPORT"), path);
    QCOMPARE(runner.run(), 0);
    // The message box breaks a long path over lines: compared without the
    // breaks.
    QString messages = runner.readOutput(QStringLiteral("messages.txt"));
    QString expected = QStringLiteral("导出报告\t") + told;
    const QRegularExpression blanks(QStringLiteral("\\s"));
    QVERIFY2(messages.remove(blanks) == expected.remove(blanks), qPrintable(messages));
    QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("elsewhere.pdf"))));
    runner.keepOutput(QDir(runner.output()).entryList({QStringLiteral("message_*.png")}).value(0),
                      QStringLiteral("shell_export_refused_%1.png").arg(planted));
}

QTEST_GUILESS_MAIN(TestReportExport)
#include "tst_reportexport.moc"
