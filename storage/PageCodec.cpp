/*
 * Turns a password into a database key and transforms pages in place with it. deriveKey gives the
 * database key; encipher and decipher both go through transform, which works out the page's own
 * key and IV, sets them on the cipher context and runs the data through it. A page can only be
 * read back with the key and page number it was written with. The context is a member that
 * transform changes, so one object must not serve two threads at once.
 */
#include "PageCodec.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>

namespace {

// ISO 32000-1, 7.6.3.3, Algorithm 2, step a.
const unsigned char kPasswordPadding[32] = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

constexpr int kKeyHashRounds = 4002;

// The salt of every page key; built from its text so that the constant does
// not sit in the binary as four loose bytes.
std::array<unsigned char, 4> pageKeySalt()
{
    const char text[] = "sAlT";
    return {static_cast<unsigned char>(text[0]), static_cast<unsigned char>(text[1]),
            static_cast<unsigned char>(text[2]), static_cast<unsigned char>(text[3])};
}

// Stores byte by byte, so the result does not depend on the host's byte order: 0x01020304 becomes
// 04 03 02 01.
void putLittleEndian32(unsigned char *out, uint32_t value)
{
    out[0] = static_cast<unsigned char>(value);
    out[1] = static_cast<unsigned char>(value >> 8);
    out[2] = static_cast<unsigned char>(value >> 16);
    out[3] = static_cast<unsigned char>(value >> 24);
}

// Digest algorithms are fetched once; fetched objects are immutable and may be
// shared between threads.
const EVP_MD *sha256()
{
    static EVP_MD *md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
}

const EVP_MD *md5()
{
    static EVP_MD *md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return md;
}

const EVP_CIPHER *aes256Cbc()
{
    static EVP_CIPHER *cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    return cipher;
}

// One digest context per thread, reused: a fresh context per page costs more
// than the hash itself.
class DigestContext {
public:
    DigestContext() : m_context(EVP_MD_CTX_new()) {}
    ~DigestContext() { EVP_MD_CTX_free(m_context); }
    DigestContext(const DigestContext &) = delete;
    DigestContext &operator=(const DigestContext &) = delete;
    EVP_MD_CTX *get() const { return m_context; }

private:
    EVP_MD_CTX *m_context;
};

// out must have room for the whole digest, 32 bytes for SHA-256 and 16 for MD5. It may be the same
// buffer as data, as in deriveKey, because the input is consumed before the result is written.
void digest(const EVP_MD *md, const unsigned char *data, size_t length, unsigned char *out)
{
    thread_local DigestContext context;
    unsigned int outLength = 0;
    EVP_DigestInit_ex(context.get(), md, nullptr);
    EVP_DigestUpdate(context.get(), data, length);
    EVP_DigestFinal_ex(context.get(), out, &outLength);
}

} // namespace

PageCodec::PageCodec() : m_cipher(EVP_CIPHER_CTX_new())
{
    // The algorithm is bound once; each page then only sets its key and IV.
    EVP_CipherInit_ex(m_cipher, aes256Cbc(), nullptr, nullptr, nullptr, 1);
    // Without padding a page keeps its size, which the in-place transform relies on.
    EVP_CIPHER_CTX_set_padding(m_cipher, 0);
}

PageCodec::~PageCodec()
{
    EVP_CIPHER_CTX_free(m_cipher);
}

PageCodec::Key PageCodec::deriveKey(const void *password, int length)
{
    unsigned char padded[32];
    // At most 32 bytes of the password count, and a negative length counts as 0. A length of 5
    // takes 5 bytes and fills up with the first 27 padding bytes; a length of 40 takes 32 bytes
    // and no padding.
    const int used = length < 32 ? (length > 0 ? length : 0) : 32;
    if (used > 0)
        std::memcpy(padded, password, static_cast<size_t>(used));
    std::memcpy(padded + used, kPasswordPadding, static_cast<size_t>(32 - used));

    Key key;
    digest(sha256(), padded, sizeof padded, key.data());
    OPENSSL_cleanse(padded, sizeof padded);
    // The digest of the padded text above is the first computation, so the loop starts at 1 and
    // adds 4001 more.
    for (int round = 1; round < kKeyHashRounds; ++round)
        digest(sha256(), key.data(), key.size(), key.data());
    return key;
}

PageCodec::Key PageCodec::pageKey(const Key &databaseKey, uint32_t pageNumber)
{
    // 32 bytes of database key, 4 of page number and 4 of salt. Order and byte order are part of
    // the file format: a change makes existing files unreadable.
    unsigned char material[40];
    std::memcpy(material, databaseKey.data(), 32);
    putLittleEndian32(material + 32, pageNumber);
    const auto salt = pageKeySalt();
    std::memcpy(material + 36, salt.data(), salt.size());
    Key key;
    digest(sha256(), material, sizeof material, key.data());
    OPENSSL_cleanse(material, sizeof material);
    return key;
}

PageCodec::Iv PageCodec::pageIv(uint32_t pageNumber)
{
    // L'Ecuyer's generator (modulus 2147483399, multiplier 40692) by Schrage's
    // decomposition, four steps from the page number plus one.
    unsigned char seed[16];
    // The added one keeps page 0 from starting at zero, where the generator would stay. Page 1
    // starts at 2, and its first step gives 40692 * 2 = 81384, stored as E8 3D 01 00.
    int64_t z = static_cast<int64_t>(pageNumber) + 1;
    for (int i = 0; i < 4; ++i) {
        z = 40692 * (z % 52774) - 3791 * (z / 52774);
        if (z < 0)
            z += 2147483399;
        putLittleEndian32(seed + 4 * i, static_cast<uint32_t>(z));
    }
    Iv iv;
    digest(md5(), seed, sizeof seed, iv.data());
    return iv;
}

bool PageCodec::encipher(const Key &databaseKey, uint32_t pageNumber, unsigned char *data,
                         int length)
{
    return transform(databaseKey, pageNumber, data, length, true);
}

bool PageCodec::decipher(const Key &databaseKey, uint32_t pageNumber, unsigned char *data,
                         int length)
{
    return transform(databaseKey, pageNumber, data, length, false);
}

bool PageCodec::transform(const Key &databaseKey, uint32_t pageNumber, unsigned char *data,
                          int length, bool encrypt)
{
    // Rounds down to whole blocks: of 4100 bytes 4096 are transformed and the last 4 stay as they
    // are. Fewer than 16 bytes are left unchanged and count as success.
    const int bytes = (length / 16) * 16;
    if (bytes <= 0)
        return true;
    Key key = pageKey(databaseKey, pageNumber);
    const Iv iv = pageIv(pageNumber);
    // The null cipher argument keeps the algorithm bound in the constructor; key, IV and direction
    // are set anew, so nothing carries over from the page before.
    const bool ready =
        EVP_CipherInit_ex(m_cipher, nullptr, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!ready)
        return false;
    int written = 0;
    // With whole blocks and padding off, the update puts out as many bytes as it takes in, so no
    // final call is needed.
    if (EVP_CipherUpdate(m_cipher, data, &written, data, bytes) != 1 || written != bytes)
        return false;
    return true;
}
