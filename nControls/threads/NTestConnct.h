#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QTcpSocket;

// One connection test of the transfer settings: open the remote database
// once, or open one TCP connection to an HL7 receiver or an FTP server. It
// lives in a thread of its own for the length of one test and answers with
// exactly one signal_testFinish; it never touches a widget.
class NTestConnct : public QObject {
    Q_OBJECT
public:
    // The TCP test gives up after this long against a host that never answers.
    static constexpr int kTcpTimeoutMs = 5000;
    // The ODBC login time-out of the database test.
    static constexpr int kLoginTimeoutSeconds = 5;

    explicit NTestConnct(QObject *parent = nullptr);

    // One wait for the peer's answer as the TCP test started it: the time
    // it gave the peer and why the wait ended.
    struct TcpWait {
        enum class Ending { Answered, WindowRanOut, Failed };
        int deadlineMs = 0;
        Ending ending = Ending::Failed;
    };
    // Test seam: told, in the worker's thread, of each wait the TCP test
    // started, as it ends. The settings page sets none.
    void setTcpWaitObserver(std::function<void(const TcpWait &)> observer)
    {
        tcpWaitObserver = std::move(observer);
    }

    // The ODBC driver the test uses; empty means the stored setting
    // (Transfer/DBDriver, "SQL SERVER" by default).
    void setDriverName(const QString &name) { driverName = name; }

    // What the operator is told when a test fails: refused, no answer within
    // the time-out, login refused, driver missing, or the peer's own words.
    static QString tcpFailureReason(int socketError, const QString &errorText);
    static QString databaseFailureReason(const QString &driverText);

signals:
    // reason is empty on success.
    void signal_testFinish(bool isConnectSucceed, QString reason);

public slots:
    // ip may carry a SQL Server instance ("host\instance") or port ("host,port").
    void DBConnectTest(QString ip, QString dbName, QString userName, QString pw);
    void IPConnectTest(QString ip, int port);

private:
    bool openDatabase(const QString &ip, const QString &dbName, const QString &userName,
                      const QString &pw, QString *reason) const;
    bool waitForPeer(QTcpSocket &socket, int deadlineMs) const;

    QString driverName;
    std::function<void(const TcpWait &)> tcpWaitObserver;
};
