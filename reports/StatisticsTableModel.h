#pragma once

#include "reports/StatisticsQuery.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVector>

#include <memory>

// The rows of the statistics table: a tick box in column 0, then the shown
// columns of each query row. The texts are made when a cell is looked at,
// from the query's rows, so a statistic over hundreds of thousands of tests
// keeps one copy of them. Sorting changes the order the rows are shown in,
// never which query row a row stands for.
class StatisticsTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit StatisticsTableModel(QObject *parent = nullptr);
    ~StatisticsTableModel() override;

    // The heads (the tick-box column's empty one first) and the code of the
    // column each later head shows.
    void setColumns(const QStringList &labels, const QList<int> &codes);
    // Shows the rows of a query in their order, none ticked.
    void setRows(const StatisticsRows &rows, const StatisticsCells &cells);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // As a table of items sorts: by the shown texts compared as the locale
    // orders them, rows with equal texts keeping their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The text of a shown cell (row as shown, column of the table).
    QString text(int row, int column) const;
    bool isTicked(int row) const;
    int tickedCount() const { return ticked; }
    // Ticks or unticks every row at once.
    void setAllTicked(bool on);
    // The query row that a row as shown stands for.
    QStringList resultRow(int row) const;
    // The test number of a row as shown.
    QString testNumber(int row) const;
    // Reads at once the descriptions and diagnoses of the rows shown from
    // first to last, or of the ticked rows, that were not read yet. A fit
    // that cannot read them goes on without them (textsUnread tells why);
    // a save must not: false with the database's text.
    void readShownTexts(int first, int last);
    bool readTickedTexts(QString &failure) const;

signals:
    // The operator ticked or unticked one row.
    void tickToggled();
    // The descriptions or diagnoses that a paint, a fit or a sort asked for
    // could not be read: the database's text, once for the rows shown.
    // Those rows keep no text and are read again when next needed.
    void textsUnread(const QString &failure);

public:
    struct KnownRanks;

private:
    QVector<int> columnRanks(int column);
    void tellUnread(const QString &failure);

    QStringList labels;
    QList<int> codes;
    StatisticsRows rows;
    StatisticsCells cells;
    QVector<int> shownOrder;  // row as shown -> index in rows
    QVector<bool> tickedRows; // by index in rows
    int ticked = 0;
    // The column code and order the rows are shown in; -1 in query order.
    int sortedCode = -1;
    Qt::SortOrder sortedOrder = Qt::AscendingOrder;
    bool unreadTold = false;
    // The places in the locale's order of the texts of the column last
    // sorted with keys, for the next statistic sorted as it was left.
    int knownCode = -1;
    std::unique_ptr<KnownRanks> knownRanks;
};

// The statistics table's delegate. While the columns are fitted to their
// texts, a text is laid out once for its size however many rows show it: the
// columns of few values (a doctor, a device, a sex) repeat them over the
// hundreds of rows measured, and laying a text out is what fitting costs.
// Every shown column has the same font and alignment, so a text has one size.
class StatisticsCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Sizes are measured once and kept while fitting is on, and from one
    // fitting to the next: a fit after a sort, or of a statistic asked for
    // again, meets mostly texts it has measured. They hold for the font they
    // were measured in; at kKeptSizes texts they are forgotten and kept anew.
    void setFitting(bool on) { fitting = on; }
    static constexpr int kKeptSizes = 16384;

private:
    bool fitting = false;
    mutable QFont sizesFont;
    mutable QHash<QString, QSize> sizes;
};
