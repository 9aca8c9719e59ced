// A head text the report cannot hold whole: in head mode 5 the default
// texts fill the room a pure-tone report leaves its head, and a line typed
// after them is stored and shown in the editor's box, but the report draws
// only the lines that fit. The Save that stores such a text tells the
// operator, in the words of a paste the box cuts, how many characters a
// report beside a one-line diagnosis keeps, and that a longer diagnosis can
// keep fewer; a text that fits is saved without a word. Nothing else of the
// cut changes: the text is stored whole, the stored height is the report's,
// and the report draws what it drew before.

#include "RenewedHeadKeys.h"
#include "ReportCfgTestSupport.h"
#include "StationStyleSheet.h"
#include "reports/ReportStation.h"

#include "common/SettingsFile.h"
#include "nControls/NDialog.h"
#include "reportcfg/NReportHeadEdit.h"
#include "reports/NReport.h"
#include "reports/NReportHead.h"
#include "reports/NReportInfoBase.h"

#include <QRegularExpression>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString CutWords = QStringLiteral("表头文字过长");

// The text box of a report's head as the report draws it.
QImage headTextDrawn(NReport &page)
{
    const QImage drawn = page.grab(page.headGeometry()).toImage();
    return drawn.copy(page.head()->textEdit()->geometry());
}

QString storedText()
{
    const SettingsFile ini(categoryIniPath('A'));
    return ini.value(QStringLiteral("Report_Head/Text")).toString();
}

int storedHeight()
{
    const SettingsFile ini(categoryIniPath('A'));
    return ini.value(QStringLiteral("Report_Head/HeadHeightToPrint")).toInt();
}

// What a Save tells of a head whose last lines a report beside a one-line
// diagnosis leaves off; the OAE report has no diagnosis.
QString cutNotice(const QString &language, int kept, bool diagnosed = true)
{
    if (language == QLatin1String("en"))
        return diagnosed
                   ? QStringLiteral("The header text is too long; only its first %1 characters "
                                    "are kept, and fewer where the diagnosis runs to more "
                                    "than one line")
                         .arg(kept)
                   : QStringLiteral("The header text is too long; only its first %1 characters "
                                    "were kept")
                         .arg(kept);
    return diagnosed
               ? QStringLiteral("表头文字过长，只保留了前%1个字；诊断超过一行时，保留的字可能更少")
                     .arg(kept)
               : QStringLiteral("表头文字过长，只保留了前%1个字").arg(kept);
}

// A notice as read from its dialog, which breaks a long line where it
// wraps.
QString withoutSpaces(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

TestInfo sampleTestOf(char category, int reportIndex)
{
    if (category == 'C')
        return sampleOaeTest();
    return reportIndex == 1 ? sampleOnidTest() : samplePureToneTest();
}

} // namespace

class TestHeadCutNotice : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ReportStation> station;

    // The head editor in the dialog the print page gives it, shown and
    // polished with the station's style sheet; every notice is read and
    // closed.
    struct OpenEditor : ShownHeadEditor {
        QTimer watcher;
        QStringList notices;
        explicit OpenEditor(int reportIndex = 0) : ShownHeadEditor(reportIndex)
        {
            box->setFocus();
            readNotices(watcher, notices);
        }
        // A line typed after the text's end, as a person types it: Return,
        // then each character as the input method gives it.
        void typeLine(const QString &line)
        {
            QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_Return);
            for (const QChar c : line)
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        void save()
        {
            click(editor, "btnSave");
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
    };

private slots:
    void initTestCase() { QVERIFY(applyStationStyleSheet()); }
    void init()
    {
        station = std::make_unique<ReportStation>();
        ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 5);
    }
    void cleanup() { station.reset(); }

    // The default texts fill the head's room; a line typed after them is
    // one line over. Each Save is followed by the report it makes: its head
    // height against the room, the lines it draws, the characters it keeps.
    void saveTellsWhatTheReportLeavesOff_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("typed"); // a line typed after the default texts
        QTest::addColumn<int>("lines"); // the lines the box shows
        QTest::addColumn<int>("linesDrawn"); // the lines the report draws
        QTest::addColumn<QString>("notice"); // what the Save tells of a cut, or nothing
        QTest::newRow("default texts: two lines, they fit") << "zh" << QString() << 2 << 2 << QString();
        QTest::newRow("a third line typed: one line over")
            << "zh" << QStringLiteral("检查科室") << 3 << 2 << cutNotice("zh", 11);
        QTest::newRow("English default texts: two lines, they fit") << "en" << QString() << 2 << 2 << QString();
        QTest::newRow("English, a third line typed: one line over")
            << "en" << QStringLiteral("Audiology") << 3 << 2 << cutNotice("en", 26);
    }
    void saveTellsWhatTheReportLeavesOff()
    {
        QFETCH(QString, language);
        QFETCH(QString, typed);
        QFETCH(int, lines);
        QFETCH(int, linesDrawn);
        QFETCH(QString, notice);
        station->setLanguage(language);
        ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 5);
        const int room = NReport::headRoom('A', 0);
        OpenEditor open;
        QVERIFY(previewSettles(open.editor));
        if (!typed.isEmpty())
            open.typeLine(typed);
        QVERIFY(previewSettles(open.editor));
        QCOMPARE(open.box->document()->blockCount(), lines);
        NReportHead *const head = open.editor->headPart();
        const int natural = head->naturalHeight();
        const QByteArray numbers = QStringLiteral("room %1, whole head %2, head %3")
                                       .arg(room)
                                       .arg(natural)
                                       .arg(head->headHeight())
                                       .toUtf8();
        QVERIFY2(room > 0, numbers.constData());
        // Two lines fit, three do not.
        QVERIFY2((natural <= room) == notice.isEmpty(), numbers.constData());
        open.save();
        QTRY_VERIFY(!open.notices.isEmpty());
        // The notice's lines, read as the operator reads them.
        const QString told = open.notices.join(QString());
        QVERIFY2(told.startsWith(language == QLatin1String("en") ? QStringLiteral("Save Successfully")
                                                                 : QStringLiteral("保存成功")),
                 qPrintable(told));
        if (notice.isEmpty())
            QVERIFY2(!told.contains(CutWords) && !told.contains(QStringLiteral("too long")), qPrintable(told));
        else
            QVERIFY2(withoutSpaces(told).contains(withoutSpaces(notice)), qPrintable(told));

        // Stored whole, with the height the report gives the head: opened
        // again, the box shows every line, the miniature the report's.
        const QString stored = storedText();
        if (!typed.isEmpty())
            QVERIFY(stored.contains(typed));
        NReportHeadEdit again(0);
        QVERIFY(!screenshot(&again, QStringLiteral("head_cut_notice_editor_%1").arg(lines), language)
                     .isEmpty());
        QCOMPARE(again.findChild<QTextEdit *>(QStringLiteral("textEdit"))->document()->blockCount(), lines);
        NReport page('A', false, 0, nullptr);
        page.setReportData(sampleSubject(), samplePureToneTest());
        const QImage text = headTextDrawn(page);
        page.grab(QRect(0, 0, NReport::PageWidth, page.headGeometry().bottom() + 1))
            .save(QDir(testOutputDir()).filePath(QStringLiteral("head_cut_notice_report_%1_%2.png").arg(lines).arg(language)));
        const int bands = inkBands(text);
        const QByteArray drawn = numbers + QStringLiteral(", report's head %1, stored %2, %3 bands of ink")
                                               .arg(page.headGeometry().height())
                                               .arg(storedHeight())
                                               .arg(bands)
                                               .toUtf8();
        QVERIFY2(page.headGeometry().height() <= room, drawn.constData());
        QVERIFY2(storedHeight() == page.headGeometry().height(), drawn.constData());
        QCOMPARE(page.head()->textCut(), !notice.isEmpty());
        QVERIFY2(bands == linesDrawn, drawn.constData());
        qInfo("%s", drawn.constData());
    }

    // Lines typed after the default texts, more than a report beside a
    // one-line diagnosis holds, in every report kind and a head mode with
    // pictures or without. The Save tells how many characters such a report
    // keeps and that a longer diagnosis can keep fewer (the OAE report has
    // no diagnosis: the words a paste's cut uses). A report beside a
    // one-line diagnosis then prints at least that many, in whole lines;
    // beside two or three lines or 80 characters its logo and picture are
    // drawn smaller and it prints as many; where a head has no pictures to
    // give way, a longer diagnosis keeps fewer.
    void reportPrintsWhatTheSaveTold_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<char>("category");
        QTest::addColumn<int>("reportIndex");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("kept"); // what the notice tells
        const QStringList one{QStringLiteral("检查科室")};
        const auto typedLines = [](int count) {
            QStringList lines;
            for (int i = 1; i <= count; ++i)
                lines << QStringLiteral("第%1行附注").arg(i);
            return lines;
        };
        QTest::newRow("pure tone, mode 5, a line typed") << "zh" << 'A' << 0 << 5 << one << 11;
        QTest::newRow("pure tone, mode 5, English")
            << "en" << 'A' << 0 << 5 << QStringList{QStringLiteral("Audiology")} << 26;
        QTest::newRow("pure tone, mode 3, three lines typed")
            << "zh" << 'A' << 0 << 3 << typedLines(3) << 11;
        QTest::newRow("pure tone, mode 6, three lines typed")
            << "zh" << 'A' << 0 << 6 << typedLines(3) << 11;
        QTest::newRow("pure tone, mode 2, six lines typed: no pictures")
            << "zh" << 'A' << 0 << 2 << typedLines(6) << 31;
        QTest::newRow("noise deafness, mode 5, six lines typed")
            << "zh" << 'A' << 1 << 5 << typedLines(6) << 35;
        QTest::newRow("otoacoustic emission, mode 5, three lines typed")
            << "zh" << 'C' << 0 << 5 << typedLines(3) << 17;
    }
    void reportPrintsWhatTheSaveTold()
    {
        QFETCH(QString, language);
        QFETCH(char, category);
        QFETCH(int, reportIndex);
        QFETCH(int, mode);
        QFETCH(QStringList, typed);
        QFETCH(int, kept);
        station->setLanguage(language);
        AppGlobals::deviceCategory = category;
        const QString group = reportIndex == 0 ? QStringLiteral("Report_Head")
                                               : QStringLiteral("Report_Head_%1").arg(reportIndex);
        ReportStation::setValue(category, group + QStringLiteral("/HeadMode"), mode);
        const bool diagnosed = category == 'A';
        QStringList lines; // the text's lines as the box shows them
        {
            OpenEditor open(reportIndex);
            QVERIFY(previewSettles(open.editor));
            for (const QString &line : typed)
                open.typeLine(line);
            QVERIFY(previewSettles(open.editor));
            lines = open.box->toPlainText().split(QLatin1Char('\n'));
            open.save();
            QTRY_VERIFY(!open.notices.isEmpty());
            const QString told = open.notices.join(QString());
            QVERIFY2(
                withoutSpaces(told).contains(withoutSpaces(cutNotice(language, kept, diagnosed))),
                qPrintable(told));
            if (!diagnosed)
                QVERIFY2(!told.contains(QStringLiteral("诊断")), qPrintable(told));
        }
        const QStringList lengths =
            diagnosed ? QStringList{QStringLiteral("1 line"), QStringLiteral("2 lines"),
                                    QStringLiteral("3 lines"), QStringLiteral("80 characters"),
                                    QStringLiteral("8 lines")}
                      : QStringList{QStringLiteral("none")};
        const NReportHead alone(category, reportIndex);
        int footBesideOneLine = 0, printedBesideOneLine = 0;
        for (const QString &length : lengths) {
            TestInfo test = sampleTestOf(category, reportIndex);
            if (diagnosed)
                test.diagnosis = sampleDiagnosis(length, language);
            NReport page(category, false, test.subType, nullptr);
            page.setReportData(sampleSubject(), test);
            const NReportHead *head = page.head();
            const int printed = head->keptTextChars();
            const bool smaller = head->pictureEdit()->height() < alone.pictureEdit()->height();
            const QImage text = headTextDrawn(page);
            // The lines the characters printed fill, whole.
            int linesPrinted = 0;
            for (int chars = 0; linesPrinted < lines.size() && chars < printed; ++linesPrinted)
                chars += lines.at(linesPrinted).size();
            const QByteArray numbers =
                QStringLiteral("diagnosis %1: told %2, printed %3 characters in %4 lines of ink, "
                               "head %5 of %6, picture %7 of %8, diagnosis cut %9")
                    .arg(length)
                    .arg(kept)
                    .arg(printed)
                    .arg(inkBands(text))
                    .arg(page.headGeometry().height())
                    .arg(alone.headHeight())
                    .arg(head->pictureEdit()->height())
                    .arg(alone.pictureEdit()->height())
                    .arg(page.infoBlock()->resultCut())
                    .toUtf8();
            qInfo("%s", numbers.constData());
            if (length == QLatin1String("1 line") || length == QLatin1String("none")) {
                footBesideOneLine = page.infoGeometry().height();
                printedBesideOneLine = printed;
                QVERIFY2(printed >= kept, numbers.constData());
                QVERIFY2(inkBands(text) == linesPrinted, numbers.constData());
                page.grab(QRect(0, 0, NReport::PageWidth, page.headGeometry().bottom() + 1))
                    .save(
                        QDir(testOutputDir())
                            .filePath(QStringLiteral("head_cut_notice_printed_%1_%2_mode%3_%4.png")
                                          .arg(QLatin1Char(category))
                                          .arg(reportIndex)
                                          .arg(mode)
                                          .arg(language)));
            } else if (mode != 2 && length != QLatin1String("8 lines")) {
                QVERIFY2(printed == printedBesideOneLine, numbers.constData());
                QVERIFY2(smaller == (page.infoGeometry().height() > footBesideOneLine),
                         numbers.constData());
                QVERIFY2(!page.infoBlock()->resultCut(), numbers.constData());
            }
        }
        if (mode == 2) {
            // No pictures to give way: beside eight lines the text keeps
            // fewer characters than the Save told.
            TestInfo test = sampleTestOf(category, reportIndex);
            test.diagnosis = sampleDiagnosis(QStringLiteral("8 lines"), language);
            NReport page(category, false, test.subType, nullptr);
            page.setReportData(sampleSubject(), test);
            QVERIFY(page.head()->keptTextChars() < kept);
        }
    }

    // A head stored cut and saved again untouched is still cut: the Save
    // tells it again, and stores the head byte for byte, so every report
    // draws its head as before.
    void untouchedSaveOfACutHeadTellsItAgain()
    {
        {
            OpenEditor open;
            QVERIFY(previewSettles(open.editor));
            open.typeLine(QStringLiteral("检查科室"));
            open.save();
        }
        const QByteArray before = fileBytes(categoryIniPath('A'));
        const auto reportHead = [] {
            NReport page('A', false, 0, nullptr);
            page.setReportData(sampleSubject(), samplePureToneTest());
            return page.grab(page.headGeometry()).toImage();
        };
        const QImage drawnBefore = reportHead();
        OpenEditor open;
        QVERIFY(previewSettles(open.editor));
        QVERIFY(open.editor->headPart()->textCut());
        open.save();
        QTRY_VERIFY(!open.notices.isEmpty());
        const QString told = open.notices.join(QString());
        QVERIFY2(told.contains(QStringLiteral("保存成功")) && told.contains(cutNotice("zh", 11)),
                 qPrintable(told));
        const QByteArray after = fileBytes(categoryIniPath('A'));
        QCOMPARE(RenewedHeadKeys::linesWithoutThem(after), RenewedHeadKeys::linesWithoutThem(before));
        QCOMPARE(RenewedHeadKeys::headValue(after, "HeadHeightToPrint"),
                 RenewedHeadKeys::headValue(before, "HeadHeightToPrint"));
        QVERIFY(reportHead() == drawnBefore);
    }
};

QTEST_MAIN(TestHeadCutNotice)
#include "tst_headcutnotice.moc"
