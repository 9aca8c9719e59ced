#pragma once

#include <QString>

// Widget-free checks of what the transfer settings panels accept.
namespace TransferInputChecks {

// A numeric IPv4 or IPv6 address; host names are refused.
bool isNumericAddress(const QString &text);

// The database server field: a numeric address, optionally followed by "\"
// and a SQL Server instance name. The address part is what precedes the
// first "\".
QString serverAddressPart(const QString &server);
// An instance name as SQL Server allows it: 1 to 16 letters, digits, "_" or
// "$", beginning with a letter or "_". Empty when there is no instance part.
bool isValidInstanceName(const QString &name);
QString instancePart(const QString &server);

// A TCP port: a decimal number from 1 to 65535.
bool isValidPort(const QString &text);

// HL7 fields travel inside one segment: a line break would end it.
bool hasLineBreak(const QString &text);

} // namespace TransferInputChecks
