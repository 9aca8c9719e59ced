// A subject whose every field looks like markup, on every page of the real
// main window that shows subject values: the subject list, the chooser
// before a test, the record page, the audiometer and the OAE result pages.
// Each value shows as typed.

#include "NMainDialog.h"
#include "audiometry/NAudiometerTest.h"
#include "nControls/NItemSubjectInfo.h"
#include "nControls/NItemTestInfo.h"
#include "oae/NOAETest.h"
#include "subjects/NSubjectMsg.h"
#include "users/TestStation.h"

#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtTest>

namespace {

// The same id keys the subject row, both stored tests and the test count row, so the pages can
// join them.
const QString SubjectId = QStringLiteral("0123456789abcdef0123456789abcdef");

// Every field a value that a label would read as markup.
const struct {
    const char *column;
    const char *value;
} Fields[] = {
    {"SubjectNum", "<b>7</b>"},  {"LastName", "<i>张</i>"},   {"Name", "<u>三</u>"},
    {"Phone", "<s>138</s>"},     {"Addr", "<h1>路</h1>"},     {"Identity", "<b>1101</b>"},
    {"Allergy", "<i>无</i>"},    {"Remark", "<u>备注</u>"},
};

// Matches the column name exactly. An unknown name gives an empty string, so a misspelt column
// turns the check into one for an empty label.
QString fieldValue(const char *column)
{
    for (const auto &f : Fields)
        if (qstrcmp(f.column, column) == 0)
            return QString::fromUtf8(f.value);
    return QString();
}

// What a label puts on the screen, read the way QLabel decides it.
QString shown(const QLabel *label)
{
    const QString text = label->text();
    // An AutoText label with "<b>7</b>" counts as rich here and reads back as "7", which fails the
    // comparison. A PlainText label reads back as "<b>7</b>", and so does a RichText label whose
    // value was escaped.
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    return rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// A label too narrow for its value shows its start and the whole value in
// its tool tip, both as typed: it reads here as the whole value.
QString shownText(QWidget *root, const char *name)
{
    auto *label = root->findChild<QLabel *>(QLatin1String(name));
    // The marker text makes the caller's comparison fail with the label's name in the message,
    // where a null label would crash the run.
    if (!label)
        return QStringLiteral("<no label %1>").arg(QLatin1String(name));
    const QString text = shown(label);
    // Only a text ending in the ellipsis character (U+2026) with a tool tip set is treated as
    // shortened; any other text is returned as it reads.
    if (!text.endsWith(QChar(0x2026)) || label->toolTip().isEmpty())
        return text;
    // A tool tip has no text format to ask for; Qt guesses from the string, so the same guess is
    // made here.
    const QString tip = Qt::mightBeRichText(label->toolTip())
                            ? QTextDocumentFragment::fromHtml(label->toolTip()).toPlainText()
                            : label->toolTip();
    // The tool tip counts only when it begins with the visible part. "<b>11…" with the tip
    // "<b>1101</b>" gives the whole value; a tip read as markup gives "1101", does not match, and
    // the shortened text goes back to fail the comparison.
    return tip.startsWith(text.chopped(1)) ? tip : text;
}

// Returns the first match that is on screen. A widget on a hidden page is not visible even if it
// was never hidden itself, so copies of a label or row on other pages are passed over. The result
// is null when nothing matches, and callers have to check it.
template <class T> T *visible(QWidget *root, const char *name = nullptr)
{
    const auto found = name ? root->findChildren<T *>(QLatin1String(name)) : root->findChildren<T *>();
    for (T *w : found)
        if (w->isVisible())
            return w;
    return nullptr;
}

void savePicture(QWidget *w, const QString &name)
{
    // Pictures are optional: without this environment variable the function does nothing and the
    // checks run all the same.
    const QString folder = qEnvironmentVariable("TONVELA_TEST_OUTPUT");
    if (folder.isEmpty())
        return;
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    // A failed QVERIFY2 marks the test as failed but returns only from this function, so the
    // calling test runs on.
    QVERIFY2(QDir().mkpath(folder) && w->grab().save(path), qPrintable(path));
}

} // namespace

// QtTest runs init before and cleanup after each test slot, so both tests start from a newly made
// station with the same subject and the same two stored tests. Each test then opens its own main
// window and follows the path a user takes, from the list to the record page to a stored result,
// reading the labels on the way.
class TestSubjectMarkup : public QObject {
    Q_OBJECT

    std::unique_ptr<TestStation> station;

    // Writes straight to the database, so the values do not pass through any input form that might
    // change them.
    void storeSubjectAndTests()
    {
        QStringList columns{"SubjectId", "Sex", "Birthday", "CreateDT"};
        QVariantList values{SubjectId, 1, QStringLiteral("19800315"),
                            QStringLiteral("2026-01-01 08:00:00")};
        for (const auto &f : Fields) {
            // Column and value are appended together; the two lists must stay in step because the
            // placeholders are bound by position.
            columns << QString::fromLatin1(f.column);
            values << QString::fromUtf8(f.value);
        }
        // One "?" is made for each column, here four fixed columns and eight from Fields, twelve
        // in all. Binding the values keeps the markup characters out of the SQL text.
        QVERIFY(execSql(QStringLiteral("sqlite3"),
                        QStringLiteral("insert into TSubjectInfo (%1) values(%2)")
                            .arg(columns.join(QLatin1Char(',')),
                                 QStringList(QVector<QString>(columns.size(), QStringLiteral("?"))
                                                 .toList())
                                     .join(QLatin1Char(','))),
                        values));
        const QString insertTest = QStringLiteral(
            "insert into TTestDataInfo (SubjectId,TestNumber,TestDateTime,TestDoctor,"
            "TestDoctorName,TestDevSN,TestDevCategroy,SubType,TestData,DataDesc,Diagnosis,"
            "Additional) values(?,?,?,?,?,?,?,?,?,?,?,?)");
        // Category "A" with subtype 0 is the row that audiometerStation looks up by the report key
        // "A_0". The doctor's name is markup as well, since the audiometer page shows it.
        QVERIFY(execSql(QStringLiteral("sqlite3"), insertTest,
                        {SubjectId, QStringLiteral("T1"), QStringLiteral("2026-01-02 09:00"),
                         QStringLiteral("doc"), QStringLiteral("<b>医师</b>"), QString(),
                         QStringLiteral("A"), 0, QString(), QStringLiteral("纯音测试"), QString(),
                         QString()}));
        // The counterpart for oaeStation, found there as "C_0".
        QVERIFY(execSql(QStringLiteral("sqlite3"), insertTest,
                        {SubjectId, QStringLiteral("T2"), QStringLiteral("2026-01-03 09:00"),
                         QStringLiteral("doc"), QStringLiteral("<b>医师</b>"), QString(),
                         QStringLiteral("C"), 0, QString(), QStringLiteral("耳声发射"),
                         QString(), QStringLiteral("7")}));
        // An update adds no row, so this relies on one for the subject being there once the
        // inserts are done. The count and date agree with the two tests above, T2 being the later
        // one.
        QVERIFY(execSql(QStringLiteral("sqlite3"),
                        QStringLiteral("update TSubjectTestInfo set TestCount=2,LastTestDT=? "
                                       "where SubjectId=?"),
                        {QStringLiteral("2026-01-03 09:00"), SubjectId}));
    }

    // Shared by the chooser and the subject list, which show the same row widget. The null check
    // comes first because shownText uses the row at once. Object names match by exact case: this
    // row has "labelIDentity", the OAE page "labelIdentity".
    void checkRow(NItemSubjectInfo *row)
    {
        QVERIFY(row);
        QCOMPARE(shownText(row, "labelNumber"), fieldValue("SubjectNum"));
        QCOMPARE(shownText(row, "labelName"), fieldValue("LastName") + fieldValue("Name"));
        QCOMPARE(shownText(row, "labelPhone"), fieldValue("Phone"));
        QCOMPARE(shownText(row, "labelIDentity"), fieldValue("Identity"));
        QCOMPARE(shownText(row, "labelAllergy"), fieldValue("Allergy"));
    }

private slots:
    // Everything here has to be in place before a test slot builds its NMainDialog.
    void init()
    {
        station = std::make_unique<TestStation>();
        AppGlobals::language = QStringLiteral("zh");
        AppGlobals::loginName = QStringLiteral("doc");
        AppGlobals::currentDate = QDate(2026, 2, 1);
        storeSubjectAndTests();
        // The subject page shows every optional column.
        station->setSystem(QStringLiteral("Display/SubjectMsg"), QStringLiteral("111"));
    }
    // The window is a local of the test slot, so it is already destroyed when the station goes.
    void cleanup() { station.reset(); }

    void audiometerStation()
    {
        AppGlobals::deviceCategory = 'A';
        AppGlobals::categoryNames = {{'A', QStringLiteral("纯音听力计")}};
        NMainDialog window;
        window.resize(1600, 900);
        // Needed for the checks as well as the pictures: visible() finds nothing in a window that
        // was not shown.
        window.show();

        // The chooser before a test.
        QWidget *testPage = window.page(NMainDialog::TestPage);
        checkRow(visible<NItemSubjectInfo>(testPage, "NItemSubjectInfo"));
        savePicture(&window, QStringLiteral("markup_chooser"));

        // The subject list.
        window.findChild<QPushButton *>(QStringLiteral("btnSubject"))->click();
        auto *subjects = qobject_cast<NSubjectMsg *>(window.page(NMainDialog::SubjectPage));
        QVERIFY(subjects);
        // Exactly one subject was stored, so the first row below is known to be that one.
        QCOMPARE(subjects->rows().size(), 1);
        checkRow(subjects->rows().first());
        savePicture(&window, QStringLiteral("markup_subjects"));

        // The record page.
        subjects->rows().first()->findChild<QPushButton *>(QStringLiteral("btnDetail"))->click();
        // Looked up after the click, since visible() passes over a record page that is not on
        // screen.
        QWidget *record = visible<QWidget>(subjects, "NSubjectRecord");
        QVERIFY(record);
        QCOMPARE(shownText(record, "labelTitle"),
                 fieldValue("LastName") + fieldValue("Name") + QStringLiteral("-档案"));
        // This one label holds all the fields together, so each value is searched for in it; a
        // failure names the column.
        const QString detail = shownText(record, "labelDetail");
        for (const auto &f : Fields)
            QVERIFY2(detail.contains(QString::fromUtf8(f.value)), f.column);
        savePicture(&window, QStringLiteral("markup_record"));

        // The stored pure-tone test on the audiometer page.
        QPushButton *view = nullptr;
        // Rows that are hidden are skipped. If no row has the key, view stays null and the check
        // after the loop stops the test before the click.
        for (NItemTestInfo *row : record->findChildren<NItemTestInfo *>())
            if (row->isVisible() && row->reportKey() == QLatin1String("A_0"))
                view = row->findChild<QPushButton *>(QStringLiteral("btnView"));
        QVERIFY(view);
        view->click();
        auto *audiometer = visible<NAudiometerTest>(subjects);
        QVERIFY(audiometer);
        QCOMPARE(shownText(audiometer, "labelNumber"), fieldValue("SubjectNum"));
        QCOMPARE(shownText(audiometer, "labelName"), fieldValue("LastName") + fieldValue("Name"));
        QCOMPARE(shownText(audiometer, "labelAllergy"), fieldValue("Allergy"));
        // Only the start is compared, because the title goes on after the dash.
        QVERIFY(shownText(audiometer, "labelTitle")
                    .startsWith(fieldValue("LastName") + fieldValue("Name") + QLatin1Char('-')));
        // This value comes from the stored test T1, not from Fields.
        QCOMPARE(shownText(audiometer, "labelTestDoct"), QStringLiteral("<b>医师</b>"));
        savePicture(&window, QStringLiteral("markup_audiometer"));
        // Checked last, so that it covers the queries behind every page opened above.
        QCOMPARE(station->dbErrors, QStringList());
    }

    void oaeStation()
    {
        // Matches the category of the stored test T2, as 'A' matches T1 in the other test.
        AppGlobals::deviceCategory = 'C';
        AppGlobals::categoryNames = {{'C', QStringLiteral("OAE耳声发射")}};
        NMainDialog window;
        window.resize(1600, 900);
        window.show();
        window.findChild<QPushButton *>(QStringLiteral("btnSubject"))->click();
        auto *subjects = qobject_cast<NSubjectMsg *>(window.page(NMainDialog::SubjectPage));
        QVERIFY(subjects);
        QCOMPARE(subjects->rows().size(), 1);
        subjects->rows().first()->findChild<QPushButton *>(QStringLiteral("btnDetail"))->click();
        QWidget *record = visible<QWidget>(subjects, "NSubjectRecord");
        QVERIFY(record);
        QPushButton *view = nullptr;
        // The same search as in audiometerStation, for the other stored test.
        for (NItemTestInfo *row : record->findChildren<NItemTestInfo *>())
            if (row->isVisible() && row->reportKey() == QLatin1String("C_0"))
                view = row->findChild<QPushButton *>(QStringLiteral("btnView"));
        QVERIFY(view);
        view->click();
        auto *oae = visible<NOAETest>(subjects);
        QVERIFY(oae);
        // The expected text is a QString because the name label joins two fields:
        // "<i>张</i><u>三</u>".
        const struct {
            const char *label;
            QString value;
        } labels[] = {
            {"labelNumber", fieldValue("SubjectNum")},
            {"labelName", fieldValue("LastName") + fieldValue("Name")},
            {"labelPhone", fieldValue("Phone")},
            {"labelIdentity", fieldValue("Identity")},
            {"labelAddr", fieldValue("Addr")},
            {"labelAllergy", fieldValue("Allergy")},
            {"labelRemark", fieldValue("Remark")},
        };
        // QCOMPARE leaves the test at the first mismatch, so later labels go unchecked in that
        // run.
        for (const auto &l : labels)
            QCOMPARE(shownText(oae, l.label), l.value);
        savePicture(&window, QStringLiteral("markup_oae"));
    }
};

// Makes the QApplication that widgets need. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestSubjectMarkup)
#include "tst_subjectmarkup.moc"
