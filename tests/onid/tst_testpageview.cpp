// What the audiometer test page shows stays whole and true: the diagnosis
// template list widens to its titles as far as the screen does, and a
// subject's field of any length shows as its start in the labels and tool
// tips, on the real page over a real enciphered database.

#include "OnidPageSupport.h"
#include "audiometry/NAudiometerTest.h"
#include "common/TextLayout.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>

using namespace OnidPage;

namespace {

// Latin words and Chinese characters, as an import brings them.
QString longText(int size)
{
    const QString word = QStringLiteral("Hearing王 ");
    return word.repeated(size / word.size() + 1).left(size);
}

const QString ChineseTitle = QStringLiteral("双耳轻度感音神经性听力损失"); // 13 characters
const QString EnglishTitle = QStringLiteral("Bilateral mild sensorineural loss.");
// Two titles that differ only at their ends.
const QString SharedStartA = QStringLiteral("双耳轻度感音神经性听力损失，建议三个月后复查");
const QString SharedStartB = QStringLiteral("双耳轻度感音神经性听力损失，建议脱离噪声环境");

// The page, its template list dropped down, as one picture.
QImage withList(QWidget *page, QWidget *list)
{
    QImage shot = page->grab().toImage();
    QPainter painter(&shot);
    painter.drawPixmap(page->mapFromGlobal(list->pos()), list->grab());
    return shot;
}

// What a tool tip of the text reads: Qt lays out as markup whatever looks
// like it.
QString readAsShown(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// Shows the label's tool tip as a resting mouse does; what it reads.
QString shownToolTip(QLabel *label)
{
    QToolTip::hideText();
    const QPoint at(2, 2);
    QHelpEvent help(QEvent::ToolTip, at, label->mapToGlobal(at));
    QApplication::sendEvent(label, &help);
    if (!QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000))
        return QStringLiteral("(no tool tip shown)");
    const QString text = QToolTip::text();
    QToolTip::hideText();
    return readAsShown(text);
}

} // namespace

class TestTestPageView : public QObject {
    Q_OBJECT

    std::unique_ptr<Station> station;

    // The page as the main window leaves it on a 1366 x 768 screen.
    std::unique_ptr<NAudiometerTest> page() const
    {
        return shownPage<NAudiometerTest>(QSize(1346, 638));
    }

private slots:
    void initTestCase()
    {
        pinChartFonts();
        useStationLanguage(QStringLiteral("zh"));
    }
    void init()
    {
        station = std::make_unique<Station>();
        QVERIFY(station->ok);
        AppGlobals::loginName = QStringLiteral("doc");
        AppGlobals::users = {{QStringLiteral("doc"), QStringLiteral("李医生")}};
        AppGlobals::onidEnabled = false;
        AppGlobals::tmplContents.clear();
    }
    void cleanup()
    {
        AppGlobals::pureToneTmplTitles.clear();
        useStationLanguage(QStringLiteral("zh"));
        station.reset();
    }

    // Ordinary titles stand whole in the dropped-down list, which is wider
    // than its box where they need it; a title of 1 MB widens it to the
    // screen's width and no further, the list on the screen.
    void templateListShowsItsTitles_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("megabyteTitle");
        QTest::newRow("zh") << "zh" << false;
        QTest::newRow("en") << "en" << false;
        QTest::newRow("zh with a 1 MB title") << "zh" << true;
    }
    void templateListShowsItsTitles()
    {
        QFETCH(QString, language);
        QFETCH(bool, megabyteTitle);
        useStationLanguage(language);
        const QStringList ordinary{ChineseTitle, EnglishTitle, SharedStartA, SharedStartB};
        AppGlobals::pureToneTmplTitles = ordinary;
        if (megabyteTitle)
            AppGlobals::pureToneTmplTitles << longText(1000 * 1000);
        auto shown = page();
        shown->startPureToneTest(subject());
        auto *box = shown->findChild<QComboBox *>(QStringLiteral("comboTmpl"));
        QCOMPARE(box->count(), AppGlobals::pureToneTmplTitles.size() + 1);
        const QSize boxSize = box->size();

        box->showPopup();
        QWidget *list = box->view()->window();
        QTRY_VERIFY(list->isVisible());
        QCoreApplication::processEvents();
        const QImage shot = withList(shown.get(), list);
        QVERIFY(shot.save(QDir(testOutputDir()).filePath(
            QStringLiteral("test-page-template-list-%1%2.png")
                .arg(language, megabyteTitle ? QStringLiteral("-1MB") : QString()))));

        QCOMPARE(box->size(), boxSize);
        QAbstractItemView *view = box->view();
        for (int row = 1; row <= ordinary.size(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            const int needed = view->sizeHintForIndex(index).width();
            QVERIFY2(view->viewport()->width() >= needed,
                     qPrintable(QStringLiteral("\"%1\" needs %2 px, the list shows %3")
                                    .arg(box->itemText(row))
                                    .arg(needed)
                                    .arg(view->viewport()->width())));
        }
        QVERIFY(list->width() > boxSize.width() + 4);
        const QRect screenRoom = box->screen()->availableGeometry();
        QVERIFY2(screenRoom.contains(list->geometry()),
                 qPrintable(QStringLiteral("list %1,%2 %3x%4 on a screen of %5x%6")
                                .arg(list->x())
                                .arg(list->y())
                                .arg(list->width())
                                .arg(list->height())
                                .arg(screenRoom.width())
                                .arg(screenRoom.height())));
        if (megabyteTitle)
            QCOMPARE(list->width(), screenRoom.width());
        box->hidePopup();
    }

    // A name or allergy of 300,000 or 1,000,000 characters: the page shows
    // the start of it in its labels and tool tips, a bounded one, as typed,
    // and keeps its layout (timed in bench_testpage).
    void longFieldShowsItsStart_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("size");
        QTest::newRow("name 300,000") << "zh" << "name" << 300000;
        QTest::newRow("name 1,000,000") << "zh" << "name" << 1000000;
        QTest::newRow("name 1,000,000 en") << "en" << "name" << 1000000;
        QTest::newRow("allergy 1,000,000") << "zh" << "allergy" << 1000000;
        QTest::newRow("number 1,000,000") << "zh" << "number" << 1000000;
    }
    void longFieldShowsItsStart()
    {
        QFETCH(QString, language);
        QFETCH(QString, field);
        QFETCH(int, size);
        useStationLanguage(language);
        // Markup at its start stays text.
        const QString value = QStringLiteral("<b>X</b>") + longText(size - 8);
        SubjectInfo s = subject();
        const char *labelName = "labelName";
        QString shownValue = s.fullName();
        if (field == QLatin1String("name")) {
            s.name = value;
            shownValue = s.fullName();
        } else if (field == QLatin1String("allergy")) {
            s.allergy = value;
            labelName = "labelAllergy";
            shownValue = value;
        } else {
            s.subjectNum = value;
            labelName = "labelNumber";
            shownValue = value;
        }
        auto shown = page();
        shown->startPureToneTest(s);
        QVERIFY(PictureChecks::shownAndLaidOut(shown.get()));
        saveShot(shown.get(), QStringLiteral("test-page-long-%1-%2-%3.png")
                                  .arg(field)
                                  .arg(size)
                                  .arg(language));

        for (const char *name : {"labelTitle", "labelName", "labelNumber", "labelAllergy"}) {
            auto *label = shown->findChild<QLabel *>(QLatin1String(name));
            QVERIFY2(label->text().size() <= ShownChars + 40,
                     qPrintable(QStringLiteral("%1 holds %2 characters")
                                    .arg(QLatin1String(name))
                                    .arg(label->text().size())));
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        auto *label = shown->findChild<QLabel *>(QLatin1String(labelName));
        QVERIFY(label->text().startsWith(shownValue.left(2)));
        const QString tip = shownToolTip(label);
        QVERIFY2(tip.size() <= ShownChars + 1, qPrintable(tip.left(80)));
        QVERIFY2(tip.startsWith(shownValue.left(40)), qPrintable(tip.left(80)));
        QVERIFY(tip.endsWith(QChar(0x2026)));
        // Where the title and the side bar stand, they stand with a short name.
        auto *title = shown->findChild<QLabel *>(QStringLiteral("labelTitle"));
        QVERIFY2(title->geometry().right() < shown->width(),
                 qPrintable(QString::number(title->geometry().right())));
        QCOMPARE(PictureChecks::widgetsOutside(shown.get(), {QStringLiteral("frameMore")}),
                 QStringList());
    }

    // A field that is no longer than a label holds stands whole, tool tip
    // and all, as it did.
    void ordinaryFieldStandsWhole()
    {
        SubjectInfo s = subject();
        s.allergy = QStringLiteral("青霉素过敏，头孢类药物慎用，对乳胶手套过敏，需提前告知");
        auto shown = page();
        shown->startPureToneTest(s);
        QVERIFY(PictureChecks::shownAndLaidOut(shown.get()));
        auto *label = shown->findChild<QLabel *>(QStringLiteral("labelAllergy"));
        if (label->toolTip().isEmpty())
            QCOMPARE(label->text(), s.allergy);
        else
            QCOMPARE(shownToolTip(label), s.allergy);
    }
};

QTEST_MAIN(TestTestPageView)
#include "tst_testpageview.moc"
