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

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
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

bool prepareLocalDatabaseFile(const QString &filePath, QString *reason)
{
    const QFileInfo folder(QFileInfo(filePath).absolutePath());
    if (folder.exists() && !folder.isDir()) {
        *reason = tr("数据文件夹 %1 不是文件夹").arg(QDir::toNativeSeparators(folder.filePath()));
        return false;
    }
    if (!folder.exists() && !QDir().mkpath(folder.filePath())) {
        *reason = tr("无法创建数据文件夹 %1").arg(QDir::toNativeSeparators(folder.filePath()));
        return false;
    }
    // The file itself is looked at; links above it are the administrator's
    // choice (a data folder on another disk).
    const QByteArray path = QFile::encodeName(filePath);
    const RegularFile::Look look = RegularFile::look(path.constData(), RegularFile::Links::Refuse);
    if (look.found == RegularFile::Found::Link) {
        *reason = linkReason();
        return false;
    }
    if (look.found == RegularFile::Found::NotAFile) {
        *reason = RegularFile::reason(look);
        return false;
    }
    // Created owner-only; the engine's journal copies the file's mode. A
    // link put in the file's place since the look above is not followed.
    const int fd = ::open(path.constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        *reason = errno == ELOOP ? linkReason() : systemReason();
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *reason = RegularFile::reason({RegularFile::Found::NotAFile, 0});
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
