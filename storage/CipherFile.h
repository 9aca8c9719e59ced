#pragma once

#include "CipherFormat.h"
#include "PageCodec.h"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

// One file opened through the cipher layer: a database file carries the codec
// record of its connection, a rollback journal finds it through its database.

// The codec state of one database file of one connection.
struct CodecRecord {
    bool isEncrypted = false;
    bool hasReadKey = false;
    PageCodec::Key readKey{};
    bool hasWriteKey = false;
    PageCodec::Key writeKey{};
    PageCodec cipher;
    std::vector<unsigned char> pageBuffer = std::vector<unsigned char>(CipherFormat::kMaxPageSize);

    CodecRecord() = default;
    CodecRecord(const CodecRecord &) = delete;
    CodecRecord &operator=(const CodecRecord &) = delete;
    // Keys and the last page handled do not outlive the record in memory.
    ~CodecRecord();
};

enum class FileKind { Database, Journal, Other };

// Where the last page image of a journal was written or read, so that the
// checksum that follows it can be moved between plain and enciphered form.
struct ImageTrack {
    sqlite3_int64 pageNumberOffset = -1;
    uint32_t pageNumber = 0;
    sqlite3_int64 imageEnd = -1;
    uint32_t plainSum = 0;
    uint32_t cipherSum = 0;
};

struct CipherFile {
    sqlite3_file base;
    sqlite3_file *real = nullptr;
    sqlite3_vfs *realVfs = nullptr;
    FileKind kind = FileKind::Other;
    const char *name = nullptr;
    // Database files.
    std::unique_ptr<CodecRecord> codec;
    sqlite3 **connection = nullptr;
    int pageSize = 0;
    bool keyFromUri = false;
    bool shmMapped = false;
    // Journal files.
    CipherFile *database = nullptr;
    ImageTrack writeTrack;
    ImageTrack readTrack;
};

bool isCipherFile(const sqlite3_file *file);
CipherFile *asCipherFile(sqlite3_file *file);

// Room the engine allocates for one file over the given real layer.
int cipherFileSize(const sqlite3_vfs *real);

// Has the real layer open every file it opens for the engine (the
// database, its journals, the WAL and its shared-memory file, temporary
// files) without waiting, and keep it only when it is a regular file: a
// FIFO in a journal's place would block the engine's hot-journal check for
// ever. Folders the real layer opens to sync them stay as they are. False
// when the real layer does not let its open be replaced.
bool openEngineFilesRegularOnly(sqlite3_vfs *real);

// Opens the file through the real layer and wraps it. On failure the file
// has no methods, as the engine expects.
int openCipherFile(sqlite3_vfs *real, const char *name, sqlite3_file *file, int flags,
                   int *outFlags);

// The record when the file is enciphered, else none.
CodecRecord *activeCodec(CipherFile *file);

// The page size from the deciphered page 1, 0 while it cannot be read.
int knownPageSize(CipherFile *file, CodecRecord *codec);

// Derives the key and attaches it; an empty key leaves the file plain.
int installKey(CipherFile *file, const void *key, int length);

// Reads and writes the file under this database key from now on (none: plain).
void useDatabaseKey(CipherFile *file, const PageCodec::Key *key);
