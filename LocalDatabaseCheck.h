#pragma once

#include <QString>

// Whether an existing database file opens and reads with the registered
// connection's password. Only reads: a file that fails is left as it was.
// A missing or empty file passes (the station creates a new database).
bool localDatabaseReadable(const QString &connectionName, QString *error = nullptr);
