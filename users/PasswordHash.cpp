/*
 * Turns passwords into salted hash texts and checks typed passwords against them. hash draws a new
 * random salt and joins scheme, round count, salt and result with "$"; verify splits that text and
 * repeats the derivation with the stored salt and rounds. As the rounds come from the stored text,
 * hashes made with another count still verify after the constant changes.
 */
#include "users/PasswordHash.h"

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

const QString scheme = QStringLiteral("pbkdf2-sha256");
const int iterations = 100000;
const int saltBytes = 16;
const int hashBytes = 32;

QByteArray derive(const QString &password, const QByteArray &salt, int rounds)
{
    const QByteArray secret = password.toUtf8();
    QByteArray out(hashBytes, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), secret.size(),
                                     reinterpret_cast<const unsigned char *>(salt.constData()),
                                     salt.size(), rounds, EVP_sha256(), out.size(),
                                     reinterpret_cast<unsigned char *>(out.data()));
    // An empty array means failure; a real result has 32 bytes, so callers need only isEmpty.
    return ok == 1 ? out : QByteArray();
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // The sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both arrays.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), a.size()) == 0;
}

} // namespace

namespace PasswordHash {

QString hash(const QString &password)
{
    QByteArray salt(saltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), salt.size()) != 1)
        return QString();
    const QByteArray derived = derive(password, salt, iterations);
    if (derived.isEmpty())
        return QString();
    return QStringList{scheme, QString::number(iterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(derived.toBase64())}
        .join(QLatin1Char('$'));
}

bool isHash(const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // Base64 text contains no "$", so a hash splits into exactly four parts. toInt gives 0 for a
    // part that is no number, which fails the last test.
    return parts.size() == 4 && parts[0] == scheme && parts[1].toInt() > 0;
}

bool verify(const QString &stored, const QString &typed)
{
    if (!isHash(stored))
        return sameBytes(stored.toUtf8(), typed.toUtf8());
    const QStringList parts = stored.split(QLatin1Char('$'));
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    const QByteArray derived = derive(typed, salt, parts[1].toInt());
    return !derived.isEmpty() && sameBytes(derived, expected);
}

} // namespace PasswordHash
