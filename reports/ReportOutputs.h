#pragma once

#include <QString>
#include <QStringList>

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
    // False with the writer's reason, which names the file (a full disk, a
    // link at the path), when the file was not written.
    virtual bool saveReportFile(const SubjectInfo &subject, const TestInfo &test,
                                const QString &path, QString *problem);
    virtual QString reportFileName(const SubjectInfo &subject, const TestInfo &test);
    // The file name of a record that belongs to no subject.
    virtual QString testFileName(const TestInfo &test);
    virtual bool hasUploadChannel(char category, int reportIndex);
};

// The operator's message about the report files a batch did not write: one
// line per file, the reason its writer gave.
QString unwrittenReportsText(const QStringList &problems);

// The outputs in use: the main window's unless a test set others.
ReportOutputs *reportOutputs();
// Test seam; null restores the main window's.
void setReportOutputs(ReportOutputs *outputs);
