#include "subjects/MainWindowServices.h"

#include "NMainDialog.h"
#include "common/AppGlobals.h"

namespace {

class MainWindowForwarder : public MainWindowServices {
public:
    bool hasUploadChannel(char category, int reportIndex) override
    {
        return AppGlobals::mainWindow->hasUploadChannel(category, reportIndex);
    }
    void addUploadTask(const SubjectInfo &subject, const TestInfo &test) override
    {
        AppGlobals::mainWindow->addUploadTask(subject, test);
    }
    bool currentAudiometerTest(QString &subjectId, QString &testNumber) override
    {
        return AppGlobals::mainWindow->currentAudiometerTest(subjectId, testNumber);
    }
    void backToSelectSubject() override { AppGlobals::mainWindow->backToSelectSubject(); }
};

MainWindowServices *standInServices = nullptr;

} // namespace

MainWindowServices *MainWindowServices::current()
{
    if (standInServices)
        return standInServices;
    static MainWindowForwarder forwarder;
    return AppGlobals::mainWindow ? &forwarder : nullptr;
}

void MainWindowServices::setStandIn(MainWindowServices *standIn)
{
    // Not owned: it must outlive its use here, and nullptr brings the main window back.
    standInServices = standIn;
}
