/*
 * Gives the tests a bare SQLite connection through the cipher VFS, a way to run the Python
 * reference script, and raw looks at a file's bytes. A connection keeps the text of its last
 * error, and the readers return what they got, so a caller tells an empty result from a failed one
 * by errorText(). plainIntegrity builds on the same class with the key left out.
 */
#include "CipherTestSupport.h"

#include "storage/CipherVfs.h"
#include "storage/SqliteKey.h"

#include <QFile>
#include <QProcess>

#include <sqlite3.h>

RawConnection::RawConnection(const QString &path, const QByteArray &key, bool keyed)
{
    // Registration comes first because the open below asks for the VFS by name, and SQLite refuses
    // a name it does not know.
    CipherVfs::ensureRegistered();
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        CipherVfs::vfsName()) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return;
    }
    sqlite3_busy_timeout(m_db, 5000);
    if (keyed)
        sqlite3_key(m_db, key.constData(), key.size());
}

RawConnection::~RawConnection()
{
    // SQLite usually hands out a handle even when the open fails, so it is closed in that case
    // too; closing a null handle does nothing.
    sqlite3_close(m_db);
}

int RawConnection::exec(const QString &sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    m_error = message ? QString::fromUtf8(message) : QString();
    sqlite3_free(message);
    return rc;
}

QStringList RawConnection::column(const QString &sql)
{
    QStringList values;
    sqlite3_stmt *statement = nullptr;
    m_error.clear();
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return values;
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        values.append(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
    // The loop also ends on an error, so rows read before it can come back together with an error
    // text.
    if (rc != SQLITE_DONE)
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_finalize(statement);
    return values;
}

QVariant RawConnection::scalar(const QString &sql)
{
    const QStringList values = column(sql);
    // The error is tested first, so rows fetched before a failure are not taken for an answer.
    if (!m_error.isEmpty() || values.isEmpty())
        return QVariant();
    return values.first();
}

QString runReference(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QStringLiteral(CIPHER_REFERENCE_SCRIPT)} + arguments);
    // A script that never starts fails the wait as well, so it also gives the "FAILED" text.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QStringLiteral("FAILED: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString plainIntegrity(const QString &path)
{
    RawConnection plain(path, QByteArray(), false);
    const QStringList rows = plain.column(QStringLiteral("PRAGMA integrity_check"));
    return plain.errorText().isEmpty() ? rows.join(QLatin1Char('\n')) : plain.errorText();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool containsPlainHeader(const QString &path)
{
    // The length of 16 takes in the zero byte that ends the header string, and the search covers
    // the whole file, not just its start.
    return fileBytes(path).contains(QByteArray("SQLite format 3", 16));
}
