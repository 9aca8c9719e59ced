#pragma once

#include <QString>

// Account passwords are kept as salted PBKDF2-HMAC-SHA256 hashes in the text
// form "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>".
namespace PasswordHash {

QString hash(const QString &password);
bool isHash(const QString &stored);
// A stored text that is not a hash is a password kept in the clear by an
// earlier version: it is compared as it stands.
bool verify(const QString &stored, const QString &typed);

} // namespace PasswordHash
