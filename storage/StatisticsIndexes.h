#pragma once

#include <QString>

// The statistics page reads tests by their time: an index on TestDateTime
// keeps a month's query short on a file with hundreds of thousands of tests.
// Made when missing; an existing index is left as it is.
bool ensureStatisticsIndexes(const QString &connection);
