#pragma once

#include <QString>

// The statistics page reads tests by their time: an index on TestDateTime
// keeps a month's query short on a file with hundreds of thousands of tests.
// Each test row then needs its subject's number, name, sex and birthday:
// an index that holds them beside SubjectId answers that from a few
// megabytes the page cache keeps, instead of a search of the wide subject
// rows scattered over the file for every test.
// The tests' statistics index holds, in time order, every column of a test
// the page filters on and shows, but neither the recorded data (kilobytes a
// test) nor the description and diagnosis (free texts of any length, which
// made an index that held them grow by up to a page a test): a statistic of
// all time reads it alone instead of the whole test table, and the texts are
// read from the test rows of the rows shown.
// Made when missing, the earlier index that held the texts dropped; an
// existing index is left as it is. Making them on a large file takes seconds.
bool ensureStatisticsIndexes(const QString &connection);
// True when ensureStatisticsIndexes has work to do (or the file cannot be
// asked).
bool statisticsIndexesMissing(const QString &connection);

// The names of the subject and test indexes above, for a query that must
// read them.
QString statisticsSubjectIndexName();
QString statisticsTestIndexName();
