#pragma once

#include "device/AudiometerDataInfo.h"
#include "device/OAEDataInfo.h"

#include <QFrame>
#include <QList>
#include <QString>

class QResizeEvent;

// The main window's page for testing with the connected device: it holds the
// pages of the login category and is the one place where the device link's
// data meets them. The main window wires the link to this page's signals;
// this page wires its signals to its pages, so neither side knows the other.
//
// The pages are handed over by the code that builds them and are bound by the
// names of their signals and slots (and invokable methods):
//   audiometer selection page: signal_startNewTest(SubjectInfo), clearSearch(),
//     onSubjectDelTest(char,QString,QString), onSubjectDelList(QStringList),
//     onSubjectAdd(), onSubjectModify(SubjectInfo), onTestFinish(QString)
//   audiometer test page: signal_back(), signal_NextFreqColSpan(int),
//     signal_testFinish(QString), startPureToneTest(SubjectInfo), stopLiveTest(),
//     onAudiometerReturnInfo(AudiometerDataInfo), onSubjectModify(SubjectInfo),
//     setConnectState(bool,QString), reloadDisplaySettings(), updateONIDEntries(),
//     reloadTestSettings(), reloadDiagnosticTmpl(), QString subjectId(),
//     QString savedTestNumber()
//   OAE records page: signal_OAERecv(), signal_OAESyncTime(QString),
//     onOAETimeUpdate(QString), onOAEReturnInfo(bool,QList<OAEDataInfo>,QString),
//     setConnected(bool), onSubjectsDeleted(QStringList),
//     onSubjectTestDeleted(char,QString,QString), onSubjectModified(SubjectInfo)
//   subject page (global signals): signal_toGlobal_subjectDelList(QStringList),
//     signal_toGlobal_subjectDelTest(char,QString,QString),
//     signal_toGlobal_subjectAdd(), signal_toGlobal_subjectModify(SubjectInfo)
class NUseDevice : public QFrame {
    Q_OBJECT

public:
    explicit NUseDevice(QWidget *parent = nullptr);

    // Adopts the pages of an audiometer login; the subject page may be null.
    // Refused (false) for another category or when pages are already set;
    // false also when a page lacks one of the bindings above.
    bool setAudiometerPages(QWidget *selectPage, QWidget *testPage, QObject *subjectPage);
    // Adopts the records page of an OAE screener login, likewise.
    bool setOAEPage(QWidget *oaePage, QObject *subjectPage);

    bool currentAudiometerTest(QString &subjectId, QString &testNumber) const;

public slots:
    void backToSelectSubject();
    void setConnectState(bool connected, const QString &text);
    void reloadDisplaySettings();
    void reloadTestSettings();
    void reloadDiagnosticTmpl();

signals:
    void signal_audiometerReturnInfo(AudiometerDataInfo data);
    void signal_audiometerNextFreqColSpan(int col);
    void signal_getOAETestData();
    void signal_OAESyncTime(QString dt);
    void signal_OAETimeUpdate(QString dt);
    void signal_OAEReturnInfo(bool isSucceed, QList<OAEDataInfo> dataInfoList,
                              QString errStr = QString());

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void showTestPage();

private:
    void adopt(QWidget *page);

    const char category;
    QWidget *selectPage = nullptr;
    QWidget *testPage = nullptr;
    QWidget *oaePage = nullptr;
};
