#include "reports/StatisticsTableModel.h"

#include <QCollator>
#include <QHash>

#include <numeric>

#include <algorithm>

namespace {

constexpr int kCenteredText = Qt::AlignHCenter | Qt::AlignVCenter;

// The distinct texts of a column, numbered in the order first met and found
// by their content through a table open to linear probing: a statistic's
// column holds hundreds of thousands of texts, and a hash node allocated and
// freed for each costs more than the sort.
class DistinctTexts {
public:
    // The number of the text, added when it is new.
    int add(const QString &text)
    {
        const uint hash = qHash(text);
        const int slot = find(text, hash);
        if (probes.at(slot) >= 0)
            return probes.at(slot);
        const int number = texts.size();
        texts.append(text);
        hashes.append(hash);
        probes[slot] = number;
        if (2 * texts.size() > probes.size())
            grow();
        return number;
    }
    // The number of the text, or -1.
    int number(const QString &text) const { return probes.at(find(text, qHash(text))); }
    int count() const { return texts.size(); }
    const QString &text(int number) const { return texts.at(number); }

private:
    int find(const QString &text, uint hash) const
    {
        const int mask = probes.size() - 1;
        for (int slot = int(hash & uint(mask));; slot = (slot + 1) & mask) {
            const int number = probes.at(slot);
            if (number < 0 || (hashes.at(number) == hash && texts.at(number) == text))
                return slot;
        }
    }

    void grow()
    {
        QVector<int> larger(probes.size() * 2, -1);
        const int mask = larger.size() - 1;
        for (int number = 0; number < texts.size(); ++number) {
            int slot = int(hashes.at(number) & uint(mask));
            while (larger.at(slot) >= 0)
                slot = (slot + 1) & mask;
            larger[slot] = number;
        }
        probes = larger;
    }

    QVector<QString> texts;
    QVector<uint> hashes;
    QVector<int> probes = QVector<int>(64, -1); // the number in each slot, -1 for none
};

} // namespace

// The places in the locale's order that the last sort with keys found for
// the distinct texts of its column.
struct StatisticsTableModel::KnownRanks {
    DistinctTexts texts;
    QVector<int> ranks; // by the number of the text
};

namespace {

// The place of each distinct text in the locale's order, from its key.
QVector<int> keyedRanks(const DistinctTexts &distinct, const QCollator &collator)
{
    QVector<QCollatorSortKey> keys;
    keys.reserve(distinct.count());
    for (int id = 0; id < distinct.count(); ++id)
        keys << collator.sortKey(distinct.text(id));
    // Empty texts come first, as the locale-aware comparison of Qt has them.
    const auto less = [&](int a, int b) {
        if (distinct.text(a).isEmpty() || distinct.text(b).isEmpty())
            return distinct.text(a).isEmpty() && !distinct.text(b).isEmpty();
        return keys.at(a).compare(keys.at(b)) < 0;
    };
    QVector<int> byOrder(distinct.count());
    std::iota(byOrder.begin(), byOrder.end(), 0);
    std::sort(byOrder.begin(), byOrder.end(), less);
    QVector<int> rankOfId(distinct.count());
    int rank = 0;
    for (int i = 0; i < byOrder.size(); ++i) {
        if (i > 0 && less(byOrder.at(i - 1), byOrder.at(i)))
            ++rank;
        rankOfId[byOrder.at(i)] = rank;
    }
    return rankOfId;
}

// The place of each text in the locale's order, equal texts sharing theirs.
// Each distinct text is keyed once, so a column of few values (a doctor, a
// device) sorts as fast as it is read. The places found are kept in known:
// texts that all have a place there (the same column of a new statistic of
// the same tests, or of fewer) take it without keying a text again.
QVector<int> localeRanks(const QStringList &texts, StatisticsTableModel::KnownRanks &known)
{
    const QCollator collator;
    // Empty texts come first, as the locale-aware comparison of Qt has them.
    const auto compare = [&collator](const QString &a, const QString &b) {
        if (a.isEmpty() || b.isEmpty())
            return int(b.isEmpty()) - int(a.isEmpty());
        return a == b ? 0 : collator.compare(a, b);
    };
    // Rows often come in the order of a column already (the test times, as
    // the time index gives them): one look at each neighbour ranks them.
    QVector<int> ranks(texts.size());
    int rank = 0;
    bool ordered = true;
    for (int i = 1; i < texts.size() && ordered; ++i) {
        const int order = compare(texts.at(i - 1), texts.at(i));
        ordered = order <= 0;
        rank += order < 0 ? 1 : 0;
        ranks[i] = rank;
    }
    if (ordered)
        return ranks;

    // A text that repeats over rows is most often one shared string: the
    // row before's place or number is taken without looking the text up.
    const auto sameAsBefore = [&texts](int i) {
        return i > 0 && texts.at(i).constData() == texts.at(i - 1).constData();
    };
    bool allKnown = known.texts.count() > 0;
    for (int i = 0; i < texts.size() && allKnown; ++i) {
        if (sameAsBefore(i)) {
            ranks[i] = ranks.at(i - 1);
            continue;
        }
        const int at = known.texts.number(texts.at(i));
        allKnown = at >= 0;
        if (allKnown)
            ranks[i] = known.ranks.at(at);
    }
    if (allKnown)
        return ranks;
    DistinctTexts distinct;
    QVector<int> ids(texts.size());
    for (int i = 0; i < texts.size(); ++i)
        ids[i] = sameAsBefore(i) ? ids.at(i - 1) : distinct.add(texts.at(i));
    const QVector<int> rankOfId = keyedRanks(distinct, collator);
    known.texts = distinct;
    known.ranks = rankOfId;
    for (int i = 0; i < texts.size(); ++i)
        ranks[i] = rankOfId.at(ids.at(i));
    return ranks;
}

} // namespace

StatisticsTableModel::StatisticsTableModel(QObject *parent) : QAbstractTableModel(parent)
{
    labels << QString();
}

StatisticsTableModel::~StatisticsTableModel() = default;

void StatisticsTableModel::setColumns(const QStringList &newLabels, const QList<int> &newCodes)
{
    // Columns are added or taken at the end, as a table of items does, so
    // the heads keep the size and mode of the columns that stay.
    const int before = labels.size();
    const int after = newLabels.size();
    if (after > before) {
        beginInsertColumns(QModelIndex(), before, after - 1);
        labels = newLabels;
        codes = newCodes;
        endInsertColumns();
    } else if (after < before) {
        beginRemoveColumns(QModelIndex(), after, before - 1);
        labels = newLabels;
        codes = newCodes;
        endRemoveColumns();
    } else {
        labels = newLabels;
        codes = newCodes;
    }
    if (after > 0) {
        emit headerDataChanged(Qt::Horizontal, 0, after - 1);
        if (!shownOrder.isEmpty())
            emit dataChanged(index(0, 0), index(shownOrder.size() - 1, after - 1));
    }
}

void StatisticsTableModel::setRows(const StatisticsRows &newRows, const StatisticsCells &newCells)
{
    if (!shownOrder.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, shownOrder.size() - 1);
        rows.clear();
        shownOrder.clear();
        tickedRows.clear();
        ticked = 0;
        endRemoveRows();
    }
    cells = newCells;
    sortedCode = -1;
    if (newRows.isEmpty()) {
        rows.clear();
        return;
    }
    beginInsertRows(QModelIndex(), 0, newRows.size() - 1);
    rows = newRows;
    unreadTold = false;
    rows.onTextsUnread([this](const QString &failure) { tellUnread(failure); });
    shownOrder.resize(rows.size());
    std::iota(shownOrder.begin(), shownOrder.end(), 0);
    tickedRows.fill(false, rows.size());
    ticked = 0;
    endInsertRows();
}

int StatisticsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shownOrder.size();
}

int StatisticsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : labels.size();
}

QVariant StatisticsTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= shownOrder.size() || index.column() >= labels.size())
        return QVariant();
    if (index.column() == 0)
        return role == Qt::CheckStateRole ? QVariant(isTicked(index.row()) ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return kCenteredText;
    default:
        return QVariant();
    }
}

bool StatisticsTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole
        || index.row() >= shownOrder.size())
        return false;
    const bool on = value.toInt() == Qt::Checked;
    bool &state = tickedRows[shownOrder.at(index.row())];
    if (state == on)
        return true;
    state = on;
    ticked += on ? 1 : -1;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit tickToggled();
    return true;
}

Qt::ItemFlags StatisticsTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant StatisticsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return labels.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString StatisticsTableModel::text(int row, int column) const
{
    if (column < 1 || column > codes.size() || row < 0 || row >= shownOrder.size())
        return QString();
    return cells.text(codes.at(column - 1), rows, shownOrder.at(row));
}

bool StatisticsTableModel::isTicked(int row) const
{
    return tickedRows.at(shownOrder.at(row));
}

void StatisticsTableModel::setAllTicked(bool on)
{
    if (shownOrder.isEmpty())
        return;
    tickedRows.fill(on);
    ticked = on ? tickedRows.size() : 0;
    emit dataChanged(index(0, 0), index(shownOrder.size() - 1, 0), {Qt::CheckStateRole});
}

QStringList StatisticsTableModel::resultRow(int row) const
{
    return rows.row(shownOrder.at(row));
}

QString StatisticsTableModel::testNumber(int row) const
{
    return rows.text(shownOrder.at(row), ColTestNumber);
}

void StatisticsTableModel::readShownTexts(int first, int last)
{
    QVector<int> wanted;
    for (int row = qMax(0, first); row <= qMin(last, shownOrder.size() - 1); ++row)
        wanted << shownOrder.at(row);
    QString failure;
    if (!rows.readTexts(wanted, failure))
        tellUnread(failure);
}

bool StatisticsTableModel::readTickedTexts(QString &failure) const
{
    QVector<int> wanted;
    for (int row = 0; row < tickedRows.size(); ++row)
        if (tickedRows.at(row))
            wanted << row;
    return rows.readTexts(wanted, failure);
}

// Told once for the rows shown: a paint or a fit meets the failure again for
// every block. The rows are read again once the failure's turn is over.
void StatisticsTableModel::tellUnread(const QString &failure)
{
    if (!unreadTold) {
        unreadTold = true;
        emit textsUnread(failure);
    }
    QMetaObject::invokeMethod(this, [this] { rows.readTextsAgain(); }, Qt::QueuedConnection);
}

// The place of each row's text of a column in the locale's order. Where the
// rows share a few stored values (a subject's name for all their tests),
// the values are ranked and each row takes its value's place, so a row's
// text is not made, nor its value's looked up, once for every row.
QVector<int> StatisticsTableModel::columnRanks(int column)
{
    const int code = codes.at(column - 1);
    QStringList values;
    QVector<int> placeOfRow;
    if (rows.valuePlaces(code, values, placeOfRow)) {
        QStringList texts;
        texts.reserve(values.size() + 1);
        for (const QString &value : values)
            texts << cells.valueText(code, value);
        // A row without a value shows what no value shows (a sex of none
        // shows as a woman's, as the row's cell does).
        const int none = texts.size();
        texts << cells.valueText(code, QString());
        const QVector<int> valueRanks = localeRanks(texts, *knownRanks);
        QVector<int> ranks(placeOfRow.size());
        for (int row = 0; row < placeOfRow.size(); ++row)
            ranks[row] = valueRanks.at(placeOfRow.at(row) < 0 ? none : placeOfRow.at(row));
        return ranks;
    }
    QStringList texts;
    texts.reserve(rows.size());
    for (int row = 0; row < rows.size(); ++row)
        texts << cells.text(code, rows, row);
    return localeRanks(texts, *knownRanks);
}

void StatisticsTableModel::sort(int column, Qt::SortOrder order)
{
    // The tick-box column has no texts: every row ties and keeps its place.
    if (column < 1 || column > codes.size() || shownOrder.size() < 2)
        return;
    // Rows already in this order stay as they are (equal texts keep their
    // order), so the same sort asked for again costs nothing.
    const int code = codes.at(column - 1);
    if (code == sortedCode && order == sortedOrder)
        return;
    // A sort by the descriptions or diagnoses needs every row's: read at
    // once, and without them the rows stay in their order.
    QString failure;
    if ((code == ColDescription || code == ColDiagnosis) && !rows.readAllTexts(failure)) {
        tellUnread(failure);
        return;
    }
    sortedCode = code;
    sortedOrder = order;
    if (code != knownCode) {
        knownRanks.reset(new KnownRanks);
        knownCode = code;
    }
    const QVector<int> ranks = columnRanks(column);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QVector<int> before = shownOrder;
    // The places are no more than the distinct texts a sort keyed: the rows
    // are counted into them, those of a place keeping the order they had.
    const int places = ranks.isEmpty() ? 0 : *std::max_element(ranks.cbegin(), ranks.cend()) + 1;
    const auto placeOf = [&](int row) {
        return order == Qt::AscendingOrder ? ranks.at(row) : places - 1 - ranks.at(row);
    };
    QVector<int> firstAt(places + 1, 0);
    for (int row : before)
        ++firstAt[placeOf(row) + 1];
    std::partial_sum(firstAt.begin(), firstAt.end(), firstAt.begin());
    for (int row : before)
        shownOrder[firstAt[placeOf(row)]++] = row;
    QVector<int> shownAt(shownOrder.size());
    for (int row = 0; row < shownOrder.size(); ++row)
        shownAt[shownOrder.at(row)] = row;
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &old : from)
        to << index(shownAt.at(before.at(old.row())), old.column());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QSize StatisticsCellDelegate::sizeHint(const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    if (!fitting || index.column() == 0)
        return QStyledItemDelegate::sizeHint(option, index);
    if (option.font != sizesFont) {
        sizes.clear();
        sizesFont = option.font;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    const auto known = sizes.constFind(text);
    if (known != sizes.cend())
        return known.value();
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (sizes.size() >= kKeptSizes)
        sizes.clear();
    sizes.insert(text, size);
    return size;
}
