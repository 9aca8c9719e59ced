#pragma once

#include <QString>

class SubjectInfo;
class TestInfo;

// Where the OAE pages send reports: printing, uploads and report files go
// through the main window's forwarders into the transfer queue. Tests put a
// recorder in place with setOAEOutputs.
class OAEOutputs {
public:
    virtual ~OAEOutputs() = default;
    virtual void addPrintTask(const SubjectInfo &subject, const TestInfo &test);
    virtual void addUploadTask(const SubjectInfo &subject, const TestInfo &test);
    virtual void saveReportFile(const SubjectInfo &subject, const TestInfo &test,
                                const QString &path);
    virtual QString reportFileName(const SubjectInfo &subject, const TestInfo &test);
    virtual QString testFileName(const TestInfo &test);
    virtual bool hasUploadChannel(char category, int reportIndex);
};

// The outputs in use: the main window's unless a test set others.
OAEOutputs *oaeOutputs();
// Test seam; null restores the main window's.
void setOAEOutputs(OAEOutputs *outputs);
