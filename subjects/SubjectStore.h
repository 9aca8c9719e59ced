#pragma once

#include "storage/SqlStatement.h"

#include <QString>

class SubjectInfo;

// Subjects in TSubjectInfo, every value bound. Each function runs on the
// named connection ("sqlite3" on the GUI thread); failures reach the
// operator through the SQL helpers' error box.

// True in taken when any stored subject carries the number. False when the
// look-up itself failed.
bool subjectNumberTaken(const QString &connection, const QString &number, bool &taken);

// True when a subject with that id is stored (with a number).
bool subjectStored(const QString &connection, const QString &subjectId);

// Inserts a new subject under a new id, which the record then carries.
// createDT empty: the creation time is now.
bool insertSubject(const QString &connection, SubjectInfo &subject,
                   const QString &createDT = QString());

// Writes every field but the creation time.
bool updateSubject(const QString &connection, const SubjectInfo &subject);

SqlStatement subjectInsertStatement(const SubjectInfo &subject, const QString &createDT);
SqlStatement subjectUpdateStatement(const SubjectInfo &subject);
