#pragma once

#include <QString>

// Start-up checks of the local database, before any table is touched.

// Makes the data folder when it is missing and the database file when it is
// missing (mode 0600; an existing file is given 0600, and its rollback
// journal takes the file's mode). False, with the reason, when the folder is
// not a folder or cannot be made, or the database's place holds something
// that is not a regular file (a FIFO, a folder, a link to nothing).
bool prepareLocalDatabaseFile(const QString &filePath, QString *reason);

enum class DatabaseCheck { Readable, NotOurs, Unusable };

// Whether the database file opens, reads and can be written with the
// registered connection's password. NotOurs: the file is not a database of
// this password (damaged, foreign or another password); Unusable: the engine
// could not open, read or lock it (the engine's reason in *error, for
// instance "database is locked"). Only reads: a file that fails is left as
// it was. An empty file passes (the station creates a new database in it).
DatabaseCheck checkLocalDatabase(const QString &connectionName, QString *error = nullptr);
