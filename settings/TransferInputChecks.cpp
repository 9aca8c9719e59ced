/*
 * Checks and splits the texts typed for a server, its instance and its port, without keeping state
 * or opening a connection.
 */
#include "settings/TransferInputChecks.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace TransferInputChecks {

// No name lookup takes place, so a host name such as "localhost" is refused.
bool isNumericAddress(const QString &text)
{
    QHostAddress address;
    return !text.isEmpty() && address.setAddress(text);
}

QString serverAddressPart(const QString &server)
{
    const int slash = server.indexOf(QLatin1Char('\\'));
    return slash < 0 ? server : server.left(slash);
}

QString instancePart(const QString &server)
{
    // The first backslash splits the text: "srv\main" gives "srv" and "main". An empty result
    // means either no backslash or nothing after it.
    const int slash = server.indexOf(QLatin1Char('\\'));
    return slash < 0 ? QString() : server.mid(slash + 1);
}

bool isValidInstanceName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]{0,15}$"));
    return pattern.match(name).hasMatch();
}

bool isValidPort(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    // Five digits cannot overflow toInt(). The range check then refuses 0 and 99999, while "00080"
    // passes as 80.
    if (!digits.match(text).hasMatch())
        return false;
    const int port = text.toInt();
    return port >= 1 && port <= 65535;
}

bool hasLineBreak(const QString &text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0x2028)
            || c == QChar(0x2029) || c == QChar(0x85) || c == QChar(0x0B) || c == QChar(0x0C))
            return true;
    return false;
}

} // namespace TransferInputChecks
