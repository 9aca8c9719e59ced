#pragma once

#include "storage/SqlStatement.h"

#include <QList>
#include <QString>

// Rows of TDiagnosticTmpl and the process-wide lists the test pages read.
// A template is (category, kind, Seq); Seq runs 0, 1, 2 ... without gaps
// within a category and kind, and a title's list position equals its Seq.
// Every text is a bound value, so quotes are stored as typed.
namespace DiagnosticTemplates {

SqlStatement insertStatement(char category, int subType, int seq, const QString &title,
                             const QString &content, const QString &remark);
SqlStatement updateStatement(char category, int subType, int seq, const QString &title,
                             const QString &content, const QString &remark);
// The delete of template index, then the later ones (up to count - 1) moved
// down by one, in increasing order.
QList<SqlStatement> deleteStatements(char category, int subType, int index, int count);

// The title list of a kind: 0 pure tone, 1 noise deafness; null otherwise.
QStringList *titles(int subType);

// Keep the lists and hashes in step after the row changes succeeded.
void cacheAppend(int subType, const QString &title, const QString &content,
                 const QString &remark);
void cacheRemove(int subType, int index, int count);

} // namespace DiagnosticTemplates
