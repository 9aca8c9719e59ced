#include "DatabaseFixture.h"

#include "storage/LocalDatabase.h"

// The station's own driver and page codec: every fixture file is enciphered
// as the station's database.db is.
bool DatabaseFixture::addConnection(const QString &name, const QString &file,
                                    const QString &password)
{
    return addCipherDatabase(name, file, password);
}
