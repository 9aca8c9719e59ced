#include "NTestConnct.h"

#include "common/TransferSettings.h"
#include "transfer/OdbcConnectionString.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlError>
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

QString NTestConnct::tcpFailureReason(int socketError, const QString &errorText)
{
    switch (QAbstractSocket::SocketError(socketError)) {
    case QAbstractSocket::ConnectionRefusedError:
        return tr("连接被拒绝：该地址的端口上没有服务在监听");
    case QAbstractSocket::SocketTimeoutError:
        return tr("%1 秒内没有应答：请检查地址、网络和防火墙").arg(kTcpTimeoutMs / 1000);
    case QAbstractSocket::HostNotFoundError:
        return tr("找不到该地址的主机");
    case QAbstractSocket::NetworkError:
        return tr("网络不可达");
    default:
        return errorText;
    }
}

QString NTestConnct::databaseFailureReason(const QString &driverText)
{
    // unixODBC and the SQL Server drivers name their failures in English
    // with fixed wording; the operator gets the cause in the station's words.
    const struct {
        const char *marker;
        const char *reason;
    } causes[] = {
        {"Data source name not found", QT_TR_NOOP("ODBC 驱动未安装或名称不符")},
        {"Can't open lib", QT_TR_NOOP("ODBC 驱动未安装或名称不符")},
        {"Driver not loaded", QT_TR_NOOP("ODBC 驱动未安装或名称不符")},
        {"Login failed", QT_TR_NOOP("登录被拒绝：用户名或密码错误")},
        {"Login timeout", QT_TR_NOOP("服务器在登录时限内没有应答")},
        {"timeout expired", QT_TR_NOOP("服务器在登录时限内没有应答")},
        {"Unable to connect", QT_TR_NOOP("无法连接服务器：地址或实例名不对，或服务器未运行")},
        {"Connection refused", QT_TR_NOOP("连接被拒绝：该地址的端口上没有服务在监听")},
        {"Cannot open database", QT_TR_NOOP("服务器上没有这个数据库，或该用户无权打开")},
    };
    for (const auto &cause : causes)
        if (driverText.contains(QLatin1String(cause.marker), Qt::CaseInsensitive))
            return tr(cause.reason);
    return driverText.trimmed().isEmpty() ? tr("未知错误") : driverText.trimmed();
}

bool NTestConnct::openDatabase(const QString &ip, const QString &dbName,
                               const QString &userName, const QString &pw, QString *reason) const
{
    QString driver = driverName.trimmed();
    if (driver.isEmpty())
        driver = TransferSettings::read().dbDriver.trimmed();
    if (driver.isEmpty())
        driver = defaultOdbcDriverName();
    QString problem;
    const QString text =
        OdbcConnectionString::build({driver, ip, dbName, userName, pw}, &problem);
    if (text.isEmpty()) {
        *reason = problem;
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
        *reason = tr("本机缺少 Qt 的 ODBC 数据库驱动");
        return false;
    }

    const QString name = uniqueConnectionName();
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(text);
        db.setConnectOptions(
            QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(kLoginTimeoutSeconds));
        opened = db.open();
        if (!opened)
            *reason = databaseFailureReason(db.lastError().text());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return opened;
}

void NTestConnct::DBConnectTest(QString ip, QString dbName, QString userName, QString pw)
{
    QString reason;
    const bool opened = openDatabase(ip, dbName, userName, pw, &reason);
    emit signal_testFinish(opened, opened ? QString() : reason);
}

bool NTestConnct::waitForPeer(QTcpSocket &socket, int deadlineMs) const
{
    const bool connected = socket.waitForConnected(deadlineMs);
    if (tcpWaitObserver) {
        // Qt names its own window running out a time-out; the kernel giving
        // up on the handshake is a network error.
        const TcpWait::Ending ending =
            connected ? TcpWait::Ending::Answered
            : socket.error() == QAbstractSocket::SocketTimeoutError ? TcpWait::Ending::WindowRanOut
                                                                     : TcpWait::Ending::Failed;
        tcpWaitObserver({deadlineMs, ending});
    }
    return connected;
}

void NTestConnct::IPConnectTest(QString ip, int port)
{
    if (port <= 0 || port > 65535) {
        emit signal_testFinish(false, tr("端口 %1 无效：应在 1 到 65535 之间").arg(port));
        return;
    }
    QTcpSocket socket;
    socket.connectToHost(ip, quint16(port), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    const bool connected = waitForPeer(socket, kTcpTimeoutMs);
    const QString reason =
        connected ? QString() : tcpFailureReason(socket.error(), socket.errorString());
    socket.abort();
    emit signal_testFinish(connected, reason);
}
