#pragma once

#include <QString>

// Table and column names of the host system come from the settings and end
// up in SQL text, where no value can be bound. Only regular identifiers of
// SQL Server pass (a letter or "_" first, then letters, digits, "_", "@",
// "#", "$"; Chinese names count as letters), and a table may carry its
// schema ("dbo.Patients"). Such names need no delimiters, so the statements
// keep the form the host systems were set up with.
bool isRegularSqlIdentifier(const QString &name);
bool isQualifiedSqlTableName(const QString &name);

// Empty when the name passes; otherwise the translated reason, naming the
// setting (what) and the rejected value.
QString sqlIdentifierProblem(const QString &name, const QString &what);
QString sqlTableNameProblem(const QString &name, const QString &what);
