#include "CipherVfs.h"

#include "CipherFile.h"
#include "CipherRekey.h"
#include "common/RegularFile.h"
#include "common/WholeFile.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <string>

namespace {

const char kVfsName[] = "tonvela-cipher";

sqlite3_vfs *g_realVfs = nullptr;
sqlite3_vfs g_vfs;
std::once_flag g_registerOnce;
bool g_registered = false;

int vfsOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    // The database file itself must be a regular file: a FIFO would block
    // the engine's first read for ever. Looked at by its name only (a
    // descriptor closed here would take the engine's locks on the file with
    // it). A link there is refused; the unix layer opens without following
    // one, which also holds for a link put in its place after this look.
    if ((flags & SQLITE_OPEN_MAIN_DB) && name) {
        file->pMethods = nullptr;
        switch (RegularFile::look(name, RegularFile::Links::Refuse).found) {
        case RegularFile::Found::Link:
            return SQLITE_CANTOPEN_SYMLINK;
        case RegularFile::Found::NotAFile:
            return SQLITE_CANTOPEN;
        default:
            break;
        }
    }
    return openCipherFile(g_realVfs, name, file, flags, outFlags);
}

int vfsDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    return g_realVfs->xDelete(g_realVfs, name, syncDir);
}

int vfsAccess(sqlite3_vfs *, const char *name, int flags, int *result)
{
    return g_realVfs->xAccess(g_realVfs, name, flags, result);
}

// The unix layer resolves every link in the path and tells of any it met,
// and a connection opened with SQLITE_OPEN_NOFOLLOW then refuses the file.
// Links above the file are the administrator's choice (a data folder on
// another disk): only the folder is resolved, the file's own name stays, and
// a link is reported only when the file itself is one.
int vfsFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    const char *slash = std::strrchr(name, '/');
    const char *base = slash ? slash + 1 : name;
    if (!*base || !std::strcmp(base, ".") || !std::strcmp(base, ".."))
        return g_realVfs->xFullPathname(g_realVfs, name, size, out);
    const std::string folder =
        !slash ? std::string(".") : slash == name ? std::string("/") : std::string(name, slash);
    int rc = g_realVfs->xFullPathname(g_realVfs, folder.c_str(), size, out);
    if (rc != SQLITE_OK && rc != SQLITE_OK_SYMLINK)
        return rc;
    const size_t used = std::strlen(out);
    const bool hasSlash = used > 0 && out[used - 1] == '/';
    if (used + (hasSlash ? 0 : 1) + std::strlen(base) + 1 > size_t(size))
        return SQLITE_CANTOPEN;
    if (!hasSlash)
        std::strcat(out, "/");
    std::strcat(out, base);
    return RegularFile::look(out, RegularFile::Links::Refuse).found == RegularFile::Found::Link
               ? SQLITE_OK_SYMLINK
               : SQLITE_OK;
}

void *vfsDlOpen(sqlite3_vfs *, const char *name)
{
    return g_realVfs->xDlOpen(g_realVfs, name);
}

void vfsDlError(sqlite3_vfs *, int size, char *out)
{
    g_realVfs->xDlError(g_realVfs, size, out);
}

void (*vfsDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return g_realVfs->xDlSym(g_realVfs, handle, symbol);
}

void vfsDlClose(sqlite3_vfs *, void *handle)
{
    g_realVfs->xDlClose(g_realVfs, handle);
}

int vfsRandomness(sqlite3_vfs *, int size, char *out)
{
    return g_realVfs->xRandomness(g_realVfs, size, out);
}

int vfsSleep(sqlite3_vfs *, int microseconds)
{
    return g_realVfs->xSleep(g_realVfs, microseconds);
}

int vfsCurrentTime(sqlite3_vfs *, double *now)
{
    return g_realVfs->xCurrentTime(g_realVfs, now);
}

int vfsGetLastError(sqlite3_vfs *, int size, char *out)
{
    return g_realVfs->xGetLastError ? g_realVfs->xGetLastError(g_realVfs, size, out) : 0;
}

int vfsCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *now)
{
    return g_realVfs->xCurrentTimeInt64(g_realVfs, now);
}

int vfsSetSystemCall(sqlite3_vfs *, const char *name, sqlite3_syscall_ptr call)
{
    return g_realVfs->xSetSystemCall(g_realVfs, name, call);
}

sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs *, const char *name)
{
    return g_realVfs->xGetSystemCall(g_realVfs, name);
}

const char *vfsNextSystemCall(sqlite3_vfs *, const char *name)
{
    return g_realVfs->xNextSystemCall(g_realVfs, name);
}

void registerVfs()
{
    g_realVfs = sqlite3_vfs_find("unix");
    if (!g_realVfs || g_realVfs->iVersion < 3)
        return;
    g_vfs = sqlite3_vfs();
    g_vfs.iVersion = 3;
    g_vfs.szOsFile = cipherFileSize(g_realVfs);
    g_vfs.mxPathname = g_realVfs->mxPathname;
    g_vfs.zName = kVfsName;
    g_vfs.xOpen = vfsOpen;
    g_vfs.xDelete = vfsDelete;
    g_vfs.xAccess = vfsAccess;
    g_vfs.xFullPathname = vfsFullPathname;
    g_vfs.xDlOpen = vfsDlOpen;
    g_vfs.xDlError = vfsDlError;
    g_vfs.xDlSym = vfsDlSym;
    g_vfs.xDlClose = vfsDlClose;
    g_vfs.xRandomness = vfsRandomness;
    g_vfs.xSleep = vfsSleep;
    g_vfs.xCurrentTime = vfsCurrentTime;
    g_vfs.xGetLastError = vfsGetLastError;
    g_vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    g_vfs.xSetSystemCall = vfsSetSystemCall;
    g_vfs.xGetSystemCall = vfsGetSystemCall;
    g_vfs.xNextSystemCall = vfsNextSystemCall;
    g_registered =
        openEngineFilesRegularOnly(g_realVfs) && sqlite3_vfs_register(&g_vfs, 1) == SQLITE_OK;
}

CipherFile *databaseFile(sqlite3 *db, const char *dbName)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, dbName ? dbName : "main", SQLITE_FCNTL_FILE_POINTER, &file) !=
        SQLITE_OK)
        sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file);
    return isCipherFile(file) ? asCipherFile(file) : nullptr;
}

} // namespace

namespace CipherVfs {

const char *vfsName()
{
    return kVfsName;
}

bool ensureRegistered()
{
    // A database that grows past the file size limit fails its statement.
    WholeFile::ignoreFileSizeSignal();
    std::call_once(g_registerOnce, registerVfs);
    return g_registered;
}

int keyDatabase(sqlite3 *db, const char *dbName, const void *key, int length)
{
    if (!db)
        return SQLITE_MISUSE;
    ensureRegistered();
    sqlite3_mutex_enter(sqlite3_db_mutex(db));
    CipherFile *file = databaseFile(db, dbName);
    int rc = SQLITE_OK;
    if (file)
        rc = installKey(file, key, length);
    else if (key && length > 0)
        rc = SQLITE_ERROR; // not opened through this layer: it cannot be enciphered
    sqlite3_mutex_leave(sqlite3_db_mutex(db));
    return rc;
}

int rekeyDatabase(sqlite3 *db, const char *dbName, const void *key, int length,
                  std::string *errorText)
{
    if (!db)
        return SQLITE_MISUSE;
    ensureRegistered();
    std::string error;
    sqlite3_mutex_enter(sqlite3_db_mutex(db));
    CipherFile *file = databaseFile(db, dbName);
    int rc = SQLITE_OK;
    if (file)
        rc = rekeyCipherFile(db, file, key, length, &error);
    else if (key && length > 0) {
        rc = SQLITE_ERROR;
        error = "the database was not opened through the cipher layer";
    }
    sqlite3_mutex_leave(sqlite3_db_mutex(db));
    if (errorText)
        *errorText = error;
    return rc;
}

void failRekeyAfterPages(int pages)
{
    setRekeyFaultAfterPages(pages);
}

} // namespace CipherVfs
