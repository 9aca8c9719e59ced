#include "LocalDatabaseCheck.h"

#include "common/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int sqliteNotADatabase = 26;

QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString linkReason()
{
    return tr("它是符号链接，未作任何修改");
}

bool isNotOurs(const QSqlError &error)
{
    return (error.nativeErrorCode().toInt() & 0xff) == sqliteNotADatabase;
}

} // namespace

QStringList filesBesideDatabase(const QString &filePath)
{
    return {filePath + QStringLiteral("-journal"), filePath + QStringLiteral("-wal"),
            filePath + QStringLiteral("-shm")};
}

bool prepareLocalDatabaseFile(const QString &filePath, QString *reason, QString *concerned)
{
    QString ignored;
    QString &file = concerned ? *concerned : ignored;
    file = filePath;
    const QFileInfo folder(QFileInfo(filePath).absolutePath());
    if (folder.exists() && !folder.isDir()) {
        *reason = tr("数据文件夹 %1 不是文件夹").arg(QDir::toNativeSeparators(folder.filePath()));
        return false;
    }
    if (!folder.exists() && !QDir().mkpath(folder.filePath())) {
        *reason = tr("无法创建数据文件夹 %1").arg(QDir::toNativeSeparators(folder.filePath()));
        return false;
    }
    // The files themselves are looked at; links above them are the
    // administrator's choice (a data folder on another disk). The engine
    // would wait for ever on a FIFO in a journal's place, and it deletes a
    // journal it finds beside an empty database: all are looked at before
    // anything is made.
    for (const QString &path : QStringList(filePath) + filesBesideDatabase(filePath)) {
        file = path;
        const RegularFile::Look look =
            RegularFile::look(QFile::encodeName(path).constData(), RegularFile::Links::Refuse);
        if (look.found == RegularFile::Found::Link) {
            *reason = linkReason();
            return false;
        }
        if (look.found == RegularFile::Found::NotAFile) {
            *reason = RegularFile::reason(look);
            return false;
        }
    }
    file = filePath;
    // Created owner-only; the engine's journal copies the file's mode. A
    // link put in the file's place since the look above is not followed.
    RegularFile::Look look;
    const int fd = RegularFile::openWith(QFile::encodeName(filePath).constData(),
                                         O_RDWR | O_CREAT | O_NOFOLLOW, 0600, &look);
    if (fd < 0) {
        *reason = look.found == RegularFile::Found::Link      ? linkReason()
                  : look.found == RegularFile::Found::Missing ? systemReason(ENOENT)
                                                              : RegularFile::reason(look);
        return false;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

DatabaseCheck checkLocalDatabase(const QString &connectionName, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    const auto failed = [&](const QSqlError &e) {
        if (error)
            *error = e.databaseText().isEmpty() ? e.text() : e.databaseText();
        const DatabaseCheck check = isNotOurs(e) ? DatabaseCheck::NotOurs : DatabaseCheck::Unusable;
        db.close();
        return check;
    };
    if (!db.isOpen() && !db.open())
        return failed(db.lastError());
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("select count(*) from sqlite_master")) || !query.next())
        return failed(query.lastError());
    query.finish();
    // A write lock, taken and given back at once: another program holding
    // the file shows here rather than at the first statement that writes.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return failed(query.lastError());
    query.exec(QStringLiteral("ROLLBACK"));
    return DatabaseCheck::Readable;
}
