#pragma once

#include <QString>

// The tables of the local database "sqlite3", its schema version and the
// start-up steps that bring an older file up to date. Everything runs on the
// GUI thread during start-up, through the SQL helpers.

// The CREATE statement of one of the seven tables (exact, case-sensitive
// name); empty for any other name.
QString createTableSql(const QString &table);

// Creates TVersion when missing, reads the stored version and sets
// AppGlobals::dbUpgrade; warns when the file comes from a newer program.
void checkDbVersion();

// Creates the missing tables, migrates the old layouts, makes the indexes and
// the summary rows and stores the program's version. False at the first step
// that fails; the upgrade is then retried at the next start.
bool createTables();

// Each migration runs in one transaction and removes its temporary table.
bool migrateSubjectInfo();
bool migrateTestDataInfo();

// Creates the three SubjectId indexes when missing and adds the summary row
// of every subject that has none.
bool createSubjectIndexes();

// The number of a version text read as a decimal ("V2.7.0210802" gives 2.7,
// "V2.10.0210802" gives 2.1); a text that does not read as one gives 0.
// Files written by earlier versions were judged by this reading.
double schemaVersionNumber(const QString &version);
int compareSchemaVersions(const QString &stored, const QString &program);
