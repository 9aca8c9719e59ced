#pragma once

#include <string>

struct sqlite3;
struct CipherFile;

// Rewrites every page of the file under the new key (an empty key leaves it
// plain) while the connection holds the exclusive lock. A journal in the
// engine's own layout keeps the old pages until the last one is written, so
// a failure or a crash leaves the file under the old key.
int rekeyCipherFile(sqlite3 *db, CipherFile *file, const void *key, int length,
                    std::string *errorText);

// Test seam: the page rewrite of later rekeys fails after this many pages
// (negative: never).
void setRekeyFaultAfterPages(int pages);
