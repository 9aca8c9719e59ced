/*
 * Keeps fetched rows in one flat vector, row after row, and moves the result's position over them.
 * After init() has sized the vector, cacheNext() has nextIndex() reserve a slot, the subclass's
 * gotoNext() fill it and revertLast() give it back when no row came. Rows already cached are
 * reached without gotoNext(). A forward-only result reuses a single slot and cannot go back.
 */
#include "ZSqliteCipherCachedResult.h"

namespace {
constexpr int kInitialCachedRows = 128;
constexpr int kMaxCacheGrowth = 10000;
} // namespace

ZSqliteCipherCachedResult::ZSqliteCipherCachedResult(const QSqlDriver *driver) : QSqlResult(driver)
{
}

void ZSqliteCipherCachedResult::init(int columnCount)
{
    cleanup();
    m_forwardOnly = isForwardOnly();
    m_columnCount = columnCount;
    if (m_forwardOnly) {
        m_cache.resize(columnCount);
        m_rowCacheEnd = columnCount;
    } else {
        m_cache.resize(kInitialCachedRows * columnCount);
    }
}

void ZSqliteCipherCachedResult::cleanup()
{
    setAt(QSql::BeforeFirstRow);
    setActive(false);
    m_cache.clear();
    m_atEnd = false;
    m_columnCount = 0;
    m_rowCacheEnd = 0;
}

void ZSqliteCipherCachedResult::clearValues()
{
    setAt(QSql::BeforeFirstRow);
    m_rowCacheEnd = 0;
    m_atEnd = false;
}

int ZSqliteCipherCachedResult::nextIndex()
{
    if (m_forwardOnly)
        return 0;
    const int index = m_rowCacheEnd;
    // Doubles the vector, but adds at most kMaxCacheGrowth values at a time: 3 columns start at
    // 384 values, then get 768.
    if (index + m_columnCount > m_cache.size())
        m_cache.resize(qMin(m_cache.size() * 2, m_cache.size() + kMaxCacheGrowth));
    m_rowCacheEnd += m_columnCount;
    return index;
}

void ZSqliteCipherCachedResult::revertLast()
{
    if (!m_forwardOnly)
        m_rowCacheEnd -= m_columnCount;
}

bool ZSqliteCipherCachedResult::canSeek(int i) const
{
    if (m_forwardOnly || i < 0)
        return false;
    return m_rowCacheEnd >= (i + 1) * m_columnCount;
}

bool ZSqliteCipherCachedResult::cacheNext()
{
    if (m_atEnd)
        return false;
    if (m_forwardOnly)
        m_cache.resize(m_columnCount);
    if (!gotoNext(m_cache, nextIndex())) {
        revertLast();
        // A failed step counts as the end too: cacheNext() tries no other until cleanup() or
        // clearValues() resets the flag.
        m_atEnd = true;
        return false;
    }
    setAt(at() + 1);
    return true;
}

bool ZSqliteCipherCachedResult::fetch(int i)
{
    if (!isActive() || i < 0)
        return false;
    if (at() == i)
        return true;
    if (m_forwardOnly) {
        if (at() > i || at() == QSql::AfterLastRow)
            return false;
        // From before the first row (-1) to row 3, rows 0 to 2 are stepped over uncopied and row 3
        // is read below.
        while (at() < i - 1) {
            if (!gotoNext(m_cache, -1))
                return false;
            setAt(at() + 1);
        }
        if (!gotoNext(m_cache, 0))
            return false;
        setAt(at() + 1);
        return true;
    }
    if (canSeek(i)) {
        setAt(i);
        return true;
    }
    // From here at() runs one past the row read last: with rows 0 and 1 cached and row 4 wanted,
    // it starts at 2, stops at 5 and is then set to 4.
    if (m_rowCacheEnd > 0)
        setAt(cachedRowCount());
    while (at() < i + 1) {
        if (!cacheNext()) {
            // Starting from an empty cache, the loop reads one row beyond i; running out there
            // still leaves row i cached.
            if (canSeek(i))
                break;
            return false;
        }
    }
    setAt(i);
    return true;
}

bool ZSqliteCipherCachedResult::fetchNext()
{
    if (canSeek(at() + 1)) {
        setAt(at() + 1);
        return true;
    }
    return cacheNext();
}

bool ZSqliteCipherCachedResult::fetchPrevious()
{
    return fetch(at() - 1);
}

bool ZSqliteCipherCachedResult::fetchFirst()
{
    if (m_forwardOnly && at() != QSql::BeforeFirstRow)
        return false;
    if (canSeek(0)) {
        setAt(0);
        return true;
    }
    return cacheNext();
}

bool ZSqliteCipherCachedResult::fetchLast()
{
    if (m_atEnd)
        return m_forwardOnly ? false : fetch(cachedRowCount() - 1);
    int last = at();
    while (fetchNext())
        ++last;
    if (m_forwardOnly && at() == QSql::AfterLastRow) {
        setAt(last);
        return true;
    }
    return fetch(last);
}

// Row 2, column 1 of 3 columns is value 7. The answer is -1 without a current row or for a column
// out of range, which data() and isNull() turn into null.
int ZSqliteCipherCachedResult::currentIndex(int column) const
{
    const int index = m_forwardOnly ? column : at() * m_columnCount + column;
    if (column >= m_columnCount || column < 0 || at() < 0 || index >= m_rowCacheEnd)
        return -1;
    return index;
}

QVariant ZSqliteCipherCachedResult::data(int i)
{
    const int index = currentIndex(i);
    return index < 0 ? QVariant() : m_cache.at(index);
}

bool ZSqliteCipherCachedResult::isNull(int i)
{
    const int index = currentIndex(i);
    return index < 0 || m_cache.at(index).isNull();
}

void ZSqliteCipherCachedResult::virtual_hook(int id, void *data)
{
    QSqlResult::virtual_hook(id, data);
}

void ZSqliteCipherCachedResult::detachFromResultSet()
{
    cleanup();
}

void ZSqliteCipherCachedResult::setNumericalPrecisionPolicy(QSql::NumericalPrecisionPolicy policy)
{
    QSqlResult::setNumericalPrecisionPolicy(policy);
    // Drops the values read under the old policy and leaves the result inactive, so fetch() fails
    // until it is active again.
    cleanup();
}
