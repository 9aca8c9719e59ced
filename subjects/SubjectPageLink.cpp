#include "subjects/SubjectPageLink.h"

#include "common/AppGlobals.h"

#if __has_include("subjects/NSubjectMsg.h")
#include "subjects/NSubjectMsg.h"
#define TONVELA_HAS_SUBJECT_PAGE 1
#endif

namespace SubjectPageLink {

#ifdef TONVELA_HAS_SUBJECT_PAGE

QObject *subjectPage()
{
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

#else

QObject *subjectPage()
{
    return nullptr;
}
void subjectAdded() {}
void subjectModified(const SubjectInfo &) {}
void testDeleted(char, const QString &, const QString &) {}
bool deleteSubject(const QString &)
{
    return false;
}
void subjectsDeleted(const QStringList &) {}
void showSubjectList() {}
SubjectInfo subjectInfo(const QString &)
{
    return SubjectInfo();
}
void requestClientSubject(const QString &, QObject *) {}
void requestSetFlagAfterSave(const QString &) {}

#endif

} // namespace SubjectPageLink
