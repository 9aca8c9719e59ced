#include "reports/StatisticsTableModel.h"

#include <QCollator>
#include <QHeaderView>
#include <QTableView>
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
    void aNewStatisticIsSortedAsTheLastOneWas_data();
    void aNewStatisticIsSortedAsTheLastOneWas();
    void rowsKeepTheirTextsAndCopies();
    void fittedColumnsAreAsWideAsWithoutKeptSizes();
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
    // More texts than the table of distinct texts starts with; equal texts
    // made apart and copies of one text.
    QStringList many;
    for (int i = 0; i < 500; ++i)
        many << (i % 5 == 0 && i > 0 ? many.at(i - 5) : QStringLiteral("名%1").arg((i * 37) % 211));
    QTest::newRow("many texts, repeated") << many;
}

// Each order from the query's order and from the other one; the same sort
// asked for again (as a table asks for it after refilling) changes nothing.
void TestStatisticsTableModel::sortsByTheLocaleKeepingTies()
{
    QFETCH(QStringList, names);
    StatisticsTableModel model;
    model.setColumns({QString(), QStringLiteral("姓名")}, {ColName});
    model.setRows(StatisticsRows(rowsWithNames(names)), StatisticsCells());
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
    model.setRows(StatisticsRows(rowsWithNames(names)), StatisticsCells());
    QStringList queryOrder;
    for (int i = 0; i < names.size(); ++i)
        queryOrder << QString::number(i);
    QCOMPARE(shownNumbers(model), queryOrder);
    model.sort(1, Qt::DescendingOrder);
    QCOMPARE(shownNumbers(model), expectedOrder(names, Qt::DescendingOrder));
}

// A new statistic sorted by the column the last one was: its texts keep the
// places the last sort found where they all have one, and are keyed again
// where one is new.
void TestStatisticsTableModel::aNewStatisticIsSortedAsTheLastOneWas_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("next");
    QTest::newRow("the same texts") << QStringList{"c", "a", "b", "a", ""}
                                    << QStringList{"b", "", "c", "a"};
    QTest::newRow("fewer") << QStringList{"张三", "李四", "王五", "b"} << QStringList{"王五", "张三"};
    QTest::newRow("one new, last") << QStringList{"c", "a", "b"} << QStringList{"d", "a", "c", "b"};
    QTest::newRow("one new, first") << QStringList{"c", "b"} << QStringList{"c", "a", "b"};
    QTest::newRow("one new, between") << QStringList{"d", "a"} << QStringList{"d", "b", "a"};
}

void TestStatisticsTableModel::aNewStatisticIsSortedAsTheLastOneWas()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, next);
    StatisticsTableModel model;
    model.setColumns({QString(), QStringLiteral("姓名")}, {ColName});
    model.setRows(StatisticsRows(rowsWithNames(first)), StatisticsCells());
    model.sort(1, Qt::AscendingOrder);
    QCOMPARE(shownNumbers(model), expectedOrder(first, Qt::AscendingOrder));
    model.setRows(StatisticsRows(rowsWithNames(next)), StatisticsCells());
    model.sort(1, Qt::AscendingOrder);
    QCOMPARE(shownNumbers(model), expectedOrder(next, Qt::AscendingOrder));
    model.setRows(StatisticsRows(rowsWithNames(first)), StatisticsCells());
    model.sort(1, Qt::DescendingOrder);
    QCOMPARE(shownNumbers(model), expectedOrder(first, Qt::DescendingOrder));
}

// A row keeps its ten texts, empty ones and the missing ones of a short list
// as empty texts; letting go of one copy leaves another whole.
void TestStatisticsTableModel::rowsKeepTheirTextsAndCopies()
{
    QStringList full;
    for (int code = 0; code < StatisticsColumnCount; ++code)
        full << QStringLiteral("t%1").arg(code);
    StatisticsRows rows({full, {"2021-06-15 09:00", "T2"}, {}});
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.row(0), full);
    QCOMPARE(rows.text(1, ColTestNumber), QString("T2"));
    QCOMPARE(rows.row(1).size(), int(StatisticsColumnCount));
    QCOMPARE(rows.text(1, ColDiagnosis), QString());
    QCOMPARE(rows.text(2, ColTestTime), QString());

    StatisticsRows copy = rows;
    rows.clear();
    QVERIFY(rows.isEmpty());
    QCOMPARE(copy.size(), 3);
    QCOMPARE(copy.row(0), full);
    QString *added = copy.appendRow();
    added[ColName] = QStringLiteral("王小明");
    QCOMPARE(copy.size(), 4);
    QCOMPARE(copy.text(3, ColName), QStringLiteral("王小明"));
    QCOMPARE(copy.text(3, ColTestTime), QString());
}

// The columns fitted with each text measured once are as wide as the plain
// delegate makes them, for repeated, unique, long and empty texts.
void TestStatisticsTableModel::fittedColumnsAreAsWideAsWithoutKeptSizes()
{
    QStringList names;
    for (int i = 0; i < 60; ++i)
        names << (i % 3 == 0 ? QStringLiteral("王小明")
                  : i % 3 == 1 ? QStringLiteral("Li %1").arg(i)
                               : QString());
    names[41] = QStringLiteral("欧阳娜娜娜娜娜娜娜娜娜娜娜娜娜娜");
    // Fitted in each font in turn with one delegate, so the sizes one font
    // gave are kept when the next is fitted.
    const auto widths = [&](bool kept, const QList<int> &pointSizes) {
        StatisticsTableModel model;
        model.setColumns({QString(), QStringLiteral("测试编号"), QStringLiteral("姓名")},
                         {ColTestNumber, ColName});
        model.setRows(StatisticsRows(rowsWithNames(names)), StatisticsCells());
        QTableView table;
        table.setModel(&model);
        StatisticsCellDelegate delegate;
        table.setItemDelegate(&delegate);
        table.resize(400, 300);
        QList<int> sizes;
        for (int pointSize : pointSizes) {
            QFont font = QApplication::font();
            font.setPointSize(pointSize);
            table.setFont(font);
            delegate.setFitting(kept);
            for (int c = 1; c < 3; ++c) {
                table.resizeColumnToContents(c);
                sizes << table.horizontalHeader()->sectionSize(c);
            }
            delegate.setFitting(false);
        }
        return sizes;
    };
    const int points = QApplication::font().pointSize();
    QVERIFY(points > 0);
    const QList<int> plain = widths(false, {points});
    QCOMPARE(widths(true, {points}), plain);
    // A larger font's sizes are measured again, not taken from the smaller:
    // the names' column (the heads follow the font as Qt has them follow).
    const QList<int> larger = widths(false, {points, 2 * points});
    QVERIFY(larger.at(3) > plain.at(1));
    QCOMPARE(widths(true, {points, 2 * points}), larger);
    // The long name is measured: its column is wider than the name "王小明".
    QVERIFY2(plain.at(1) > QFontMetrics(QApplication::font()).horizontalAdvance(names.at(41)),
             qPrintable(QString::number(plain.at(1))));
}

QTEST_MAIN(TestStatisticsTableModel)
#include "tst_statisticstablemodel.moc"
