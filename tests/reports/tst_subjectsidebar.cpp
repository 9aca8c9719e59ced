// The subject's number, name and identity-card number in the side bar of the
// audiometer and OAE test pages: read whole, smaller or on two lines, never
// clipped mid-character, in both languages at the common 1366 x 768 screen.

#include "ReportStation.h"

#include "audiometry/NAudiometerTest.h"
#include "oae/NOAETest.h"
#include "oae/NOAEViewChart.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QtTest>

#include <memory>

// Builds a real page for each row, shows it at a fixed size and measures its labels, which it
// finds by object name. Renaming one of those labels in a page breaks this test.
class TestSubjectSidebar : public QObject {
    Q_OBJECT

private slots:
    // The style sheet sets what the labels look like, so it must be in place before any page is
    // built and measured. Qt Test runs this once, ahead of all rows.
    void initTestCase()
    {
        QFile sheet(QStringLiteral(":/stylesheet.qss"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    }

    // Two pages with three rows each make six runs. The row name also becomes part of the
    // picture's file name, so it has to stay unique.
    void numberAndNameAreShownWhole_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("given");
        for (const char *page : {"oae", "audiometer"}) {
            const QString tag = QString::fromLatin1(page) + QLatin1Char(' ');
            QTest::newRow(qPrintable(tag + "zh long"))
                << page << "zh" << "S003-长ID-0123456789-0123456789" << "欧阳"
                << "长长长长长长长长长长长长长长名字";
            QTest::newRow(qPrintable(tag + "en long"))
                << page << "en" << "S003-长ID-0123456789-0123456789" << "Wolfeschlegel"
                << "Maximilian-Alexander";
            QTest::newRow(qPrintable(tag + "zh short")) << page << "zh" << "S003" << "王" << "芳";
        }
    }

    void numberAndNameAreShownWhole()
    {
        QFETCH(QString, page);
        QFETCH(QString, language);
        QFETCH(QString, number);
        QFETCH(QString, family);
        QFETCH(QString, given);
        // Declared before the page, so that the language is set when the page is built and the
        // page is destroyed before the station.
        ReportStation station(language);
        SubjectInfo subject = sampleSubject();
        subject.subjectNum = number;
        subject.lastName = family;
        subject.name = given;
        std::unique_ptr<QWidget> shown;
        if (page == QLatin1String("oae")) {
            TestInfo test;
            test.testNumber = QStringLiteral("N0001");
            test.testDateTime = QStringLiteral("2020-01-03 14:05");
            test.testDevCategroy = 'C';
            test.testData = NOAEViewChart::sampleRecordText();
            auto *oae = new NOAETest;
            oae->setTestData(subject, test);
            shown.reset(oae);
        } else {
            TestInfo test = samplePureToneTest();
            test.subjectId = subject.subjectId;
            auto *audiometer = new NAudiometerTest;
            audiometer->viewTest(subject, test);
            shown.reset(audiometer);
        }
        // The width a 1366 x 768 screen leaves the page under the title bar.
        shown->resize(1366, 700);
        shown->show();
        // Sizes and fonts are final only after the window has been laid out and pending events
        // have been handled; measuring earlier could read old values.
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        QApplication::processEvents();

        const struct {
            const char *label;
            QString text;
        } fields[] = {{"labelNumber", number},
                      {"labelName", subject.fullName()},
                      {"labelIdentity", subject.identity}};
        for (const auto &field : fields) {
            // Only the identity label may be missing, and only on the audiometer page. Any other
            // missing label fails at the check below.
            auto *label = shown->findChild<QLabel *>(QLatin1String(field.label));
            // The audiometer's side bar has no identity row.
            if (!label && page == QLatin1String("audiometer")
                && field.label == QByteArrayLiteral("labelIdentity"))
                continue;
            QVERIFY2(label, field.label);
            QVERIFY(label->isVisible());
            // A page may break a text into lines but not drop or shorten anything: joined again
            // without the line breaks, the lines must equal the full text.
            const QStringList lines = label->text().split(QLatin1Char('\n'));
            QCOMPARE(lines.join(QString()), field.text);
            QVERIFY(lines.size() <= 2);
            // Uses the label's own font, since a long text may be shown smaller. Each line must
            // fit the inner width, and the label must be high enough for all lines: two lines of
            // 15 pixels need 30.
            const QFontMetrics metrics(label->font());
            for (const QString &line : lines)
                QVERIFY2(metrics.horizontalAdvance(line) <= label->contentsRect().width(),
                         qPrintable(QStringLiteral("%1: %2 > %3")
                                        .arg(line)
                                        .arg(metrics.horizontalAdvance(line))
                                        .arg(label->contentsRect().width())));
            QVERIFY(label->height() >= metrics.height() * lines.size());
        }
        // Blanks become hyphens, so the row "oae zh long" is saved as sidebar-oae-zh-long.png. A
        // picture that cannot be saved fails the test.
        const QString picture = QDir(testOutputDir()).filePath(
            QStringLiteral("sidebar-%1.png")
                .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
        QVERIFY2(shown->grab().save(picture), qPrintable(picture));
    }
};

QTEST_MAIN(TestSubjectSidebar)
#include "tst_subjectsidebar.moc"
