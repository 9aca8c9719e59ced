#include "reports/StatisticsTableModel.h"

#include <QCollator>
#include <QtTest>

#include <algorithm>

namespace {

// Query rows whose name column holds the given texts and whose test number
// says where each row came in the query ("0", "1", ...).
QList<QStringList> rowsWithNames(const QStringList &names)
{
    QList<QStringList> rows;
    for (int i = 0; i < names.size(); ++i) {
        QStringList row;
        for (int code = 0; code < StatisticsColumnCount; ++code)
            row << QString();
        row[ColTestNumber] = QString::number(i);
        row[ColName] = names.at(i);
        rows << row;
    }
    return rows;
}

// The query places in the order a stable sort by the locale gives them,
// empty names first.
QStringList expectedOrder(const QStringList &names, Qt::SortOrder order)
{
    const QCollator collator;
    QList<int> places;
    for (int i = 0; i < names.size(); ++i)
        places << i;
    const auto compare = [&](const QString &a, const QString &b) {
        if (a.isEmpty() || b.isEmpty())
            return int(b.isEmpty()) - int(a.isEmpty());
        return collator.compare(a, b);
    };
    std::stable_sort(places.begin(), places.end(), [&](int a, int b) {
        const int c = compare(names.at(a), names.at(b));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QStringList numbers;
    for (int place : places)
        numbers << QString::number(place);
    return numbers;
}

QStringList shownNumbers(const StatisticsTableModel &model)
{
    QStringList numbers;
    for (int r = 0; r < model.rowCount(); ++r)
        numbers << model.resultRow(r).at(ColTestNumber);
    return numbers;
}

} // namespace

class TestStatisticsTableModel : public QObject {
    Q_OBJECT

private slots:
    void sortsByTheLocaleKeepingTies_data();
    void sortsByTheLocaleKeepingTies();
};

void TestStatisticsTableModel::sortsByTheLocaleKeepingTies_data()
{
    QTest::addColumn<QStringList>("names");
    // Already in order: ranked by looking at neighbours; out of order: keyed.
    QTest::newRow("in order, ties") << QStringList{"", "", "a", "a", "b", "c", "c"};
    QTest::newRow("in order, all equal") << QStringList{"王", "王", "王"};
    QTest::newRow("reversed") << QStringList{"c", "b", "b", "a", ""};
    QTest::newRow("mixed, ties and empties")
        << QStringList{"张三", "", "李四", "张三", "b", "", "B", "李四", "a"};
    QTest::newRow("in order but for the last") << QStringList{"a", "b", "c", "d", "a"};
}

// Each order from the query's order and from the other one; the same sort
// asked for again (as a table asks for it after refilling) changes nothing.
void TestStatisticsTableModel::sortsByTheLocaleKeepingTies()
{
    QFETCH(QStringList, names);
    StatisticsTableModel model;
    model.setColumns({QString(), QStringLiteral("姓名")}, {ColName});
    model.setRows(rowsWithNames(names), StatisticsCells());
    model.sort(1, Qt::AscendingOrder);
    QCOMPARE(shownNumbers(model), expectedOrder(names, Qt::AscendingOrder));
    model.sort(1, Qt::AscendingOrder);
    QCOMPARE(shownNumbers(model), expectedOrder(names, Qt::AscendingOrder));
    model.sort(1, Qt::DescendingOrder);
    // Ties keep the order they had before this sort: the ascending one.
    QStringList descending = expectedOrder(names, Qt::AscendingOrder);
    {
        QStringList sortedNames;
        for (const QString &n : descending)
            sortedNames << names.at(n.toInt());
        const QStringList within = expectedOrder(sortedNames, Qt::DescendingOrder);
        QStringList numbers;
        for (const QString &place : within)
            numbers << descending.at(place.toInt());
        descending = numbers;
    }
    QCOMPARE(shownNumbers(model), descending);
    model.sort(1, Qt::DescendingOrder);
    QCOMPARE(shownNumbers(model), descending);

    // New rows come in the query's order and are sorted again.
    model.setRows(rowsWithNames(names), StatisticsCells());
    QStringList queryOrder;
    for (int i = 0; i < names.size(); ++i)
        queryOrder << QString::number(i);
    QCOMPARE(shownNumbers(model), queryOrder);
    model.sort(1, Qt::DescendingOrder);
    QCOMPARE(shownNumbers(model), expectedOrder(names, Qt::DescendingOrder));
}

QTEST_MAIN(TestStatisticsTableModel)
#include "tst_statisticstablemodel.moc"
