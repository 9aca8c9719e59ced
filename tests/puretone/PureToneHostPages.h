#pragma once

#include "audiometry/NPureToneTest.h"
#include "common/SubjectInfo.h"
#include "device/AudiometerDataInfo.h"

#include <QFrame>
#include <QGridLayout>
#include <QStringList>

// Stand-ins for the subject selection page and the audiometry test page, as
// far as the test host page binds them by name: the selection starts a test,
// the audiometry page hosts the pure-tone page and passes device values and
// the link state to it while the test is live.
class SubjectSelectStandIn : public QFrame {
    Q_OBJECT

public:
    void startTest(const SubjectInfo &subject) { emit signal_startNewTest(subject); }

signals:
    void signal_startNewTest(SubjectInfo info);

public slots:
    void clearSearch() {}
    void onSubjectDelTest(char, QString, QString) {}
    void onSubjectDelList(QStringList) {}
    void onSubjectAdd() {}
    void onSubjectModify(SubjectInfo) {}
    void onTestFinish(QString) {}
};

class AudiometryPageStandIn : public QFrame {
    Q_OBJECT

public:
    AudiometryPageStandIn() : pureTone(new NPureToneTest(this))
    {
        auto *layout = new QGridLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(pureTone);
        connect(pureTone, &NPureToneTest::signal_NextFreqColSpan, this,
                &AudiometryPageStandIn::signal_NextFreqColSpan);
    }

    NPureToneTest *const pureTone;
    bool liveTest = false;

    Q_INVOKABLE QString subjectId() const { return subject.subjectId; }
    Q_INVOKABLE QString savedTestNumber() const { return QString(); }

signals:
    void signal_back();
    void signal_NextFreqColSpan(int col);
    void signal_testFinish(QString subjectId);

public slots:
    void startPureToneTest(SubjectInfo info)
    {
        subject = info;
        liveTest = true;
        pureTone->startTest(info);
    }
    void stopLiveTest() { liveTest = false; }
    void onAudiometerReturnInfo(AudiometerDataInfo data)
    {
        if (liveTest)
            pureTone->onDeviceData(data);
    }
    void onSubjectModify(SubjectInfo) {}
    void setConnectState(bool connected, QString) { pureTone->setConnectState(connected); }
    void reloadDisplaySettings() { pureTone->reloadSettings(); }
    void updateONIDEntries() {}
    void reloadTestSettings() {}
    void reloadDiagnosticTmpl() {}

private:
    SubjectInfo subject;
};
