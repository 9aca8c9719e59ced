#pragma once

#include "common/SubjectInfo.h"

#include <QString>
#include <QStringList>

class QObject;

// What the editor, chooser, record page and batch import ask of the one
// subject list page (AppGlobals::subjectMsg): reloads after a change, the
// program-wide change notices, and requests to the transfer queue. Every
// call does nothing while no subject page exists (tests of a single page,
// the administrator's settings).
namespace SubjectPageLink {

// The subject page as the object whose signals carry the batch import's
// requests and the database worker's replies.
QObject *subjectPage();
// Test seam: while set, subjectPage() answers this object (a stand-in with
// the subject page's batch signals) instead of the subject page.
void setSubjectPageStandIn(QObject *standIn);

// After an insert: the list reloads its count and page, then the add notice.
void subjectAdded();
// After an update: the list's row follows, then the modify notice.
void subjectModified(const SubjectInfo &subject);
// After a test of the subject was deleted: the list and the record page
// reload, then the test-deletion notice.
void testDeleted(char category, const QString &subjectId, const QString &testNumber);
// Deletes a subject with its tests (false when nothing was deleted).
bool deleteSubject(const QString &subjectId);
// The subject-deletion notice.
void subjectsDeleted(const QStringList &idList);
void showSubjectList();
// The stored subject, or the defaults.
SubjectInfo subjectInfo(const QString &subjectId);

// Asks the configured source for one subject; the reply goes to the asker
// chosen by its object name.
void requestClientSubject(const QString &subjectNum, QObject *asker);
// Lets the remote database mark a subject it supplied as taken over.
void requestSetFlagAfterSave(const QString &subjectNum);

} // namespace SubjectPageLink
