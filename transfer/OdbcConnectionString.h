#pragma once

#include <QString>

// The connection string of the remote database channel:
//   DRIVER={<driver>};SERVER=<server>;DATABASE=<database>;UID=<user>;PWD=<password>;TDS_Version=7.4
// A setting must never add attributes of its own (another DRIVER= would make
// the driver manager load any library it names), so the driver, server and
// database names refuse ';', '{', '}' and '='; the user name and the
// password, which may hold anything, are braced with '}' doubled. The server
// may carry a port in SQL Server's form "host,port" (1 to 65535) or an
// instance "host\instance".
//
// TDS_Version is read by FreeTDS, the driver registered as "SQL Server":
// with its automatic protocol detection it waits without end for a server
// that accepts the connection and never answers, whatever the login
// time-out. 7.4 is SQL Server 2012's; older servers answer with their own
// version and FreeTDS follows. Other drivers ignore the attribute.
class OdbcConnectionString {
public:
    struct Target {
        QString driver;
        QString server;
        QString database;
        QString userName;
        QString password;
    };

    // The text, or an empty text with the translated reason in problem.
    static QString build(const Target &target, QString *problem);

    // An attribute value in braces when it holds anything the connection
    // string grammar would read: ';', '{', '}', '=' or blanks at its ends.
    static QString quotedValue(const QString &value);
};

// The driver name under which the setup step registers the SQL Server driver.
QString defaultOdbcDriverName();
