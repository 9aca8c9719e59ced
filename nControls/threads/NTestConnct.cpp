#include "NTestConnct.h"

#include "common/SettingsFile.h"
#include "transfer/OdbcConnectionString.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QTcpSocket>
#include <QThread>

namespace {

// A connection belongs to the thread that made it, and every test runs in a
// new thread: each test makes its own connection and removes it again, so a
// second test (after a wrong password, say) never meets a stale one.
QString uniqueConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("TestDB-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

} // namespace

NTestConnct::NTestConnct(QObject *parent) : QObject(parent) {}

bool NTestConnct::openDatabase(const QString &ip, const QString &dbName,
                               const QString &userName, const QString &pw) const
{
    QString driver = driverName.trimmed();
    if (driver.isEmpty())
        driver = SettingsFile(systemIniPath(), SettingsFile::Private)
                     .text(QStringLiteral("Transfer/DBDriver"))
                     .trimmed();
    if (driver.isEmpty())
        driver = defaultOdbcDriverName();
    QString problem;
    const QString text =
        OdbcConnectionString::build({driver, ip, dbName, userName, pw}, &problem);
    if (text.isEmpty())
        return false;

    const QString name = uniqueConnectionName();
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(text);
        db.setConnectOptions(
            QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(kLoginTimeoutSeconds));
        opened = db.open();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return opened;
}

void NTestConnct::DBConnectTest(QString ip, QString dbName, QString userName, QString pw)
{
    emit signal_testFinish(openDatabase(ip, dbName, userName, pw));
}

void NTestConnct::IPConnectTest(QString ip, int port)
{
    bool connected = false;
    if (port > 0 && port <= 65535) {
        QTcpSocket socket;
        socket.connectToHost(ip, quint16(port), QIODevice::ReadWrite,
                             QAbstractSocket::AnyIPProtocol);
        connected = socket.waitForConnected(kTcpTimeoutMs);
        socket.abort();
    }
    emit signal_testFinish(connected);
}
