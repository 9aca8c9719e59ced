// The subject block editor, the two chart option pages and the head editor
// over the real settings files: cancel changes nothing, save writes exactly
// the documented keys (read back by configparser), the rules between
// options hold, and head pictures follow the copy rules.

#include "ReportCfgTestSupport.h"
#include "reports/ReportStation.h"

#include "common/FileSizeLimit.h"
#include "common/GlobalHelpers.h"
#include "common/HugePicture.h"
#include "nControls/NTimedDialog.h"
#include "reportcfg/NReportHeadEdit.h"
#include "reports/HeadVerdicts.h"
#include "reportcfg/NReportONIDChartCfg.h"
#include "reportcfg/NReportPureToneChartCfg.h"
#include "reportcfg/NReportSubjectEdit.h"
#include "reports/NReport.h"
#include "reports/NReportHead.h"
#include "reports/NReportSubject.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QTimer>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

#include <memory>

// Drives the settings editors for the subject block, the two chart pages and the report head by
// finding their widgets by object name, clicking them, and then reading back the settings file of
// category A. Values a test needs are written with ReportStation::setValue, and the language is
// chosen, before the editor is constructed, because the checks expect a newly built editor to show
// them. Editors that are to be saved or cancelled sit inside an NDialog, whose result tells how
// the click ended. Previews and notices may come later than the click, so those checks settle or
// poll first.
class TestReportRegionEditors : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { failOnUnboundSlots(); }
    // Qt Test calls init before each test function and again before each data row, so a row starts
    // with a new station and not with the values the previous row stored.
    void init() { station = std::make_unique<ReportStation>(); }
    // Runs after a failed test too. A failing QCOMPARE returns early from the test, so the station
    // is torn down here and not at the end of each test.
    void cleanup() { station.reset(); }

    void subjectCancelLeavesTheFileUnchanged();
    void subjectSaveWritesTheGroup();
    void subjectSaveThroughALinkSaysFileAndReason();
    void subjectLineSpaceSteps_data();
    void subjectLineSpaceSteps();
    void subjectFontSizeText();
    void subjectRowsChangeTheMiniature();
    void subjectEditorTakesAbsurdStoredValues_data();
    void subjectEditorTakesAbsurdStoredValues();

    void pureToneDegreeBandRule_data();
    void pureToneDegreeBandRule();
    void pureToneSaveWritesOnesAndZeros();
    void pureToneEnglishWritesNoAgeShift();
    void onidTotalTableGreysTheRemark();
    void chartCancelLeavesTheFileUnchanged();

    void headCancelLeavesTheFileUnchanged();
    void headSaveWritesModeFillAndClampedOffsets();
    void headSameModeDoesNothing();
    void headPictureCopyReplacesOnlyOwnCopies();
    void headLargeHtmlWithScriptsAndRemoteImages();
    void headChosenFileThatIsNoPicture();
    void headBoldAppliesToTheWordAtTheCursor();
    void headRefusesPicturesTooLargeForAReport();
    void headPastedTextLeavesOutLargePictures();
    void headSaveOnAFullDiskKeepsPicturesAndSettings();
    void headPreviewIsCutAsTheReportCutsIt();

    void screenshots_data();
    void screenshots();

private:
    // Held by pointer so that init can build a new one for each run. The static setValue calls in
    // the tests need no object, but they are made while this one is alive.
    std::unique_ptr<ReportStation> station;
};

void TestReportRegionEditors::subjectCancelLeavesTheFileUnchanged()
{
    // Whole bytes are compared, not parsed values, so a cancel that rewrote the same values in
    // another order or format would fail as well.
    const QByteArray before = fileBytes(categoryIniPath('A'));
    NDialog dialog(nullptr);
    // The dialog is on the stack and the editor is its child on the heap, so the dialog deletes
    // the editor when the test ends, also on an early return.
    auto *editor = new NReportSubjectEdit(0, &dialog);
    dialog.setContent(editor, QStringLiteral("x"));
    click(editor, "radioThreeRows");
    click(editor, "btnBold");
    // One radio button, one toggle and one number are changed, so that three different kinds of
    // input are pending when Cancel is clicked.
    editor->findChild<QSpinBox *>(QStringLiteral("spinLeft"))->setValue(42);
    click(editor, "btnCancel");
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(fileBytes(categoryIniPath('A')), before);
}

// Uses editor argument 1, which stores into Report_Subject_1, while argument 0 belongs to
// Report_Subject. The last check reads the other group to prove that the two do not mix.
void TestReportRegionEditors::subjectSaveWritesTheGroup()
{
    NDialog dialog(nullptr);
    auto *editor = new NReportSubjectEdit(1, &dialog);
    dialog.setContent(editor, QStringLiteral("x"));
    click(editor, "radioThreeRows");
    editor->findChild<QComboBox *>(QStringLiteral("comboBoxFontSize"))->setCurrentText("28");
    // Index 2 stands for a line space of 2.0, as checked below. The steps known from these tests
    // are index 0 for 1.0, 1 for 1.5, 2 for 2.0 and 4 for 3.0.
    editor->findChild<QComboBox *>(QStringLiteral("comboBoxLineSpace"))->setCurrentIndex(2);
    editor->findChild<QSpinBox *>(QStringLiteral("spinLeft"))->setValue(12);
    // The bottom margin differs from the left one (99 against 12), so margins written under each
    // other's keys would be noticed.
    editor->findChild<QSpinBox *>(QStringLiteral("spinBottom"))->setValue(99);
    click(editor, "btnItalic");
    click(editor, "btnSave");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    const QJsonObject group = iniGroup(categoryIniPath('A'), QStringLiteral("Report_Subject_1"));
    // First only the presence of each key is required, including those this test never touched,
    // such as FontFamily or Margins_Top. Save has to write the complete group and not just the
    // changed values.
    for (const char *key : {"SubjectHeightToPrint", "RowCount", "FontFamily", "FontPointSize",
                            "FontBold", "FontItalic", "FontUnderline", "LineSpace", "Margins_Left",
                            "Margins_Right", "Margins_Top", "Margins_Bottom"})
        QVERIFY2(iniKeys(group).contains(QLatin1String(key)), key);
    QCOMPARE(iniValue(group, "RowCount"), QStringLiteral("3"));
    // Compared as a number because the file may hold the size as 28 or 28.0. The flags and margins
    // are compared as text, since their exact spelling matters.
    QCOMPARE(iniValue(group, "FontPointSize").toDouble(), 28.0);
    QCOMPARE(iniValue(group, "FontItalic"), QStringLiteral("1"));
    QCOMPARE(iniValue(group, "LineSpace").toDouble(), 2.0);
    QCOMPARE(iniValue(group, "Margins_Left"), QStringLiteral("12"));
    QCOMPARE(iniValue(group, "Margins_Bottom"), QStringLiteral("99"));
    // The pure-tone report's block is another group and stays as it was.
    QCOMPARE(iniValue(iniGroup(categoryIniPath('A'), "Report_Subject"), "RowCount"),
             QStringLiteral("2"));
}

// A link planted at the settings file: the save is refused, the page stays
// open, the link's target keeps its bytes and the notice names the file and
// the writer's reason after the station's "保存失败".
void TestReportRegionEditors::subjectSaveThroughALinkSaysFileAndReason()
{
    const QString ini = categoryIniPath('A');
    const QString target = QDir(station->home.path()).filePath("elsewhere.ini");
    // The real file is moved first and the link then takes its old name. The editor still opens
    // with normal settings through the link, and only the save meets the obstacle.
    QVERIFY(QFile::rename(ini, target));
    QVERIFY(QFile::link(target, ini));
    const QByteArray before = fileBytes(target);

    NDialog dialog(nullptr);
    auto *editor = new NReportSubjectEdit(1, &dialog);
    dialog.setContent(editor, QStringLiteral("x"));
    dialog.show();
    QStringList notices;
    QTimer watcher;
    // Watching starts before the click, so a notice that appears while the save is still running
    // is collected too.
    readNotices(watcher, notices);
    click(editor, "radioThreeRows");
    click(editor, "btnSave");
    // The notice may arrive after the click has returned, so the list is polled for up to 20
    // seconds instead of being read once.
    QTRY_VERIFY_WITH_TIMEOUT(!notices.isEmpty(), 20000);
    const QString notice = notices.join(QString());
    QVERIFY2(notice.startsWith(QStringLiteral("保存失败：")), qPrintable(notice));
    // The notice shows the path in the platform's own form, so the expected path is converted
    // before the search. It must name the link's path, not the file it points to.
    QVERIFY2(notice.contains(QDir::toNativeSeparators(ini)), qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("符号链接")), qPrintable(notice));
    QVERIFY(dialog.result() != int(QDialog::Accepted));
    QCOMPARE(fileBytes(target), before);
}

void TestReportRegionEditors::subjectLineSpaceSteps_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("used");
    // 1.75 lies between two steps and is taken down to 1.5, which is index 1. The other two rows
    // are exact steps at the low and high end and must pass through unchanged.
    QTest::newRow("1.75 shows 1.5") << 1.75 << 1 << 1.5;
    QTest::newRow("3") << 3.0 << 4 << 3.0;
    QTest::newRow("1") << 1.0 << 0 << 1.0;
}

void TestReportRegionEditors::subjectLineSpaceSteps()
{
    QFETCH(double, stored);
    QFETCH(int, index);
    QFETCH(double, used);
    ReportStation::setValue('A', "Report_Subject/LineSpace", stored);
    NReportSubjectEdit editor(0);
    // The choice shown in the box and the value the block lays out with are checked separately.
    // For a stored 1.75 both must say 1.5, otherwise the preview would differ from what the editor
    // shows.
    QCOMPARE(editor.findChild<QComboBox *>(QStringLiteral("comboBoxLineSpace"))->currentIndex(),
             index);
    QCOMPARE(editor.block()->lineSpace(), used);
}

void TestReportRegionEditors::subjectFontSizeText()
{
    ReportStation::setValue('A', "Report_Subject/FontPointSize", 15);
    NReportSubjectEdit editor(0);
    auto *size = editor.findChild<QComboBox *>(QStringLiteral("comboBoxFontSize"));
    QCOMPARE(size->currentText(), QStringLiteral("15"));
    // Typing a size takes effect in the block at once, without a save.
    size->setCurrentText(QStringLiteral("18"));
    QCOMPARE(editor.block()->subjectFont().pointSizeF(), 18.0);
    // Text that is no number is ignored and the last usable size stays. Here the block keeps 18
    // and does not fall back to the stored 15.
    size->setCurrentText(QStringLiteral("abc"));
    QCOMPARE(editor.block()->subjectFont().pointSizeF(), 18.0);
    QVERIFY(editor.findChild<QWidget *>(QStringLiteral("btnEmptyUnderLine"))->isHidden());
}

void TestReportRegionEditors::subjectRowsChangeTheMiniature()
{
    NReportSubjectEdit editor(0);
    editor.resize(960, 477);
    editor.show();
    // The first picture must be finished before it is kept for comparison. Otherwise a late first
    // drawing could pass for the change that the click is meant to cause.
    QVERIFY(previewSettles(&editor));
    const QImage two = editor.previewImage();
    QVERIFY(!two.isNull());
    click(&editor, "radioThreeRows");
    // The miniature is redrawn some time after the click, so the pictures are compared repeatedly
    // until they differ or PreviewWaitMs runs out.
    QTRY_VERIFY_WITH_TIMEOUT(editor.previewImage() != two, PreviewWaitMs);
    QCOMPARE(editor.block()->rowCount(), 3);
}

void TestReportRegionEditors::pureToneDegreeBandRule_data()
{
    QTest::addColumn<QString>("ptaFreq");
    QTest::addColumn<bool>("enabled");
    // The WHO row marks four positions of the string and the ANSI row the first three of them.
    // Both sets leave the button usable.
    QTest::newRow("WHO") << "001010101000000000" << true;
    QTest::newRow("ANSI") << "001010100000000000" << true;
    // This is the WHO set with one more position marked. A single extra frequency is enough to
    // disable the button.
    QTest::newRow("one frequency more") << "001010101100000000" << false;
}

void TestReportRegionEditors::pureToneDegreeBandRule()
{
    QFETCH(QString, ptaFreq);
    QFETCH(bool, enabled);
    ReportStation::setValue('A', "Test/PTAFreq", ptaFreq);
    // The option is stored as on in each row, so the test can tell a disabled button from one that
    // was switched off.
    ReportStation::setValue('A', "Report_PureToneChart/DamageLevel", 1);
    NDialog dialog(nullptr);
    auto *page = new NReportPureToneChartCfg(&dialog);
    dialog.setContent(page, QStringLiteral("x"));
    auto *damage = page->findChild<QPushButton *>(QStringLiteral("btnDamage"));
    QCOMPARE(damage->isEnabled(), enabled);
    QVERIFY(damage->isChecked());
    // The tooltip is empty exactly when the button is enabled, so a disabled button always carries
    // a text.
    QCOMPARE(damage->toolTip().isEmpty(), enabled);
    // Saving with the button disabled must still write 1. The user's choice survives and is there
    // again once the frequencies fit the rule.
    click(page, "btnSave");
    QCOMPARE(iniValue(iniGroup(categoryIniPath('A'), "Report_PureToneChart"), "DamageLevel"),
             QStringLiteral("1"));
}

void TestReportRegionEditors::pureToneSaveWritesOnesAndZeros()
{
    // The text "true" does not count as on: the button opens unchecked and Save writes 0. The same
    // holds for the Letter value 2 below, so these options accept 1 and turn such other values
    // into 0.
    ReportStation::setValue('A', "Report_PureToneChart/BananaLine", QStringLiteral("true"));
    ReportStation::setValue('A', "Report_PureToneChart/Letter", 2);
    NDialog dialog(nullptr);
    auto *page = new NReportPureToneChartCfg(&dialog);
    dialog.setContent(page, QStringLiteral("x"));
    QVERIFY(!page->findChild<QPushButton *>(QStringLiteral("btnBanana"))->isChecked());
    click(page, "btnTableHead");       // 1 -> 0
    click(page, "btnChartStretching"); // 0 -> 1
    click(page, "btnSave");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QJsonObject group = iniGroup(categoryIniPath('A'), "Report_PureToneChart");
    const QStringList order = {"DamageLevel", "BananaLine", "Letter", "TableDisp",
                               "TableHead", "AgeChartShift", "AgeTableShift", "Stretching"};
    for (const QString &key : order)
        QVERIFY2(iniKeys(group).contains(key), qPrintable(key));
    QCOMPARE(iniValue(group, "BananaLine"), QStringLiteral("0"));
    QCOMPARE(iniValue(group, "Letter"), QStringLiteral("0"));
    QCOMPARE(iniValue(group, "TableHead"), QStringLiteral("0"));
    QCOMPARE(iniValue(group, "Stretching"), QStringLiteral("1"));
}

void TestReportRegionEditors::pureToneEnglishWritesNoAgeShift()
{
    // The language is set before the page is built, because the page is expected to have its age
    // shift controls hidden from the start.
    station->setLanguage(QStringLiteral("en"));
    // Both shifts are stored as 1 beforehand. The zeros found after the save therefore come from
    // the save and cannot be leftovers or defaults.
    ReportStation::setValue('A', "Report_PureToneChart/AgeChartShift", 1);
    ReportStation::setValue('A', "Report_PureToneChart/AgeTableShift", 1);
    NDialog dialog(nullptr);
    auto *page = new NReportPureToneChartCfg(&dialog);
    dialog.setContent(page, QStringLiteral("x"));
    QVERIFY(page->findChild<QWidget *>(QStringLiteral("btnChartShift"))->isHidden());
    QVERIFY(page->findChild<QWidget *>(QStringLiteral("labelTableShift"))->isHidden());
    click(page, "btnSave");
    const QJsonObject group = iniGroup(categoryIniPath('A'), "Report_PureToneChart");
    QCOMPARE(iniValue(group, "AgeChartShift"), QStringLiteral("0"));
    QCOMPARE(iniValue(group, "AgeTableShift"), QStringLiteral("0"));
}

void TestReportRegionEditors::onidTotalTableGreysTheRemark()
{
    NDialog dialog(nullptr);
    auto *page = new NReportONIDChartCfg(&dialog);
    dialog.setContent(page, QStringLiteral("x"));
    auto *remark = page->findChild<QPushButton *>(QStringLiteral("btnTotalRemark"));
    // With the station's settings both the total table and its remark start switched on, so the
    // click below turns the table off.
    QVERIFY(remark->isEnabled());
    QVERIFY(remark->isChecked());
    click(page, "btnTotalTable");
    QVERIFY(!remark->isEnabled());
    // Greying out the remark must not uncheck it. After the save TotalTable is 0 while
    // TotalTableRemark is still 1, so switching the table on again brings the remark back.
    QVERIFY(remark->isChecked());
    click(page, "btnSave");
    const QJsonObject group = iniGroup(categoryIniPath('A'), "Report_ONID");
    QCOMPARE(iniValue(group, "TotalTable"), QStringLiteral("0"));
    QCOMPARE(iniValue(group, "TotalTableRemark"), QStringLiteral("1"));
}

void TestReportRegionEditors::chartCancelLeavesTheFileUnchanged()
{
    const QByteArray before = fileBytes(categoryIniPath('A'));
    // Kind 0 is the pure-tone page and kind 1 the ONID page. Each gets its own dialog, and the
    // bytes are compared once after both, so a change made by either one fails the test.
    for (int kind = 0; kind < 2; ++kind) {
        NDialog dialog(nullptr);
        QWidget *page = kind == 0 ? static_cast<QWidget *>(new NReportPureToneChartCfg(&dialog))
                                  : new NReportONIDChartCfg(&dialog);
        dialog.setContent(page, QStringLiteral("x"));
        click(page, kind == 0 ? "btnBanana" : "btnTotalTable");
        click(page, "btnCancel");
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    QCOMPARE(fileBytes(categoryIniPath('A')), before);
}

void TestReportRegionEditors::headCancelLeavesTheFileUnchanged()
{
    const QByteArray before = fileBytes(categoryIniPath('A'));
    // The verdicts of the head's text checks are remembered beside the
    // settings whatever the editor does: no file of the head's.
    const auto headFiles = [] {
        QStringList files = QDir(AppGlobals::configDir).entryList(QDir::Files);
        files.removeAll(QFileInfo(HeadVerdicts::filePath()).fileName());
        return files;
    };
    const QStringList filesBefore = headFiles();
    NDialog dialog(nullptr);
    auto *editor = new NReportHeadEdit(1, &dialog);
    dialog.setContent(editor, QStringLiteral("x"));
    click(editor, "btnMode5");
    click(editor, "radioLogoStretch");
    editor->findChild<QSpinBox *>(QStringLiteral("editWidthOffset"))->setValue(30);
    editor->findChild<QTextEdit *>(QStringLiteral("textEdit"))->setPlainText("另一家医院");
    click(editor, "btnCancel");
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(fileBytes(categoryIniPath('A')), before);
    // The folder listing would reveal a picture copy written before the user decided to save,
    // which the comparison of the settings file alone could miss.
    QCOMPARE(headFiles(), filesBefore);
}

void TestReportRegionEditors::headSaveWritesModeFillAndClampedOffsets()
{
    // Both stored offsets lie far outside the allowed range, one above and one below, so each end
    // of the clamping is exercised once.
    ReportStation::setValue('A', "Report_Head/Logo_Width_Offset", 999999);
    ReportStation::setValue('A', "Report_Head/Pictrue_Height_Offset", -999999);
    NDialog dialog(nullptr);
    auto *editor = new NReportHeadEdit(0, &dialog);
    dialog.setContent(editor, QStringLiteral("x"));
    // The limits already apply when the editor opens. Since neither offset is touched afterwards,
    // Save writes the limits in place of the stored 999999 and -999999.
    QCOMPARE(editor->headPart()->logoWidthOffset(), NReportHeadEdit::MaxLogoWidthOffset);
    QCOMPARE(editor->headPart()->pictureHeightOffset(), NReportHeadEdit::MinOffset);
    click(editor, "btnMode6");
    click(editor, "radioLogoHeight");   // labelled "保留宽度": id 1
    click(editor, "radioPictureWidth"); // labelled "保留高度": id 2
    editor->findChild<QTextEdit *>(QStringLiteral("textEdit"))->setHtml("<p>某某医院</p>");
    click(editor, "btnSave");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    const QJsonObject group = iniGroup(categoryIniPath('A'), "Report_Head");
    const QStringList keys = {"HeadMode", "Logo_FileName", "Logo_FillMode", "Logo_Width_Offset",
                              "Pictrue_FileName", "Pictrue_FillMode", "Pictrue_Height_Offset",
                              "Text", "HeadHeightToPrint"};
    for (const QString &key : keys)
        QVERIFY2(iniKeys(group).contains(key), qPrintable(key));
    QCOMPARE(iniValue(group, "HeadMode"), QStringLiteral("6"));
    QCOMPARE(iniValue(group, "Logo_FillMode"), QStringLiteral("1"));
    QCOMPARE(iniValue(group, "Pictrue_FillMode"), QStringLiteral("2"));
    QCOMPARE(iniValue(group, "Logo_Width_Offset"), QString::number(NReportHeadEdit::MaxLogoWidthOffset));
    QCOMPARE(iniValue(group, "Pictrue_Height_Offset"), QString::number(NReportHeadEdit::MinOffset));
    QVERIFY(iniValue(group, "HeadHeightToPrint").toInt() <= 1485);
    // The text is read through NReportHead, the class the report itself uses, and not from the raw
    // key, so the check covers storing and loading together.
    NReportHead reread('A', 0);
    QVERIFY(reread.text().contains(QStringLiteral("某某医院")));
}

void TestReportRegionEditors::headSameModeDoesNothing()
{
    NReportHeadEdit editor(0);
    editor.show();
    QVERIFY(previewSettles(&editor));
    const QImage before = editor.previewImage();
    const int mode = editor.headPart()->headMode();
    // The button name is built from the current mode, so mode 5 would click btnMode5. The
    // temporary byte array lives until the end of the full expression, which keeps the pointer
    // valid during the click.
    click(&editor, QStringLiteral("btnMode%1").arg(mode).toLatin1().constData());
    QVERIFY(previewSettles(&editor));
    QCOMPARE(editor.previewImage(), before);
    // Mode 2 shows text only: the logo and picture groups keep their values.
    click(&editor, "btnMode2");
    QVERIFY(!editor.findChild<QWidget *>(QStringLiteral("boxLogoEdit"))->isEnabled());
    QVERIFY(editor.findChild<QWidget *>(QStringLiteral("boxTextEdit"))->isEnabled());
}

// A chosen picture is kept in memory and written as a fresh copy on Save;
// the previous copy made by the program goes, the shipped default stays.
void TestReportRegionEditors::headPictureCopyReplacesOnlyOwnCopies()
{
    const QString shipped = QDir(AppGlobals::configDir).filePath("picture.png");
    QImage red(300, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(shipped));
    // This file plays the part of a copy made by an earlier save. Save is expected to delete it
    // because of how it is named, whereas picture.png in the same folder must survive.
    const QString oldCopy =
        QDir(AppGlobals::configDir).filePath("0123456789abcdef0123456789abcdef.png");
    QVERIFY(red.save(oldCopy));
    ReportStation::setValue('A', "Report_Head/Pictrue_FileName", oldCopy);
    ReportStation::setValue('A', "Report_Head/HeadMode", 1);

    NDialog dialog(nullptr);
    auto *editor = new NReportHeadEdit(0, &dialog);
    dialog.setContent(editor, QStringLiteral("x"));
    QImage blue(400, 120, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // The picture is handed straight to the head part, which avoids a file dialog. Until Save is
    // clicked no file is needed for it.
    editor->headPart()->setPictureImage(blue);
    click(editor, "btnSave");

    const QString stored = iniValue(iniGroup(categoryIniPath('A'), "Report_Head"), "Pictrue_FileName");
    QVERIFY(NReportHead::isOwnPictureCopy(stored));
    // The new copy gets a name of its own and does not overwrite the old file.
    QVERIFY(stored != oldCopy);
    // The stored file is decoded again and one pixel inside it is compared, which proves that the
    // file holds the new blue picture and not the red one.
    QCOMPARE(QImage(stored).pixelColor(5, 5), QColor(Qt::blue));
    QVERIFY(!QFile::exists(oldCopy));
    QVERIFY(QFile::exists(shipped));

    // A file that is not a picture gives the placeholder; after Save the
    // default applies again and the copy made just now goes.
    NDialog again(nullptr);
    auto *second = new NReportHeadEdit(0, &again);
    again.setContent(second, QStringLiteral("x"));
    click(second, "btnPicReset");
    click(second, "btnSave");
    QCOMPARE(iniValue(iniGroup(categoryIniPath('A'), "Report_Head"), "Pictrue_FileName"), QString());
    QVERIFY(!QFile::exists(stored));
    QVERIFY(QFile::exists(shipped));
}

// About a megabyte of head text with scripts and remote pictures: nothing
// runs or is fetched, the head keeps its first characters as plain text,
// the miniature stays within one page and Save stores the
// shortened text.
void TestReportRegionEditors::headLargeHtmlWithScriptsAndRemoteImages()
{
    QString html = QStringLiteral("<html><body><script>document.write('x')</script>"
                                  "<img src=\"http://192.0.2.1/logo.png\"><p>");
    // Each round adds seven characters, so a little over 142,000 rounds are needed to reach a
    // million.
    while (html.size() < 1000000)
        html += QStringLiteral("听力测试报告 ");
    html += QStringLiteral("</p></body></html>");
    ReportStation::setValue('A', "Report_Head/Text", html);
    ReportStation::setValue('A', "Report_Head/HeadMode", 2);

    // The time is only reported at the end. No limit is checked, so a slow machine does not fail
    // the test.
    QElapsedTimer timer;
    timer.start();
    NDialog dialog(nullptr);
    auto *editor = new NReportHeadEdit(0, &dialog);
    dialog.setContent(editor, QStringLiteral("x"));
    editor->show();
    QVERIFY(previewSettles(editor));
    QVERIFY(!editor->previewImage().isNull());
    QVERIFY(editor->previewImage().height() <= editor->height());
    // The script's source must not appear as visible text either, which could happen if the tags
    // alone were stripped.
    QVERIFY(!editor->headPart()->textEdit()->toPlainText().contains(QStringLiteral("document.write")));
    // The limit counts the HTML text, not the visible characters. It must hold in the open editor
    // and again after the saved head is read back.
    QVERIFY(editor->headPart()->text().size() <= NReportHead::MaxTextHtmlSize);
    QVERIFY(editor->headPart()->textEdit()->toPlainText().contains(QStringLiteral("听力测试报告")));
    click(editor, "btnSave");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    NReportHead reread('A', 0);
    QVERIFY(reread.text().size() <= NReportHead::MaxTextHtmlSize);
    qInfo("opened and saved in %lld ms", timer.elapsed());
}

// A ".png" that holds text reads as no picture: the head shows its
// placeholder and Save stores no picture file (the default applies next
// time) and writes no copy.
void TestReportRegionEditors::headChosenFileThatIsNoPicture()
{
    ReportStation::setValue('A', "Report_Head/HeadMode", 1);
    const QString fake = QDir(station->home.path()).filePath("fake.png");
    QFile file(fake);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("this is no picture");
    file.close();
    QVERIFY(NReportHeadEdit::readImageFile(fake).isNull());
    QImage real(20, 10, QImage::Format_RGB32);
    real.fill(Qt::green);
    // This is the opposite case, PNG data under a .bmp name. It must load with its true size, so
    // the content decides and not the file name's ending.
    const QString misnamed = QDir(station->home.path()).filePath("real.bmp");
    QVERIFY(real.save(misnamed, "PNG"));
    QCOMPARE(NReportHeadEdit::readImageFile(misnamed).size(), QSize(20, 10));

    NDialog dialog(nullptr);
    auto *editor = new NReportHeadEdit(0, &dialog);
    dialog.setContent(editor, QStringLiteral("x"));
    editor->headPart()->setPictureImage(NReportHeadEdit::readImageFile(fake));
    // Listed after the unreadable picture was set but before Save, so that any file added by the
    // save shows up as a difference.
    const QStringList before = QDir(AppGlobals::configDir).entryList(QDir::Files);
    click(editor, "btnSave");
    QCOMPARE(iniValue(iniGroup(categoryIniPath('A'), "Report_Head"), "Pictrue_FileName"), QString());
    QCOMPARE(QDir(AppGlobals::configDir).entryList(QDir::Files), before);
}

void TestReportRegionEditors::subjectEditorTakesAbsurdStoredValues_data()
{
    // The values are passed as text, since that is how a hand-edited file would hold something
    // like nan.
    QTest::addColumn<QString>("lineSpace");
    QTest::addColumn<int>("index");
    QTest::newRow("nan") << "nan" << 0;
    // Huge values end at the last choice, index 4. The very negative one and nan both end at the
    // first, index 0.
    QTest::newRow("1e300") << "1e300" << 4;
    QTest::newRow("-1e300") << "-1e300" << 0;
}

// The settings preview reads what reports read: a hand-edited value opens
// as the nearest choice of the editor and lays out without overflow.
void TestReportRegionEditors::subjectEditorTakesAbsurdStoredValues()
{
    QFETCH(QString, lineSpace);
    QFETCH(int, index);
    ReportStation::setValue('A', "Report_Subject/LineSpace", lineSpace);
    // This is the largest 32-bit signed integer. Adding even 1 to it in int arithmetic would
    // overflow, so it has to be limited before the layout sums up margins and rows.
    ReportStation::setValue('A', "Report_Subject/Margins_Top", "2147483647");
    ReportStation::setValue('A', "Report_Subject/FontPointSize", "1e300");
    NReportSubjectEdit editor(0);
    editor.show();
    QVERIFY(previewSettles(&editor));
    QCOMPARE(editor.findChild<QComboBox *>(QStringLiteral("comboBoxLineSpace"))->currentIndex(),
             index);
    // Whatever was stored, the block's height stays within 1485, the same bound the head's height
    // is held to.
    QVERIFY(editor.block()->heightToPrint() <= 1485);
}

// A small file that declares 30000 x 30000 pixels is refused from its
// header, before anything is decoded.
void TestReportRegionEditors::headRefusesPicturesTooLargeForAReport()
{
    const QString huge = QDir(station->home.path()).filePath("huge.png");
    // Decoded at four bytes per pixel, this picture would take about 3.6 GB, while the file itself
    // stays below 1024 bytes. The size of the file therefore says nothing about the cost of
    // opening it.
    QVERIFY(HugePicture::write(huge, 30000, 30000));
    QVERIFY(QFileInfo(huge).size() < 1024);
    // Starts as Ok so that TooLarge can only come from the call. The same variable is used again
    // below and must then be set back to Ok.
    PictureFile::Read result = PictureFile::Read::Ok;
    QVERIFY(NReportHeadEdit::readImageFile(huge, &result).isNull());
    QCOMPARE(result, PictureFile::Read::TooLarge);
    const QString fits = QDir(station->home.path()).filePath("fits.png");
    // A wide but low picture has to pass, which shows that ordinary large widths are not refused
    // along with the huge ones.
    QImage picture(4096, 16, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(fits));
    QCOMPARE(NReportHeadEdit::readImageFile(fits, &result).size(), QSize(4096, 16));
    QCOMPARE(result, PictureFile::Read::Ok);
}

// A text pasted into the head's text box that names a picture over the
// limit (a small file declaring 30000 x 30000 pixels) is laid out without
// decoding it: the picture is left out, the editor says so, and the words
// stay for the head and its save.
void TestReportRegionEditors::headPastedTextLeavesOutLargePictures()
{
    const QString huge = QDir(station->home.path()).filePath("huge.png");
    QVERIFY(HugePicture::write(huge, 30000, 30000));
    NDialog dialog(nullptr);
    auto *editor = new NReportHeadEdit(0, &dialog);
    dialog.setContent(editor, QStringLiteral("x"));
    dialog.show();
    auto *box = editor->findChild<QTextEdit *>(QStringLiteral("textEdit"));
    // The click goes to the viewport because that is the widget inside a QTextEdit that receives
    // mouse events. The box must have the focus before the paste shortcut is sent.
    QTest::mouseClick(box->viewport(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(box->hasFocus(), 30000);

    QStringList notices;
    QTimer watcher;
    readNotices(watcher, notices);
    // Allocated without a matching delete because the clipboard takes ownership in setMimeData.
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<p>新标题<img src=\"%1\"></p>")
                      .arg(QUrl::fromLocalFile(huge).toString()));
    QApplication::clipboard()->setMimeData(mime);
    // Pasting by keyboard takes the route a user takes, through the text box's own handling of
    // clipboard content, instead of setting the text directly.
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(notices.join(QString()).contains(QStringLiteral("图片过大")), 20000);
    QVERIFY(box->toPlainText().contains(QStringLiteral("新标题")));
    QVERIFY(!box->toHtml().contains(QStringLiteral("huge.png")));
    // The box and the head part are checked separately, because the head's text is what Save
    // stores. The picture must be absent from both and the words present in both.
    QVERIFY(!editor->headPart()->text().contains(QStringLiteral("huge.png")));
    QVERIFY(editor->headPart()->text().contains(QStringLiteral("新标题")));
}

// Saving the head on a nearly full disk: no picture copy fits, so neither
// the settings nor the pictures of the head change, and no half copy stays.
void TestReportRegionEditors::headSaveOnAFullDiskKeepsPicturesAndSettings()
{
    ReportStation::setValue('A', "Report_Head/HeadMode", 5);
    QImage red(300, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    {
        // This first save gives the head two real red copies, so the failing save later has
        // something to lose. The block ends before the snapshot, when the first editor is already
        // gone.
        NDialog dialog(nullptr);
        auto *editor = new NReportHeadEdit(0, &dialog);
        dialog.setContent(editor, QStringLiteral("x"));
        editor->headPart()->setLogoImage(red);
        editor->headPart()->setPictureImage(red);
        click(editor, "btnSave");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    const QByteArray settings = fileBytes(categoryIniPath('A'));
    // Hidden files are listed as well, so a temporary file left under a hidden name would be
    // found.
    const QStringList files = QDir(AppGlobals::configDir).entryList(QDir::Files | QDir::Hidden);
    const QString logo = iniValue(iniGroup(categoryIniPath('A'), "Report_Head"), "Logo_FileName");
    QVERIFY(NReportHead::isOwnPictureCopy(logo));

    NDialog dialog(nullptr);
    auto *editor = new NReportHeadEdit(0, &dialog);
    dialog.setContent(editor, QStringLiteral("x"));
    QImage blue(300, 100, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    editor->headPart()->setLogoImage(blue);
    editor->headPart()->setPictureImage(blue);
    {
        // The limit lasts only as long as this block. It has to end before the second save, which
        // needs room to write.
        FileSizeLimit limit(64);
        click(editor, "btnSave");
    }
    // The dialog was not accepted, so the editor and its two blue pictures remain available for
    // another try.
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(fileBytes(categoryIniPath('A')), settings);
    QCOMPARE(QDir(AppGlobals::configDir).entryList(QDir::Files | QDir::Hidden), files);
    QCOMPARE(QImage(logo).pixelColor(5, 5), QColor(Qt::red));
    // With room again the same editor saves, and the copies it replaced go.
    click(editor, "btnSave");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The old logo copy may go only now, after a save that succeeded. Following the failed one it
    // still had to exist with its red pixels.
    QVERIFY(!QFile::exists(logo));
    const QString newLogo =
        iniValue(iniGroup(categoryIniPath('A'), "Report_Head"), "Logo_FileName");
    QCOMPARE(QImage(newLogo).pixelColor(5, 5), QColor(Qt::blue));
}

void TestReportRegionEditors::headBoldAppliesToTheWordAtTheCursor()
{
    ReportStation::setValue('A', "Report_Head/HeadMode", 2);
    NReportHeadEdit editor(0);
    auto *text = editor.findChild<QTextEdit *>(QStringLiteral("textEdit"));
    text->setPlainText(QStringLiteral("alpha beta"));
    QTextCursor cursor = text->textCursor();
    // Position 2 lies inside "alpha" and nothing is selected, so the button has to work out the
    // word's extent itself.
    cursor.setPosition(2);
    text->setTextCursor(cursor);
    click(&editor, "btnBold");
    QTextCursor probe(text->document());
    // A cursor's charFormat describes the character before it. Position 3 therefore tests the "p"
    // of "alpha", and position 8 the "e" of "beta", which must stay as it was.
    probe.setPosition(3);
    QVERIFY(probe.charFormat().fontWeight() > 57);
    probe.setPosition(8);
    QVERIFY(probe.charFormat().fontWeight() <= 57);
    // The head's text has to follow the change made in the box, because that text is what gets
    // saved.
    QVERIFY(editor.headPart()->text().contains(QStringLiteral("font-weight")));
}

// Thirty typed lines: the miniature shows the head as a pure-tone report
// cuts it, Save keeps every line and says the report keeps only the first.
void TestReportRegionEditors::headPreviewIsCutAsTheReportCutsIt()
{
    QString html;
    for (int i = 1; i <= 30; ++i)
        html += QStringLiteral("<p style=\"font-size:20pt\">第%1行</p>").arg(i);
    ReportStation::setValue('A', "Report_Head/HeadMode", 2);
    ReportStation::setValue('A', "Report_Head/Text", html);
    NDialog dialog(nullptr);
    auto *editor = new NReportHeadEdit(0, &dialog);
    dialog.setContent(editor, QStringLiteral("x"));
    // A real report page with sample data serves as the measure. The editor's head height is
    // compared with it, so the expected height is not written into the test and both must follow
    // the same cutting rule.
    NReport page('A', false, 0, nullptr);
    page.setReportData(sampleSubject(), samplePureToneTest());
    QVERIFY(editor->headPart()->textCut());
    QCOMPARE(editor->headPart()->headHeight(), page.headGeometry().height());
    QTimer watcher;
    QStringList notices;
    readNotices(watcher, notices);
    click(editor, "btnSave");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QString told = notices.join(QString());
    // The message has to begin as a success and then mention the cut, because the save itself went
    // through and nothing was lost from the stored text.
    QVERIFY2(told.startsWith(QStringLiteral("保存成功"))
                 && told.contains(QStringLiteral("表头文字过长，只保留了前")),
             qPrintable(told));
    NReportHead saved('A', 0);
    // Looks for the very last line. Shortening applies to what the report shows, while the saved
    // text still holds all thirty lines.
    QVERIFY(saved.textEdit()->toPlainText().contains(QStringLiteral("第30行")));
    NReportHeadEdit shown(0);
    QVERIFY(!screenshot(&shown, "reportcfg_head_30_lines", QStringLiteral("zh")).isEmpty());
}

void TestReportRegionEditors::screenshots_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << "zh";
    QTest::newRow("en") << "en";
}

void TestReportRegionEditors::screenshots()
{
    QFETCH(QString, language);
    // Must come before the editors are created, so that each one is built in the language of this
    // row.
    station->setLanguage(language);
    NReportSubjectEdit subject(0);
    QVERIFY(!screenshot(&subject, "reportcfg_subject", language).isEmpty());
    // The check returns its findings as text, so an empty string means none, and a failure prints
    // the findings directly.
    QCOMPARE(PictureChecks::lookProblems(&subject), QString());
    NReportPureToneChartCfg pureTone;
    QVERIFY(!screenshot(&pureTone, "reportcfg_chart_puretone", language).isEmpty());
    QCOMPARE(PictureChecks::lookProblems(&pureTone), QString());
    NReportONIDChartCfg onid;
    QVERIFY(!screenshot(&onid, "reportcfg_chart_onid", language).isEmpty());
    QCOMPARE(PictureChecks::lookProblems(&onid), QString());
    // The two reset buttons of the head editor are named to both checks below, and each check must
    // still come back empty for both variants of the head.
    const QStringList resetButtons{"btnLogoReset", "btnPicReset"};
    NReportHeadEdit head(0);
    QVERIFY(!screenshot(&head, "reportcfg_head", language).isEmpty());
    QCOMPARE(PictureChecks::lookProblems(&head, resetButtons), QString());
    QCOMPARE(PictureChecks::knownProblems(&head, resetButtons), QString());
    NReportHeadEdit onidHead(1);
    QVERIFY(!screenshot(&onidHead, "reportcfg_head_onid", language).isEmpty());
    QCOMPARE(PictureChecks::lookProblems(&onidHead, resetButtons), QString());
    QCOMPARE(PictureChecks::knownProblems(&onidHead, resetButtons), QString());
}

// Supplies main with a QApplication, which the widgets need. The moc file is included after it
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestReportRegionEditors)
#include "tst_reportregioneditors.moc"
