// The three information block editors over the real settings files: open
// and cancel change nothing, save writes the block's group as configparser
// reads it, the switches enable their fields and the miniature follows.

#include "ReportCfgTestSupport.h"
#include "reports/ReportStation.h"

#include "common/GlobalHelpers.h"
#include "reportcfg/NAudiometerReportInfoEdit.h"
#include "reportcfg/NOAEReportInfoEdit.h"
#include "reportcfg/NONIDReportInfoEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What a test needs to open one editor: the category to set in AppGlobals before make is called,
// the settings group and the maker, whose widget belongs to the parent it is given. Two editors
// share category 'A' and differ in their group, Report_Info and Report_Info_1.
struct EditorKind {
    char category;
    const char *group;
    std::function<QWidget *(QWidget *)> make;
};

// Any name other than "onid" or "oae" gives the pure-tone editor, including the "pt" used by the
// data rows.
EditorKind kindOf(const QString &name)
{
    if (name == QLatin1String("onid"))
        return {'A', "Report_Info_1", [](QWidget *p) { return new NONIDReportInfoEdit(p); }};
    if (name == QLatin1String("oae"))
        return {'C', "Report_Info", [](QWidget *p) { return new NOAEReportInfoEdit(p); }};
    return {'A', "Report_Info", [](QWidget *p) { return new NAudiometerReportInfoEdit(p); }};
}

} // namespace

// The tests change an editor through its named buttons and fields, then look in three places: the
// settings file, a newly built block or editor that reads that file again, and the miniature.
// Edits reach the editor's block at once, but the file changes only on Save. Editors that have to
// close are placed in an NDialog, whose result tells whether they did. Each test function gets its
// own station and so starts from fresh settings.
class TestReportInfoEditors : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { failOnUnboundSlots(); }
    void init() { station = std::make_unique<ReportStation>(); }
    void cleanup() { station.reset(); }

    void cancelLeavesTheFileUnchanged_data();
    void cancelLeavesTheFileUnchanged();
    void saveWritesTheWholeGroup();
    void oaeEditorWritesNoResultOrLegend();
    void doctorModeNoneDisablesTheCaption();
    void fixedTextSwitchKeepsTextAndAlignment();
    void emptyCaptionReadsAsDefaultNextTime();
    void miniatureFollowsASwitch();
    void unwritableFileIsReportedAndKeepsTheEditorOpen();
    void pastedFixedTextBringsNoPictures();
    void screenshots_data();
    void screenshots();

private:
    std::unique_ptr<ReportStation> station;
};

void TestReportInfoEditors::cancelLeavesTheFileUnchanged_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pure tone") << "pt";
    QTest::newRow("noise deafness") << "onid";
    QTest::newRow("OAE") << "oae";
}

void TestReportInfoEditors::cancelLeavesTheFileUnchanged()
{
    QFETCH(QString, kind);
    const EditorKind k = kindOf(kind);
    AppGlobals::deviceCategory = k.category;
    const QString path = categoryIniPath(k.category);
    // Whole bytes are compared, not parsed values, so even a rewrite with the same content in
    // another layout would fail the test.
    const QByteArray before = fileBytes(path);

    NDialog dialog(nullptr);
    QWidget *editor = k.make(&dialog);
    dialog.setContent(editor, QStringLiteral("x"));
    // Several switches, the doctor mode and the fixed text are all changed first, so that a write
    // on any of these edits would show up in the file.
    for (const char *name : {"btnDoctorSign", "btnTestDate", "btnPrintDate", "btnTextContent"})
        click(editor, name);
    editor->findChild<QComboBox *>(QStringLiteral("comboTestDoctor"))->setCurrentIndex(2);
    editor->findChild<QTextEdit *>(QStringLiteral("textEditContent"))->setPlainText("变更");
    click(editor, "btnCancel");

    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(fileBytes(path), before);
}

void TestReportInfoEditors::saveWritesTheWholeGroup()
{
    const QString path = categoryIniPath('A');
    NDialog dialog(nullptr);
    auto *editor = new NAudiometerReportInfoEdit(&dialog);
    dialog.setContent(editor, QStringLiteral("x"));
    click(editor, "btnTestDate");   // on -> off
    click(editor, "btnLegend");     // not written by default -> on
    click(editor, "btnCenter");
    auto *caption = editor->findChild<QLineEdit *>(QStringLiteral("editTestDoctor"));
    // The quotes, the space and the Chinese characters check that the caption survives being
    // written to the file and read back.
    caption->setText(QStringLiteral("检查者 \"甲\""));
    QTest::keyClick(caption, Qt::Key_End); // a typed edit reaches the block
    // setText() does not emit textEdited while typed keys do, so both ways of changing the field
    // are used. End puts the cursor last, and the caption becomes the text above followed by A.
    QTest::keyClicks(caption, QStringLiteral("A"));
    click(editor, "btnSave");

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QJsonObject group = iniGroup(path, QStringLiteral("Report_Info"));
    const QStringList expected = {
        "FontFamily", "FontPointSize", "FontBold", "LineSpace", "TestDate_Show",
        "PrintDate_Show", "TestNumber_Show", "TestDevice_Show", "TextContent_Show",
        "TextContent_Text", "TextContent_Align", "Legend_Show", "DoctorSign_Rename",
        "DoctorSign_Show", "TestDoctor_Rename", "TestDoctor_Mode", "TestResult_Rename",
        "TestResult_Show"};
    // Keys the test never touched must be present too: a save writes the block as a whole, not
    // just what changed.
    for (const QString &key : expected)
        QVERIFY2(iniKeys(group).contains(key), qPrintable(key));
    QCOMPARE(iniValue(group, "TestDate_Show"), QStringLiteral("0"));
    QCOMPARE(iniValue(group, "Legend_Show"), QStringLiteral("1"));
    // btnCenter is stored as 1; fixedTextSwitchKeepsTextAndAlignment finds btnRight stored as 2.
    QCOMPARE(iniValue(group, "TextContent_Align"), QStringLiteral("1"));
    QCOMPARE(iniValue(group, "TestDoctor_Mode"), QStringLiteral("1"));
    // Sample data is never written.
    QVERIFY(!fileBytes(path).contains("C11912001"));
    QString rename;
    // A newly built block takes its values from the file, so this compares what was saved and not
    // what the editor still holds. testDoctor() returns the mode and hands the caption back
    // through its argument.
    NAudiometerReportInfo reread;
    reread.testDoctor(rename);
    QCOMPARE(rename, QStringLiteral("检查者 \"甲\"A"));
}

void TestReportInfoEditors::oaeEditorWritesNoResultOrLegend()
{
    // Set before the editor is built, since the category decides which settings file is used.
    AppGlobals::deviceCategory = 'C';
    NDialog dialog(nullptr);
    auto *editor = new NOAEReportInfoEdit(&dialog);
    dialog.setContent(editor, QStringLiteral("x"));
    // The widgets do not exist at all in this editor, and the checks below show that their keys
    // are not written either.
    QVERIFY(!editor->findChild<QWidget *>(QStringLiteral("btnTestResult")));
    QVERIFY(!editor->findChild<QWidget *>(QStringLiteral("btnLegend")));
    click(editor, "btnTestNumber");
    click(editor, "btnSave");
    const QJsonObject group = iniGroup(categoryIniPath('C'), QStringLiteral("Report_Info"));
    QVERIFY(!iniKeys(group).contains("TestResult_Show"));
    QVERIFY(!iniKeys(group).contains("Legend_Show"));
    QCOMPARE(iniValue(group, "TestNumber_Show"), QStringLiteral("0"));
}

void TestReportInfoEditors::doctorModeNoneDisablesTheCaption()
{
    NAudiometerReportInfoEdit editor;
    auto *combo = editor.findChild<QComboBox *>(QStringLiteral("comboTestDoctor"));
    auto *caption = editor.findChild<QLineEdit *>(QStringLiteral("editTestDoctor"));
    QCOMPARE(combo->count(), 4);
    QVERIFY(caption->isEnabled());
    combo->setCurrentIndex(3);
    QVERIFY(!caption->isEnabled());
    QString rename;
    // The block follows the combo box without a save. Of the four modes, 0 to 3, the last is the
    // one without a doctor, so its caption cannot be edited; going back to 0 enables it again.
    QCOMPARE(editor.block().testDoctor(rename), 3);
    combo->setCurrentIndex(0);
    QVERIFY(caption->isEnabled());
}

void TestReportInfoEditors::fixedTextSwitchKeepsTextAndAlignment()
{
    NDialog dialog(nullptr);
    auto *editor = new NAudiometerReportInfoEdit(&dialog);
    dialog.setContent(editor, QStringLiteral("x"));
    click(editor, "btnRight");
    editor->findChild<QTextEdit *>(QStringLiteral("textEditContent"))->setPlainText("仅供参考 'x'");
    // The alignment and the text have to be set before this click, because it turns the block off
    // and disables their controls.
    click(editor, "btnTextContent");
    for (const char *name : {"textEditContent", "btnLeft", "btnCenter", "btnRight"})
        QVERIFY2(!editor->findChild<QWidget *>(QLatin1String(name))->isEnabled(), name);
    click(editor, "btnSave");
    const QJsonObject group = iniGroup(categoryIniPath('A'), QStringLiteral("Report_Info"));
    QCOMPARE(iniValue(group, "TextContent_Show"), QStringLiteral("0"));
    // Turning the text off changes only TextContent_Show. The alignment and the words are still
    // written, so they are there when it is turned on again.
    QCOMPARE(iniValue(group, "TextContent_Align"), QStringLiteral("2"));
    QString text;
    int align = -1;
    NAudiometerReportInfo reread;
    reread.textContent(text, align);
    QCOMPARE(text, QStringLiteral("仅供参考 'x'"));
}

void TestReportInfoEditors::emptyCaptionReadsAsDefaultNextTime()
{
    {
        NDialog dialog(nullptr);
        auto *editor = new NONIDReportInfoEdit(&dialog);
        dialog.setContent(editor, QStringLiteral("x"));
        auto *caption = editor->findChild<QLineEdit *>(QStringLiteral("editDoctorSign"));
        caption->selectAll();
        QTest::keyClick(caption, Qt::Key_Delete);
        click(editor, "btnSave");
        // The file holds the empty caption as it was entered; the default is put in when the
        // settings are read, as the second editor shows.
        QCOMPARE(iniValue(iniGroup(categoryIniPath('A'), "Report_Info_1"), "DoctorSign_Rename"),
                 QString());
    }
    NONIDReportInfoEdit again;
    QCOMPARE(again.findChild<QLineEdit *>(QStringLiteral("editDoctorSign"))->text(),
             QStringLiteral("主治医师"));
}

void TestReportInfoEditors::miniatureFollowsASwitch()
{
    NAudiometerReportInfoEdit editor;
    editor.resize(929, 658);
    editor.show();
    // The first rendering has to be finished before the reference picture is taken, or its arrival
    // could pass for the effect of the switch.
    QVERIFY(previewSettles(&editor));
    const QImage before = editor.previewImage();
    QVERIFY(!before.isNull());
    click(&editor, "btnTestDevice");
    QCOMPARE(editor.previewImage(), before); // not rebuilt at once, after a pause
    QTRY_VERIFY_WITH_TIMEOUT(editor.previewImage() != before, PreviewWaitMs);
}

// A settings file that cannot be written (a folder in its place) is said so;
// the dialog stays open so nothing is lost.
void TestReportInfoEditors::unwritableFileIsReportedAndKeepsTheEditorOpen()
{
    NDialog dialog(nullptr);
    auto *editor = new NAudiometerReportInfoEdit(&dialog);
    dialog.setContent(editor, QStringLiteral("x"));
    const QString path = categoryIniPath('A');
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path));
    dialog.setResult(-1);
    click(editor, "btnSave");
    // Still the value set above: neither accepted nor rejected, so the dialog was not closed.
    QCOMPARE(dialog.result(), -1);
    QVERIFY(QDir(path).removeRecursively());
}

void TestReportInfoEditors::screenshots_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << "zh";
    QTest::newRow("en") << "en";
}

void TestReportInfoEditors::screenshots()
{
    QFETCH(QString, language);
    station->setLanguage(language);
    NAudiometerReportInfoEdit pureTone;
    QVERIFY(!screenshot(&pureTone, "reportcfg_info_puretone", language).isEmpty());
    QCOMPARE(PictureChecks::lookProblems(&pureTone), QString());
    NONIDReportInfoEdit onid;
    QVERIFY(!screenshot(&onid, "reportcfg_info_onid", language).isEmpty());
    QCOMPARE(PictureChecks::lookProblems(&onid), QString());
    // Switched only now because the two editors above belong to category 'A'.
    AppGlobals::deviceCategory = 'C';
    NOAEReportInfoEdit oae;
    QVERIFY(!screenshot(&oae, "reportcfg_info_oae", language).isEmpty());
    QCOMPARE(PictureChecks::lookProblems(&oae), QString());
}

// The fixed text is plain: a pasted page brings its words, never a picture
// it names (which the box would otherwise load and decode).
void TestReportInfoEditors::pastedFixedTextBringsNoPictures()
{
    NAudiometerReportInfoEdit editor;
    editor.show();
    auto *box = editor.findChild<QTextEdit *>(QStringLiteral("textEditContent"));
    // Enabled directly, whatever the fixed-text switch is set to, because a disabled box would
    // take neither the click nor the key.
    box->setEnabled(true);
    QTest::mouseClick(box->viewport(), Qt::LeftButton);
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<p>仅供参考<img src=\"file:///nowhere/huge.png\"></p>"));
    // The clipboard takes ownership of the data, so the test must not delete it.
    QApplication::clipboard()->setMimeData(mime);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(box->toPlainText().contains(QStringLiteral("仅供参考")));
    QVERIFY(!box->toHtml().contains(QStringLiteral("<img")));
}

QTEST_MAIN(TestReportInfoEditors)
#include "tst_reportinfoeditors.moc"
