/*
 * Checks one row of the subject list as an operator meets it: its texts, columns, buttons, signals
 * and hover mark. Each test builds its own row from a sample record, reaches the child widgets by
 * object name and compares their state, so those names are part of what is tested. The tests share
 * the global device category, which is put back to 'A' before each run and, where a test needs
 * another value, changed before the row is built. Some tests show the row because layout or mouse
 * input matters; others read state that is already set on a hidden row.
 */
#include "nControls/NItemSubjectInfo.h"

#include "common/AppGlobals.h"
#include "common/TextLayout.h"
#include "discovery/DialogDriver.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtTest>

namespace {

// Returned by value, so a test can change its own copy. Several tests compare with these values as
// literals, such as "20261214001", "王小明" (last name followed by name) and the count of 4, so a
// change here has to be made there too.
SubjectInfo someone()
{
    SubjectInfo s;
    s.subjectId = "0123456789abcdef0123456789abcdef";
    s.subjectNum = "20261214001";
    s.lastName = "王";
    s.name = "小明";
    s.phone = "13800138000";
    s.identity = "110101199001011234";
    s.allergy = "青霉素";
    s.testCount = 4;
    s.lastTestDT = "2026-12-14 09:12:30";
    return s;
}

// What the operator can read: the label, or its tip where it is shortened.
// The tool tip as it shows: the whole value, written as typed.
QString tipText(QLabel *label)
{
    // Only a tip that Qt would take for rich text is parsed back to plain text. A plain tip is
    // returned untouched, since HTML parsing would fold its runs of spaces.
    const QString tip = label->toolTip();
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

// Lets a test compare a value without knowing whether it fits its column, which depends on the
// font. An empty tip means the label already holds the whole value.
QString fullText(QLabel *label)
{
    return label->toolTip().isEmpty() ? label->text() : tipText(label);
}

// Searches all levels below the row and needs both the name and the type to match. It gives null
// otherwise, and callers use the result unchecked, so renaming a child or changing its class
// crashes the test instead of failing a comparison.
template <class T> T *part(NItemSubjectInfo &row, const char *name)
{
    return row.findChild<T *>(QString::fromLatin1(name));
}

} // namespace

class TestItemSubjectInfo : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again for each data row, so a category of
    // 'C' or '0' set by one test doesn't reach the next.
    void init() { AppGlobals::deviceCategory = 'A'; }

    // Qt Test runs the function with the _data suffix first and then calls the test of the same
    // name once for each row.
    void modeDecidesTheButtons_data()
    {
        QTest::addColumn<bool>("chooser");
        QTest::addColumn<char>("category");
        QTest::addColumn<QString>("startText");
        QTest::newRow("list") << false << 'A' << QString::fromUtf8("开始测试");
        QTest::newRow("chooser, audiometer") << true << 'A' << QString::fromUtf8("开始测试");
        QTest::newRow("chooser, OAE") << true << 'C' << QString::fromUtf8("匹配");
        QTest::newRow("chooser, no device") << true << '0' << QString();
    }
    void modeDecidesTheButtons()
    {
        QFETCH(bool, chooser);
        QFETCH(char, category);
        QFETCH(QString, startText);
        // Set before the row is built, because the button text is compared right after
        // construction with no call in between that could refresh it.
        AppGlobals::deviceCategory = category;
        NItemSubjectInfo row(chooser, someone());
        // isHidden() reads the widget's own hidden state, so it works on a row that was never
        // shown; isVisible() would be false for every child here.
        QCOMPARE(part<QCheckBox>(row, "checkBox")->isHidden(), chooser);
        QCOMPARE(part<QPushButton>(row, "btnDetail")->isHidden(), chooser);
        QCOMPARE(part<QPushButton>(row, "btnStartTest")->isHidden(), !chooser);
        QCOMPARE(part<QPushButton>(row, "btnStartTest")->text(), startText);
        QCOMPARE(row.height(), 50);
    }

    void rowShowsTheRecord()
    {
        NItemSubjectInfo row(false, someone());
        row.resize(1280, 50);
        QCOMPARE(part<QLabel>(row, "labelNumber")->text(), QString("20261214001"));
        QCOMPARE(part<QLabel>(row, "labelName")->text(), QString::fromUtf8("王小明"));
        QCOMPARE(part<QLabel>(row, "labelTestTimes")->text(), QString("4"));
        QCOMPARE(fullText(part<QLabel>(row, "labelLastTestDate")), QString("2026-12-14 09:12:30"));
        // A second record given to the same row must replace both the label text and the record
        // that subjectInfo() returns.
        SubjectInfo other = someone();
        other.testCount = 5;
        row.setSubjectInfo(other);
        QCOMPARE(part<QLabel>(row, "labelTestTimes")->text(), QString("5"));
        QCOMPARE(row.subjectInfo().testCount, 5);
    }

    void columnFlagsShowAndHide_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("identity");
        QTest::addColumn<bool>("allergy");
        // The row starts with every column shown; "1" leaves the other two.
        QTest::newRow("101") << "101" << true << false << true;
        // Flags are read by position: phone, identity, allergy. "101" therefore hides identity
        // alone, and in "0001111" the characters after the third have no effect on these columns.
        QTest::newRow("1") << "1" << true << true << true;
        QTest::newRow("000 and more") << "0001111" << false << false << false;
    }
    void columnFlagsShowAndHide()
    {
        QFETCH(QString, flags);
        QFETCH(bool, phone);
        QFETCH(bool, identity);
        QFETCH(bool, allergy);
        NItemSubjectInfo row(false, someone());
        row.setColumnFlags(flags);
        QCOMPARE(!part<QFrame>(row, "framePhone")->isHidden(), phone);
        QCOMPARE(!part<QFrame>(row, "frameIdentity")->isHidden(), identity);
        QCOMPARE(!part<QFrame>(row, "frameAllergy")->isHidden(), allergy);
    }

    void longPhoneIsShortenedWithTheFullTextInItsTip()
    {
        SubjectInfo s = someone();
        s.phone = "0086-10-1234567890-1234567890-1234567890";
        NItemSubjectInfo row(false, s);
        row.resize(1280, 50);
        row.show();
        QLabel *phone = part<QLabel>(row, "labelPhone");
        QVERIFY(phone->text() != s.phone);
        QCOMPARE(tipText(phone), s.phone);
        // Widening the column must bring back the whole number and clear the tip. The new layout
        // arrives through the event loop, so the comparison is retried for up to 30 seconds.
        phone->setMinimumWidth(600);
        row.resize(2200, 50);
        QTRY_COMPARE_WITH_TIMEOUT(phone->text(), s.phone, 30000);
        QCOMPARE(phone->toolTip(), QString());
    }

    // Fields of 300,000 characters from an import: every column and tool tip
    // shows the field's start, and the columns are fitted to that start.
    void longFieldsShowTheirStart()
    {
        SubjectInfo s = someone();
        // Markup at the start shows whether a field is displayed as typed. With 12 characters here
        // and 9 in each of the 30,000 repeats, a field has 270,012 characters.
        const QString start = QStringLiteral("<i>Start</i>");
        s.subjectNum = s.name = s.phone = s.identity = s.allergy =
            start + QStringLiteral("Hearing王 ").repeated(30000);
        NItemSubjectInfo row(false, s);
        row.resize(1280, 50);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // An upper bound for the fitted width: ShownChars wide characters plus one more for the
        // ellipsis, measured in the name label's own font.
        const int widest = QFontMetrics(part<QLabel>(row, "labelName")->font())
                               .horizontalAdvance(QString(ShownChars + 1, QChar(0x738B)));
        QVERIFY2(row.nameTextWidth() < widest, qPrintable(QString::number(row.nameTextWidth())));
        QVERIFY(row.numberTextWidth() < widest);
        row.setColumnWidths(200, 300);
        for (const char *field :
             {"labelNumber", "labelName", "labelPhone", "labelIDentity", "labelAllergy"}) {
            QLabel *label = part<QLabel>(row, field);
            QVERIFY2(label->text().size() <= ShownChars + 1, field);
            // Plain text format keeps the label from reading <i> as markup.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            const QString tip = tipText(label);
            // The name column puts the last name first, so its tip starts with "王<i>Start</i>";
            // the other fields start with the markup itself.
            QVERIFY2(tip.startsWith(start) || tip.startsWith(QStringLiteral("王") + start),
                     qPrintable(tip.left(40)));
            QVERIFY2(tip.size() <= ShownChars + 1, field);
            QVERIFY(tip.endsWith(QChar(0x2026)));
        }
    }

    void signalsOfTheOperator()
    {
        NItemSubjectInfo row(false, someone());
        QSignalSpy record(&row, &NItemSubjectInfo::signal_subjectRecordDisp);
        QSignalSpy clicked(&row, &NItemSubjectInfo::signal_itemClicked);
        row.resize(1280, 50);
        row.show();
        QTest::mouseClick(part<QPushButton>(row, "btnDetail"), Qt::LeftButton);
        QCOMPARE(record.count(), 1);
        QCOMPARE(record.at(0).at(0).value<SubjectInfo>().subjectNum, QString("20261214001"));
        QTest::mouseClick(part<QCheckBox>(row, "checkBox"), Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QVERIFY(row.isChecked());
        // Setting the box from code must not emit the click signal, so the count stays at 1 from
        // the mouse click before.
        row.setChecked(false);
        QCOMPARE(clicked.count(), 1);
    }

    void startWithoutDeviceDoesNothing()
    {
        AppGlobals::deviceCategory = '0';
        // Built as a chooser so that the start button is not hidden and the missing device is what
        // stops the signal.
        NItemSubjectInfo row(true, someone());
        QSignalSpy start(&row, &NItemSubjectInfo::signal_itemStartTest);
        row.show();
        QTest::mouseClick(part<QPushButton>(row, "btnStartTest"), Qt::LeftButton);
        QCOMPARE(start.count(), 0);
    }

    void startAsksForConfirmation_data()
    {
        QTest::addColumn<char>("category");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("audiometer, confirmed") << 'A' << true;
        QTest::newRow("audiometer, cancelled") << 'A' << false;
        QTest::newRow("OAE, confirmed") << 'C' << true;
    }
    void startAsksForConfirmation()
    {
        QFETCH(char, category);
        QFETCH(bool, confirm);
        AppGlobals::deviceCategory = category;
        AppGlobals::deviceSN = "A123456789";
        NItemSubjectInfo row(true, someone());
        row.setTestDeviceSN("C987654321");
        QSignalSpy start(&row, &NItemSubjectInfo::signal_itemStartTest);
        row.show();
        QString title;
        // Registered before the click, because the dialog opens and is answered while mouseClick()
        // is still running; the signal count is read as soon as it returns.
        whenDialogShows([&](QDialog *dialog) {
            QVERIFY(dialog->findChild<QWidget *>("NEditSubjectPage"));
            confirm ? dialog->accept() : dialog->reject();
        });
        QTest::mouseClick(part<QPushButton>(row, "btnStartTest"), Qt::LeftButton);
        QCOMPARE(start.count(), confirm ? 1 : 0);
        if (confirm)
            QCOMPARE(start.at(0).at(0).value<SubjectInfo>().subjectId, someone().subjectId);
    }

    void hoverMarksTheRow()
    {
        NItemSubjectInfo row(false, someone());
        QFrame *summary = part<QFrame>(row, "frameSummary");
        QCOMPARE(summary->property("Item").toString(), QString("normal"));
        // Sending the events directly avoids any need for a real pointer or a shown window, and
        // sendEvent() has delivered them by the time the property is read.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&row, &enter);
        QCOMPARE(summary->property("Item").toString(), QString("selected"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&row, &leave);
        QCOMPARE(summary->property("Item").toString(), QString("normal"));
    }

    void widthsFollowThePage()
    {
        NItemSubjectInfo row(false, someone());
        row.setColumnWidths(120, 80);
        QCOMPARE(part<QLabel>(row, "labelNumber")->width() > 0, true);
        // The number column takes its width as a minimum and the name column as a maximum: 120 and
        // 80 here.
        QCOMPARE(part<QLabel>(row, "labelNumber")->minimumWidth(), 120);
        QCOMPARE(part<QLabel>(row, "labelName")->maximumWidth(), 80);
        // The eleven digits of the number are expected to measure wider than the three characters
        // of the name.
        QVERIFY(row.numberTextWidth() > row.nameTextWidth());
    }
};

// Supplies main() with an application object and runs the private slots. The .moc include below is
// needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestItemSubjectInfo)
#include "tst_itemsubjectinfo.moc"
