/*
 * Holds the pages of one device category as children filling the same frame, and joins them by
 * signal and slot names resolved at run time. The category, read once at construction, decides
 * which of the two setters takes its pages; until then the page pointers are null and the public
 * calls skip them. Device data comes down through this frame's own signals into page slots, and
 * page requests go up by signal-to-signal connections. State changes and settings reloads reach a
 * page as direct calls by method name.
 */
#include "device/NUseDevice.h"

#include "common/AppGlobals.h"
#include "device/DeviceMetaTypes.h"

#include <QResizeEvent>

namespace {

// Name-bound connections; each returns whether it was made.
bool link(QObject *sender, const char *signal, QObject *receiver, const char *method)
{
    // A name that does not match fails only at run time, where connect() gives a connection that
    // tests false. A null sender or receiver gives false before connect() is tried.
    return sender && receiver && QObject::connect(sender, signal, receiver, method);
}

bool call(QObject *page, const char *method, QGenericArgument a = QGenericArgument(),
          QGenericArgument b = QGenericArgument())
{
    // The direct connection runs the method before this returns, so a caller's calls take effect
    // in the order written. False means that the method could not be invoked.
    return QMetaObject::invokeMethod(page, method, Qt::DirectConnection, a, b);
}

QString callForText(QObject *page, const char *method)
{
    // Stays empty when the page has no such method or the method does not return a QString.
    QString text;
    QMetaObject::invokeMethod(page, method, Qt::DirectConnection, Q_RETURN_ARG(QString, text));
    return text;
}

} // namespace

NUseDevice::NUseDevice(QWidget *parent) : QFrame(parent), category(AppGlobals::deviceCategory)
{
    registerDeviceMetaTypes();
}

bool NUseDevice::setAudiometerPages(QWidget *selectPage, QWidget *testPage, QObject *subjectPage)
{
    // A refusal here changes nothing. Past this point the pointers are set, so when a binding
    // fails and the result is false the pages stay adopted, and a second call is refused.
    if (category != 'A' || !selectPage || !testPage || this->selectPage || this->testPage)
        return false;
    this->selectPage = selectPage;
    this->testPage = testPage;
    adopt(selectPage);
    adopt(testPage);

    // Connection order matters: the test starts before its page is shown.
    bool ok = link(selectPage, SIGNAL(signal_startNewTest(SubjectInfo)), testPage,
                   SLOT(startPureToneTest(SubjectInfo)));
    ok &= link(selectPage, SIGNAL(signal_startNewTest(SubjectInfo)), this, SLOT(showTestPage()));
    if (subjectPage) {
        ok &= link(subjectPage, SIGNAL(signal_toGlobal_subjectDelTest(char, QString, QString)),
                   selectPage, SLOT(onSubjectDelTest(char, QString, QString)));
        ok &= link(subjectPage, SIGNAL(signal_toGlobal_subjectDelList(QStringList)), selectPage,
                   SLOT(onSubjectDelList(QStringList)));
        ok &= link(subjectPage, SIGNAL(signal_toGlobal_subjectAdd()), selectPage,
                   SLOT(onSubjectAdd()));
        ok &= link(subjectPage, SIGNAL(signal_toGlobal_subjectModify(SubjectInfo)), selectPage,
                   SLOT(onSubjectModify(SubjectInfo)));
    }
    ok &= link(testPage, SIGNAL(signal_back()), this, SLOT(backToSelectSubject()));
    ok &= link(this, SIGNAL(signal_audiometerReturnInfo(AudiometerDataInfo)), testPage,
               SLOT(onAudiometerReturnInfo(AudiometerDataInfo)));
    ok &= link(testPage, SIGNAL(signal_NextFreqColSpan(int)), this,
               SIGNAL(signal_audiometerNextFreqColSpan(int)));
    ok &=
        link(testPage, SIGNAL(signal_testFinish(QString)), selectPage, SLOT(onTestFinish(QString)));
    if (subjectPage)
        ok &= link(subjectPage, SIGNAL(signal_toGlobal_subjectModify(SubjectInfo)), testPage,
                   SLOT(onSubjectModify(SubjectInfo)));

    // Subject selection is what the page shows first.
    testPage->hide();
    // Qt hides a widget when adopt() gives it a new parent, so the first page needs its own
    // show().
    selectPage->show();
    return ok;
}

bool NUseDevice::setOAEPage(QWidget *oaePage, QObject *subjectPage)
{
    if (category != 'C' || !oaePage || this->oaePage)
        return false;
    this->oaePage = oaePage;
    adopt(oaePage);
    oaePage->show();

    bool ok = link(oaePage, SIGNAL(signal_OAERecv()), this, SIGNAL(signal_getOAETestData()));
    ok &= link(oaePage, SIGNAL(signal_OAESyncTime(QString)), this,
               SIGNAL(signal_OAESyncTime(QString)));
    ok &=
        link(this, SIGNAL(signal_OAETimeUpdate(QString)), oaePage, SLOT(onOAETimeUpdate(QString)));
    ok &= link(this, SIGNAL(signal_OAEReturnInfo(bool, QList<OAEDataInfo>, QString)), oaePage,
               SLOT(onOAEReturnInfo(bool, QList<OAEDataInfo>, QString)));
    if (subjectPage) {
        ok &= link(subjectPage, SIGNAL(signal_toGlobal_subjectDelList(QStringList)), oaePage,
                   SLOT(onSubjectsDeleted(QStringList)));
        ok &= link(subjectPage, SIGNAL(signal_toGlobal_subjectDelTest(char, QString, QString)),
                   oaePage, SLOT(onSubjectTestDeleted(char, QString, QString)));
        ok &= link(subjectPage, SIGNAL(signal_toGlobal_subjectModify(SubjectInfo)), oaePage,
                   SLOT(onSubjectModified(SubjectInfo)));
    }
    return ok;
}

void NUseDevice::adopt(QWidget *page)
{
    // The frame now owns the page and deletes it with its other children. The size set next is
    // only the current one; resizeEvent() follows later changes.
    page->setParent(this);
    page->setGeometry(rect());
}

void NUseDevice::showTestPage()
{
    testPage->show();
    selectPage->hide();
}

void NUseDevice::backToSelectSubject()
{
    if (category != 'A' || !testPage || !selectPage)
        return;
    // isHidden() reads the page's own state, so it holds even while this whole frame is off
    // screen. The live test is stopped only when its page was in front.
    if (!testPage->isHidden()) {
        testPage->hide();
        call(testPage, "stopLiveTest");
    }
    // A return while the selection page is already shown leaves its search as it is.
    if (selectPage->isHidden()) {
        call(selectPage, "clearSearch");
        selectPage->show();
    }
}

void NUseDevice::setConnectState(bool connected, const QString &text)
{
    if (testPage)
        call(testPage, "setConnectState", Q_ARG(bool, connected), Q_ARG(QString, text));
    if (oaePage)
        call(oaePage, "setConnected", Q_ARG(bool, connected));
}

void NUseDevice::reloadDisplaySettings()
{
    if (category == 'A' && testPage)
        call(testPage, "reloadDisplaySettings");
}

void NUseDevice::reloadTestSettings()
{
    if (category == 'A' && testPage) {
        call(testPage, "updateONIDEntries");
        call(testPage, "reloadTestSettings");
    }
}

void NUseDevice::reloadDiagnosticTmpl()
{
    if (category == 'A' && testPage)
        call(testPage, "reloadDiagnosticTmpl");
}

bool NUseDevice::currentAudiometerTest(QString &subjectId, QString &testNumber) const
{
    // On false both outputs are untouched. On true either may still be empty, as callForText()
    // explains.
    if (category != 'A' || !testPage || testPage->isHidden())
        return false;
    subjectId = callForText(testPage, "subjectId");
    testNumber = callForText(testPage, "savedTestNumber");
    return true;
}

void NUseDevice::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Hidden pages are resized too, so they already fit when next shown.
    for (QWidget *page : {selectPage, testPage, oaePage})
        if (page)
            page->resize(event->size());
}
