#include "CipherFile.h"

#include "CipherFormat.h"
#include "CipherRekey.h"
#include "common/RegularFile.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <new>

using namespace CipherFormat;

namespace {

// The engine allocates one block per file: the CipherFile first, then the real layer's file object
// at this offset. Rounding up to a multiple of 16 keeps that second object aligned; a CipherFile
// of 200 bytes would give (200 + 15) & ~15 = 208.
constexpr int kRealFileOffset = (sizeof(CipherFile) + 15) & ~15;

// Declared ahead of their definitions because applyMethods needs their addresses, while the tables
// are built from functions further down.
extern const sqlite3_io_methods g_plainMethods;
extern const sqlite3_io_methods g_keyedMethods;

// ------------------------------------------------- opens of the real layer

using SystemOpen = int (*)(const char *, int, int);
// The open that regularOnlyOpen replaced and still calls; openEngineFilesRegularOnly fills it
// before installing the replacement.
SystemOpen g_systemOpen = nullptr;

// How many opens of engine files are under way on this thread. The real
// layer's open is one for every thread and every use (it also opens
// folders), so what is opened is told apart by where the call comes from.
thread_local int t_engineFileOpens = 0;

// Marks a scope in which the real layer may open an engine file. It counts rather than sets a
// flag, so nested scopes work, and the destructor lowers the count on every way out. A copy would
// lower it once too often, hence no copying.
class EngineFileOpen {
public:
    EngineFileOpen() { ++t_engineFileOpens; }
    ~EngineFileOpen() { --t_engineFileOpens; }
    EngineFileOpen(const EngineFileOpen &) = delete;
    EngineFileOpen &operator=(const EngineFileOpen &) = delete;
};

int regularOnlyOpen(const char *path, int flags, int mode)
{
    // The real layer opens /dev/null to keep a database file off the
    // descriptors 0 to 2 when those are closed.
    if (t_engineFileOpens == 0 || std::strcmp(path, "/dev/null") == 0)
        return g_systemOpen(path, flags, mode);
    // The caller wants just the descriptor or the failure, so the details gathered here are
    // dropped.
    RegularFile::Look look;
    return RegularFile::openWith(path, flags, static_cast<mode_t>(mode), &look);
}

// Must run after each change to the file's codec: the table decides whether the engine sees shared
// memory and mapping, and a stale one would offer WAL on an enciphered file.
void applyMethods(CipherFile *file)
{
    file->base.pMethods = activeCodec(file) ? &g_keyedMethods : &g_plainMethods;
}

// ------------------------------------------------------ database file I/O

// Reads the page size from page 1 deciphered under the read key; 0 when the
// file is too short or the header does not decipher to a database header.
int probePageSize(CipherFile *file, CodecRecord *codec)
{
    unsigned char header[kHeaderProbeBytes];
    // A short read counts as failure too, so an empty or very short file gives 0 and not a size
    // taken from missing bytes.
    if (file->real->pMethods->xRead(file->real, header, sizeof header, 0) != SQLITE_OK)
        return 0;
    // Without a codec the header is taken as plain text. Deciphering happens in place, as page 1,
    // since the page number is part of the cipher's input.
    if (codec && !codec->cipher.decipher(codec->readKey, 1, header, sizeof header))
        return 0;
    return headerPageSize(header);
}

// Serves any byte range by walking the pages it touches and deciphering each from its start. With
// 4096-byte pages, 16 bytes at offset 24 need 40 bytes of page 1, rounded up to 48: these are read
// into the page buffer, deciphered, and bytes 24 to 39 copied out.
int readDatabase(CipherFile *file, void *buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file *real = file->real;
    CodecRecord *codec = activeCodec(file);
    if (!codec || !codec->hasReadKey) {
        const int rc = real->pMethods->xRead(real, buffer, amount, offset);
        // The engine reads the header once while opening, before any key can
        // be given; a header that is not plain must not fix a page size then.
        if (rc == SQLITE_OK && !file->connection && offset == 0 && amount == 100 &&
            std::memcmp(buffer, kDatabaseMagic, sizeof kDatabaseMagic) != 0)
            std::memset(buffer, 0, static_cast<size_t>(amount));
        return rc;
    }

    int pageSize = knownPageSize(file, codec);
    // The fallback stays local and is not stored in the file, so the next read probes page 1 again
    // and can still find the true size.
    if (pageSize == 0)
        pageSize = kFallbackPageSize; // no readable header: every page deciphers to noise
    auto *out = static_cast<unsigned char *>(buffer);
    const sqlite3_int64 end = offset + amount;
    // -1 means not asked yet; the size is fetched at the first short read and reused for later
    // pages of the same call.
    sqlite3_int64 fileSize = -1;
    bool shortRead = false;
    for (sqlite3_int64 pageStart = offset - offset % pageSize; pageStart < end;
         pageStart += pageSize) {
        const sqlite3_int64 from = std::max(offset, pageStart);
        const sqlite3_int64 to = std::min(end, pageStart + pageSize);
        // CBC deciphers any prefix of a page on its own, so only the blocks up
        // to the wanted bytes are read.
        const int needed = static_cast<int>(((to - pageStart) + 15) & ~sqlite3_int64(15));
        // The caller's buffer can take the blocks itself when the piece starts at the page start
        // and ends on a 16-byte boundary. Otherwise the rounded-up read would write outside the
        // wanted range, so it goes through the page buffer.
        const bool direct = from == pageStart && to - pageStart == needed;
        unsigned char *page = direct ? out + (pageStart - offset) : codec->pageBuffer.data();
        int present = needed;
        const int rc = real->pMethods->xRead(real, page, needed, pageStart);
        if (rc == SQLITE_IOERR_SHORT_READ) {
            // The real layer reports a short read without saying how much it got, so the amount is
            // worked out from the file size.
            if (fileSize < 0 && real->pMethods->xFileSize(real, &fileSize) != SQLITE_OK)
                return SQLITE_IOERR_READ;
            // The clamp gives 0 for a page that lies wholly past the end of the file.
            present = static_cast<int>(std::clamp<sqlite3_int64>(fileSize - pageStart, 0, needed));
            // An incomplete cipher block cannot be deciphered and is dropped. In a file of 4196
            // bytes, the page at 4096 has 100 bytes present, of which 96 are used.
            present &= ~15;
            // SQLite expects the missing part of a short read to be zeros. Deciphering below
            // covers just the present bytes, so these zeros reach the engine untouched.
            std::memset(page + present, 0, static_cast<size_t>(needed - present));
            shortRead = true;
        } else if (rc != SQLITE_OK) {
            return rc;
        }
        // Pages count from 1: with 4096-byte pages, offset 8192 is page 8192 / 4096 + 1 = 3.
        const auto pageNumber = static_cast<uint32_t>(pageStart / pageSize + 1);
        if (!codec->cipher.decipher(codec->readKey, pageNumber, page, present))
            return SQLITE_IOERR_READ;
        if (!direct)
            std::memcpy(out + (from - offset), page + (from - pageStart),
                        static_cast<size_t>(to - from));
    }
    // The short read is reported after the loop, so that the whole buffer has been filled by then.
    return shortRead ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
}

int writeDatabase(CipherFile *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file *real = file->real;
    CodecRecord *codec = activeCodec(file);
    if (!codec || !codec->hasWriteKey)
        return real->pMethods->xWrite(real, buffer, amount, offset);

    const auto *in = static_cast<const unsigned char *>(buffer);
    int pageSize = knownPageSize(file, codec);
    // Nothing on disk can be probed yet, so the size comes from the header being written, provided
    // it matches the write: 4096 bytes at offset 0 whose header says 4096. The length test comes
    // first so that the header bytes are there to read.
    if (pageSize == 0 && offset == 0 && amount >= 100 && headerPageSize(in) == amount) {
        pageSize = amount; // the first page of a new file
        file->pageSize = pageSize;
    }
    // Pages are enciphered whole; a write of part of a page, or one that
    // would change the page size, cannot be enciphered consistently.
    if (pageSize == 0 || offset % pageSize != 0 || amount % pageSize != 0)
        return SQLITE_IOERR_WRITE;
    for (int done = 0; done < amount; done += pageSize) {
        const sqlite3_int64 pageStart = offset + done;
        const auto pageNumber = static_cast<uint32_t>(pageStart / pageSize + 1);
        // A page 1 announcing another size is refused, for example 8192 in a file known to use
        // 4096: the pages already there were enciphered at the old boundaries. A header that
        // yields no size passes.
        if (pageNumber == 1 && headerPageSize(in + done) != 0 &&
            headerPageSize(in + done) != pageSize)
            return SQLITE_IOERR_WRITE;
        // The input belongs to the engine and is const, so the page is enciphered in a copy.
        unsigned char *page = codec->pageBuffer.data();
        std::memcpy(page, in + done, static_cast<size_t>(pageSize));
        if (!codec->cipher.encipher(codec->writeKey, pageNumber, page, pageSize))
            return SQLITE_IOERR_WRITE;
        const int rc = real->pMethods->xWrite(real, page, pageSize, pageStart);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

// ------------------------------------------------------ journal file I/O

// The page size in the journal's first header. A hot journal is played back
// before page 1 of the database has been read, so the database learns its
// page size from here too.
int journalPageSize(CipherFile *file)
{
    // Asked for until a valid size turns up. A journal that is still empty gives a short read and
    // the result 0, and journalCodec then falls back on the database's page size.
    if (file->pageSize == 0) {
        unsigned char header[28];
        if (file->real->pMethods->xRead(file->real, header, sizeof header, 0) == SQLITE_OK) {
            const int size = static_cast<int>(readBigEndian32(header + 24));
            // An unusable value is not stored, so a later call reads the header again.
            if (isValidPageSize(size))
                file->pageSize = size;
        }
    }
    return file->pageSize;
}

// The codec and page size that journal images of this file use; none when the
// database is plain.
CodecRecord *journalCodec(CipherFile *file, int *pageSize)
{
    // Looked up on every call and not kept in the journal, so a key set or removed on the database
    // takes effect at the next journal access.
    CipherFile *database = file->database;
    CodecRecord *codec = database ? activeCodec(database) : nullptr;
    if (!codec || !codec->hasReadKey)
        return nullptr;
    *pageSize = journalPageSize(file);
    // The journal's own size comes first; the database is probed when the journal has none to
    // offer.
    if (*pageSize == 0)
        *pageSize = knownPageSize(database, codec);
    else if (database->pageSize == 0)
        database->pageSize = *pageSize;
    return *pageSize ? codec : nullptr;
}

// Tells a page image from other data that happens to be one page long. SQLite never journals the
// lock page, and uses its number to introduce the super-journal name at the end of a journal; that
// name has to stay plain.
bool isImagePageNumber(uint32_t pageNumber, int pageSize)
{
    return pageNumber != 0 && pageNumber != lockBytePage(pageSize);
}

// The engine writes a journal record as page number, page image and checksum,
// in that order. The image is enciphered under the read key, and the checksum
// is recomputed over the enciphered image.
int writeJournal(CipherFile *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file *real = file->real;
    int pageSize = 0;
    CodecRecord *codec = journalCodec(file, &pageSize);
    ImageTrack &track = file->writeTrack;
    if (!codec) {
        // Forgets a half-written record, so that its offsets cannot match a later write once a key
        // is active again.
        track = ImageTrack();
        return real->pMethods->xWrite(real, buffer, amount, offset);
    }
    const auto *in = static_cast<const unsigned char *>(buffer);
    // This test has to precede the general 4-byte case, or the checksum would be taken for the
    // next record's page number. The initial imageEnd of -1 matches no offset.
    if (amount == 4 && offset == track.imageEnd) {
        unsigned char checksum[4];
        // SQLite's checksum is a per-journal start value plus a sum over the image, so swapping
        // the sums keeps the start value. With start 1000, plain sum 300 and enciphered sum 450,
        // 1300 becomes 1300 - 300 + 450 = 1450. Unsigned arithmetic wraps, so an overflow on the
        // way does no harm.
        putBigEndian32(checksum, readBigEndian32(in) - track.plainSum + track.cipherSum);
        track = ImageTrack();
        return real->pMethods->xWrite(real, checksum, 4, offset);
    }
    // Any other 4-byte write may be a page number. It is noted with its offset, and counts as one
    // if a page-sized write follows directly behind it.
    if (amount == 4) {
        track = ImageTrack();
        track.pageNumberOffset = offset;
        track.pageNumber = readBigEndian32(in);
        return real->pMethods->xWrite(real, buffer, amount, offset);
    }
    if (amount == pageSize && offset == track.pageNumberOffset + 4 &&
        isImagePageNumber(track.pageNumber, pageSize)) {
        unsigned char *page = codec->pageBuffer.data();
        std::memcpy(page, in, static_cast<size_t>(pageSize));
        // Saved first because the next line clears the track; if enciphering fails, no checksum
        // position is left behind.
        const uint32_t pageNumber = track.pageNumber;
        track = ImageTrack();
        // Has to be taken before the page is enciphered in place.
        track.plainSum = journalSum(page, pageSize);
        if (!codec->cipher.encipher(codec->readKey, pageNumber, page, pageSize))
            return SQLITE_IOERR_WRITE;
        track.cipherSum = journalSum(page, pageSize);
        track.imageEnd = offset + pageSize;
        return real->pMethods->xWrite(real, page, pageSize, offset);
    }
    // What is left, journal headers among it, is stored plain; journalPageSize relies on that to
    // read the page size without a key.
    track = ImageTrack();
    return real->pMethods->xWrite(real, buffer, amount, offset);
}

int readJournal(CipherFile *file, void *buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file *real = file->real;
    int pageSize = 0;
    CodecRecord *codec = journalCodec(file, &pageSize);
    ImageTrack &track = file->readTrack;
    if (!codec)
        return real->pMethods->xRead(real, buffer, amount, offset);
    auto *out = static_cast<unsigned char *>(buffer);
    // The reverse of the checksum step in writeJournal: a stored 1450 with enciphered sum 450 and
    // plain sum 300 reads back as 1300, which fits the plain image the engine now holds.
    if (amount == 4 && offset == track.imageEnd) {
        const int rc = real->pMethods->xRead(real, buffer, amount, offset);
        if (rc == SQLITE_OK)
            putBigEndian32(out, readBigEndian32(out) - track.cipherSum + track.plainSum);
        track = ImageTrack();
        return rc;
    }
    track = ImageTrack();
    // The page number is read again from the 4 bytes before the image instead of being remembered
    // from an earlier read, so the result does not depend on the order in which the engine reads.
    // An offset below 4 has no room for one.
    if (amount == pageSize && offset >= 4) {
        unsigned char number[4];
        int rc = real->pMethods->xRead(real, number, 4, offset - 4);
        // If not even the number can be read in full, the engine gets the result of its own read,
        // not the error of this extra one.
        if (rc != SQLITE_OK)
            return rc == SQLITE_IOERR_SHORT_READ
                       ? real->pMethods->xRead(real, buffer, amount, offset)
                       : rc;
        const uint32_t pageNumber = readBigEndian32(number);
        rc = real->pMethods->xRead(real, buffer, amount, offset);
        if (rc != SQLITE_OK || !isImagePageNumber(pageNumber, pageSize))
            return rc; // a torn record ends the playback as it is
        // The enciphered sum must be taken now, as deciphering overwrites the same buffer.
        track.cipherSum = journalSum(out, pageSize);
        if (!codec->cipher.decipher(codec->readKey, pageNumber, out, pageSize))
            return SQLITE_IOERR_READ;
        track.plainSum = journalSum(out, pageSize);
        track.imageEnd = offset + pageSize;
        return SQLITE_OK;
    }
    return real->pMethods->xRead(real, buffer, amount, offset);
}

// ---------------------------------------------------------- io methods

int fileClose(sqlite3_file *file)
{
    CipherFile *self = asCipherFile(file);
    const int rc = self->real->pMethods->xClose(self->real);
    // The engine owns the memory and the object was built in it with placement new, so the
    // destructor is called by hand. It releases the codec record, which wipes its keys.
    self->~CipherFile();
    return rc;
}

int fileRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    CipherFile *self = asCipherFile(file);
    // The kind is fixed at opening. Files that are neither a main database nor its rollback
    // journal pass through unchanged.
    switch (self->kind) {
    case FileKind::Database:
        return readDatabase(self, buffer, amount, offset);
    case FileKind::Journal:
        return readJournal(self, buffer, amount, offset);
    case FileKind::Other:
        break;
    }
    return self->real->pMethods->xRead(self->real, buffer, amount, offset);
}

int fileWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    CipherFile *self = asCipherFile(file);
    switch (self->kind) {
    case FileKind::Database:
        return writeDatabase(self, buffer, amount, offset);
    case FileKind::Journal:
        return writeJournal(self, buffer, amount, offset);
    case FileKind::Other:
        break;
    }
    return self->real->pMethods->xWrite(self->real, buffer, amount, offset);
}

int fileTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    CipherFile *self = asCipherFile(file);
    const int rc = self->real->pMethods->xTruncate(self->real, size);
    // An emptied file may be filled again with another page size, so the remembered one is
    // dropped. This serves journals as well as databases.
    if (rc == SQLITE_OK && size == 0)
        self->pageSize = 0;
    return rc;
}

int fileSync(sqlite3_file *file, int flags)
{
    sqlite3_file *real = asCipherFile(file)->real;
    return real->pMethods->xSync(real, flags);
}

int fileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    sqlite3_file *real = asCipherFile(file)->real;
    return real->pMethods->xFileSize(real, size);
}

int fileLock(sqlite3_file *file, int level)
{
    sqlite3_file *real = asCipherFile(file)->real;
    return real->pMethods->xLock(real, level);
}

int fileUnlock(sqlite3_file *file, int level)
{
    sqlite3_file *real = asCipherFile(file)->real;
    return real->pMethods->xUnlock(real, level);
}

int fileCheckReservedLock(sqlite3_file *file, int *result)
{
    sqlite3_file *real = asCipherFile(file)->real;
    return real->pMethods->xCheckReservedLock(real, result);
}

bool isKeyPragma(const char *name)
{
    for (const char *keyPragma : {"key", "hexkey", "rekey", "hexrekey"})
        if (sqlite3_stricmp(name, keyPragma) == 0)
            return true;
    return false;
}

// PRAGMA key, rekey, hexkey and hexrekey; the key is never reported back.
int handleKeyPragma(CipherFile *file, const char *name, const char *value, std::string *error)
{
    if (!value)
        return SQLITE_OK;
    // The name is taken apart by prefix: "hexrekey" is hex, and what follows its first three
    // letters is "rekey".
    const bool hex = sqlite3_strnicmp(name, "hex", 3) == 0;
    const bool rekey = sqlite3_stricmp(name + (hex ? 3 : 0), "rekey") == 0;
    std::vector<unsigned char> bytes;
    if (hex && !decodeHex(value, &bytes)) {
        *error = "the key is not a hexadecimal text";
        return SQLITE_ERROR;
    }
    if (!hex)
        bytes.assign(value, value + std::strlen(value));
    // An empty key becomes a null pointer, which installKey takes as a request for a plain file.
    const void *data = bytes.empty() ? nullptr : bytes.data();
    const int length = static_cast<int>(bytes.size());
    int rc = SQLITE_OK;
    // "key" just changes how the file is read and written from now on, leaving its content alone;
    // "rekey" goes to rekeyCipherFile, which needs the connection.
    if (!rekey) {
        // The message is set in advance and reaches the engine just when installKey fails, which
        // it does while shared memory is mapped.
        rc = installKey(file, data, length);
        *error = "the key cannot be changed while the database is in WAL mode";
    } else if (!file->connection || !*file->connection) {
        rc = SQLITE_ERROR;
        *error = "the database has no connection to rekey";
    } else {
        rc = rekeyCipherFile(*file->connection, file, data, length, error);
    }
    // Wipes this copy of the key before the vector gives its memory back.
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return rc;
}

// Neither WAL nor memory mapping passes pages through this layer, and pages
// enciphered whole cannot change their size in place.
const char *refusalOnEncipheredFile(CipherFile *file, const char *name, const char *value)
{
    if (!activeCodec(file) || !value)
        return nullptr;
    if (sqlite3_stricmp(name, "journal_mode") == 0 && sqlite3_stricmp(value, "wal") == 0)
        return "cannot use WAL journal mode on an enciphered database";
    if (sqlite3_stricmp(name, "mmap_size") == 0 && std::atoll(value) > 0)
        return "cannot use memory-mapped I/O on an enciphered database";
    sqlite3_int64 size = 0;
    // Refused once the file has content and the size differs: on a file with 4096-byte pages, 8192
    // is refused and 4096 passes. An empty file may still choose its size.
    if (sqlite3_stricmp(name, "page_size") == 0 &&
        file->real->pMethods->xFileSize(file->real, &size) == SQLITE_OK && size > 0 &&
        std::atoi(value) != knownPageSize(file, activeCodec(file)))
        return "cannot change the page size of an enciphered database";
    return nullptr;
}

// The engine offers every PRAGMA to the file first; SQLITE_NOTFOUND lets the
// engine run it as usual.
int handlePragma(CipherFile *file, char **argument)
{
    // SQLite passes an array: the name in [1], the value or null in [2], and room in [0] for a
    // result or error text. That text must come from sqlite3_mprintf, because the engine releases
    // it with sqlite3_free.
    const char *name = argument[1];
    const char *value = argument[2];
    if (isKeyPragma(name)) {
        std::string error;
        const int rc = handleKeyPragma(file, name, value, &error);
        if (rc != SQLITE_OK)
            argument[0] = sqlite3_mprintf("%s", error.c_str());
        return rc;
    }
    if (const char *refusal = refusalOnEncipheredFile(file, name, value)) {
        argument[0] = sqlite3_mprintf("%s", refusal);
        return SQLITE_ERROR;
    }
    return SQLITE_NOTFOUND;
}

// An attached database given no key of its own uses the main database's key.
void inheritMainKey(CipherFile *file)
{
    // A key in the URI blocks inheritance even when it is empty: "?key=" leaves no codec but sets
    // keyFromUri, and so keeps an attached database plain beside an enciphered main one.
    if (file->codec || file->keyFromUri || !file->connection || !*file->connection)
        return;
    // The main database is skipped when it is this very file, or when another layer opened it,
    // since the cast to CipherFile would then be wrong.
    sqlite3_file *main = nullptr;
    if (sqlite3_file_control(*file->connection, "main", SQLITE_FCNTL_FILE_POINTER, &main) !=
            SQLITE_OK ||
        main == &file->base || !isCipherFile(main))
        return;
    CodecRecord *mainCodec = activeCodec(asCipherFile(main));
    if (!mainCodec)
        return;
    // The keys are copied into a record of its own, so a later key change on one database leaves
    // the other alone, and each has its own page buffer.
    file->codec = std::make_unique<CodecRecord>();
    file->codec->isEncrypted = true;
    file->codec->hasReadKey = mainCodec->hasReadKey;
    file->codec->readKey = mainCodec->readKey;
    file->codec->hasWriteKey = mainCodec->hasWriteKey;
    file->codec->writeKey = mainCodec->writeKey;
    file->pageSize = 0;
    applyMethods(file);
}

int fileControl(sqlite3_file *file, int op, void *argument)
{
    CipherFile *self = asCipherFile(file);
    if (self->kind == FileKind::Database) {
        if (op == SQLITE_FCNTL_PDB) {
            // SQLite hands over the address of its connection handle, not the handle, so it is
            // dereferenced at each use and may still be null. From here on readDatabase also stops
            // blanking unreadable headers.
            self->connection = static_cast<sqlite3 **>(argument);
            inheritMainKey(self);
        } else if (op == SQLITE_FCNTL_PRAGMA) {
            const int rc = handlePragma(self, static_cast<char **>(argument));
            if (rc != SQLITE_NOTFOUND)
                return rc;
        }
    }
    return self->real->pMethods->xFileControl(self->real, op, argument);
}

int fileSectorSize(sqlite3_file *file)
{
    sqlite3_file *real = asCipherFile(file)->real;
    return real->pMethods->xSectorSize(real);
}

int fileDeviceCharacteristics(sqlite3_file *file)
{
    sqlite3_file *real = asCipherFile(file)->real;
    const int characteristics = real->pMethods->xDeviceCharacteristics(real);
    // With the batch-atomic flag hidden, the engine commits an enciphered file without that
    // special write path.
    return activeCodec(asCipherFile(file)) ? characteristics & ~SQLITE_IOCAP_BATCH_ATOMIC
                                           : characteristics;
}

int fileShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **memory)
{
    CipherFile *self = asCipherFile(file);
    const EngineFileOpen opening; // the first map opens the shared-memory file
    const int rc = self->real->pMethods->xShmMap(self->real, region, size, extend, memory);
    // Noted so that installKey refuses a key change until fileShmUnmap clears the mark.
    if (rc == SQLITE_OK)
        self->shmMapped = true;
    return rc;
}

int fileShmLock(sqlite3_file *file, int offset, int n, int flags)
{
    sqlite3_file *real = asCipherFile(file)->real;
    return real->pMethods->xShmLock(real, offset, n, flags);
}

void fileShmBarrier(sqlite3_file *file)
{
    sqlite3_file *real = asCipherFile(file)->real;
    real->pMethods->xShmBarrier(real);
}

int fileShmUnmap(sqlite3_file *file, int deleteFlag)
{
    CipherFile *self = asCipherFile(file);
    self->shmMapped = false;
    return self->real->pMethods->xShmUnmap(self->real, deleteFlag);
}

int fileFetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **page)
{
    sqlite3_file *real = asCipherFile(file)->real;
    return real->pMethods->xFetch(real, offset, amount, page);
}

// An enciphered file is never mapped: the engine then reads through xRead.
int keyedFetch(sqlite3_file *, sqlite3_int64, int, void **page)
{
    *page = nullptr;
    // Success with a null page means "not mapped" to SQLite, not an error.
    return SQLITE_OK;
}

int fileUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *page)
{
    sqlite3_file *real = asCipherFile(file)->real;
    return real->pMethods->xUnfetch(real, offset, page);
}

// The keyed set lacks xShmMap, so the engine treats WAL as unsupported for an
// enciphered file, and maps no page of it into memory.
sqlite3_io_methods ioMethods(bool keyed)
{
    // Version 3 covers the shared-memory and the fetch methods. The entries are positional and
    // must keep the order of sqlite3_io_methods.
    sqlite3_io_methods methods = {3,
                                  fileClose,
                                  fileRead,
                                  fileWrite,
                                  fileTruncate,
                                  fileSync,
                                  fileSize,
                                  fileLock,
                                  fileUnlock,
                                  fileCheckReservedLock,
                                  fileControl,
                                  fileSectorSize,
                                  fileDeviceCharacteristics,
                                  fileShmMap,
                                  fileShmLock,
                                  fileShmBarrier,
                                  fileShmUnmap,
                                  fileFetch,
                                  fileUnfetch};
    // Apart from these two entries the tables agree, so an open file can move from one to the
    // other when its key changes.
    if (keyed) {
        methods.xShmMap = nullptr;
        methods.xFetch = keyedFetch;
    }
    return methods;
}

// One instance of each: isCipherFile recognises a file by the address of its table, so a copied
// table would not be recognised.
const sqlite3_io_methods g_plainMethods = ioMethods(false);
const sqlite3_io_methods g_keyedMethods = ioMethods(true);

CipherFile *databaseOfJournal(const char *journalName)
{
    // The name must be the pointer the engine passed to the open, because SQLite finds the
    // database file from that pointer and not from the text.
    if (!journalName)
        return nullptr;
    sqlite3_file *database = sqlite3_database_file_object(journalName);
    return isCipherFile(database) ? asCipherFile(database) : nullptr;
}

int keyFromUri(CipherFile *file, const char *name)
{
    // Reads for example "file:data.db?key=abc". When both parameters are given, "key" wins and
    // "hexkey" is not looked at; a malformed hex key makes the open fail.
    const char *key = sqlite3_uri_parameter(name, "key");
    const char *hexKey = sqlite3_uri_parameter(name, "hexkey");
    if (!key && !hexKey)
        return SQLITE_OK;
    std::vector<unsigned char> bytes;
    if (key)
        bytes.assign(key, key + std::strlen(key));
    else if (!decodeHex(hexKey, &bytes))
        return SQLITE_CANTOPEN;
    file->keyFromUri = true;
    return installKey(file, bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()));
}

} // namespace

CodecRecord::~CodecRecord()
{
    // OPENSSL_cleanse is used because a plain memset just before the memory is freed may be
    // optimised away. The page buffer can hold deciphered content after a read.
    OPENSSL_cleanse(readKey.data(), readKey.size());
    OPENSSL_cleanse(writeKey.data(), writeKey.size());
    OPENSSL_cleanse(pageBuffer.data(), pageBuffer.size());
}

int knownPageSize(CipherFile *file, CodecRecord *codec)
{
    // 0 stands for unknown and is never settled on, so each call probes again until page 1 can be
    // read.
    if (file->pageSize == 0)
        file->pageSize = probePageSize(file, codec);
    return file->pageSize;
}

CipherFile *asCipherFile(sqlite3_file *file)
{
    // Works because base is the first member. The caller must already know that the file belongs
    // to this layer, by isCipherFile or because the call came through its tables.
    return reinterpret_cast<CipherFile *>(file);
}

bool isCipherFile(const sqlite3_file *file)
{
    return file && (file->pMethods == &g_plainMethods || file->pMethods == &g_keyedMethods);
}

CodecRecord *activeCodec(CipherFile *file)
{
    CodecRecord *codec = file->codec.get();
    return codec && codec->isEncrypted ? codec : nullptr;
}

void useDatabaseKey(CipherFile *file, const PageCodec::Key *key)
{
    if (key) {
        if (!file->codec)
            file->codec = std::make_unique<CodecRecord>();
        CodecRecord &codec = *file->codec;
        // Both directions get the same key here; reads and writes nevertheless look at their own
        // key and flag.
        codec.readKey = codec.writeKey = *key;
        codec.isEncrypted = codec.hasReadKey = codec.hasWriteKey = true;
    } else {
        // Dropping the record wipes its keys, and activeCodec then reports a plain file.
        file->codec.reset();
    }
    applyMethods(file);
}

int installKey(CipherFile *file, const void *key, int length)
{
    if (file->shmMapped)
        return SQLITE_ERROR; // a file in WAL use cannot change its cipher under the WAL
    // The key is not tried against the file. With a wrong one this still succeeds, and the later
    // reads decipher to noise.
    if (key && length > 0) {
        const PageCodec::Key databaseKey = PageCodec::deriveKey(key, length);
        useDatabaseKey(file, &databaseKey);
    } else {
        useDatabaseKey(file, nullptr);
    }
    file->pageSize = 0; // taken again from the deciphered page 1
    return SQLITE_OK;
}

bool openEngineFilesRegularOnly(sqlite3_vfs *real)
{
    // Taken once: on a second call the real layer would return regularOnlyOpen itself, which would
    // then call itself without end.
    if (!g_systemOpen)
        g_systemOpen = reinterpret_cast<SystemOpen>(real->xGetSystemCall(real, "open"));
    return g_systemOpen &&
           real->xSetSystemCall(
               real, "open", reinterpret_cast<sqlite3_syscall_ptr>(regularOnlyOpen)) == SQLITE_OK;
}

int cipherFileSize(const sqlite3_vfs *real)
{
    return kRealFileOffset + real->szOsFile;
}

int openCipherFile(sqlite3_vfs *real, const char *name, sqlite3_file *file, int flags,
                   int *outFlags)
{
    auto *self = new (file) CipherFile;
    self->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + kRealFileOffset);
    self->realVfs = real;
    // Cleared so that the failure path can tell whether the real open got far enough to need a
    // close.
    self->real->pMethods = nullptr;
    self->name = name;
    if (flags & SQLITE_OPEN_MAIN_DB)
        self->kind = FileKind::Database;
    else if (flags & SQLITE_OPEN_MAIN_JOURNAL)
        self->kind = FileKind::Journal;

    // Undoes a partial open in order: real file, CipherFile, then the method pointer. The engine
    // closes a file whose pointer is set, so leaving it would close this one twice.
    auto fail = [&](int rc) {
        if (self->real->pMethods)
            self->real->pMethods->xClose(self->real);
        self->~CipherFile();
        file->pMethods = nullptr;
        return rc;
    };
    // Checked before the real open, so that no WAL file is created beside an enciphered database.
    if (flags & SQLITE_OPEN_WAL) {
        CipherFile *database = databaseOfJournal(name);
        if (database && activeCodec(database))
            return fail(SQLITE_CANTOPEN);
    }
    if (self->kind == FileKind::Journal)
        self->database = databaseOfJournal(name);

    int rc = SQLITE_OK;
    {
        // The guard's block ends right after the open, so other opens on this thread keep the
        // system's usual behaviour.
        const EngineFileOpen opening;
        rc = real->xOpen(real, name, self->real, flags, outFlags);
    }
    if (rc != SQLITE_OK || !self->real->pMethods)
        return fail(rc != SQLITE_OK ? rc : SQLITE_CANTOPEN);
    // Set before the URI key is handled, as installing a key may switch to the keyed table and a
    // later assignment would undo that.
    self->base.pMethods = &g_plainMethods;
    if (self->kind == FileKind::Database && name) {
        rc = keyFromUri(self, name);
        if (rc != SQLITE_OK)
            return fail(rc);
    }
    return SQLITE_OK;
}
