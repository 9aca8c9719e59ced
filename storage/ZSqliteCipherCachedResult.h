#pragma once

#include <QSqlResult>
#include <QVariant>
#include <QVector>

// The row value cache under ZSQLiteCipherResult: fetched rows are kept so that
// a scrollable query can move back without stepping the statement again; a
// forward-only query keeps only its current row.
class ZSqliteCipherCachedResult : public QSqlResult {
public:
    using ValueCache = QVector<QVariant>;

protected:
    explicit ZSqliteCipherCachedResult(const QSqlDriver *driver);

    // Fetches the next row into cache at index; index -1 steps over the row
    // without copying it.
    virtual bool gotoNext(ValueCache &cache, int index) = 0;

    void init(int columnCount);
    void cleanup();
    void clearValues();
    int colCount() const { return m_columnCount; }

    QVariant data(int i) override;
    bool isNull(int i) override;
    bool fetch(int i) override;
    bool fetchNext() override;
    bool fetchPrevious() override;
    bool fetchFirst() override;
    bool fetchLast() override;
    void virtual_hook(int id, void *data) override;
    void detachFromResultSet() override;
    void setNumericalPrecisionPolicy(QSql::NumericalPrecisionPolicy policy) override;

private:
    bool cacheNext();
    int nextIndex();
    void revertLast();
    bool canSeek(int i) const;
    int cachedRowCount() const { return m_rowCacheEnd / m_columnCount; }
    int currentIndex(int column) const;

    ValueCache m_cache;
    int m_rowCacheEnd = 0;
    int m_columnCount = 0;
    bool m_forwardOnly = false;
    bool m_atEnd = false;
};
