// The subject's number and name in the side bar of a test page: read whole,
// smaller or on two lines, never clipped mid-character, in both languages at
// the common 1366 x 768 screen.

#include "ReportStation.h"

#include "oae/NOAETest.h"
#include "oae/NOAEViewChart.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QtTest>

class TestSubjectSidebar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QFile sheet(QStringLiteral(":/stylesheet.qss"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    }

    void numberAndNameAreShownWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("given");
        QTest::newRow("zh long") << "zh" << "S003-长ID-0123456789-0123456789" << "欧阳"
                                 << "长长长长长长长长长长长长长长名字";
        QTest::newRow("en long") << "en" << "S003-长ID-0123456789-0123456789" << "Wolfeschlegel"
                                 << "Maximilian-Alexander";
        QTest::newRow("zh short") << "zh" << "S003" << "王" << "芳";
    }

    void numberAndNameAreShownWhole()
    {
        QFETCH(QString, language);
        QFETCH(QString, number);
        QFETCH(QString, family);
        QFETCH(QString, given);
        ReportStation station(language);
        SubjectInfo subject = sampleSubject();
        subject.subjectNum = number;
        subject.lastName = family;
        subject.name = given;
        TestInfo test;
        test.testNumber = QStringLiteral("N0001");
        test.testDateTime = QStringLiteral("2020-01-03 14:05");
        test.testDevCategroy = 'C';
        test.testData = NOAEViewChart::sampleRecordText();

        NOAETest page;
        page.resize(1366, 700);
        page.setTestData(subject, test);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QApplication::processEvents();

        const struct {
            const char *label;
            QString text;
        } fields[] = {{"labelNumber", number}, {"labelName", subject.fullName()}};
        for (const auto &field : fields) {
            auto *label = page.findChild<QLabel *>(QLatin1String(field.label));
            const QStringList lines = label->text().split(QLatin1Char('\n'));
            QCOMPARE(lines.join(QString()), field.text);
            QVERIFY(lines.size() <= 2);
            const QFontMetrics metrics(label->font());
            for (const QString &line : lines)
                QVERIFY2(metrics.horizontalAdvance(line) <= label->contentsRect().width(),
                         qPrintable(QStringLiteral("%1: %2 > %3")
                                        .arg(line)
                                        .arg(metrics.horizontalAdvance(line))
                                        .arg(label->contentsRect().width())));
            QVERIFY(label->height() >= metrics.height() * lines.size());
        }
        page.grab().save(QDir(testOutputDir()).filePath(
            QStringLiteral("sidebar-oae-%1.png")
                .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'))));
    }
};

QTEST_MAIN(TestSubjectSidebar)
#include "tst_subjectsidebar.moc"
