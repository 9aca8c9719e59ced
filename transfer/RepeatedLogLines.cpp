/*
 * Keeps a running count per kind and passes on only counts that are powers of ten.
 */
#include "transfer/RepeatedLogLines.h"

namespace {

bool isPowerOfTen(qint64 n)
{
    // 1000 divides down to 1 and passes; 20 stops at 2 and is refused.
    while (n >= 10 && n % 10 == 0)
        n /= 10;
    return n == 1;
}

} // namespace

qint64 RepeatedLogLines::note(const QString &kind)
{
    const qint64 count = ++counts[kind];
    return isPowerOfTen(count) ? count : 0;
}

