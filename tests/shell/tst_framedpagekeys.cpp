// Pages framed in an NDialog over the main window, opened with a mouse click
// on a button that takes the keyboard focus: Return where the page put the
// keys presses the page's OK button and no other. The report layout editors
// save with it and close their frame.

#include "device/NAddDevicePage.h"
#include "nControls/NControlsTestSupport.h"
#include "nControls/NDialog.h"
#include "reportcfg/NAudiometerReportInfoEdit.h"
#include "reportcfg/NEditDiagnosticTmpl.h"
#include "reportcfg/NOAEReportInfoEdit.h"
#include "reportcfg/NONIDReportInfoEdit.h"
#include "reportcfg/NReportHeadEdit.h"
#include "reportcfg/NReportONIDChartCfg.h"
#include "reportcfg/NReportPureToneChartCfg.h"
#include "reportcfg/NReportSubjectEdit.h"
#include "settings/NCfgImportExport.h"
#include "settings/NNetworkCfg.h"
#include "subjects/NSubjectMsgDispSelect.h"
#include "users/TestStation.h"

#include <QPushButton>
#include <QtTest>

// Runs every listed page through two checks: one Return key must click exactly the expected
// button, and Tab and Backtab must wrap between the first and last control. One data table feeds
// both tests; makePage turns a row's page number into a widget, which is framed in an NDialog
// opened from the main window's button. Since exec() blocks, the key presses and checks sit in a
// callback registered before it, and that callback also ends the dialog. Flags set inside the
// callback are verified afterwards, so a run whose callback stopped early or never ran cannot
// pass.
class TestFramedPageKeys : public QObject {
    Q_OBJECT

private slots:
    void returnPressesThePagesOk_data();
    void returnPressesThePagesOk();
    void tabGoesRound_data() { returnPressesThePagesOk_data(); }
    void tabGoesRound();
};

namespace {

// Travels through the data table as a plain int and is cast back for makePage. A new page needs a
// value here, a case in makePage and a row in the data function.
enum Page {
    Hl7Endpoint,
    SubjectSource,
    AddDevice,
    DiagnosisTemplate,
    Import,
    Export,
    Columns,
    ReportHead,
    ReportSubject,
    ReportPureToneChart,
    ReportOnidChart,
    ReportAudiometerInfo,
    ReportOnidInfo,
    ReportOaeInfo
};

// The controls Tab visits in the frame, in the order of its focus chain.
QList<QWidget *> tabStops(QWidget *frame)
{
    // Call this only while the frame is shown: isVisible() is false for children of a hidden
    // window, and the list would come back empty.
    QList<QWidget *> stops;
    // The focus chain is a ring through the whole window, so the walk ends when it meets the frame
    // again. A control with a focus proxy is skipped because the focus goes to its proxy. The mask
    // keeps StrongFocus (0xB & 0x1 = 0x1) and drops ClickFocus (0x2 & 0x1 = 0).
    for (QWidget *w = frame->nextInFocusChain(); w != frame; w = w->nextInFocusChain())
        if (frame->isAncestorOf(w) && w->isVisible() && w->isEnabled() && !w->focusProxy() &&
            (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            stops << w;
    return stops;
}

// Two classes serve two pages each: NNetworkCfg is set apart by which setter is called,
// NCfgImportExport by its first argument.
QWidget *makePage(Page kind, QWidget *frame)
{
    switch (kind) {
    case Hl7Endpoint: {
        auto *page = new NNetworkCfg(frame);
        page->setHL7Cfg(QStringLiteral("127.0.0.1"), QStringLiteral("6000"),
                        QStringLiteral("HIS"), false);
        return page;
    }
    case SubjectSource: {
        auto *page = new NNetworkCfg(frame);
        page->setSubjectCfg(false, false, QString(), QStringList());
        return page;
    }
    case AddDevice: {
        auto *page = new NAddDevicePage(frame);
        page->setFoundDevice(QStringLiteral("AB4C1234"), QStringLiteral("ttyUSB0"));
        return page;
    }
    case DiagnosisTemplate: {
        auto *page = new NEditDiagnosticTmpl(frame);
        page->setTemplate(true, QString(), QString(), QString());
        return page;
    }
    case Import:
        return new NCfgImportExport(true, frame);
    case Export:
        return new NCfgImportExport(false, frame);
    case Columns:
        return new NSubjectMsgDispSelect(QStringLiteral("101"), frame);
    case ReportHead:
        return new NReportHeadEdit(0, frame);
    case ReportSubject:
        return new NReportSubjectEdit(0, frame);
    case ReportPureToneChart:
        return new NReportPureToneChartCfg(frame);
    case ReportOnidChart:
        return new NReportONIDChartCfg(frame);
    case ReportAudiometerInfo:
        return new NAudiometerReportInfoEdit(frame);
    case ReportOnidInfo:
        return new NONIDReportInfoEdit(frame);
    case ReportOaeInfo:
        return new NOAEReportInfoEdit(frame);
    }
    // Reached only by a value outside the enum, as every enumerator returns above.
    return nullptr;
}

} // namespace

void TestFramedPageKeys::returnPressesThePagesOk_data()
{
    // The ok column holds the object name of the button Return must click; closes says whether
    // that click must also end the dialog as accepted. tabGoesRound reads only the page column.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<bool>("closes");
    QTest::newRow("HL7 endpoint") << int(Hl7Endpoint) << "btnIpCfgSave" << false;
    QTest::newRow("subject source") << int(SubjectSource) << "btnSubjectCfgSave" << false;
    QTest::newRow("add device") << int(AddDevice) << "btnAdd" << false;
    QTest::newRow("diagnosis template") << int(DiagnosisTemplate) << "btnSave" << false;
    QTest::newRow("settings import") << int(Import) << "btnImport" << false;
    QTest::newRow("settings export") << int(Export) << "btnExportSaveAs" << false;
    QTest::newRow("subject list columns") << int(Columns) << "btnOk" << false;
    QTest::newRow("report head") << int(ReportHead) << "btnSave" << true;
    QTest::newRow("report subject block") << int(ReportSubject) << "btnSave" << true;
    QTest::newRow("pure-tone chart") << int(ReportPureToneChart) << "btnSave" << true;
    QTest::newRow("noise-deafness chart") << int(ReportOnidChart) << "btnSave" << true;
    QTest::newRow("audiometer information") << int(ReportAudiometerInfo) << "btnSave" << true;
    QTest::newRow("noise-deafness information") << int(ReportOnidInfo) << "btnSave" << true;
    QTest::newRow("OAE information") << int(ReportOaeInfo) << "btnSave" << true;
}

void TestFramedPageKeys::returnPressesThePagesOk()
{
    QFETCH(int, page);
    QFETCH(QString, ok);
    QFETCH(bool, closes);
    TestStation station;
    AppGlobals::deviceCategory = 'A';
    StandInMainDialog window;
    QVERIFY(window.showActive());
    QStringList pressed;
    bool keysSent = false;
    // Neither Accepted (1) nor Rejected (0), so a dialog that never ran cannot be taken for an
    // accepted one.
    int result = -1;
    // A failed QVERIFY in a lambda leaves only that lambda, so the test body still goes on to the
    // checks after this call.
    window.openWithMouse([&] {
        QVERIFY(window.opener->hasFocus());
        NDialog frame;
        QWidget *content = makePage(Page(page), &frame);
        // The print page frames the head and information editors full height.
        const bool fullHeight = page == ReportHead || page == ReportAudiometerInfo ||
                                page == ReportOnidInfo || page == ReportOaeInfo;
        frame.setContent(content, QStringLiteral("测试"), false, fullHeight);
        // Only buttons that exist inside the page by now are recorded; a button of the frame
        // outside the content would not show up in pressed.
        for (QPushButton *button : content->findChildren<QPushButton *>())
            connect(button, &QPushButton::clicked, this,
                    [&pressed, button] { pressed << button->objectName(); });
        whenRunning([&] {
            // Ends exec() on every way out of the callback, a failed check included; otherwise the
            // test would hang in the dialog. The visibility test matters too: rejecting a frame
            // that the page has already accepted would overwrite its result.
            const auto end = qScopeGuard([&] {
                if (frame.isVisible())
                    frame.reject();
            });
            const auto keysInPage = [content] {
                QWidget *focused = QApplication::focusWidget();
                return focused && content->isAncestorOf(focused);
            };
            // Waits up to 30 seconds for the focus to enter the page. The key goes to whichever
            // control the page chose, so nothing here sets the focus itself.
            QVERIFY(QTest::qWaitFor(keysInPage, 30000));
            QWidget *focused = QApplication::focusWidget();
            keysSent = true;
            QTest::keyClick(focused, Qt::Key_Return);
        });
        result = frame.exec();
    });
    QVERIFY(keysSent);
    // Compares the whole list, so no click, a second click on the same button or a click on
    // another one all fail.
    QCOMPARE(pressed, QStringList{ok});
    // Pages that may stay open are ended by the scope guard's reject(), so their result says
    // nothing.
    if (closes)
        QCOMPARE(result, int(QDialog::Accepted));
}

// Tab from the page's last control reaches its first, Backtab from the
// first its last: the keys go round the page and never stick at its ends.
void TestFramedPageKeys::tabGoesRound()
{
    QFETCH(int, page);
    TestStation station;
    AppGlobals::deviceCategory = 'A';
    StandInMainDialog window;
    QVERIFY(window.showActive());
    bool checked = false;
    window.openWithMouse([&] {
        NDialog frame;
        QWidget *content = makePage(Page(page), &frame);
        frame.setContent(content, QStringLiteral("测试"));
        whenRunning([&] {
            const auto end = qScopeGuard([&] {
                if (frame.isVisible())
                    frame.reject();
            });
            const QList<QWidget *> stops = tabStops(&frame);
            // With a single stop, first and last would be the same control and the wrap would
            // prove nothing.
            QVERIFY(stops.size() >= 2);
            // Comparing class and object names instead of pointers makes a failure say which
            // control had the focus, or "none".
            const auto name = [](QWidget *w) {
                return w ? QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
                               w->objectName()
                         : QStringLiteral("none");
            };
            stops.last()->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(stops.last(), Qt::Key_Tab);
            QCOMPARE(name(QApplication::focusWidget()), name(stops.first()));
            QTest::keyClick(stops.first(), Qt::Key_Backtab);
            QCOMPARE(name(QApplication::focusWidget()), name(stops.last()));
            // Reached only if both directions wrapped, since a failed QCOMPARE returns from the
            // callback before this.
            checked = true;
        });
        frame.exec();
    });
    QVERIFY(checked);
}

QTEST_MAIN(TestFramedPageKeys)
#include "tst_framedpagekeys.moc"
