/*
 * Turns hexadecimal text into bytes, two digits to a byte: "4f" gives 4 * 16 + 15 = 79.
 */
#include "CipherFormat.h"

namespace CipherFormat {

bool decodeHex(const char *text, std::vector<unsigned char> *out)
{
    const size_t length = std::strlen(text);
    if (length % 2 != 0)
        return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    out->clear();
    for (size_t i = 0; i < length; i += 2) {
        const int high = nibble(text[i]);
        const int low = nibble(text[i + 1]);
        // Bytes decoded before the bad digit stay in out; an odd length returns earlier and leaves
        // it untouched.
        if (high < 0 || low < 0)
            return false;
        out->push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return true;
}

} // namespace CipherFormat
