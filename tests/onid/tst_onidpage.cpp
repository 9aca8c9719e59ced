// The noise-deafness page and its test rows on a real enciphered database.

#include "OnidPageSupport.h"
#include "audiometry/NONIDTable.h"
#include "audiometry/NONIDTest.h"
#include "audiometry/ONIDRecordText.h"
#include "common/TestInfo.h"
#include "nControls/NItemTestToONID.h"
#include "nControls/NPreviewDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>
#include <QTabWidget>

using namespace OnidPage;

// Each test gets its own station and page from init(). The station's six pure-tone tests appear as
// rows 0 to 5: the first three cannot be used for an evaluation, each for a different reason, and
// rows 3 to 5 can. The tests address the rows by these positions.
class TestOnidPage : public QObject {
    Q_OBJECT

    std::unique_ptr<Station> station;
    // The page is declared after the station and released before it in cleanup(), so the database
    // is still there while the page is being destroyed.
    std::unique_ptr<NONIDTest> page;

    static QLabel *rowLabel(NItemTestToONID *row, const char *name)
    {
        return row->findChild<QLabel *>(QLatin1String(name));
    }
    static QCheckBox *rowCheck(NItemTestToONID *row)
    {
        return row->findChild<QCheckBox *>(QStringLiteral("checkBox"));
    }
    QString title() const
    {
        return page->findChild<QLabel *>(QStringLiteral("labelTitle"))->text();
    }
    // Ticks a row as the operator does.
    static void tick(NItemTestToONID *row)
    {
        QCheckBox *box = rowCheck(row);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
    }
    // Every tick starts an evaluation of its own, so three usable rows lead to three rounds of
    // signals, the last with the full selection.
    void tickUsableRows()
    {
        for (NItemTestToONID *row : page->testRows())
            if (row->isUsable())
                tick(row);
    }

private slots:
    void initTestCase()
    {
        pinChartFonts();
        useStationLanguage(QStringLiteral("zh"));
    }
    // The settings are written before the page is created. With MTWV on and the other three values
    // off, the diagnosis texts below end with exactly two value lines, one for each ear.
    void init()
    {
        station = std::make_unique<Station>();
        QVERIFY(station->ok);
        station->setTestKey(QStringLiteral("GradingSuggestion"), 1);
        station->setTestKey(QStringLiteral("MTWV"), 1);
        station->setTestKey(QStringLiteral("BHFTA"), 0);
        station->setTestKey(QStringLiteral("HighFreqAvr"), 0);
        station->setTestKey(QStringLiteral("SpeechFreqAvr"), 0);
        page = shownPage<NONIDTest>(QSize(1200, 800));
    }
    void cleanup()
    {
        page.reset();
        station.reset();
    }

    // The separating line sits on the last pixel row: y = 49 at a height of 50. It has to move
    // along when the row unfolds, which the next test checks at 149 of 150.
    void newRowIsFolded()
    {
        NItemTestToONID row;
        row.resize(1000, row.height());
        QCOMPARE(row.height(), 50);
        QVERIFY(row.findChild<NONIDTable *>(QStringLiteral("frameDetail"))->isHidden());
        QCOMPARE(rowLabel(&row, "labelLine")->y(), 49);
    }

    void detailUnfoldsAndFolds()
    {
        page->loadTests(subject());
        NItemTestToONID *row = page->testRows().at(3);
        QSignalSpy resized(row, &NItemTestToONID::signal_itemResize);
        auto *detail = row->findChild<QPushButton *>(QStringLiteral("btnDetail"));
        detail->click();
        QCOMPARE(row->height(), 150);
        QCOMPARE(rowLabel(row, "labelLine")->y(), 149);
        saveShot(page.get(), QStringLiteral("onid-page-row-unfolded.png"));
        detail->click();
        QCOMPARE(row->height(), 50);
        // One signal for unfolding and one for folding.
        QCOMPARE(resized.count(), 2);
    }

    // Leaving with the mouse takes the highlight away only from a folded row. The events are sent
    // straight to the row, so the result does not depend on where the real pointer is.
    void hoverKeepsAnUnfoldedRowSelected()
    {
        page->loadTests(subject());
        NItemTestToONID *row = page->testRows().at(3);
        auto *summary = row->findChild<QFrame *>(QStringLiteral("frameSummary"));
        QEvent enter(QEvent::Enter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(row, &enter);
        QCOMPARE(summary->property("Item").toString(), QStringLiteral("selected"));
        row->findChild<QPushButton *>(QStringLiteral("btnDetail"))->click();
        QApplication::sendEvent(row, &leave);
        QCOMPARE(summary->property("Item").toString(), QStringLiteral("selected"));
        row->findChild<QPushButton *>(QStringLiteral("btnDetail"))->click();
        QApplication::sendEvent(row, &leave);
        QCOMPARE(summary->property("Item").toString(), QStringLiteral("normal"));
    }

    // The sequence label counts from the top, so 001 is the newest test and not the first one
    // taken. Loading alone must neither tick a row nor emit the finish signal.
    void listsThePureToneTestsNewestFirst()
    {
        QSignalSpy finish(page.get(), &NONIDTest::signal_setFinishEnabeld);
        page->loadTests(subject());
        const QList<NItemTestToONID *> rows = page->testRows();
        QCOMPARE(rows.size(), 6);
        QStringList numbers;
        for (NItemTestToONID *row : rows)
            numbers << row->record().testNumber;
        QCOMPARE(numbers, QStringList({"P6", "P5", "P4", "P3", "P2", "P1"}));
        QCOMPARE(rowLabel(rows.at(0), "labelSeq")->text(), QStringLiteral("001"));
        QCOMPARE(rowLabel(rows.at(3), "labelModelName")->text(), QStringLiteral("ZR770"));
        QVERIFY(finish.isEmpty());
        for (NItemTestToONID *row : rows)
            QVERIFY(!row->isChecked());
    }

    // The index is the row's position in the list: P6 is damaged, P5 incomplete and P4 has no
    // serial number. Each reason is appended to the description in brackets, and without a serial
    // number the model reads as unknown.
    void unusableRowsCannotBeTicked_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("desc");
        QTest::addColumn<QString>("model");
        QTest::newRow("damaged data")
            << 0 << "纯音听力测试:气导,骨导(数据损坏)" << "ZR770";
        QTest::newRow("incomplete data") << 1 << "纯音听力测试:气导(数据不全)" << "ZR770";
        QTest::newRow("no serial number")
            << 2 << "纯音听力测试:气导,骨导(手动录入)" << "设备未知";
    }
    void unusableRowsCannotBeTicked()
    {
        QFETCH(int, index);
        page->loadTests(subject());
        NItemTestToONID *row = page->testRows().at(index);
        QTEST(rowLabel(row, "labelDesc")->text(), "desc");
        QTEST(rowLabel(row, "labelModelName")->text(), "model");
        QCOMPARE(rowLabel(row, "labelDesc")->property("Text").toString(), QStringLiteral("gray"));
        QVERIFY(!row->isUsable());
        tick(row);
        QVERIFY(!row->isChecked());
        // Both forms are accepted, as the title has no count after loading and gets one once the
        // selection has been handled. What matters is that nothing was counted as selected.
        QVERIFY(title().contains(QStringLiteral("(已选 0 条)")) ||
                title() == QStringLiteral("纯音听力测试记录"));
    }

    // A test typed in by hand has no device: the row says so and why.
    void handEnteredRowSaysWhy()
    {
        page->loadTests(subject());
        NItemTestToONID *row = page->testRows().at(2);
        QVERIFY(!row->isUsable());
        const QString why = rowLabel(row, "labelDesc")->toolTip();
        QVERIFY2(why.contains(QStringLiteral("手动录入")) && why.contains(QStringLiteral("噪声聋评估")),
                 qPrintable(why));
    }

    // Damage in one part does not discard the rest: the right ear is still read, and its 40 dB at
    // 500 Hz is shown as 36 after the age correction of 4. The unreadable left value becomes -100,
    // the mark for no value.
    void damagedRowSaysWhy()
    {
        page->loadTests(subject());
        NItemTestToONID *row = page->testRows().at(0);
        QVERIFY(rowLabel(row, "labelDesc")->toolTip().contains(QStringLiteral("已损坏")));
        // What can be read is still shown.
        QCOMPARE(row->record().thresholds[ONIDRightAir][0], 40 - 4);
        QCOMPARE(row->record().thresholds[ONIDLeftAir][0], -100);
    }

    // The correction for this age group takes 16 dB off the left air value at 4000 Hz, so the
    // record holds 39 instead of the measured 55. Rows therefore carry corrected values, and the
    // evaluation works on those.
    void correctionsUseTheAgeOnTheTestDate()
    {
        page->loadTests(subject());
        // 59 on 2022-03-15, 64 on the program's today.
        const ONIDTestRecord record = page->testRows().at(3)->record();
        QCOMPARE(record.age, 59);
        QCOMPARE(record.ageGroup, 2);
        QCOMPARE(record.thresholds[ONIDLeftAir][4], 55 - 16);
    }

    void tickingEvaluates()
    {
        QSignalSpy finish(page.get(), &NONIDTest::signal_setFinishEnabeld);
        QSignalSpy text(page.get(), &NONIDTest::signal_updateAuxiliaryDiagnosis);
        page->loadTests(subject());
        tickUsableRows();
        QCOMPARE(title(), QStringLiteral("纯音听力测试记录(已选 3 条)"));
        // One finish signal for each tick, not just one at the end.
        QCOMPARE(finish.count(), 3);
        // Loading again drops the ticks and the count in the title, so the second round starts
        // from an empty selection.
        page->loadTests(subject());
        QCOMPARE(title(), QStringLiteral("纯音听力测试记录"));
        tickUsableRows();
        QCOMPARE(finish.last().at(0).toBool(), true);
        // Nothing in front of the diagnosis: three tests a week apart.
        QCOMPARE(text.last().at(0).toString(),
                 QStringLiteral("较好耳(左耳)的单耳听阈加权值为 35 dB,建议诊断分级为轻度噪声聋。"
                                "\n\n左耳听阈加权值:35\n右耳听阈加权值:35"));
        auto *total = page->findChild<NONIDTable *>(QStringLiteral("frameONIDTotal"));
        QVERIFY(!total->isHidden());
        QCOMPARE(total->headerText(), QStringLiteral("综合3次测试结果：【使用气导数值进行计算】"));
        page->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(0);
        saveShot(page.get(), QStringLiteral("onid-page-three-ticked.png"));
    }

    // Rows 3 and 4 are a week apart, so the number of tests is the only remark. A blank line
    // separates it from the diagnosis, which is given all the same.
    void twoTicksNoteTheCount()
    {
        QSignalSpy text(page.get(), &NONIDTest::signal_updateAuxiliaryDiagnosis);
        page->loadTests(subject());
        tick(page->testRows().at(3));
        tick(page->testRows().at(4));
        QVERIFY(text.last().at(0).toString().startsWith(
            QStringLiteral("选择测试少于3次\n\n较好耳(左耳)")));
    }

    // A young subject (no age correction) whose flat left ear and better
    // right ear (6 dB) end the evaluation: the conclusion ends with the
    // advice, and the page shows the advice once.
    void adviceIsShownOnce()
    {
        const QString young = QStringLiteral("00000000000000000000000000000042");
        // Writes one ear in the stored form: points of row, frequency index, level and a final 1,
        // joined by '|'. Both rows get the same levels, so there is no gap between air and bone
        // and the ear does not count as mixed.
        const auto ear = [](const QList<int> &levels) {
            QStringList points;
            for (int row = 0; row < 2; ++row)
                for (int f = 0; f < ONIDFreqCount; ++f)
                    points << QStringLiteral("%1,%2,%3,1")
                                  .arg(row)
                                  .arg(ONIDFrequencyIndices[f])
                                  .arg(levels.at(f));
            return points.join(QLatin1Char('|'));
        };
        // The left ear comes first, then "}{", then the right.
        const QString data =
            ear({20, 25, 30, 35, 40, 45}) + QStringLiteral("}{") + ear({0, 0, 0, 60, 60, 60});
        // Three tests a week apart keep the notes empty, so the text compared below begins with
        // the conclusion.
        for (const char *day : {"01", "08", "15"})
            QVERIFY(insertTest(station->db, young, QStringLiteral("Y") + QLatin1String(day),
                               QStringLiteral("2022-03-%1 09:00").arg(QLatin1String(day)),
                               AudiometerSN, "A", 0, data,
                               QStringLiteral("纯音听力测试:气导,骨导")));
        SubjectInfo subject;
        subject.subjectId = young;
        subject.birthday = QStringLiteral("20000101");
        subject.setSex(true);
        QSignalSpy text(page.get(), &NONIDTest::signal_updateAuxiliaryDiagnosis);
        page->loadTests(subject);
        tickUsableRows();
        // Left: 0.9 * 25 + 0.1 * 40 = 26.5, so 27. Right: 0.1 * 60 = 6. These are the same levels
        // as in the calculation's own test, and reaching the same numbers shows that no age
        // correction was taken off. Comparing the whole text catches a second copy of the advice.
        QCOMPARE(text.last().at(0).toString(),
                 QStringLiteral("较好耳(右耳)的单耳听阈加权值为 6 dB,不建议诊断为职业性噪声聋。"
                                "\n左耳气导听力曲线平坦，建议进行客观听力检测。"
                                "\n\n左耳听阈加权值:27\n右耳听阈加权值:6"));
    }

    // The second click takes the tick away again. An empty selection must leave nothing of the
    // earlier evaluation behind: finishing is off, the diagnosis is sent as an empty text and the
    // combined table is hidden. The title keeps its count, now 0, unlike after loading.
    void untickingTheLastRow()
    {
        QSignalSpy finish(page.get(), &NONIDTest::signal_setFinishEnabeld);
        QSignalSpy text(page.get(), &NONIDTest::signal_updateAuxiliaryDiagnosis);
        page->loadTests(subject());
        NItemTestToONID *row = page->testRows().at(5);
        tick(row);
        tick(row);
        QCOMPARE(title(), QStringLiteral("纯音听力测试记录(已选 0 条)"));
        QCOMPARE(finish.last().at(0).toBool(), false);
        QCOMPARE(text.last().at(0).toString(), QString());
        QVERIFY(page->findChild<NONIDTable *>(QStringLiteral("frameONIDTotal"))->isHidden());
        QVERIFY(page->isSelectionEmpty());
    }

    // The caller supplies the number and time, and saveTest() fills in the data and the
    // description. The same object then goes to viewTest(), so the test covers the way out to the
    // database text and back to rows.
    void savesAndShowsAgain()
    {
        page->loadTests(subject());
        tickUsableRows();
        TestInfo test;
        test.testNumber = QStringLiteral("000000000261214103015");
        test.testDateTime = QStringLiteral("2026-12-14 10:30");
        QVERIFY(page->saveTest(SubjectId, test));
        // The parts keep the order of the rows on the page, so P3 comes first and P1 last. The age
        // at the time of each test is stored with it.
        const QStringList records = splitOnidDataText(test.testData, true);
        QCOMPARE(records.size(), 3);
        QCOMPARE(parseOnidRecordText(records.at(0)).testNumber, QStringLiteral("P3"));
        QCOMPARE(parseOnidRecordText(records.at(2)).testNumber, QStringLiteral("P1"));
        QCOMPARE(parseOnidRecordText(records.at(0)).age, 59);
        QCOMPARE(test.dataDesc, QStringLiteral("噪声聋报告:统计3次"));
        QCOMPARE(station->db.value("select SubType from TTestDataInfo where TestNumber="
                                   "'000000000261214103015'"),
                 QStringLiteral("1"));
        QCOMPARE(station->db.value("select TestData from TTestDataInfo where TestNumber="
                                   "'000000000261214103015'"),
                 test.testData);

        QSignalSpy text(page.get(), &NONIDTest::signal_updateAuxiliaryDiagnosis);
        test.testData += QStringLiteral("}{"); // an empty part shows no row
        page->viewTest(subject(), test);
        QCOMPARE(page->testRows().size(), 3);
        // A stored evaluation is shown with its tests selected, but without boxes, so the
        // selection cannot be changed. The rows are numbered afresh from 001.
        for (NItemTestToONID *row : page->testRows()) {
            QVERIFY(row->isChecked());
            QVERIFY(rowCheck(row)->isHidden());
        }
        QCOMPARE(rowLabel(page->testRows().at(1), "labelSeq")->text(), QStringLiteral("002"));
        QVERIFY(text.last().at(0).toString().startsWith(QStringLiteral("较好耳(左耳)")));
        saveShot(page.get(), QStringLiteral("onid-page-viewed.png"));
    }

    void audiogramPreviewOfARow()
    {
        StandInMainWindow window(QSize(1400, 900));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        page->loadTests(subject());
        bool previewed = false;
        // Looks again every 20 ms until the preview is visible, at most 500 times or about 10
        // seconds. The image area has to be read before Escape closes the preview.
        std::function<void(int)> closePreview = [&](int triesLeft) {
            // The preview covers the main window from inside it.
            auto *preview = window.findChild<NPreviewDialog *>();
            if (!preview || !preview->isVisible()) {
                if (triesLeft > 0)
                    QTimer::singleShot(20, [&, triesLeft] { closePreview(triesLeft - 1); });
                return;
            }
            previewed = !preview->imageArea().isEmpty();
            saveShot(preview, QStringLiteral("onid-page-audiogram-preview.png"));
            QTest::keyClick(preview, Qt::Key_Escape);
        };
        // The timer is started before the click because the click does not come back until the
        // preview is closed. That is also why the flag can be checked straight afterwards.
        QTimer::singleShot(20, [&] { closePreview(500); });
        page->testRows().at(3)->findChild<QPushButton *>(QStringLiteral("btnView"))->click();
        QVERIFY(previewed);
    }

    // At most one line break is removed, so "a\n\n" keeps one, and a text without a break or an
    // empty one comes back unchanged.
    void chopTrailingNewline_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("chopped");
        QTest::newRow("one") << "a\n" << "a";
        QTest::newRow("two keep one") << "a\n\n" << "a\n";
        QTest::newRow("none") << "a" << "a";
        QTest::newRow("empty") << "" << "";
    }
    void chopTrailingNewline()
    {
        QFETCH(QString, text);
        QTEST(NONIDTest::chopTrailingNewline(text), "chopped");
    }

    // The page made by init() is Chinese, so a second one is built after the language was
    // switched. The language is global, which is why it is set back once this page is gone;
    // otherwise the tests that follow would run in English.
    void englishPage()
    {
        useStationLanguage(QStringLiteral("en"));
        auto english = shownPage<NONIDTest>(QSize(1200, 800));
        english->loadTests(subject());
        for (NItemTestToONID *row : english->testRows())
            if (row->isUsable())
                tick(row);
        english->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(0);
        saveShot(english.get(), QStringLiteral("onid-page-three-ticked-en.png"));
        QCOMPARE(PictureChecks::lookProblems(english.get()), QString());
        english.reset();
        useStationLanguage(QStringLiteral("zh"));
    }
};

QTEST_MAIN(TestOnidPage)
#include "tst_onidpage.moc"
