#pragma once

#include <string>

struct sqlite3;

// The file-system layer that applies the page codec to SQLite's database file
// and its rollback journal. It wraps the default unix layer and is registered
// as SQLite's default, so every connection of the process goes through it;
// a database that has no key passes through unchanged.
namespace CipherVfs {

const char *vfsName();

// Registers the layer once; false when SQLite refuses it.
bool ensureRegistered();

// Keys (or, with an empty key, un-keys) the named database of a connection.
// A name that matches no database selects "main". Returns SQLite's result
// code; a database not opened through this layer cannot be keyed.
int keyDatabase(sqlite3 *db, const char *dbName, const void *key, int length);

// Rewrites every page of the named database under the new key (an empty key
// leaves the file plain). On failure the file stays under the old key and
// errorText says why.
int rekeyDatabase(sqlite3 *db, const char *dbName, const void *key, int length,
                  std::string *errorText = nullptr);

// Test seam: the page rewrite of the next rekey fails after this many pages
// (negative: never).
void failRekeyAfterPages(int pages);

} // namespace CipherVfs
