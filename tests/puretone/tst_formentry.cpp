// Manual threshold entry: typed levels and boxes reach the chart, loaded
// results keep their flags, and a text that is no level of the scale takes
// the point of its column away, without a word.

#include "PureToneTestSupport.h"
#include "audiometry/NAudiometerFormEntry.h"
#include "audiometry/NPureToneTestChart.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <memory>

// Tests drive the page through its six tables and read the result as text. In each table row 0
// holds the levels, row 1 the masking boxes and row 2 the response boxes. A point reads as kind (0
// air, 1 bone, 2 sound field), column, level, flag, and the flag is 2 for masking plus 1 for
// response: 1 is the state of a fresh column, 3 is masked with a response, 2 masked without one, 0
// neither.
class TestFormEntry : public QObject {
    Q_OBJECT

    std::unique_ptr<PureToneHome> home;
    // Declared after home, so it is destroyed first even if cleanup has not run; the station
    // folder outlasts the page.
    std::unique_ptr<NAudiometerFormEntry> page;

    QTableWidget *table(const char *name) const
    {
        return page->findChild<QTableWidget *>(QLatin1String(name));
    }
    // The cell widget is only a container, and the box is searched for among its children. Use row
    // 1 for masking and row 2 for response.
    QCheckBox *box(const char *tableName, int row, int column) const
    {
        return table(tableName)->cellWidget(row, column)->findChild<QCheckBox *>();
    }
    NPureToneTestChart *chart() const
    {
        return page->findChild<NPureToneTestChart *>(QStringLiteral("framePureToneChart"));
    }
    // Both ears in one string, left first, so a comparison also shows that the other ear stayed
    // empty. With no points at all it is just "}{".
    QString texts() const { return page->leftDataText() + "}{" + page->rightDataText(); }
    // As the operator's edit ends: the cell's text is set through the model.
    void type(const char *tableName, int column, const QString &text)
    {
        // A cell that was never filled has no item, so one is created and the table takes
        // ownership of it. Either way the model reports a change, which is what the page reacts
        // to.
        QTableWidget *t = table(tableName);
        QTableWidgetItem *item = t->item(0, column);
        if (item)
            item->setText(text);
        else
            t->setItem(0, column, new QTableWidgetItem(text));
    }
    QString cell(const char *tableName, int column) const
    {
        const QTableWidgetItem *item = table(tableName)->item(0, column);
        // A cell without an item reads the same as an emptied one.
        return item ? item->text() : QString();
    }

private slots:
    void initTestCase()
    {
        pinChartFonts();
        useStationLanguage(QStringLiteral("zh"));
        // The settings folder and its audiometer.ini have to be there before init builds the first
        // page.
        home = std::make_unique<PureToneHome>();
    }
    // Runs before every data row too, so each row starts with empty tables and fresh boxes, and
    // the expected texts need to list only its own points.
    void init() { page = shownPage<NAudiometerFormEntry>(QSize(857, 660)); }
    void cleanup() { page.reset(); }

    void typedLevelsReachTheChart_data()
    {
        QTest::addColumn<QString>("tableName");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("left air 1000 Hz") << "tableAirL" << 4 << "35"
                                          << "0,4,35,1}{";
        QTest::newRow("right air 125 Hz") << "tableAirR" << 0 << "-10"
                                          << "}{0,0,-10,1";
        QTest::newRow("left bone 8000 Hz") << "tableBoneL" << 10 << "120"
                                           << "1,10,120,1}{";
        // Blanks around a number are dropped: " 45 " gives level 45.
        QTest::newRow("right bone, blanks") << "tableBoneR" << 3 << " 45 "
                                            << "}{1,3,45,1";
        QTest::newRow("left sound field") << "tableSPKL" << 6 << "50"
                                          << "2,6,50,1}{";
        QTest::newRow("right sound field") << "tableSPKR" << 9 << "0"
                                           << "}{2,9,0,1";
    }
    void typedLevelsReachTheChart()
    {
        QFETCH(QString, tableName);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        type(qPrintable(tableName), column, text);
        QCOMPARE(texts(), expected);
        // Emptying the cell removes the point.
        type(qPrintable(tableName), column, QString());
        QCOMPARE(texts(), QStringLiteral("}{"));
    }

    // The masking boxes of the left air table re-send their column at once.
    void leftAirMaskingBoxResendsItsColumn()
    {
        // The new point has flag 1. Checking the masking box adds 2 and the text changes to 3
        // without another edit; unchecking takes it back to 1.
        type("tableAirL", 4, QStringLiteral("40"));
        box("tableAirL", 1, 4)->click();
        QCOMPARE(texts(), QStringLiteral("0,4,40,3}{"));
        box("tableAirL", 1, 4)->click();
        QCOMPARE(texts(), QStringLiteral("0,4,40,1}{"));
        // A box alone never makes a point.
        box("tableAirL", 1, 7)->click();
        QCOMPARE(texts(), QStringLiteral("0,4,40,1}{"));
    }

    // Every other box takes effect when its column's level is next edited.
    void otherBoxesWaitForTheLevel_data()
    {
        QTest::addColumn<QString>("tableName");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("left air response") << "tableAirL" << 2 << "0,4,40,1}{"
                                           << "0,4,45,0}{";
        // Checking masking turns flag 1 into 3, while a click on the response box, which starts
        // checked, turns 1 into 0. The "before" text still has the old flag, and the new one
        // arrives with level 45.
        QTest::newRow("left bone masking") << "tableBoneL" << 1 << "1,4,40,1}{"
                                           << "1,4,45,3}{";
        QTest::newRow("left bone response") << "tableBoneL" << 2 << "1,4,40,1}{"
                                            << "1,4,45,0}{";
        QTest::newRow("right air masking") << "tableAirR" << 1 << "}{0,4,40,1"
                                           << "}{0,4,45,3";
        QTest::newRow("right sound field response") << "tableSPKR" << 2 << "}{2,4,40,1"
                                                    << "}{2,4,45,0";
    }
    void otherBoxesWaitForTheLevel()
    {
        QFETCH(QString, tableName);
        QFETCH(int, row);
        QFETCH(QString, before);
        QFETCH(QString, after);
        // Holds the Latin-1 bytes for the whole test, because name points into them and is used in
        // several statements.
        const QByteArray nameBytes = tableName.toLatin1();
        const char *name = nameBytes.constData();
        type(name, 4, QStringLiteral("40"));
        box(name, row, 4)->click();
        QCOMPARE(texts(), before);
        type(name, 4, QStringLiteral("45"));
        QCOMPARE(texts(), after);
    }

    // Any whole level of the scale is taken, not only 5 dB steps.
    void anyLevelOfTheScaleIsTaken_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("33") << "33" << "0,4,33,1}{";
        QTest::newRow("-9") << "-9" << "0,4,-9,1}{";
        QTest::newRow("119") << "119" << "0,4,119,1}{";
        // Both ends of the scale, 120 and -10, are valid levels; 121 and -11 are the first that
        // are not.
        QTest::newRow("bottom") << "120" << "0,4,120,1}{";
        QTest::newRow("top") << "-10" << "0,4,-10,1}{";
    }
    void anyLevelOfTheScaleIsTaken()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Has to exist before the typing: should a modal dialog open inside the edit, the
        // counter's timer closes it, and the test fails on the count instead of hanging. The wait
        // below gives a dialog opened later the time to be seen.
        ModalCounter modals;
        type("tableAirL", 4, text);
        QCOMPARE(texts(), expected);
        QCOMPARE(cell("tableAirL", 4), text);
        QTest::qWait(200);
        QCOMPARE(modals.count, 0);
    }

    void loadedResultKeepsItsFlags()
    {
        // The left ear's four points carry the flags 0, 3, 2 and 1, so every combination of the
        // two boxes is loaded and has to come back unchanged.
        const QString left = QStringLiteral("0,2,25,0|0,4,30,3|1,4,20,2|2,8,55,1");
        const QString right = QStringLiteral("0,0,15,1|1,6,40,2|2,4,40,1");
        page->setData(left, right);
        QCOMPARE(page->leftDataText(), left);
        QCOMPARE(page->rightDataText(), right);
        QCOMPARE(cell("tableAirL", 4), QStringLiteral("30"));
        // Flag 3 checks both boxes of column 4, and flag 0 in column 2 leaves both clear. Below,
        // flag 2 checks masking alone and flag 1 response alone.
        QVERIFY(box("tableAirL", 1, 4)->isChecked());
        QVERIFY(box("tableAirL", 2, 4)->isChecked());
        QVERIFY(!box("tableAirL", 1, 2)->isChecked());
        QVERIFY(!box("tableAirL", 2, 2)->isChecked());
        QVERIFY(box("tableBoneR", 1, 6)->isChecked());
        QVERIFY(!box("tableBoneR", 2, 6)->isChecked());
        QCOMPARE(cell("tableSPKR", 4), QStringLiteral("40"));
        QVERIFY(!box("tableSPKR", 1, 4)->isChecked());
        QVERIFY(box("tableSPKR", 2, 4)->isChecked());
        // Editing a loaded cell changes that point and keeps its flags.
        type("tableBoneR", 6, QStringLiteral("45"));
        QCOMPARE(page->rightDataText(), QStringLiteral("0,0,15,1|1,6,45,2|2,4,40,1"));
        type("tableSPKR", 4, QStringLiteral("35"));
        QCOMPARE(page->rightDataText(), QStringLiteral("0,0,15,1|1,6,45,2|2,4,35,1"));
    }

    // Off the scale, empty or not a number: the column has no point, and
    // nothing interrupts the typing. Letters are no level (never 0 dB).
    void textThatIsNoLevelRemovesThePoint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("-11") << "-11";
        QTest::newRow("121") << "121";
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "  ";
        QTest::newRow("letters") << "abc";
        // A number followed by anything else is refused whole; its leading 35 is not used.
        QTest::newRow("number with unit") << "35dB";
        QTest::newRow("decimal") << "32.5";
        QTest::newRow("zero in letters") << "o";
    }
    void textThatIsNoLevelRemovesThePoint()
    {
        QFETCH(QString, text);
        ModalCounter modals;
        type("tableAirL", 4, QStringLiteral("35"));
        // Typed after column 4 yet listed before it: the text goes by column, not by order of
        // entry. This second point also shows that a refused text removes only its own column's
        // point.
        type("tableAirL", 2, QStringLiteral("20"));
        box("tableAirL", 1, 4)->click();
        QCOMPARE(texts(), QStringLiteral("0,2,20,1|0,4,35,3}{"));
        type("tableAirL", 4, text);
        QCOMPARE(texts(), QStringLiteral("0,2,20,1}{"));
        // The point goes, but the cell keeps what was typed, so the operator can see and correct
        // it.
        QCOMPARE(cell("tableAirL", 4), text);
        // Typed into a column that had no point, it makes none.
        type("tableBoneR", 6, text);
        QCOMPARE(texts(), QStringLiteral("0,2,20,1}{"));
        QTest::qWait(200);
        QCOMPARE(modals.count, 0);
    }

    void typedThroughTheCellEditor_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("chartText");
        QTest::newRow("level") << "50"
                               << "0,8,50,1}{";
        QTest::newRow("letters") << "5o"
                                 << "}{";
        QTest::newRow("above the scale") << "125"
                                         << "}{";
    }
    void typedThroughTheCellEditor()
    {
        QFETCH(QString, keys);
        QFETCH(QString, chartText);
        ModalCounter modals;
        // Starts with a valid point, so that "5o" and "125" have something to remove; an ignored
        // edit would leave "0,8,35,1" behind.
        type("tableAirL", 8, QStringLiteral("35"));
        QTableWidget *t = table("tableAirL");
        page->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(0);
        t->setCurrentCell(0, 8);
        t->editItem(t->item(0, 8));
        // The open editor is a child of the table's viewport, not of the table item.
        auto *editor = t->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        // Typed keys replace the selected 35; otherwise they would be added to it.
        editor->selectAll();
        QTest::keyClicks(editor, keys);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits after the key press has been handled, through the event loop, so
        // the cell is awaited before the chart text is compared.
        QTRY_COMPARE_WITH_TIMEOUT(cell("tableAirL", 8), keys, 30000);
        QCOMPARE(texts(), chartText);
        QTest::qWait(200);
        QCOMPARE(modals.count, 0);
    }

    void finishAcceptsTheDialog()
    {
        QDialog dialog;
        page->setParent(&dialog);
        // exec() blocks, so the click is queued beforehand and runs inside the dialog's own event
        // loop.
        QTimer::singleShot(
            0, [this] { page->findChild<QPushButton *>(QStringLiteral("btnFinish"))->click(); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        // The page belongs to the unique_ptr. It must leave the dialog before the dialog is
        // destroyed, or it would be deleted as a child and then a second time in cleanup.
        page->setParent(nullptr);
    }

    void pictureOfTheEntryPage()
    {
        page->setData(QStringLiteral("0,2,25,1|0,4,30,3|0,6,40,1|0,8,55,1|1,4,20,1|1,6,30,2"),
                      QStringLiteral("0,2,15,1|0,4,20,1|0,6,35,1|0,8,70,0|2,4,40,1"));
        page->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(0);
        QVERIFY(PictureChecks::shownAndLaidOut(page.get()));
        QVERIFY(!saveTestPicture(page.get(), QStringLiteral("formentry_page")).isEmpty());
        QCOMPARE(PictureChecks::lookProblems(page.get()), QString());
        // Right ear first, then left; each needs more than 20 pixels of its colour inside the plot
        // frame.
        QCOMPARE(earMarksDrawn(page.get()), (QList<bool>{true, true}));
    }
};

// Q_OBJECT stands in a .cpp file here, so the moc output is included after the class it describes.
QTEST_MAIN(TestFormEntry)
#include "tst_formentry.moc"
