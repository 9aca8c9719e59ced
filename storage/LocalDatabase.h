#pragma once

#include <QString>

// The station's local database: "database.db" in the application directory,
// opened through ZSQLiteCipherDriver with the database password of system.ini.

// The GUI thread's connection to the local database, "sqlite3".
QString mainConnectionName();

// The database password: "Database/Password" in system.ini read as one text
// (commas included), with the formerly built-in value as its default when the
// key is missing. An empty text is returned as it is: start-up refuses it.
QString databasePassword();

// AppGlobals::appDir joined with "database.db".
QString localDatabasePath();

// Creates a ZSQLiteCipherDriver, registers it under connectionName and sets
// the file and password. The connection is not opened here. False, and
// nothing registered, for an empty password: the file is always enciphered.
bool addCipherDatabase(const QString &connectionName, const QString &filePath,
                       const QString &password);
