#pragma once

#include <QString>

class SubjectInfo;
class TestInfo;

// Where pages send a stored test's report: printing, uploads and report files
// go through the main window's forwarders into the transfer queue. Tests put
// a recorder in place with setReportOutputs.
class ReportOutputs {
public:
    virtual ~ReportOutputs() = default;
    virtual void addPrintTask(const SubjectInfo &subject, const TestInfo &test);
    virtual void addUploadTask(const SubjectInfo &subject, const TestInfo &test);
    virtual bool saveReportFile(const SubjectInfo &subject, const TestInfo &test,
                                const QString &path);
    virtual QString reportFileName(const SubjectInfo &subject, const TestInfo &test);
    // The file name of a record that belongs to no subject.
    virtual QString testFileName(const TestInfo &test);
    virtual bool hasUploadChannel(char category, int reportIndex);
};

// The outputs in use: the main window's unless a test set others.
ReportOutputs *reportOutputs();
// Test seam; null restores the main window's.
void setReportOutputs(ReportOutputs *outputs);
