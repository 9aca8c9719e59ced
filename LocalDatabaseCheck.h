#pragma once

#include <QString>
#include <QStringList>

// Start-up checks of the local database, before any table is touched.

// Makes the data folder when it is missing and the database file when it is
// missing (mode 0600; an existing file is given 0600, and its rollback
// journal takes the file's mode). False, with the reason and the file it
// concerns, when the folder is not a folder or cannot be made, or the place
// of the database or of a file the engine keeps beside it holds something
// that is not a regular file (a FIFO, a folder, a link); nothing is made or
// changed then.
bool prepareLocalDatabaseFile(const QString &filePath, QString *reason,
                              QString *concerned = nullptr);

// The files the database engine opens beside the database under names of
// its own: the rollback journal, the WAL and the WAL's shared memory.
QStringList filesBesideDatabase(const QString &filePath);

enum class DatabaseCheck { Readable, NotOurs, Unusable };

// Whether the database file opens, reads and can be written with the
// registered connection's password. NotOurs: the file is not a database of
// this password (damaged, foreign or another password); Unusable: the engine
// could not open, read or lock it (the engine's reason in *error, for
// instance "database is locked"). Only reads: a file that fails is left as
// it was. An empty file passes (the station creates a new database in it).
DatabaseCheck checkLocalDatabase(const QString &connectionName, QString *error = nullptr);
