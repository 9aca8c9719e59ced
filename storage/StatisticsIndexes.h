#pragma once

#include <QString>

// The statistics page reads tests by their time: an index on TestDateTime
// keeps a month's query short on a file with hundreds of thousands of tests.
// Each test row then needs its subject's number, name, sex and birthday:
// an index that holds them beside SubjectId answers that from a few
// megabytes the page cache keeps, instead of a search of the wide subject
// rows scattered over the file for every test.
// Made when missing; an existing index is left as it is.
bool ensureStatisticsIndexes(const QString &connection);

// The name of the subject index above, for a query that must read it.
QString statisticsSubjectIndexName();
