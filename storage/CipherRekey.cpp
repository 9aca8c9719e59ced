/*
 * Changes the key of a database file in place, where either the old or the new state may be plain.
 * rekeyCipherFile checks the connection and takes the lock, then rewriteUnderNewKey checks the
 * file, journals the old pages, rewrites them and empties the journal. That order carries the
 * crash recovery: the journal is synced before the first page is overwritten, and the new pages
 * are synced before the journal is emptied. The steps share one RekeyPlan and the page buffer of
 * its codec record, which each step overwrites.
 */
#include "CipherRekey.h"

#include "CipherFile.h"
#include "CipherFormat.h"

#include <openssl/crypto.h>

#include <atomic>
#include <vector>

using namespace CipherFormat;

namespace {

// Negative switches the fault off, 0 fails the first page, 3 lets three pages be written and fails
// the fourth. The value holds for later rekeys until it is set again.
std::atomic<int> g_faultAfterPages{-1};

// A rollback journal in the engine's own layout that holds every page as the
// file has it now. While it exists, any opener rolls the file back to it.
class RekeyJournal {
public:
    explicit RekeyJournal(sqlite3_vfs *real)
        : m_vfs(real), m_file(static_cast<sqlite3_file *>(sqlite3_malloc(real->szOsFile)))
    {
        // sqlite3_malloc leaves the memory unset; null methods mark the file as not open, which
        // close() and remove() test.
        if (m_file)
            m_file->pMethods = nullptr;
    }
    ~RekeyJournal()
    {
        // Closing neither truncates nor deletes, so a journal that could not be played back is
        // still on disk for the next opener.
        close();
        sqlite3_free(m_file);
    }

    int open(const char *journalName, int pageSize)
    {
        if (!m_file || !journalName)
            return SQLITE_NOMEM;
        m_name = journalName;
        m_pageSize = pageSize;
        sqlite3_randomness(4, &m_checksumInit);
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MAIN_JOURNAL;
        const int rc = m_vfs->xOpen(m_vfs, journalName, m_file, flags, nullptr);
        if (rc != SQLITE_OK)
            return rc;
        // SQLITE_OPEN_CREATE does not empty an existing file; records of an older journal could
        // otherwise trail the new ones.
        return m_file->pMethods->xTruncate(m_file, 0);
    }

    // The fields are big-endian and follow the 8-byte magic; the rest of the 512-byte sector stays
    // zero, and the records start after it.
    int writeHeader(uint32_t records, uint32_t pageCount)
    {
        std::vector<unsigned char> header(kJournalSectorSize, 0);
        std::memcpy(header.data(), kJournalMagic, sizeof kJournalMagic);
        putBigEndian32(header.data() + 8, records);
        putBigEndian32(header.data() + 12, m_checksumInit);
        putBigEndian32(header.data() + 16, pageCount);
        putBigEndian32(header.data() + 20, kJournalSectorSize);
        putBigEndian32(header.data() + 24, static_cast<uint32_t>(m_pageSize));
        return m_file->pMethods->xWrite(m_file, header.data(), kJournalSectorSize, 0);
    }

    sqlite3_int64 recordOffset(uint32_t index) const
    {
        // A record is a 4-byte page number, the page and a 4-byte checksum. With 4096-byte pages,
        // record 2 starts at 512 + 2 * 4104 = 8720.
        return kJournalSectorSize + sqlite3_int64(index) * (m_pageSize + 8);
    }

    int writeRecord(uint32_t index, uint32_t pageNumber, const unsigned char *image)
    {
        std::vector<unsigned char> record(static_cast<size_t>(m_pageSize) + 8);
        putBigEndian32(record.data(), pageNumber);
        std::memcpy(record.data() + 4, image, static_cast<size_t>(m_pageSize));
        // The sum starts from the random value stored in the header and may wrap at 32 bits. For a
        // 4096-byte page it adds the bytes at 3896, 3696 and so on down to 96.
        putBigEndian32(record.data() + 4 + m_pageSize,
                       m_checksumInit + journalSum(image, m_pageSize));
        return m_file->pMethods->xWrite(m_file, record.data(), static_cast<int>(record.size()),
                                        recordOffset(index));
    }

    int readRecord(uint32_t index, uint32_t *pageNumber, unsigned char *image)
    {
        unsigned char number[4];
        int rc = m_file->pMethods->xRead(m_file, number, 4, recordOffset(index));
        if (rc == SQLITE_OK)
            rc = m_file->pMethods->xRead(m_file, image, m_pageSize, recordOffset(index) + 4);
        *pageNumber = readBigEndian32(number);
        return rc;
    }

    int sync() { return m_file->pMethods->xSync(m_file, SQLITE_SYNC_NORMAL); }

    // The commit point of the rekey: an empty journal is not hot, so from the
    // truncation on every opener sees the file as it is. A journal that could
    // not be truncated stays open and whole, for the caller to restore from.
    int remove()
    {
        if (!m_file || !m_file->pMethods)
            return SQLITE_OK;
        const int rc = m_file->pMethods->xTruncate(m_file, 0);
        if (rc != SQLITE_OK)
            return rc;
        sync();
        close();
        m_vfs->xDelete(m_vfs, m_name, 0); // a leftover empty file does no harm
        return SQLITE_OK;
    }

private:
    void close()
    {
        if (m_file && m_file->pMethods) {
            m_file->pMethods->xClose(m_file);
            m_file->pMethods = nullptr;
        }
    }

    sqlite3_vfs *m_vfs;
    sqlite3_file *m_file;
    // Borrowed, not copied: the name given to open() must outlive remove().
    const char *m_name = nullptr;
    uint32_t m_checksumInit = 0;
    int m_pageSize = 0;
};

// Both keys and the codec are borrowed from rekeyCipherFile. The page size and count stay 0 until
// rewriteUnderNewKey has read the header.
struct RekeyPlan {
    sqlite3_file *real;
    CodecRecord *codec;           // the record that does the cipher work
    const PageCodec::Key *oldKey; // null: the file is plain now
    const PageCodec::Key *newKey; // null: the file will be plain
    int pageSize;
    uint32_t pageCount;
};

int rewritePages(const RekeyPlan &plan, std::string *errorText)
{
    const uint32_t lockPage = lockBytePage(plan.pageSize);
    // The buffer must hold at least pageSize bytes.
    unsigned char *page = plan.codec->pageBuffer.data();
    int rewritten = 0;
    for (uint32_t number = 1; number <= plan.pageCount; ++number) {
        // With 4096-byte pages this is page 0x40000000 / 4096 + 1 = 262145, so only a file larger
        // than 1 GiB has one.
        if (number == lockPage)
            continue;
        // Page numbers start at 1. Widening before the multiplication keeps offsets past 4 GiB
        // from wrapping.
        const sqlite3_int64 offset = sqlite3_int64(number - 1) * plan.pageSize;
        int rc = plan.real->pMethods->xRead(plan.real, page, plan.pageSize, offset);
        // Either key may be null, and its step is then skipped: one loop serves plain to
        // enciphered, enciphered to plain, and key to key.
        if (rc == SQLITE_OK && plan.oldKey &&
            !plan.codec->cipher.decipher(*plan.oldKey, number, page, plan.pageSize))
            rc = SQLITE_IOERR_READ;
        if (rc == SQLITE_OK && plan.newKey &&
            !plan.codec->cipher.encipher(*plan.newKey, number, page, plan.pageSize))
            rc = SQLITE_IOERR_WRITE;
        const int failAfter = g_faultAfterPages.load();
        // Tested before the write, so exactly failAfter pages are already under the new key when
        // the restore begins.
        if (rc == SQLITE_OK && failAfter >= 0 && rewritten >= failAfter)
            rc = SQLITE_IOERR_WRITE;
        if (rc == SQLITE_OK)
            rc = plan.real->pMethods->xWrite(plan.real, page, plan.pageSize, offset);
        if (rc != SQLITE_OK) {
            *errorText = "a page could not be rewritten under the new key";
            return rc;
        }
        ++rewritten;
    }
    return plan.real->pMethods->xSync(plan.real, SQLITE_SYNC_NORMAL);
}

// Puts every journaled page back; on success the journal is removed.
int restoreFromJournal(const RekeyPlan &plan, RekeyJournal &journal, uint32_t records)
{
    unsigned char *page = plan.codec->pageBuffer.data();
    // The records hold the pages as they were in the file, so they go back without cipher work.
    // The page number comes from the record because the skipped lock page shifts the count: with
    // 4096-byte pages, index 262144 holds page 262146.
    for (uint32_t index = 0; index < records; ++index) {
        uint32_t number = 0;
        int rc = journal.readRecord(index, &number, page);
        if (rc == SQLITE_OK)
            rc = plan.real->pMethods->xWrite(plan.real, page, plan.pageSize,
                                             sqlite3_int64(number - 1) * plan.pageSize);
        if (rc != SQLITE_OK)
            return rc; // the hot journal stays for the next opener
    }
    // The old pages must be on disk before the journal goes, or a power loss could take both
    // copies.
    int rc = plan.real->pMethods->xSync(plan.real, SQLITE_SYNC_NORMAL);
    if (rc == SQLITE_OK)
        rc = journal.remove();
    return rc;
}

int journalAllPages(const RekeyPlan &plan, RekeyJournal &journal, uint32_t *records)
{
    const uint32_t lockPage = lockBytePage(plan.pageSize);
    unsigned char *page = plan.codec->pageBuffer.data();
    uint32_t index = 0;
    for (uint32_t number = 1; number <= plan.pageCount; ++number) {
        if (number == lockPage)
            continue;
        int rc = plan.real->pMethods->xRead(plan.real, page, plan.pageSize,
                                            sqlite3_int64(number - 1) * plan.pageSize);
        if (rc == SQLITE_OK)
            rc = journal.writeRecord(index, number, page);
        if (rc != SQLITE_OK)
            return rc;
        ++index;
    }
    *records = index;
    // Written after the records: until the magic is in place the first sector reads as zeros and
    // the journal is not hot, while the database is still untouched.
    int rc = journal.writeHeader(index, plan.pageCount);
    if (rc == SQLITE_OK)
        rc = journal.sync();
    return rc;
}

// Runs while the connection holds the exclusive lock: the journal first, then
// every page under the new key, then the journal goes. A failure puts the old
// pages back; a crash leaves the hot journal, which restores the old key.
int rewriteUnderNewKey(CipherFile *file, RekeyPlan plan, std::string *errorText)
{
    sqlite3_int64 size = 0;
    int rc = plan.real->pMethods->xFileSize(plan.real, &size);
    // An empty file has no pages to rewrite and counts as success, so the caller still goes on to
    // set the new key.
    if (rc != SQLITE_OK || size == 0)
        return rc;
    unsigned char header[kHeaderProbeBytes];
    rc = plan.real->pMethods->xRead(plan.real, header, sizeof header, 0);
    if (rc == SQLITE_OK && plan.oldKey &&
        !plan.codec->cipher.decipher(*plan.oldKey, 1, header, sizeof header))
        rc = SQLITE_IOERR_READ;
    // A failed read, a wrong old key and a foreign file all end as 0 here, before the journal or
    // the database is touched.
    plan.pageSize = rc == SQLITE_OK ? headerPageSize(header) : 0;
    if (plan.pageSize == 0) {
        *errorText = "file is encrypted or is not a database";
        return SQLITE_NOTADB;
    }
    // Bytes 18 and 19 are the write and read versions, where 2 means WAL. The newest pages may
    // then be in the -wal file, which this rewrite does not cover.
    if (header[18] == 2 || header[19] == 2) {
        *errorText = "cannot encipher a database in WAL mode";
        return SQLITE_ERROR;
    }
    if (size % plan.pageSize != 0) {
        *errorText = "the database file is not a whole number of pages";
        return SQLITE_CORRUPT;
    }
    plan.pageCount = static_cast<uint32_t>(size / plan.pageSize);

    RekeyJournal journal(file->realVfs);
    uint32_t records = 0;
    rc = journal.open(sqlite3_filename_journal(file->name), plan.pageSize);
    if (rc == SQLITE_OK)
        rc = journalAllPages(plan, journal, &records);
    // No database page has changed yet, so dropping the journal is enough. remove() also accepts
    // one that never opened.
    if (rc != SQLITE_OK) {
        *errorText = "the rekey journal could not be written";
        journal.remove();
        return rc;
    }
    rc = rewritePages(plan, errorText);
    if (rc != SQLITE_OK) {
        // The caller gets the error of the rewrite, not the result of the restore.
        restoreFromJournal(plan, journal, records);
        return rc;
    }
    rc = journal.remove();
    if (rc != SQLITE_OK) {
        *errorText = "the rekey journal could not be removed";
        // The truncation failed, so the journal is still open and whole. Putting the old pages
        // back makes the file agree with the error returned.
        restoreFromJournal(plan, journal, records);
    }
    return rc;
}

} // namespace

int rekeyCipherFile(sqlite3 *db, CipherFile *file, const void *key, int length,
                    std::string *errorText)
{
    CodecRecord *oldCodec = activeCodec(file);
    const bool encipher = key && length > 0;
    if (!encipher && !oldCodec)
        return SQLITE_OK;
    if (!file->name) {
        *errorText = "only a database file can be rekeyed";
        return SQLITE_ERROR;
    }
    // BEGIN cannot nest, and an open transaction may hold changes that are not in the file yet.
    if (!sqlite3_get_autocommit(db)) {
        *errorText = "cannot change the key inside a transaction";
        return SQLITE_ERROR;
    }
    if (file->shmMapped) {
        *errorText = "cannot encipher a database in WAL mode";
        return SQLITE_ERROR;
    }

    int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        *errorText = sqlite3_errmsg(db);
        return rc;
    }
    PageCodec::Key newKey{};
    if (encipher)
        newKey = PageCodec::deriveKey(key, length);
    CodecRecord scratch; // cipher work for a file that is plain now
    RekeyPlan plan{file->real,
                   oldCodec ? oldCodec : &scratch,
                   oldCodec ? &oldCodec->readKey : nullptr,
                   encipher ? &newKey : nullptr,
                   0,
                   0};
    rc = rewriteUnderNewKey(file, plan, errorText);
    if (rc == SQLITE_OK)
        useDatabaseKey(file, encipher ? &newKey : nullptr);
    // The transaction serves only as the lock. The pages were written past SQLite's pager, so
    // ROLLBACK does not undo them; restoreFromJournal does.
    sqlite3_exec(db, rc == SQLITE_OK ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    // Unlike a plain memset, this call is not dropped by the optimizer. The returns above all come
    // before the key is derived.
    OPENSSL_cleanse(newKey.data(), newKey.size());
    return rc;
}

void setRekeyFaultAfterPages(int pages)
{
    g_faultAfterPages.store(pages);
}
