#pragma once

struct sqlite3;

// SQLite's codec functions, supplied by the station's cipher layer because the
// system's SQLite is built without a codec interface.
extern "C" {
int sqlite3_key(sqlite3 *db, const void *key, int length);
int sqlite3_key_v2(sqlite3 *db, const char *dbName, const void *key, int length);
int sqlite3_rekey(sqlite3 *db, const void *key, int length);
int sqlite3_rekey_v2(sqlite3 *db, const char *dbName, const void *key, int length);
void sqlite3_activate_see(const char *activationText);
}
