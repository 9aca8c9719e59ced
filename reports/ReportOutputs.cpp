/*
 * Passes report printing, uploads, saving and file naming on to the main window, and does nothing
 * or returns false or an empty string while there is none. Callers reach it through reportOutputs,
 * which prefers an installed replacement.
 */
#include "reports/ReportOutputs.h"

#include "NMainDialog.h"
#include "common/AppGlobals.h"

#include <QCoreApplication>

namespace {

// Returns a reference to the stored pointer, so setReportOutputs can assign through the call; null
// means that nothing is installed.
ReportOutputs *&installed()
{
    static ReportOutputs *outputs = nullptr;
    return outputs;
}

} // namespace

void ReportOutputs::addPrintTask(const SubjectInfo &subject, const TestInfo &test)
{
    if (AppGlobals::mainWindow)
        AppGlobals::mainWindow->addPrintTask(subject, test);
}

void ReportOutputs::addUploadTask(const SubjectInfo &subject, const TestInfo &test)
{
    if (AppGlobals::mainWindow)
        AppGlobals::mainWindow->addUploadTask(subject, test);
}

bool ReportOutputs::saveReportFile(const SubjectInfo &subject, const TestInfo &test,
                                   const QString &path, QString *problem)
{
    return AppGlobals::mainWindow
           && AppGlobals::mainWindow->saveReportFile(subject, test, path, problem);
}

QString ReportOutputs::reportFileName(const SubjectInfo &subject, const TestInfo &test)
{
    return AppGlobals::mainWindow ? AppGlobals::mainWindow->reportFileName(subject, test)
                                  : QString();
}

QString ReportOutputs::testFileName(const TestInfo &test)
{
    return AppGlobals::mainWindow ? AppGlobals::mainWindow->testFileName(test) : QString();
}

bool ReportOutputs::hasUploadChannel(char category, int reportIndex)
{
    return AppGlobals::mainWindow && AppGlobals::mainWindow->hasUploadChannel(category, reportIndex);
}

QString unwrittenReportsText(const QStringList &problems)
{
    return QCoreApplication::translate("ReportOutputs", "以下报告文件未能写入：") + QLatin1Char('\n')
           + problems.join(QLatin1Char('\n'));
}

ReportOutputs *reportOutputs()
{
    // Built on the first call and kept until the program ends, so callers may hold the pointer.
    static ReportOutputs mainWindowOutputs;
    return installed() ? installed() : &mainWindowOutputs;
}

void setReportOutputs(ReportOutputs *outputs)
{
    // Only the pointer is kept: the caller still owns the object and must reset this before
    // destroying it.
    installed() = outputs;
}
