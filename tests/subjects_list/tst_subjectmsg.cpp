/*
 * Drives the subject page as an operator would, with clicks, keys and dialogs, and checks what the
 * widgets show, what the database and the settings hold and which signals go out. A test seeds its
 * data first, because the page lists what exists when it is made, and then acts on it through
 * Page, which finds widgets by object name. What to do in a dialog is registered with
 * whenDialogShows() before the click that opens it. The tests share the settings in AppGlobals, so
 * init() sets the language, device category and subject source again along with a new station.
 */
#include "subjects/NSubjectMsg.h"

#include "audiometry/NAudiometerTest.h"
#include "common/AppGlobals.h"
#include "common/FileBytes.h"
#include "common/RememberedNotices.h"
#include "discovery/DialogDriver.h"
#include "discovery/PageLook.h"
#include "nControls/NItemSubjectInfo.h"
#include "nControls/PictureChecks.h"
#include "oae/NOAETest.h"
#include "subjects/NSubjectMsgDispSelect.h"
#include "subjects/NSubjectRecord.h"
#include "subjects/SubjectPager.h"
#include "subjects_edit/PersonsKeys.h"
#include "subjects_list/SubjectColumnChecks.h"
#include "subjects_list/SubjectSeed.h"
#include "users/TestStation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The subject page as the main window shows it.
struct Page {
    // The page is really shown, because isVisible() is false for children of a window that is not.
    Page() : page(new NSubjectMsg)
    {
        page->resize(1280, 720);
        page->show();
    }
    ~Page() { delete page; }
    // Gives null when no child has both this type and this object name, so the names used in the
    // tests are tied to those in the page.
    template <class T> T *find(const char *name)
    {
        return page->findChild<T *>(QString::fromLatin1(name));
    }
    QString countText() { return find<QLabel>("labelSubjectCount")->text(); }
    QString pageCountText() { return find<QLabel>("labelPageCount")->text(); }
    QString pageText() { return find<QLineEdit>("editPage")->text(); }
    QLineEdit *search() { return find<QLineEdit>("editSearch"); }
    void click(const char *button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    // Setting the text alone would leave the search waiting for the typing pause. flushSearch()
    // runs it at once, so the caller can compare the rows directly afterwards.
    void searchNow(const QString &text)
    {
        search()->setText(text);
        page->flushSearch();
    }
    QStringList shownNumbers()
    {
        QStringList list;
        for (NItemSubjectInfo *row : page->rows())
            list << row->subjectInfo().subjectNum;
        return list;
    }
    // Clicks the row's own check box, so the selection changes by the same path as for an
    // operator. The index counts the rows of the current page from 0.
    void checkRow(int index)
    {
        QTest::mouseClick(page->rows().at(index)->findChild<QCheckBox *>("checkBox"),
                          Qt::LeftButton);
    }
    // Owned by this struct and deleted with it, so a Page must not be copied.
    NSubjectMsg *page;
};

QString idOf(const QString &number)
{
    QString id;
    selectValue("sqlite3", "select SubjectId from TSubjectInfo where SubjectNum=?", {number}, id);
    return id;
}

int subjectRows()
{
    QString n;
    selectValue("sqlite3", "select count(*) from TSubjectInfo", n);
    return n.toInt();
}

// Columns of a field's picture, inside its frame, that hold ink of its
// text (the frame and the background are light).
int inkColumns(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // Skips three pixels on each side, so that the field's frame is not counted as text.
    const int border = 3;
    int columns = 0;
    for (int x = border; x < image.width() - border; ++x) {
        for (int y = border; y < image.height() - border; ++y) {
            // One dark pixel is enough to count a column, after which the scan moves on. The
            // result measures how wide the text is drawn, not how much ink it has.
            if (QColor(image.pixel(x, y)).lightness() < 128) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

} // namespace

class TestSubjectMsg : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        station.reset(new TestStation);
        // Tests change these globals freely, so each starts from Chinese, an audiometer and no
        // remote subject source. A test that needs other values sets them before it makes its
        // Page.
        AppGlobals::language = "zh";
        AppGlobals::deviceCategory = 'A';
        AppGlobals::subjectSource = 0;
    }
    void cleanup()
    {
        // A test that provokes a database error on purpose has to clear the list itself, or it
        // fails here.
        QVERIFY2(station->dbErrors.isEmpty(), qPrintable(station->dbErrors.join('\n')));
        station.reset();
    }

    void fiftySubjectsOnePageFiftyOneTwo_data()
    {
        QTest::addColumn<int>("subjects");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<int>("rowsOnLastPage");
        QTest::newRow("50") << 50 << "/1" << 50;
        QTest::newRow("51") << 51 << "/2" << 1;
    }
    void fiftySubjectsOnePageFiftyOneTwo()
    {
        QFETCH(int, subjects);
        QFETCH(QString, pages);
        QFETCH(int, rowsOnLastPage);
        addNumberedSubjects(subjects);
        Page p;
        QCOMPARE(p.pageCountText(), pages);
        // The first page is full in both cases; the 51st subject shows on the second page alone.
        QCOMPARE(p.page->rows().size(), 50);
        QCOMPARE(p.find<QPushButton>("btnPrePage")->isEnabled(), false);
        p.click("btnLastPage");
        QCOMPARE(p.page->rows().size(), rowsOnLastPage);
        QCOMPARE(p.find<QPushButton>("btnNextPage")->isEnabled(), false);
        // With 50 subjects the last page is also the first, so there is nothing to go back to.
        // With 51 the button must be enabled.
        QCOMPARE(p.find<QPushButton>("btnPrePage")->isEnabled(), subjects > 50);
    }

    void untestedSubjectsComeLast()
    {
        // One untested subject is added before the tested one and one after it, so the order of
        // adding cannot explain why the tested one comes first.
        const QString never = addSubject("never");
        addTest(addSubject("tested"), "2024-03-03 10:00:00");
        addSubject("also never");
        Page p;
        QCOMPARE(p.shownNumbers().first(), QString("tested"));
        QCOMPARE(p.page->rows().first()->findChild<QLabel *>("labelTestTimes")->text(),
                 QString("1"));
        Q_UNUSED(never)
    }

    void pageFieldAndButtons()
    {
        // 160 subjects make four pages, the last with 10 rows.
        addNumberedSubjects(160);
        Page p;
        QCOMPARE(p.pageCountText(), QString("/4"));
        p.click("btnNextPage");
        p.click("btnNextPage");
        QCOMPARE(p.pageText(), QString("3"));
        QLineEdit *field = p.find<QLineEdit>("editPage");
        field->selectAll();
        // There is no page 0, so the key is refused: the field keeps 3 although its text was
        // selected and would have been replaced.
        QTest::keyClicks(field, "0");
        QCOMPARE(p.pageText(), QString("3"));
        field->selectAll();
        // A valid number takes effect as it is typed, without Return.
        QTest::keyClicks(field, "4");
        QCOMPARE(p.page->currentPageNumber(), 4);
        QCOMPARE(p.page->rows().size(), 10);
        QCOMPARE(p.find<QPushButton>("btnLastPage")->isEnabled(), false);
        p.click("btnFirstPage");
        QCOMPARE(p.pageText(), QString("1"));
    }

    // The page field shows the largest page whole, in the field's own face
    // (page 1201 of 60,029 subjects showed as ".01" in a field 30 wide).
    void pageFieldShowsEveryPageWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("subjects");
        QTest::addColumn<int>("page");
        // At 50 rows a page the totals are picked to land on a given page count: 450 gives 9 pages
        // and 451 gives 10, 60029 gives 1201, 4999950 gives 99999 and one more gives 100000. The
        // steps from one digit count to the next are where a field width would first fall short.
        for (const char *language : {"zh", "en"}) {
            QTest::addRow("%s, page 9 of 9", language) << language << 450 << 9;
            QTest::addRow("%s, page 10 of 10", language) << language << 451 << 10;
            QTest::addRow("%s, page 1201 of 60,029 subjects", language)
                << language << 60029 << 1201;
            QTest::addRow("%s, page 99,999 of 99,999", language) << language << 4999950 << 99999;
            QTest::addRow("%s, page 100,000 of 100,000", language) << language << 4999951 << 100000;
            QTest::addRow("%s, page 123,456 of 123,456", language) << language << 6172800 << 123456;
            // The current page is not the last one here: the field has to fit whichever page is
            // shown, not just the highest.
            QTest::addRow("%s, page 100,000 of 123,456", language) << language << 6172800 << 100000;
        }
    }
    void pageFieldShowsEveryPageWhole()
    {
        QFETCH(QString, language);
        QFETCH(int, subjects);
        QFETCH(int, page);
        AppGlobals::language = language;
        PageLook look(language);
        QVERIFY(look.isLoaded());
        Page p;
        auto *pager = p.page->findChild<SubjectPager *>();
        QVERIFY(pager);
        // The pager is given its total directly, so a list of six million subjects can be tried
        // without storing any.
        pager->setSubjectTotal(subjects);
        pager->setCurrent(page);
        // Lets the layout take up the new field width before anything is measured.
        QCoreApplication::processEvents();
        QLineEdit *field = p.find<QLineEdit>("editPage");
        QCOMPARE(field->text(), QString::number(page));
        QVERIFY(field->width() >= 30);
        // One picture per language is enough, taken with the largest page number.
        if (subjects == 6172800 && page == 123456) {
            QWidget *footer = p.find<QFrame>("frameTotalInfo");
            QVERIFY(footer->grab().save(
                PageLook::outputPath("subjectmsg_pagefield_" + language + ".png")));
        }
        // What the field draws, with the cursor at either end, is the whole
        // number: as wide in ink as the same field 300 px wider draws it.
        field->home(false);
        const int fromStart = inkColumns(field->grab().toImage());
        field->end(false);
        const int fromEnd = inkColumns(field->grab().toImage());
        // setFixedWidth() overwrites the minimum and maximum width, so both sizes are kept here
        // and put back after the wide picture is taken.
        const QSize least = field->minimumSize(), most = field->maximumSize(), size = field->size();
        field->setFixedWidth(size.width() + 300);
        field->resize(size.width() + 300, size.height());
        field->home(false);
        const int whole = inkColumns(field->grab().toImage());
        field->setMinimumSize(least);
        field->setMaximumSize(most);
        field->resize(size);
        // Without this check three empty pictures would agree with each other and pass.
        QVERIFY(whole > 0);
        // A number cut off at either end would show fewer inked columns than the same number in
        // the wide field.
        QCOMPARE(fromStart, whole);
        QCOMPARE(fromEnd, whole);
    }

    void countLabelAndCheckAll()
    {
        addNumberedSubjects(120);
        Page p;
        QCOMPARE(p.countText(), QString::fromUtf8("共 120 条受试者信息"));
        QVERIFY(!p.find<QPushButton>("btnBatchDel")->isEnabled());
        for (int i = 0; i < 3; ++i)
            p.checkRow(i);
        QCOMPARE(p.countText(), QString::fromUtf8("共 120 条受试者信息, 3 条已选中"));
        QVERIFY(p.find<QPushButton>("btnBatchDel")->isEnabled());
        QTest::mouseClick(p.find<QCheckBox>("checkAll"), Qt::LeftButton);
        // The box at the head covers the 50 rows of the current page, not the 120 subjects, and it
        // completes a partial selection of three instead of clearing it.
        QCOMPARE(p.page->selectedSubjects(), 50);
        p.click("btnNextPage");
        // The selection does not go along to another page. The head box, the count text and the
        // delete button must fall back with it, or a deletion could seem to cover rows no longer
        // in view.
        QCOMPARE(p.page->selectedSubjects(), 0);
        QVERIFY(!p.find<QCheckBox>("checkAll")->isChecked());
        QCOMPARE(p.countText(), QString::fromUtf8("共 120 条受试者信息"));
        QVERIFY(!p.find<QPushButton>("btnBatchDel")->isEnabled());
    }

    void clearingASearchRestoresThePage()
    {
        addNumberedSubjects(160);
        Page p;
        p.click("btnNextPage");
        p.click("btnNextPage");
        // Among N00000 to N00159 this matches N00100 to N00109, ten rows on one page. The list
        // stood on page 3, which the page has to remember while the search is shown.
        p.searchNow("N0010");
        QCOMPARE(p.pageText(), QString("1"));
        QCOMPARE(p.shownNumbers().size(), 10);
        QCOMPARE(p.countText(), QString::fromUtf8("共 10 条搜索信息"));
        QVERIFY(p.find<QPushButton>("btnSearchDel")->isEnabled());
        p.click("btnSearchDel");
        QCOMPARE(p.search()->text(), QString());
        // Clearing the search returns to the page that was open before it and not to the first
        // one.
        QCOMPARE(p.pageText(), QString("3"));
        QCOMPARE(p.page->rows().size(), 50);
        QCOMPARE(p.countText(), QString::fromUtf8("共 160 条受试者信息"));
        QVERIFY(!p.find<QPushButton>("btnSearchDel")->isEnabled());
    }

    void searchPerFieldInBothLanguages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("zh number") << "zh" << 0 << "P2" << QStringList{"P2"};
        QTest::newRow("zh name") << "zh" << 1 << "王小" << QStringList{"P1"};
        QTest::newRow("en name") << "en" << 1 << "小明王" << QStringList{"P1"};
        // English joins the given name before the family name, so a keyword in Chinese order finds
        // nothing.
        QTest::newRow("en name family first") << "en" << 1 << "王小" << QStringList{};
        QTest::newRow("zh identity") << "zh" << 2 << "0002" << QStringList{"P2"};
        QTest::newRow("en phone") << "en" << 3 << "139" << QStringList{"P2"};
        // With the percent sign taken as a wildcard, the subject numbered 500 would be found as
        // well.
        QTest::newRow("50% is no wildcard") << "zh" << 0 << "50%" << QStringList{"50%"};
    }
    void searchPerFieldInBothLanguages()
    {
        QFETCH(QString, language);
        QFETCH(int, field);
        QFETCH(QString, keyword);
        QFETCH(QStringList, found);
        AppGlobals::language = language;
        addSubject({"P1", "王", "小明", "110000000001", "13800000001", ""});
        addSubject({"P2", "李", "四", "110000000002", "13900000002", ""});
        addSubject({"50%", "赵", "六", "", "", ""});
        addSubject({"500", "钱", "七", "", "", ""});
        Page p;
        // The entries of the box stand in the order of the field numbers: number, name, identity,
        // phone.
        p.find<QComboBox>("comboIndex")->setCurrentIndex(field);
        p.searchNow(keyword);
        QCOMPARE(p.shownNumbers(), found);
    }

    // A typed word waits for the pause; one search runs for it.
    void typingWaitsForThePause()
    {
        addNumberedSubjects(60);
        Page p;
        QTest::keyClicks(p.search(), "N0004");
        // Right after the last key the whole first page is still there, so no search has run yet.
        QCOMPARE(p.page->rows().size(), 50);
        // Ends as soon as the ten matches N00040 to N00049 are shown. The long limit is there for
        // a busy machine and does not slow a normal run.
        QTRY_COMPARE_WITH_TIMEOUT(p.page->rows().size(), 10, 30000);
        QCOMPARE(p.countText(), QString::fromUtf8("共 10 条搜索信息"));
    }

    void scannerBurstSearchesAtOnce()
    {
        addNumberedSubjects(60);
        AppGlobals::subjectSource = 1;
        Page p;
        QSignalSpy lookups(p.page, &NSubjectMsg::signal_getAClientSubject);
        p.search()->setFocus();
        TimedKeys keys(p.search());
        // Six characters and a Return, 3 ms apart. The rows are compared without waiting, so the
        // search must have run at the Return and not after the typing pause.
        keys.typeThenReturn("N00042", keyGaps(6, 3));
        QCOMPARE(p.shownNumbers(), QStringList{"N00042"});
        // The subject is in the station's own database, so the remote source is not asked.
        QCOMPARE(lookups.count(), 0);
        p.search()->clear();
        keys.typeThenReturn("X999", keyGaps(4, 3));
        QVERIFY(p.page->rows().isEmpty());
        // Nothing was found locally, so one request goes out. It carries the scanned number and
        // the page itself as the object that asked.
        QCOMPARE(lookups.count(), 1);
        QCOMPARE(lookups.at(0).at(0).toString(), QString("X999"));
        QCOMPARE(lookups.at(0).at(1).value<QObject *>(), static_cast<QObject *>(p.page));
    }

    void slowTypingIsNoScan()
    {
        AppGlobals::subjectSource = 1;
        Page p;
        QSignalSpy lookups(p.page, &NSubjectMsg::signal_getAClientSubject);
        p.search()->setFocus();
        // A person's pace by the keys' own time stamps, however busy the
        // machine that runs the test.
        TimedKeys keys(p.search());
        // 350 ms between keys is far beyond the pace of a scanner, so the same characters and
        // Return that made a lookup in the scanner test make none here.
        keys.type(QStringLiteral("X999"), 350);
        keys.pressReturn(350);
        QCOMPARE(p.search()->text(), QStringLiteral("X999"));
        QCOMPARE(lookups.count(), 0);
    }

    // A number and Return from a scanner that finds nothing asks the remote
    // source for the whole number, however long its burst takes; the same
    // keys from a fast typist, or with one gap of 50 ms or more, ask nothing
    // and stay as typed.
    void numberKeysAtTheirPace_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QVector<int>>("gapsMs");
        QTest::addColumn<int>("lookupCount");
        QTest::newRow("scanner") << "X9991" << keyGaps(5, 3) << 1;
        // A quick Return after slow keys is not enough: the gaps of 120 ms between the characters
        // already rule out a scanner.
        QTest::newRow("fast typist") << "X9991" << QVector<int>{0, 120, 120, 120, 120, 30} << 0;
        // Sixteen keys at 25 ms take about 400 ms together. Each gap is short, so this is still a
        // scan, and a limit on the whole burst would wrongly reject it.
        QTest::newRow("16 keys at 25 ms") << "L202612010930001" << keyGaps(16, 25) << 1;
        // A single gap of 60 ms in an otherwise fast burst is enough to make it count as typing.
        QTest::newRow("5 ms a key, the fifth 60 ms late")
            << "S100123" << keyGaps(7, 5, 4, 60) << 0;
    }
    void numberKeysAtTheirPace()
    {
        QFETCH(QString, number);
        QFETCH(QVector<int>, gapsMs);
        QFETCH(int, lookupCount);
        AppGlobals::subjectSource = 1;
        Page p;
        QSignalSpy lookups(p.page, &NSubjectMsg::signal_getAClientSubject);
        p.search()->setFocus();
        TimedKeys keys(p.search());
        keys.typeThenReturn(number, gapsMs);
        QCOMPARE(lookups.count(), lookupCount);
        if (lookupCount)
            QCOMPARE(lookups.first().first().toString(), number);
        QCOMPARE(p.search()->text(), number);
    }

    // Emptying the field with Ctrl+A and BackSpace and pressing Return at a
    // scanner's pace shows the whole list, and leaves no hidden keyword.
    void editingKeysNeverBecomeTheKeyword()
    {
        addNumberedSubjects(60);
        AppGlobals::subjectSource = 1;
        Page p;
        QSignalSpy lookups(p.page, &NSubjectMsg::signal_getAClientSubject);
        p.search()->setFocus();
        p.search()->setText("N0004");
        // The first search must have taken effect before the field is emptied, or the return to
        // the whole list could not be told from a search that never ran.
        QTRY_COMPARE_WITH_TIMEOUT(p.page->rows().size(), 10, 30000);
        QTest::qWait(350);
        emptyAndReturn(p.search());
        QCOMPARE(p.search()->text(), QString());
        // The text speaks of the whole list and not of search results, which shows that no keyword
        // is still at work behind the empty field.
        QCOMPARE(p.countText(), QString::fromUtf8("共 60 条受试者信息"));
        QCOMPARE(p.page->rows().size(), 50);
        QCOMPARE(lookups.count(), 0);
    }

    void noLookupWithoutSubjectSource()
    {
        Page p;
        QSignalSpy lookups(p.page, &NSubjectMsg::signal_getAClientSubject);
        // With source 0, as init() leaves it, three ways to a lookup are tried: a scan, a direct
        // call and the button. None of them may send the signal.
        TimedKeys(p.search()).typeThenReturn("X999", keyGaps(4, 3));
        p.page->requestClientSubject("X1", p.page);
        p.click("btnSearchFromCode");
        QCOMPARE(lookups.count(), 0);
    }

    void subjectSourceDecidesRequestsAndButtons_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("lookup");
        QTest::addColumn<bool>("flag");
        QTest::newRow("none") << 0 << false << false;
        QTest::newRow("HL7") << 1 << true << false;
        // Both sources answer a lookup, but the flag after saving goes to the remote database
        // alone, and so does the batch import, whose button is shown for source 2.
        QTest::newRow("remote database") << 2 << true << true;
    }
    void subjectSourceDecidesRequestsAndButtons()
    {
        QFETCH(int, source);
        QFETCH(bool, lookup);
        QFETCH(bool, flag);
        AppGlobals::subjectSource = source;
        Page p;
        QSignalSpy lookups(p.page, &NSubjectMsg::signal_getAClientSubject);
        QSignalSpy flags(p.page, &NSubjectMsg::signal_setFlgAfterSave);
        p.page->requestClientSubject("N1", p.page);
        p.page->requestSetFlagAfterSave("N1");
        QCOMPARE(lookups.count(), lookup ? 1 : 0);
        QCOMPARE(flags.count(), flag ? 1 : 0);
        // Works out again which buttons belong to the current source.
        p.page->applySubjectSource();
        QCOMPARE(p.find<QPushButton>("btnSearchFromCode")->isVisible(), source != 0);
        QCOMPARE(p.find<QPushButton>("btnBatchAdd")->isVisible(), source == 2);
    }

    void addProposesTheNumberASearchDidNotFind_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("nothing found") << "NEW-7" << "NEW-7";
        // This finds the subjects N00000 to N00002, so the keyword is not a new number and the
        // field in the dialog stays empty.
        QTest::newRow("found") << "N0000" << "";
    }
    void addProposesTheNumberASearchDidNotFind()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, proposed);
        addNumberedSubjects(3);
        Page p;
        p.searchNow(keyword);
        // Differs from both expected values, so a dialog that never appeared cannot pass for one
        // with an empty field.
        QString shown = "unset";
        whenDialogShows([&](QDialog *dialog) {
            shown = findIn<QLineEdit>(dialog, "editNumber")->text();
            dialog->reject();
        });
        p.click("btnAdd");
        QCOMPARE(shown, proposed);
        QCOMPARE(p.search()->text(), keyword); // cancelled: the search stays
    }

    void batchImportAsksTheRemoteDatabase()
    {
        AppGlobals::subjectSource = 2;
        Page p;
        AppGlobals::subjectMsg = p.page;
        QSignalSpy fetches(p.page, &NSubjectMsg::signal_batchGetClientSubject);
        QSignalSpy added(p.page, &NSubjectMsg::signal_toGlobal_subjectAdd);
        int tableRows = -1;
        whenDialogShows([&](QDialog *dialog) {
            // Plays the part of the remote database: the answer arrives while the dialog is open,
            // as one person with eleven fields, and must turn into one table row.
            emit p.page->signal_clientSubjectInfoReturn(
                {QStringList{"R1", "王", "五", "男", "1990-01-01", "", "", "", "", "", ""}});
            tableRows = findIn<QTableWidget>(dialog, "tableWidget")->rowCount();
            dialog->reject();
        });
        p.click("btnBatchAdd");
        QCOMPARE(fetches.count(), 1);
        QCOMPARE(tableRows, 1);
        QCOMPARE(added.count(), 0); // nothing imported, nobody told
    }

    void batchDeletionAsksThenDeletes()
    {
        const QString a = addSubject("A");
        const QString b = addSubject("B");
        addSubject("C");
        // The three tests belong to A and none to B, so the question has to name 2 subjects and 3
        // tests.
        addTest(a, "2024-01-03 00:00:00");
        addTest(a, "2024-01-02 00:00:00");
        addTest(a, "2024-01-01 00:00:00");
        Page p;
        QSignalSpy notices(p.page, &NSubjectMsg::signal_toGlobal_subjectDelList);
        // The row order depends on tests and times of adding, so the rows to check are looked up
        // by their numbers. Nothing reloads the list between the two clicks, which keeps the
        // indexes valid.
        const QStringList order = p.shownNumbers();
        p.checkRow(order.indexOf("A"));
        p.checkRow(order.indexOf("B"));
        QString question;
        whenDialogShows([&](QDialog *dialog) {
            question = findIn<QLabel>(dialog, "labelQuestion")->text();
            QCOMPARE(findIn<QPushButton>(dialog, "btnQuestion_confirm")->text(),
                     QString::fromUtf8("删除"));
            QTest::mouseClick(findIn<QPushButton>(dialog, "btnQuestion_confirm"), Qt::LeftButton);
        });
        p.click("btnBatchDel");
        QCOMPARE(question, QString::fromUtf8("是否删除 2 位受试者（其中包含 3 条测试信息）?"));
        QCOMPARE(p.shownNumbers(), QStringList{"C"});
        QCOMPARE(p.countText(), QString::fromUtf8("共 1 条受试者信息"));
        QCOMPARE(station->value("select count(*) from TTestDataInfo"), QString("0"));
        QCOMPARE(station->value("select count(*) from TSubjectTestInfo where SubjectId in (?,?)",
                                {a, b}),
                 QString("0"));
        // Two deletions are reported by one signal with a list of ids. The list is sorted before
        // the comparison, because its order does not matter here.
        QCOMPARE(notices.count(), 1);
        QStringList ids = notices.at(0).at(0).toStringList();
        ids.sort();
        QStringList expected{a, b};
        expected.sort();
        QCOMPARE(ids, expected);
    }

    void cancelledDeletionChangesNothing()
    {
        addSubject("A");
        Page p;
        QSignalSpy notices(p.page, &NSubjectMsg::signal_toGlobal_subjectDelList);
        p.checkRow(0);
        whenDialogShows([](QDialog *dialog) {
            QTest::mouseClick(findIn<QPushButton>(dialog, "btnQuestion_cancel"), Qt::LeftButton);
        });
        p.click("btnBatchDel");
        // Neither the database nor the other pages may notice a question that was answered with
        // cancel.
        QCOMPARE(subjectRows(), 1);
        QCOMPARE(notices.count(), 0);
    }

    // A subject whose deletion fails stays, and the notice does not name it.
    void noticeNamesOnlyCommittedDeletions()
    {
        addSubject("kept");
        addSubject("gone");
        // The trigger makes SQLite abort the deletion of "kept" while "gone" can be deleted, so
        // one batch holds both a failure and a success.
        QVERIFY(execSql("sqlite3", "CREATE TRIGGER keep BEFORE DELETE ON TSubjectInfo WHEN "
                                   "old.SubjectNum='kept' BEGIN SELECT RAISE(ABORT,'locked'); END"));
        // Read before the deletion, since the id cannot be looked up once the row is gone.
        const QString gone = idOf("gone");
        Page p;
        QSignalSpy notices(p.page, &NSubjectMsg::signal_toGlobal_subjectDelList);
        QTest::mouseClick(p.find<QCheckBox>("checkAll"), Qt::LeftButton);
        whenDialogShows([](QDialog *dialog) { dialog->accept(); });
        p.click("btnBatchDel");
        // The failed deletion is recorded once. It is expected here and cleared, so that cleanup()
        // does not fail the test for it.
        QCOMPARE(station->dbErrors.size(), 1);
        station->dbErrors.clear();
        QCOMPARE(p.shownNumbers(), QStringList{"kept"});
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.at(0).at(0).toStringList(), QStringList{gone});
    }

    void unsavedLiveTestRefusesDeletion()
    {
        const QString id = addSubject({"L1", "王", "小明", "", "", ""});
        Page p;
        bool closed = false;
        // The first hook reports whether a test is open and fills in its subject and test number;
        // the second closes that test. The page decides from their answers whether a subject may
        // be deleted.
        p.page->setLiveTestHooks(
            [id](QString &subjectId, QString &testNumber) {
                subjectId = id;
                // An empty number means that the running test has not been saved yet.
                testNumber.clear();
                return true;
            },
            [&closed] { closed = true; });
        QSignalSpy notices(p.page, &NSubjectMsg::signal_toGlobal_subjectDelList);
        p.checkRow(0);
        QString warning;
        whenDialogShows([&](QDialog *dialog) {
            // The box breaks long lines itself.
            warning = findIn<QLabel>(dialog, "labelWarning")->text().remove(QChar('\n'));
            dialog->accept();
        });
        p.click("btnBatchDel");
        QCOMPARE(warning, QString::fromUtf8("受试者 王小明 正在进行测试，请退出测试页面后再进行删除操作。"));
        QCOMPARE(subjectRows(), 1);
        QCOMPARE(notices.count(), 0);
        // A refusal leaves the running test open, since closing it would lose what is not saved.
        QVERIFY(!closed);
    }

    void savedLiveTestIsClosedAfterTheQuestion_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void savedLiveTestIsClosedAfterTheQuestion()
    {
        QFETCH(bool, confirm);
        const QString id = addSubject("L1");
        Page p;
        int closed = 0;
        p.page->setLiveTestHooks(
            [id](QString &subjectId, QString &testNumber) {
                subjectId = id;
                // With a test number the running test counts as saved, so the deletion is not
                // refused and the question is asked.
                testNumber = "T1";
                return true;
            },
            [&closed] { ++closed; });
        p.checkRow(0);
        whenDialogShows([confirm](QDialog *dialog) { confirm ? dialog->accept() : dialog->reject(); });
        p.click("btnBatchDel");
        QCOMPARE(subjectRows(), confirm ? 0 : 1);
        // The test page is closed exactly once whichever answer is given. Cancelling keeps the
        // subject, not the open test page.
        QCOMPARE(closed, 1);
    }

    void recordPageDeletionShowsTheList()
    {
        const QString id = addSubject("R1");
        addSubject("R2");
        Page p;
        auto *record = new QFrame;
        p.page->setRecordPage(record);
        QSignalSpy opened(p.page, &NSubjectMsg::signal_openSubjectRecord);
        // The tie between two untested subjects is broken by the time of adding, so the row of R1
        // is looked up and not assumed.
        QTest::mouseClick(p.page->rows().at(p.shownNumbers().indexOf("R1"))
                              ->findChild<QPushButton *>("btnDetail"),
                          Qt::LeftButton);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).value<SubjectInfo>().subjectId, id);
        QVERIFY(record->isVisible());
        QVERIFY(!p.find<QFrame>("frameMsg")->isVisible());
        // Deletes the subject whose record is on show. The record page has nothing left to
        // display, so the list has to come back without that subject.
        QVERIFY(p.page->deleteSubjects(id, false));
        QVERIFY(!record->isVisible());
        QVERIFY(p.find<QFrame>("frameMsg")->isVisible());
        QCOMPARE(p.shownNumbers(), QStringList{"R2"});
    }

    // 档案 clicked with the mouse: the keys go with the record page shown,
    // never stay on the hidden button (whose Return would open it again).
    void recordPageTakesTheKeys()
    {
        addSubject("K1");
        Page p;
        QApplication::setActiveWindow(p.page);
        // Keyboard focus exists just in an active window, so the test waits for that before it
        // clicks.
        QVERIFY(QTest::qWaitForWindowActive(p.page));
        auto *record = new QFrame;
        p.page->setRecordPage(record);
        auto *detail = p.page->rows().at(0)->findChild<QPushButton *>("btnDetail");
        QTest::mouseClick(detail, Qt::LeftButton);
        QVERIFY(record->isVisible());
        QWidget *keys = QApplication::focusWidget();
        QVERIFY(keys && keys->isVisible());
        // A widget is not its own ancestor, so the record page itself has to be allowed for beside
        // its children.
        QVERIFY(keys == record || record->isAncestorOf(keys));
    }

    // A stored test opens over the record page; back returns to the record,
    // and a second test reuses the same viewer.
    void storedTestsOpenInViewers_data()
    {
        QTest::addColumn<char>("category");
        QTest::newRow("audiometer") << 'A';
        QTest::newRow("OAE") << 'C';
    }
    void storedTestsOpenInViewers()
    {
        QFETCH(char, category);
        AppGlobals::deviceCategory = category;
        const QString id = addSubject("V1");
        Page p;
        auto *record = new NSubjectRecord;
        p.page->setRecordPage(record);
        const SubjectInfo subject = p.page->subjectInfo(id);
        // The signal is emitted directly, as the detail button of a row would cause it, so that
        // the page knows whose record is open.
        emit p.page->signal_openSubjectRecord(subject);
        record->show();
        TestInfo test;
        test.subjectId = id;
        test.testDevCategroy = category;
        test.testNumber = "T1";
        emit record->signal_viewTestData(subject, test);
        // The device category of the test picks the viewer: 'A' opens the audiometer page and 'C'
        // the OAE page. The casts give both branches a common type.
        QWidget *viewer = category == 'A'
                              ? static_cast<QWidget *>(p.page->findChild<NAudiometerTest *>())
                              : static_cast<QWidget *>(p.page->findChild<NOAETest *>());
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        // isHidden() looks at the widget's own state and not at its parents, so it tells that the
        // record page itself was put away.
        QVERIFY(record->isHidden());
        QCOMPARE(viewer->size(), p.page->size());
        // Signals can be invoked by name, so this one call serves both viewer types, which have no
        // common class that declares the signal here.
        QMetaObject::invokeMethod(viewer, "signal_back");
        QVERIFY(!record->isHidden());
        QVERIFY(viewer->isHidden());
        emit record->signal_viewTestData(subject, test);
        // After the second opening there is still one viewer of the matching type and none of the
        // other.
        QCOMPARE(p.page->findChildren<NAudiometerTest *>().size(), category == 'A' ? 1 : 0);
        QCOMPARE(p.page->findChildren<NOAETest *>().size(), category == 'C' ? 1 : 0);
    }

    void noiseEvaluationOpensOverTheRecordPage()
    {
        const QString id = addSubject("V2");
        Page p;
        auto *record = new NSubjectRecord;
        p.page->setRecordPage(record);
        record->show();
        // A new test of this kind uses the audiometer viewer as well, but unlike a stored test it
        // leaves the record page shown beneath it.
        emit record->signal_startNewONIDTest(p.page->subjectInfo(id));
        auto *viewer = p.page->findChild<NAudiometerTest *>();
        QVERIFY(viewer && viewer->isVisible());
        QVERIFY(!record->isHidden()); // stays beneath the viewer
    }

    void servicesForOtherPages()
    {
        const QString id = addSubject({"S1", "王", "五", "", "", ""});
        Page p;
        QCOMPARE(p.page->subjectInfo(id).subjectNum, QString("S1"));
        // An unknown id gives a record with default values, so callers get something usable and
        // have to tell it by its content.
        QCOMPARE(p.page->subjectInfo("missing").birthday, QString("00000000"));
        SubjectInfo changed = p.page->subjectInfo(id);
        changed.name = "六";
        // The row takes its name from the record passed in; the test does not write the new name
        // to the database.
        p.page->updateSubjectItem(changed);
        QCOMPARE(p.page->rows().first()->findChild<QLabel *>("labelName")->text(),
                 QString::fromUtf8("王六"));
        addTest(id, "2024-01-01 00:00:00");
        addSubject("S2");
        // Rereads the one subject, so its test count is up to date, while the total still says 1
        // although S2 was added. It takes reloadSubjects() to bring in new subjects.
        p.page->refreshSubject(id);
        QCOMPARE(p.page->rows().first()->findChild<QLabel *>("labelTestTimes")->text(),
                 QString("1"));
        QCOMPARE(p.countText(), QString::fromUtf8("共 1 条受试者信息"));
        p.page->reloadSubjects();
        QCOMPARE(p.countText(), QString::fromUtf8("共 2 条受试者信息"));
    }

    void defaultColumnsShowOnlyThePhone()
    {
        addSubject("C1");
        Page p;
        // The three flags stand for phone, identity and allergy in this order, so "100" shows the
        // phone alone. Heads and rows are separate widgets, and both have to follow the choice.
        QCOMPARE(p.page->columnChoice(), QString("100"));
        QVERIFY(!p.find<QFrame>("framePhone")->isHidden());
        QVERIFY(p.find<QFrame>("frameIdentity")->isHidden());
        QVERIFY(p.find<QFrame>("frameAllergy")->isHidden());
        NItemSubjectInfo *row = p.page->rows().first();
        QVERIFY(!row->findChild<QFrame *>("framePhone")->isHidden());
        QVERIFY(row->findChild<QFrame *>("frameIdentity")->isHidden());
    }

    void columnChoiceIsKeptAcrossARestart()
    {
        addSubject("C1");
        {
            // The inner block destroys this page before the second one is made, so the second
            // starts from the stored choice, like a program started again.
            Page p;
            whenDialogShows([](QDialog *dialog) {
                QListWidget *list = findIn<QListWidget>(dialog, "listDisp");
                // The first entry is ticked and cannot be changed. The optional columns follow at
                // 4 for the phone, 5 for the identity and 6 for the allergy, so ticking entry 5
                // turns "100" into "110".
                QVERIFY(!(list->item(0)->flags() & Qt::ItemIsEnabled));
                QCOMPARE(list->item(0)->checkState(), Qt::Checked);
                list->item(5)->setCheckState(Qt::Checked);
                QTest::mouseClick(findIn<QPushButton>(dialog, "btnOk"), Qt::LeftButton);
            });
            p.click("btnSetDisp");
            QCOMPARE(station->system("Display/SubjectMsg"), QString("110"));
            QVERIFY(!p.find<QFrame>("frameIdentity")->isHidden());
            QVERIFY(!p.page->rows().first()->findChild<QFrame *>("frameIdentity")->isHidden());
        }
        Page restarted;
        QCOMPARE(restarted.page->columnChoice(), QString("110"));
        QVERIFY(!restarted.find<QFrame>("frameIdentity")->isHidden());
    }

    void cancelledColumnChoiceWritesNothing()
    {
        station->setSystem("Display/SubjectMsg", "101");
        Page p;
        whenDialogShows([](QDialog *dialog) {
            // The tick is taken from the phone before cancelling, so a dialog that applied changes
            // at once would leave "001".
            findIn<QListWidget>(dialog, "listDisp")->item(4)->setCheckState(Qt::Unchecked);
            QTest::mouseClick(findIn<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
        });
        p.click("btnSetDisp");
        QCOMPARE(station->system("Display/SubjectMsg"), QString("101"));
        QCOMPARE(p.page->columnChoice(), QString("101"));
    }

    // A link planted at system.ini: each choice still applies for this run,
    // and the operator hears once that it was not remembered.
    void unsavedColumnChoiceIsToldOnce()
    {
        addSubject("C1");
        Page p;
        RememberedNotices notices;
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath(QStringLiteral("system.ini"));
        QVERIFY(moveBehindLink(systemIniPath(), victim));
        // The bytes behind the link are kept to prove at the end that neither choice was written
        // through it.
        const QByteArray kept = fileBytes(victim);
        // Two choices are made and neither can be stored. The second starts from the first, so the
        // flags go from "100" to "110" to "111" within this run.
        for (int item : {5, 6}) {
            whenDialogShows([item](QDialog *dialog) {
                findIn<QListWidget>(dialog, "listDisp")->item(item)->setCheckState(Qt::Checked);
                QTest::mouseClick(findIn<QPushButton>(dialog, "btnOk"), Qt::LeftButton);
            });
            p.click("btnSetDisp");
        }
        QCOMPARE(p.page->columnChoice(), QString("111"));
        QVERIFY(!p.find<QFrame>("frameAllergy")->isHidden());
        QVERIFY(!p.page->rows().first()->findChild<QFrame *>("frameIdentity")->isHidden());
        // Two failed saves give one notice, which must name the file.
        QCOMPARE(notices.texts.size(), 1);
        QVERIFY2(notices.texts.first().startsWith(QStringLiteral("未能记住受试者列表的显示列：")),
                 qPrintable(notices.texts.first()));
        QVERIFY2(notices.texts.first().contains(QDir::toNativeSeparators(systemIniPath())),
                 qPrintable(notices.texts.first()));
        QCOMPARE(fileBytes(victim), kept);
    }

    void damagedColumnChoiceFallsBackToTheDefault()
    {
        // Read flag by flag, this value would still show the allergy column. As a damaged value it
        // falls back as a whole to "100", which hides it.
        station->setSystem("Display/SubjectMsg", "1x1");
        Page p;
        QCOMPARE(p.page->columnChoice(), QString("100"));
        QVERIFY(p.find<QFrame>("frameAllergy")->isHidden());
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh";
        QTest::newRow("en") << "en";
    }
    void screenshots()
    {
        QFETCH(QString, language);
        AppGlobals::language = language;
        AppGlobals::currentDate = QDate(2026, 12, 14);
        PageLook look(language);
        QVERIFY(look.isLoaded());
        station->setSystem("Display/SubjectMsg", "110");
        const SeedSubject people[] = {
            {"20261214001", "王", "小明", "110101199001011234", "13800138000", "青霉素"},
            {"20261214002", "李", "娜", "11010119850203234X", "13912345678", ""},
            {"20261213017", "张", "伟", "320102197012125678", "18600001111", ""},
            {"20261210003", "Smith", "John", "", "+44 20 7946 0958", "latex"},
            {"20261209008", "欧阳", "建国", "440301196305051111", "13700000000", ""},
        };
        const char *const times[] = {"2026-12-14 09:12:30", "2026-12-14 08:40:02",
                                     "2026-12-13 16:05:47", nullptr, nullptr};
        for (int i = 0; i < 5; ++i) {
            // The birthdays are seven years apart: 19600101, 19670101, 19740101, 19810101 and
            // 19880101.
            const QString id = addSubject(people[i], QStringLiteral("19%1").arg(60 + i * 7) + "0101");
            // The last two people have no time and stay untested, so the picture also shows rows
            // without a test date.
            if (times[i])
                addTest(id, times[i]);
        }
        Page p;
        p.checkRow(1);
        QCoreApplication::processEvents(); // the scroll area settles its bars
        const QString path = PageLook::outputPath("subjectmsg_" + language + ".png");
        QVERIFY(p.page->grab().save(path));
        // An empty text means that no problem was found; otherwise the comparison prints what is
        // wrong.
        QCOMPARE(PictureChecks::lookProblems(p.page), QString());
        NSubjectMsgDispSelect choice(p.page->columnChoice());
        choice.resize(400, 419);
        QVERIFY(choice.grab().save(PageLook::outputPath("subjectmsgdispselect_" + language + ".png")));
        QCOMPARE(PictureChecks::lookProblems(&choice), QString());
    }

    // Short numbers and names leave the column heads their own width, at
    // the size the main window gives the page on a 1366 x 768 screen.
    void shortValuesLeaveTheHeadsWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh";
        QTest::newRow("en") << "en";
    }
    void shortValuesLeaveTheHeadsWhole()
    {
        QFETCH(QString, language);
        AppGlobals::language = language;
        PageLook look(language);
        QVERIFY(look.isLoaded());
        station->setSystem("Display/SubjectMsg", "111");
        // One-character values are narrower than the heads above them, so a column fitted to its
        // values alone would cut its head.
        addSubject({"1", "吴", "", "", "1", ""});
        addSubject({"2", "Li", "", "", "2", ""});
        Page p;
        p.page->resize(1346, 638);
        QCoreApplication::processEvents();
        QCOMPARE(PictureChecks::lookProblems(p.page), QString());
    }

    // At the size the main window gives the page on a 1366 x 768 screen,
    // every row's columns stand under their heads, on every page (each page
    // fitted to its own rows), and the number keeps clear of the row's check
    // box.
    void rowsLineUpWithTheirHeads_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh";
        QTest::newRow("en") << "en";
    }
    void rowsLineUpWithTheirHeads()
    {
        QFETCH(QString, language);
        AppGlobals::language = language;
        PageLook look(language);
        QVERIFY(look.isLoaded());
        station->setSystem("Display/SubjectMsg", "111");
        // The oldest ten, on page 2, with short numbers and names.
        for (int i = 0; i < 10; ++i)
            addSubject({QString::number(i), "吴", "", "", "1", ""});
        // These fifty are newer and, all subjects being untested, fill page 1 with long values.
        // Each page then needs other column widths.
        for (int i = 10; i < 60; ++i)
            addSubject({QStringLiteral("2026121400%1").arg(i), "欧阳", "建国",
                        "440301196305051111", "13700000000", "青霉素"});
        Page p;
        p.page->resize(1346, 638);
        QCoreApplication::processEvents();
        QStringList problems;
        for (int page = 1; page <= 2; ++page) {
            QCoreApplication::processEvents();
            QVERIFY(p.page->grab().save(PageLook::outputPath(
                QStringLiteral("subjectmsg_rows_%1_page%2.png").arg(language).arg(page))));
            const QList<NItemSubjectInfo *> rows = p.page->rows();
            QVERIFY(!rows.isEmpty());
            // Rows of one page share their column positions, so one misplaced column gives the
            // same text for many rows. The repeats are dropped below.
            for (NItemSubjectInfo *row : rows)
                problems << rowProblems(p.page, row);
            if (page == 1)
                p.click("btnNextPage");
        }
        problems.removeAll(QString());
        problems.removeDuplicates();
        QCOMPARE(problems.join(QLatin1Char('\n')), QString());
    }

    // A 200-digit number and a 101-character name from the hospital system
    // on the first page, at the size the main window gives the page on a
    // 1366 x 768 screen: no column is drawn over another, each long value is
    // elided with its whole text in the tool tip, and the next page and a
    // search take their widths from their own rows again.
    void longValuesStayInTheirColumns_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh";
        QTest::newRow("en") << "en";
    }
    void longValuesStayInTheirColumns()
    {
        using namespace SubjectColumnChecks;
        QFETCH(QString, language);
        AppGlobals::language = language;
        PageLook look(language);
        QVERIFY(look.isLoaded());
        station->setSystem("Display/SubjectMsg", "111");
        QString longNumber;
        for (int i = 0; i < 20; ++i)
            longNumber += QStringLiteral("1234567890");
        // Five letters and 96 more make 101. The whole length goes into the given name, with no
        // family name.
        const QString longName = QStringLiteral("Smith") + QString(96, QLatin1Char('h'));
        QCOMPARE(longNumber.size(), 200);
        QCOMPARE(longName.size(), 101);
        // The three subjects with tests come first in the list, which puts both long values on
        // page 1.
        addTest(addSubject({longNumber, "王", "小明", "110101199001011234", "13800138000", "青霉素"}),
                "2026-12-14 09:12:30");
        addTest(addSubject({"S001", "", longName, "", "+44 20 7946 0958", "latex"}),
                "2026-12-14 08:40:02");
        addTest(addSubject({"S002", "Smith", "Ann", "", "13912345678", ""}), "2026-12-13 16:05:47");
        // With the three above this makes 51 subjects, so page 2 holds one row with short values.
        addNumberedSubjects(48);
        Page p;
        p.page->resize(1346, 638);
        QCoreApplication::processEvents();
        QVERIFY(p.page->grab().save(
            PageLook::outputPath(QStringLiteral("subjectmsg_long_%1.png").arg(language))));

        QWidget *heads = p.find<QWidget>("frameTableTitle");
        QStringList problems = columnsDrawnOver(heads, headColumns());
        const QList<NItemSubjectInfo *> rows = p.page->rows();
        QCOMPARE(rows.size(), 50);
        for (NItemSubjectInfo *row : rows)
            problems << columnsDrawnOver(row, rowColumns()) << rowProblems(p.page, row);
        problems << PictureChecks::clippedTexts(p.page);
        problems.removeDuplicates();
        QCOMPARE(problems.join(QLatin1Char('\n')), QString());
        QMap<QString, QString> shown;
        for (NItemSubjectInfo *row : rows) {
            const SubjectInfo info = row->subjectInfo();
            // The first four characters serve as the key: "1234" for the long number, "S001" and
            // "S002" for the next two. The numbered subjects share "N000", so the last of them on
            // the page replaces the others.
            shown.insert(info.subjectNum.left(4) + " number", shownAs(numberOf(row), info.subjectNum));
            shown.insert(info.subjectNum.left(4) + " name", shownAs(nameOf(row), info.fullName()));
        }
        QCOMPARE(shown.value("1234 number"), QString("elided"));
        // Just the value that is too long is shortened: this subject's name of three characters
        // stays whole beside its 200-digit number, and S001 is the reverse case.
        QCOMPARE(shown.value("1234 name"), QString("whole"));
        QCOMPARE(shown.value("S001 number"), QString("whole"));
        QCOMPARE(shown.value("S001 name"), QString("elided"));
        QCOMPARE(shown.value("S002 name"), QString("whole"));
        QCOMPARE(shown.value("N000 number"), QString("whole"));

        // Short values only: the columns narrow to their heads' widths again.
        auto *numberHead = heads->findChild<QLabel *>("labelNumber");
        auto *nameHead = heads->findChild<QLabel *>("labelName");
        // Widths while the long values are on the page, kept to compare with the pages that
        // follow.
        const int wideNumber = numberHead->width();
        const int wideName = nameHead->width();
        p.click("btnNextPage");
        QCOMPARE(p.page->rows().size(), 1);
        QCoreApplication::processEvents();
        const int narrowNumber = numberHead->width();
        const int narrowName = nameHead->width();
        // The columns must shrink to less than half, so a width left over from page 1 cannot pass.
        QVERIFY2(narrowNumber * 2 < wideNumber,
                 qPrintable(QStringLiteral("%1 after %2").arg(narrowNumber).arg(wideNumber)));
        QVERIFY2(narrowName * 2 < wideName,
                 qPrintable(QStringLiteral("%1 after %2").arg(narrowName).arg(wideName)));
        QCOMPARE(numberOf(p.page->rows().first())->width(), narrowNumber);
        p.click("btnFirstPage");
        // Going back gives exactly the earlier width, so it depends on the rows shown and not on
        // the pages visited before.
        QCOMPARE(numberHead->width(), wideNumber);
        // One subject matches, N00001, and it stands on page 1 of the whole list. The widths must
        // still be the narrow ones, as the long rows are no longer shown.
        p.searchNow("N00001");
        QCOMPARE(p.page->rows().size(), 1);
        QCOMPARE(numberHead->width(), narrowNumber);
        QCOMPARE(nameHead->width(), narrowName);
    }

    // Narrowing the page shares what is left between the number and the
    // name; widening it gives the name its whole width back.
    void columnsFollowThePageWidth()
    {
        using namespace SubjectColumnChecks;
        station->setSystem("Display/SubjectMsg", "111");
        addSubject({QString(30, QLatin1Char('9')), "欧阳", "建国", "", "1", ""});
        Page p;
        p.page->resize(1346, 638);
        QCoreApplication::processEvents();
        NItemSubjectInfo *row = p.page->rows().first();
        QCOMPARE(shownAs(numberOf(row), row->subjectInfo().subjectNum), QString("whole"));
        QCOMPARE(shownAs(nameOf(row), row->subjectInfo().fullName()), QString("whole"));
        // The page is made narrower without loading the list again, so the row found above stays
        // valid and has to adjust itself.
        p.page->resize(1000, 638);
        QCoreApplication::processEvents();
        QCOMPARE(shownAs(numberOf(row), row->subjectInfo().subjectNum), QString("elided"));
        QCOMPARE(columnsDrawnOver(row, rowColumns()).join('\n'), QString());
        QCOMPARE(rowProblems(p.page, row).join('\n'), QString());
        p.page->resize(1346, 638);
        QCoreApplication::processEvents();
        QCOMPARE(shownAs(numberOf(row), row->subjectInfo().subjectNum), QString("whole"));
    }

private:
    // Where a row's column stands against its head (centres, in the page's
    // coordinates).
    static QStringList rowProblems(QWidget *page, QWidget *row)
    {
        // Each pair gives a label in the row and the label that heads it. The names differ for
        // most columns, so a new column needs its pair added here to be checked.
        static const char *const columns[][2] = {
            {"labelNumber", "labelNumber"}, {"labelName", "labelName"}, {"labelSex", "label"},
            {"labelAge", "label_10"}, {"labelPhone", "labelTitlePhone"},
            {"labelIDentity", "labelTitleIdentity"}, {"labelAllergy", "labelTitleAllergy"},
            {"labelTestTimes", "label_14"}, {"labelLastTestDate", "label_15"}};
        QWidget *heads = page->findChild<QWidget *>("frameTableTitle");
        QStringList found;
        for (const auto &column : columns) {
            auto *cell = row->findChild<QLabel *>(column[0]);
            auto *head = heads->findChild<QLabel *>(column[1]);
            // Cell and head have different parents, so both centres are mapped to the page before
            // they are compared.
            const int cellCentre = cell->mapTo(page, cell->rect().center()).x();
            const int headCentre = head->mapTo(page, head->rect().center()).x();
            // Two pixels are allowed for rounding, since a centre falls on half a pixel when a
            // width is even.
            if (qAbs(cellCentre - headCentre) > 2)
                found << QStringLiteral("%1 at %2, its head at %3").arg(column[0]).arg(cellCentre)
                             .arg(headCentre);
        }
        auto *box = row->findChild<QCheckBox *>("checkBox");
        auto *number = row->findChild<QLabel *>("labelNumber");
        // The number is taken as centred in its label, so its text begins half the unused width
        // in: a label 100 wide with 60 of text begins 20 pixels from the label's left edge.
        const int textLeft = number->mapTo(page, QPoint()).x()
                             + (number->width() - number->fontMetrics().horizontalAdvance(number->text())) / 2;
        const int boxRight = box->mapTo(page, QPoint(box->width(), 0)).x();
        // The distance is measured to the text and not to the label, whose empty margin may come
        // closer to the box. Under 8 pixels counts as a problem.
        if (textLeft - boxRight < 8)
            found << QStringLiteral("number %1 px from the check box").arg(textLeft - boxRight);
        return found;
    }

    QScopedPointer<TestStation> station;
};

// The page is made of widgets, which need a QApplication, so this test cannot use the main
// function without a user interface.
QTEST_MAIN(TestSubjectMsg)
#include "tst_subjectmsg.moc"
