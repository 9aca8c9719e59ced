/*
 * Exercises a vertical stacking list through its public calls. Rows are created as children of the
 * list, then added, removed, grown or deleted, and the tests read back row order, y positions,
 * widths, visibility and the list's own size. Expected offsets are running sums of row heights.
 * Most tests switch auto layout on first so that adds and removes take effect at once; the others
 * call updateLayout() or toggle auto layout to choose the moment. Every test builds its own list,
 * so none depends on another's state.
 */
#include "nControls/NWidgetPaceItem.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

// A list row as the subsystems write them: it announces its own height
// changes. Named after the test list's item class so the typed add accepts it.
class NItemTestInfo : public QWidget {
    Q_OBJECT
public:
    // The width of 50 matches no list width used below, so a width check passes only once the
    // layout has stretched the row.
    NItemTestInfo(int height, QWidget *parent) : QWidget(parent) { resize(50, height); }
    void grow(int by)
    {
        // Resize before emitting: a directly connected slot reads the height during the emit and
        // would otherwise lay out with the old value.
        resize(width(), height() + by);
        emit signal_itemResize();
    }
signals:
    void signal_itemResize();
};

namespace {

// Gives y values in list order, not sorted by position, so misplaced rows show up as a wrong
// sequence.
QList<int> tops(const NWidgetPaceItem &list)
{
    QList<int> result;
    for (QWidget *item : list.items())
        result << item->y();
    return result;
}

} // namespace

class TestNWidgetPaceItem : public QObject {
    Q_OBJECT

private slots:
    void emptyListHasNoHeight();
    void stacksItemsAtFullWidth();
    void addsWaitForAutoLayout();
    void addAtFront();
    void itemGrowthRelaysOutEvenWithoutAutoLayout();
    void scrollAreaLeavesRoomForScrollBar();
    void clearKeepsItemsVisible();
    void hideAndClearHidesItems();
    void sameItemTwice();
    void removeItemsOnce();
    void deletedItemDropsOut();
    void addItemsInOneGo();
};

void TestNWidgetPaceItem::emptyListHasNoHeight()
{
    NWidgetPaceItem list;
    list.resize(300, 200);
    list.updateLayout();
    // Laying out an empty list collapses only the height; the width of 300 stays.
    QCOMPARE(list.size(), QSize(300, 0));
    NWidgetPaceItem fresh;
    // A plain top-level QWidget starts at 640x480, so this zero size has to come from the list
    // class itself.
    QCOMPARE(fresh.size(), QSize(0, 0));
}

void TestNWidgetPaceItem::stacksItemsAtFullWidth()
{
    NWidgetPaceItem list;
    list.resize(300, 0);
    list.show();
    list.setAutoLayout(true);
    for (int h : {30, 50, 20})
        list.addTestItem(new NItemTestInfo(h, &list));
    // Each top is the sum of the heights above it: 0, 30, 30 + 50 = 80. The last row's 20 brings
    // the list to 100.
    QCOMPARE(tops(list), QList<int>({0, 30, 80}));
    QCOMPARE(list.size(), QSize(300, 100));
    for (QWidget *item : list.items()) {
        QCOMPARE(item->width(), 300);
        // A child created under a parent stays hidden until shown, so adding must show the row;
        // isVisible() also needs the list itself shown.
        QVERIFY(item->isVisible());
    }
}

void TestNWidgetPaceItem::addsWaitForAutoLayout()
{
    NWidgetPaceItem list;
    list.resize(200, 0);
    list.show();
    auto *a = new NItemTestInfo(40, &list);
    auto *b = new NItemTestInfo(40, &list);
    list.setAutoLayout(false);
    list.addTestItem(a);
    list.addTestItem(b);
    QCOMPARE(tops(list), QList<int>({0, 0}));
    // Switching auto layout on lays out the pending rows by itself, with no updateLayout() call.
    list.setAutoLayout(true);
    QCOMPARE(tops(list), QList<int>({0, 40}));
    list.setAutoLayout(false);
    list.removeItem(a);
    QCOMPARE(b->y(), 40); // nothing moves until the next layout
    // Hiding is immediate even while the layout is deferred.
    QVERIFY(a->isHidden());
    list.setAutoLayout(true);
    QCOMPARE(b->y(), 0);
    QCOMPARE(list.height(), 40);
}

void TestNWidgetPaceItem::addAtFront()
{
    NWidgetPaceItem list;
    list.resize(200, 0);
    list.setAutoLayout(true);
    auto *first = new NItemTestInfo(10, &list);
    auto *front = new NItemTestInfo(20, &list);
    list.addItem(first);
    list.addItem(front, true);
    QCOMPARE(list.items(), QList<QWidget *>({front, first}));
    QCOMPARE(first->y(), 20);
}

void TestNWidgetPaceItem::itemGrowthRelaysOutEvenWithoutAutoLayout()
{
    NWidgetPaceItem list;
    list.resize(200, 0);
    list.show();
    list.setAutoLayout(true);
    auto *a = new NItemTestInfo(30, &list);
    auto *b = new NItemTestInfo(30, &list);
    auto *c = new NItemTestInfo(30, &list);
    list.addTestItem(a);
    list.addTestItem(b);
    list.addTestItem(c);
    list.setAutoLayout(false);
    // b becomes 55 high, so c moves from 60 to 85 and the list ends at 85 + 30 = 115. Only the
    // row's signal can trigger this, as auto layout is off.
    b->grow(25);
    QCOMPARE(tops(list), QList<int>({0, 30, 85}));
    QCOMPARE(list.height(), 115);
}

void TestNWidgetPaceItem::scrollAreaLeavesRoomForScrollBar()
{
    QScrollArea area;
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setWidgetResizable(false);
    auto *list = new NWidgetPaceItem;
    // The scroll area takes ownership of the list, hence the plain new without a delete.
    area.setWidget(list);
    area.resize(500, 300);
    area.show();
    list->setAutoLayout(false);
    for (int i = 0; i < 20; ++i)
        list->addTestItem(new NItemTestInfo(40, list));
    list->setAutoLayout(true);
    // Inside a scroll area the content width follows the area, less 10: 500 gives 490, and 700
    // later gives 690.
    QCOMPARE(list->contentWidth(), 490);
    QCOMPARE(list->size(), QSize(490, 800));
    for (QWidget *item : list->items())
        QCOMPARE(item->width(), 490);
    // A wider scroll area reaches the items through the next layout.
    area.resize(700, 300);
    list->updateLayout();
    for (QWidget *item : list->items())
        QCOMPARE(item->width(), 690);

    NWidgetPaceItem alone;
    alone.resize(321, 0);
    // Without a scroll area the list's own width is used in full.
    QCOMPARE(alone.contentWidth(), 321);
}

void TestNWidgetPaceItem::clearKeepsItemsVisible()
{
    NWidgetPaceItem list;
    list.resize(200, 0);
    list.show();
    list.setAutoLayout(true);
    auto *a = new NItemTestInfo(30, &list);
    list.addTestItem(a);
    list.clear();
    // Unlike a layout of an empty list, clear() drops the width to 0 as well.
    QCOMPARE(list.size(), QSize(0, 0));
    QVERIFY(list.items().isEmpty());
    QVERIFY(!a->isHidden());
}

void TestNWidgetPaceItem::hideAndClearHidesItems()
{
    NWidgetPaceItem list;
    list.resize(200, 0);
    list.setAutoLayout(true);
    auto *a = new NItemTestInfo(30, &list);
    list.addTestItem(a);
    list.hideAndClear();
    // The list is never shown here, so isVisible() would be false regardless; isHidden() reports
    // the row's own state.
    QVERIFY(a->isHidden());
    QVERIFY(list.items().isEmpty());
    QCOMPARE(list.size(), QSize(0, 0));
}

void TestNWidgetPaceItem::sameItemTwice()
{
    NWidgetPaceItem list;
    list.resize(200, 0);
    list.setAutoLayout(true);
    auto *a = new NItemTestInfo(30, &list);
    list.addTestItem(a);
    list.addTestItem(a);
    // Duplicates are kept as separate entries, each taking up 30, yet one removeItem() drops both.
    QCOMPARE(list.items().size(), 2);
    QCOMPARE(list.height(), 60);
    list.removeItem(a);
    QVERIFY(list.items().isEmpty());
    QCOMPARE(list.height(), 0);
}

void TestNWidgetPaceItem::removeItemsOnce()
{
    NWidgetPaceItem list;
    list.resize(200, 0);
    list.setAutoLayout(true);
    QList<QWidget *> rows;
    for (int i = 0; i < 4; ++i) {
        rows << new NItemTestInfo(10, &list);
        list.addItem(rows.last());
    }
    list.removeItems({rows[0], rows[2]});
    QCOMPARE(list.items(), QList<QWidget *>({rows[1], rows[3]}));
    QCOMPARE(rows[3]->y(), 10);
    QVERIFY(rows[0]->isHidden());
}

void TestNWidgetPaceItem::deletedItemDropsOut()
{
    NWidgetPaceItem list;
    list.resize(200, 0);
    list.setAutoLayout(true);
    auto *a = new NItemTestInfo(30, &list);
    auto *b = new NItemTestInfo(30, &list);
    list.addTestItem(a);
    list.addTestItem(b);
    // Only the later layout has to notice the dead row: b then moves from 30 to 0 and the height
    // falls from 60 to 30.
    delete a; // a row deleted by its page without being removed
    list.updateLayout();
    QCOMPARE(list.items(), QList<QWidget *>({b}));
    QCOMPARE(b->y(), 0);
    QCOMPARE(list.height(), 30);
}

void TestNWidgetPaceItem::addItemsInOneGo()
{
    NWidgetPaceItem list;
    list.resize(250, 0);
    list.setAutoLayout(true);
    // An empty batch is valid and leaves the height at 0.
    list.addItems({});
    QCOMPARE(list.height(), 0);
    QList<QWidget *> rows{new NItemTestInfo(15, &list), new NItemTestInfo(25, &list)};
    list.addItems(rows);
    QCOMPARE(list.items(), rows);
    QCOMPARE(rows[1]->y(), 15);
    QCOMPARE(rows[1]->width(), 250);
}

// Supplies main() with the application object widgets need. The .moc include below is required
// because the Q_OBJECT classes are defined in this source file.
QTEST_MAIN(TestNWidgetPaceItem)
#include "tst_nwidgetpaceitem.moc"
