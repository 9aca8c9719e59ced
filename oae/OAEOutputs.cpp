/*
 * Hands print, upload and report file requests on to the main window; without one, tasks are
 * dropped and questions get an empty name or false. Callers reach it through oaeOutputs(), which
 * prefers the object set by setOAEOutputs over the built-in forwarder.
 */
#include "oae/OAEOutputs.h"

#include "NMainDialog.h"
#include "common/AppGlobals.h"

namespace {

// Returns a reference to the pointer itself, so setOAEOutputs can assign through it.
OAEOutputs *&installed()
{
    static OAEOutputs *outputs = nullptr;
    return outputs;
}

} // namespace

void OAEOutputs::addPrintTask(const SubjectInfo &subject, const TestInfo &test)
{
    if (AppGlobals::mainWindow)
        AppGlobals::mainWindow->addPrintTask(subject, test);
}

void OAEOutputs::addUploadTask(const SubjectInfo &subject, const TestInfo &test)
{
    if (AppGlobals::mainWindow)
        AppGlobals::mainWindow->addUploadTask(subject, test);
}

void OAEOutputs::saveReportFile(const SubjectInfo &subject, const TestInfo &test,
                                const QString &path)
{
    if (AppGlobals::mainWindow)
        AppGlobals::mainWindow->saveReportFile(subject, test, path);
}

QString OAEOutputs::reportFileName(const SubjectInfo &subject, const TestInfo &test)
{
    return AppGlobals::mainWindow ? AppGlobals::mainWindow->reportFileName(subject, test)
                                  : QString();
}

QString OAEOutputs::testFileName(const TestInfo &test)
{
    return AppGlobals::mainWindow ? AppGlobals::mainWindow->testFileName(test) : QString();
}

bool OAEOutputs::hasUploadChannel(char category, int reportIndex)
{
    return AppGlobals::mainWindow && AppGlobals::mainWindow->hasUploadChannel(category, reportIndex);
}

OAEOutputs *oaeOutputs()
{
    static OAEOutputs mainWindowOutputs;
    return installed() ? installed() : &mainWindowOutputs;
}

void setOAEOutputs(OAEOutputs *outputs)
{
    // Only the pointer is kept: the object must outlive its use here, and null brings the built-in
    // forwarder back.
    installed() = outputs;
}
