#include "subjects/SubjectPageLink.h"

#include "common/AppGlobals.h"
#include "subjects/NSubjectMsg.h"

#include <QPointer>

namespace SubjectPageLink {

namespace {
// A QPointer turns null when its object is destroyed, so subjectPage() then falls back to the real
// page instead of returning a dangling pointer.
QPointer<QObject> standInPage;
}

void setSubjectPageStandIn(QObject *standIn)
{
    standInPage = standIn;
}

QObject *subjectPage()
{
    if (standInPage)
        return standInPage;
    return AppGlobals::subjectMsg;
}

void subjectAdded()
{
    if (NSubjectMsg *page = AppGlobals::subjectMsg) {
        page->reloadSubjects();
        emit page->signal_toGlobal_subjectAdd();
    }
}

void subjectModified(const SubjectInfo &subject)
{
    if (NSubjectMsg *page = AppGlobals::subjectMsg) {
        page->updateSubjectItem(subject);
        emit page->signal_toGlobal_subjectModify(subject);
    }
}

void testDeleted(char category, const QString &subjectId, const QString &testNumber)
{
    if (NSubjectMsg *page = AppGlobals::subjectMsg) {
        page->refreshSubject(subjectId);
        emit page->signal_toGlobal_subjectDelTest(category, subjectId, testNumber);
    }
}

bool deleteSubject(const QString &subjectId)
{
    NSubjectMsg *page = AppGlobals::subjectMsg;
    return page && page->deleteSubjects(subjectId, false);
}

void subjectsDeleted(const QStringList &idList)
{
    if (NSubjectMsg *page = AppGlobals::subjectMsg)
        emit page->signal_toGlobal_subjectDelList(idList);
}

void showSubjectList()
{
    if (NSubjectMsg *page = AppGlobals::subjectMsg)
        page->showSubjectList();
}

SubjectInfo subjectInfo(const QString &subjectId)
{
    NSubjectMsg *page = AppGlobals::subjectMsg;
    return page ? page->subjectInfo(subjectId) : SubjectInfo();
}

void requestClientSubject(const QString &subjectNum, QObject *asker)
{
    if (NSubjectMsg *page = AppGlobals::subjectMsg)
        page->requestClientSubject(subjectNum, asker);
}

void requestSetFlagAfterSave(const QString &subjectNum)
{
    if (NSubjectMsg *page = AppGlobals::subjectMsg)
        page->requestSetFlagAfterSave(subjectNum);
}

} // namespace SubjectPageLink
