#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <vector>

// Facts of SQLite's file formats that the cipher layer relies on.
namespace CipherFormat {

constexpr int kMinPageSize = 512;
constexpr int kMaxPageSize = 65536;
constexpr int kFallbackPageSize = 4096;
constexpr int kHeaderProbeBytes = 112; // the 100-byte header, in whole cipher blocks
constexpr int kJournalSectorSize = 512;
constexpr sqlite3_int64 kPendingByte = 0x40000000;
constexpr unsigned char kDatabaseMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                              'o', 'r', 'm', 'a', 't', ' ', '3', 0};
constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

inline uint32_t readBigEndian32(const unsigned char *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

inline void putBigEndian32(unsigned char *p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

inline bool isValidPageSize(int size)
{
    return size >= kMinPageSize && size <= kMaxPageSize && (size & (size - 1)) == 0;
}

// The page size stated by a plain database header, 0 when it is not one.
inline int headerPageSize(const unsigned char *header)
{
    if (std::memcmp(header, kDatabaseMagic, sizeof kDatabaseMagic) != 0)
        return 0;
    int size = (header[16] << 8) | header[17];
    if (size == 1)
        size = 65536;
    return isValidPageSize(size) ? size : 0;
}

// The page that holds the engine's lock bytes; it is never read or written.
inline uint32_t lockBytePage(int pageSize)
{
    return static_cast<uint32_t>(kPendingByte / pageSize) + 1;
}

// The journal checksum: every 200th byte counted back from the page end.
inline uint32_t journalSum(const unsigned char *page, int pageSize)
{
    uint32_t sum = 0;
    for (int i = pageSize - 200; i > 0; i -= 200)
        sum += page[i];
    return sum;
}

// The bytes of a hexadecimal key text; false when it is not one.
bool decodeHex(const char *text, std::vector<unsigned char> *out);

} // namespace CipherFormat
