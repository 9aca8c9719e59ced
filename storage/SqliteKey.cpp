/*
 * Forwards the C key and rekey calls to CipherVfs and returns its result; the forms without a
 * database name act on "main".
 */
#include "SqliteKey.h"

#include "CipherVfs.h"

extern "C" {

int sqlite3_key(sqlite3 *db, const void *key, int length)
{
    return CipherVfs::keyDatabase(db, "main", key, length);
}

int sqlite3_key_v2(sqlite3 *db, const char *dbName, const void *key, int length)
{
    return CipherVfs::keyDatabase(db, dbName, key, length);
}

int sqlite3_rekey(sqlite3 *db, const void *key, int length)
{
    return CipherVfs::rekeyDatabase(db, "main", key, length);
}

int sqlite3_rekey_v2(sqlite3 *db, const char *dbName, const void *key, int length)
{
    return CipherVfs::rekeyDatabase(db, dbName, key, length);
}

// Does nothing; the text passed is ignored.
void sqlite3_activate_see(const char *)
{
}
}
