#pragma once

#include <QByteArray>
#include <QString>

// Field values of the station's HL7 messages: the encoding characters
// declared in MSH-2 are "^~\&" with "|" between fields.

// A value with HL7's escape sequences in place of the separators, the escape
// character and every control character, so that no value can add or shift
// fields, components or segments.
QString hl7Escape(const QString &value);
// Reverses hl7Escape and the other escapes a peer may send (\Xhh..\ bytes,
// \.br\ line breaks); formatting escapes are dropped.
QString hl7Unescape(const QString &value);

// A stored "yyyy-MM-dd HH:mm" time as an HL7 time stamp with seconds 00;
// empty when the text does not match.
QString hl7TimeText(const QString &storedTime);
// The local clock as an HL7 time stamp "yyyyMMddhhmmss".
QString hl7Now();

// A fresh identifier for a message control id (MSH-10) or a query tag
// (QPD-2): 20 hexadecimal digits, random, so never repeated in practice.
QString hl7NewId();

// The text of a reply: decoded by the character set that its MSH-18 names
// ("UNICODE UTF-8" when it names none), up to the first NUL byte.
QString hl7DecodeReply(const QByteArray &bytes);
