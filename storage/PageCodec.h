#pragma once

#include <array>
#include <cstdint>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;
typedef struct evp_md_ctx_st EVP_MD_CTX;

// The page cipher of the database file: a 32-byte database key derived from
// the password, and per page an AES-256-CBC transform under a page key and
// page IV that depend on the page number only. Pages are enciphered whole,
// without padding, in place.
class PageCodec {
public:
    using Key = std::array<unsigned char, 32>;
    using Iv = std::array<unsigned char, 16>;

    PageCodec();
    ~PageCodec();
    PageCodec(const PageCodec &) = delete;
    PageCodec &operator=(const PageCodec &) = delete;

    // Padded to 32 bytes with the PDF password padding, then 4002 SHA-256
    // computations.
    static Key deriveKey(const void *password, int length);
    static Key pageKey(const Key &databaseKey, uint32_t pageNumber);
    static Iv pageIv(uint32_t pageNumber);

    // Transforms the first length / 16 blocks of data in place. Returns false
    // only when the crypto library fails.
    bool encipher(const Key &databaseKey, uint32_t pageNumber, unsigned char *data, int length);
    bool decipher(const Key &databaseKey, uint32_t pageNumber, unsigned char *data, int length);

private:
    bool transform(const Key &databaseKey, uint32_t pageNumber, unsigned char *data, int length,
                   bool encrypt);

    EVP_CIPHER_CTX *m_cipher;
};
