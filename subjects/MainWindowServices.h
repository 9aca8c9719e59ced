#pragma once

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"

#include <QString>

// What the subject pages ask of the main window's services: whether a
// report kind has an upload channel, queueing an upload, which test the
// audiometer page holds, and the way back to subject selection. Pages take
// the services in use from current(): the main window's, or nothing while
// no main window exists.
class MainWindowServices {
public:
    virtual ~MainWindowServices() = default;

    virtual bool hasUploadChannel(char category, int reportIndex) = 0;
    virtual void addUploadTask(const SubjectInfo &subject, const TestInfo &test) = 0;
    virtual bool currentAudiometerTest(QString &subjectId, QString &testNumber) = 0;
    virtual void backToSelectSubject() = 0;

    // Null while no main window exists.
    static MainWindowServices *current();
    // Test seam: while set, current() answers this stand-in.
    static void setStandIn(MainWindowServices *standIn);
};
