// The three forms: every handler bound by name connects, and the widgets
// are what the pages expect, in both languages.

#include "PureToneTestSupport.h"
#include "audiometry/NAudiometerFormEntry.h"
#include "audiometry/NPureToneTest.h"
#include "audiometry/NSpeechTest.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using PageFactory = std::function<QWidget *()>;

} // namespace

// A page whose handler names no widget: the warning the checks look for.
class PageWithUnboundHandler : public QFrame {
    Q_OBJECT

public:
    // The button gets its name before Qt binds the handlers, because connectSlotsByName matches
    // the object names that children have at the time of the call. btnThere exists, but
    // on_btnMissing_clicked asks for btnMissing, so Qt prints its "No matching signal" warning.
    PageWithUnboundHandler()
    {
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("btnThere"));
        QMetaObject::connectSlotsByName(this);
    }

private slots:
    // Has to keep a name that no child carries. As on_btnThere_clicked it would bind, and
    // unboundHandlerIsSeen would get no warning to find.
    void on_btnMissing_clicked() {}
};

// Lets QTest hold the factory in a data column and QFETCH take it out again; Qt does not register
// a std::function type by itself.
Q_DECLARE_METATYPE(PageFactory)

class TestPureToneForms : public QObject {
    Q_OBJECT

    std::unique_ptr<PureToneHome> home;

    // Searches the whole tree under the page by name and class together, so a widget with the
    // right name but another type also gives null. The warning tells which name failed, since many
    // callers use the pointer at once.
    template <class T> T *child(QWidget *page, const char *name)
    {
        T *w = page->findChild<T *>(QLatin1String(name));
        if (!w)
            qWarning("no %s", name);
        return w;
    }

private slots:
    void initTestCase()
    {
        home = std::make_unique<PureToneHome>();
        captureWarnings();
    }
    void cleanupTestCase()
    {
        // The tests switch the language as they need, and the speech test ends in English, so the
        // run is put back to Chinese here.
        useStationLanguage(QStringLiteral("zh"));
    }

    // Three pages in two languages give six rows. A row carries a factory instead of a page, so
    // that the widget is built inside the test, after the language has been set.
    void everyHandlerConnects_data()
    {
        QTest::addColumn<PageFactory>("make");
        QTest::addColumn<QString>("language");
        for (const char *language : {"zh", "en"}) {
            const QString l = QLatin1String(language);
            QTest::newRow(qPrintable("NPureToneTest " + l))
                << PageFactory([] { return new NPureToneTest; }) << l;
            QTest::newRow(qPrintable("NSpeechTest " + l))
                << PageFactory([] { return new NSpeechTest; }) << l;
            QTest::newRow(qPrintable("NAudiometerFormEntry " + l))
                << PageFactory([] { return new NAudiometerFormEntry; }) << l;
        }
    }
    // The language is set and the captured list emptied before make() runs, so the list holds what
    // this page reports while it is built and first shown. Warnings left by an earlier row would
    // otherwise fail this one.
    void everyHandlerConnects()
    {
        QFETCH(PageFactory, make);
        QFETCH(QString, language);
        useStationLanguage(language);
        capturedWarnings().clear();
        std::unique_ptr<QWidget> page(make());
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        // Qt only warns about a by-name handler it cannot bind.
        QVERIFY2(capturedWarnings().filter(QStringLiteral("connectSlotsByName")).isEmpty(),
                 qPrintable(capturedWarnings().join('\n')));
        QVERIFY2(capturedWarnings().filter(QStringLiteral("No matching signal")).isEmpty(),
                 qPrintable(capturedWarnings().join('\n')));
        // And every on_ handler names a child of the form.
        const QMetaObject *meta = page->metaObject();
        // Starting at methodOffset() leaves out the methods inherited from QWidget and its bases,
        // so the check covers what the page class itself declares.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QByteArray name = meta->method(i).name();
            if (!name.startsWith("on_"))
                continue;
            // Drops "on_" and the signal part. on_btnHide_clicked has its last underscore at 10,
            // so mid(3, 7) gives btnHide. A signal whose own name starts with signal_ contains
            // underscores too, so the cut is made at "_signal_": on_page_signal_done gives page,
            // where the last underscore alone would give page_signal.
            const QByteArray object =
                name.mid(3, name.lastIndexOf("_signal_") > 0 ? name.lastIndexOf("_signal_") - 3
                                                             : name.lastIndexOf('_') - 3);
            QVERIFY2(page->findChild<QObject *>(QString::fromLatin1(object)), name.constData());
        }
    }

    // The counterpart of everyHandlerConnects, which passes on an empty list: this shows that the
    // capture does see Qt's warning. The list is cleared first so that an older warning cannot
    // satisfy the check.
    void unboundHandlerIsSeen()
    {
        capturedWarnings().clear();
        PageWithUnboundHandler page;
        QVERIFY(!capturedWarnings().filter(QStringLiteral("No matching signal")).isEmpty());
    }

    void pureToneFormAfterConstruction()
    {
        useStationLanguage(QStringLiteral("zh"));
        NPureToneTest page;
        auto *tabs = child<QTabWidget>(&page, "tabWidget");
        QVERIFY(tabs);
        // The control tab is gone: entry first and current, then the legend.
        QCOMPARE(tabs->count(), 2);
        // Object names do not change with the language, so they settle the tab order; the caption
        // below is compared in Chinese.
        QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("tabManual"));
        QCOMPARE(tabs->widget(1)->objectName(), QStringLiteral("tabLegend"));
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabText(0), QStringLiteral("  录入  "));
        // Folded: the tab bar alone, at least the form's 25 pixels.
        QCOMPARE(tabs->maximumHeight(), qMax(25, tabs->tabBar()->sizeHint().height()));
        QVERIFY(child<QWidget>(&page, "frameMore")->maximumHeight() > tabs->maximumHeight());
        const QStringList placeholders{"labelLSideType", "labelLSideDB", "labelFreq",
                                       "labelRSideDB", "labelRSideType"};
        QStringList texts;
        for (const QString &name : placeholders)
            texts << page.findChild<QLabel *>(name)->text();
        QCOMPARE(texts, (QStringList{"Bone L", "-20dB", "8000Hz", "db", "Air"}));
        // No status has reached the page, so both rings are still off.
        QVERIFY(!child<QLabel>(&page, "labelLSideRing")->isEnabled());
        QVERIFY(!child<QLabel>(&page, "labelRSideRing")->isEnabled());
        for (const char *name : {"btnNBN", "btnManualHave", "btnManualNone"})
            QVERIFY2(child<QPushButton>(&page, name)->isCheckable(), name);
        for (const char *name : {"btnONID", "btnFormEntry", "btnHide", "btnHave", "pushButton_18"})
            QVERIFY2(!child<QPushButton>(&page, name)->isCheckable(), name);
        QVERIFY(child<QPushButton>(&page, "btnManualHave")->isChecked());
        // The level runs from -10 to 120 in steps of 5, which gives 27 positions. The limits are
        // the same ones that manualThresholdLevel accepts for typed values.
        auto *level = child<QSlider>(&page, "horizontalSlider");
        QCOMPARE((QList<int>{level->minimum(), level->maximum(), level->singleStep()}),
                 (QList<int>{-10, 120, 5}));
        auto *freq = child<QSlider>(&page, "horizontalSlider_3");
        QCOMPARE((QList<int>{freq->minimum(), freq->maximum(), freq->singleStep()}),
                 (QList<int>{0, 18, 1}));
        QCOMPARE(child<QWidget>(&page, "frameOtherTest")->maximumWidth(), 30);
        // child<QWidget> would accept a plain frame of this name, so the class name is compared to
        // prove that the form holds the real chart.
        QCOMPARE(child<QWidget>(&page, "framePureToneChart")->metaObject()->className(),
                 "NPureToneTestChart");
        // Has to agree with btnManualHave being checked above. An unset property reads as an empty
        // string and fails here.
        QCOMPARE(child<QWidget>(&page, "frameHave")->property("BG").toString(),
                 QStringLiteral("manualChecked"));
    }

    void formEntryFormAfterConstruction_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("tabTexts");
        QTest::addColumn<QStringList>("airRows");
        QTest::addColumn<QStringList>("spkRows");
        QTest::addColumn<QString>("finish");
        QTest::newRow("zh") << "zh" << QStringList{"气导_左", "气导_右", "骨导_左",
                                                   "骨导_右", "声场_左", "声场_右"}
                            << QStringList{"气导", "掩蔽", "响应"}
                            << QStringList{"声场", "状态", "响应"} << "完成";
        QTest::newRow("en") << "en"
                            << QStringList{"Air_L", "Air_R", "Bone_L", "Bone_R", "SPK_L", "SPK_R"}
                            << QStringList{"Air", "Masking", "Reponse"}
                            << QStringList{"SPK", "Status", "Reponse"} << "Complete";
    }
    void formEntryFormAfterConstruction()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, tabTexts);
        QFETCH(QStringList, airRows);
        QFETCH(QStringList, spkRows);
        QFETCH(QString, finish);
        useStationLanguage(language);
        NAudiometerFormEntry page;
        auto *tabs = child<QTabWidget>(&page, "tabWidget");
        // Index 5 is the last of the six tabs, the right sound field, so the page does not open on
        // the first one.
        QCOMPARE(tabs->currentIndex(), 5);
        QCOMPARE(tabs->maximumHeight(), 170);
        QStringList texts;
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
        QCOMPARE(texts, tabTexts);
        // Needs a header item in each row, because verticalHeaderItem() returns null for a row
        // without one.
        const auto rowHeads = [](QTableWidget *t) {
            QStringList heads;
            for (int r = 0; r < t->rowCount(); ++r)
                heads << t->verticalHeaderItem(r)->text();
            return heads;
        };
        QCOMPARE(rowHeads(child<QTableWidget>(&page, "tableAirR")), airRows);
        QCOMPARE(rowHeads(child<QTableWidget>(&page, "tableSPKL")), spkRows);
        auto *table = child<QTableWidget>(&page, "tableBoneL");
        // Eleven columns run from 125 Hz at index 0 to 8 kHz at index 10, the same numbering that
        // PureToneTestPlan uses for these frequencies.
        QCOMPARE(table->columnCount(), 11);
        QCOMPARE(table->horizontalHeader()->defaultSectionSize(), 70);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("125"));
        QCOMPARE(table->horizontalHeaderItem(10)->text(), QStringLiteral("8K"));
        QCOMPARE(child<QPushButton>(&page, "btnFinish")->text(), finish);
        QCOMPARE(page.property("BG").toString(), QStringLiteral("whiteSub"));
    }

    void speechFormAfterConstruction()
    {
        useStationLanguage(QStringLiteral("en"));
        NSpeechTest page;
        QCOMPARE(child<QLabel>(&page, "labelCompletionNum")->text(),
                 QStringLiteral("Completed: 0/100"));
        QCOMPARE(child<QLabel>(&page, "labelSpeechStateErr")->text(),
                 QStringLiteral("The device is in pure-tone mode"));
        auto *bar = child<QProgressBar>(&page, "progressBarCompletionRate");
        // The new page's bar stands at 24 although the count reads 0/100, so this value is not a
        // completion rate. The bar's text is hidden.
        QCOMPARE(bar->value(), 24);
        QVERIFY(!bar->isTextVisible());
        QCOMPARE(child<QWidget>(&page, "frameSpeechChart")->metaObject()->className(),
                 "NSpeechTestChart");
    }
};

QTEST_MAIN(TestPureToneForms)
#include "tst_puretoneforms.moc"
