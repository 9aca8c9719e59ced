#include "ReportStation.h"

#include "common/HugePicture.h"
#include "common/SettingsFile.h"
#include "common/TextLayout.h"
#include "nControls/NItemPDFPicture.h"
#include "reports/FootLineLayout.h"
#include "reports/NAudiometerReportInfo.h"
#include "reports/NOAEReportInfo.h"
#include "reports/NONIDReportInfo.h"
#include "reports/NReportHead.h"
#include "reports/NReportSubject.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QTextDocument>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextEdit>
#include <QtTest>

Q_DECLARE_METATYPE(QMargins)

namespace {

QRect shownGeometry(QTextEdit *edit)
{
    return edit->isHidden() ? QRect() : edit->geometry();
}

double lineHeightOf(const QFont &font, double factor)
{
    return QFontMetricsF(font).height() * factor;
}

QFont pixelFont(int pixels)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixels);
    return font;
}

double advanceAt(int pixels, const QString &text)
{
    return QFontMetricsF(pixelFont(pixels)).horizontalAdvance(text);
}

QFont pinnedFont()
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSizeF(12);
    return font;
}

// The outlines of a text drawn wide, on one line.
int outlinesOf(const QString &text, const QFont &font)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    return path.elementCount();
}

} // namespace

class TestReportBlocks : public QObject {
    Q_OBJECT

    std::unique_ptr<ReportStation> station;

private slots:
    void init();
    void cleanup();
    void headModes_data();
    void headModes();
    void headWithoutModeIsFortyHigh();
    void headTextRoomIsThePageInsideTheMargins();
    void headGroupFollowsTheReportIndex();
    void headDefaultPicturesComeWithTheProgram();
    void fitImageModes_data();
    void fitImageModes();
    void savingReplacesOnlyOwnPictureCopies();
    void subjectRows_data();
    void subjectRows();
    void subjectKeepsSexOfAnEmptySubject();
    void longNameStaysInItsField_data();
    void longNameStaysInItsField();
    void subjectFontBoldThreshold();
    void footLines_data();
    void footLines();
    void doctorSignatureFollowsTheCaption();
    void signatureNeedsAPlainLoginName_data();
    void signatureNeedsAPlainLoginName();
    void resultTextWraps();
    void blocksReadTheirOwnCategoryFile();
    void flagsReadOnlyTheIntegerOne();
    void demoDataInBothLanguages();
    void pagePictureItemIsAnA4PageInPoints();
    void headTextPicturesPassTheLimit_data();
    void headTextPicturesPassTheLimit();
    void headTextIsCutAtWholeLines_data();
    void headTextIsCutAtWholeLines();
    void numberAndNameArePrintedWhole_data();
    void numberAndNameArePrintedWhole();
    void numberTooLongIsCutAtHalfSize();
    void longTextsAreLaidOutAsFarAsTheyShow();
    void footLineAtItsEdges_data();
    void footLineAtItsEdges();
    void footItemWiderThanARow_data();
    void footItemWiderThanARow();
    void footCellsThatFitKeepTheirColumns();
    void footLineWithoutRoomForRowsStaysInItsColumns();
    void scriptTextsAreDrawnInTheBlocks_data();
    void scriptTextsAreDrawnInTheBlocks();
};

void TestReportBlocks::pagePictureItemIsAnA4PageInPoints()
{
    QWidget parent;
    parent.resize(200, 100);
    NItemPDFPicture item(&parent);
    QCOMPARE(item.size(), QSize(595, 841));
    QSignalSpy resized(&item, &NItemPDFPicture::signal_itemResize);
    item.resize(300, 400);
    QCOMPARE(resized.count(), 0);
}

void TestReportBlocks::init()
{
    station = std::make_unique<ReportStation>();
}

void TestReportBlocks::cleanup()
{
    station.reset();
}

void TestReportBlocks::headModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("logoOffset");
    QTest::addColumn<int>("pictureOffset");
    for (int mode = 1; mode <= 6; ++mode) {
        QTest::addRow("mode %d", mode) << mode << 0 << 0;
        QTest::addRow("mode %d offsets", mode) << mode << 90 << -110;
    }
}

// The head's boxes by mode, L the logo side, P the picture height and T the
// text height.
void TestReportBlocks::headModes()
{
    QFETCH(int, mode);
    QFETCH(int, logoOffset);
    QFETCH(int, pictureOffset);
    NReportHead head('A', 0);
    head.setLogoWidthOffset(logoOffset);
    head.setPictureHeightOffset(pictureOffset);
    head.setHeadMode(mode);
    const int L = 210 + logoOffset, P = 210 + pictureOffset;
    const int T = head.textEdit()->isHidden() ? 0 : head.textEdit()->height();
    QVERIFY(mode == 1 || T > 20);

    QRect logo, picture, text;
    int height = 0;
    switch (mode) {
    case 1:
        picture = QRect(20, 20, 1010, P);
        height = P + 40;
        break;
    case 2:
        text = QRect(20, 20, 1010, T);
        height = T + 40;
        break;
    case 3:
        picture = QRect(20, 20, 1010, P);
        text = QRect(20, P + 40, 1010, T);
        height = P + T + 40;
        break;
    case 4: {
        const int M = qMax(L, T);
        logo = QRect(20, 20 + (M - L) / 2, L, L);
        text = QRect(L + 20, 20 + (M - T) / 2, 990 - L, T);
        height = M + 40;
        break;
    }
    case 5: {
        const int M = qMax(L, P + T + 20);
        logo = QRect(20, 20 + (M - L) / 2, L, L);
        picture = QRect(L + 40, 20, 990 - L, P);
        text = QRect(L + 40, P + 40, 990 - L, T);
        height = M + 40;
        break;
    }
    case 6: {
        const int M = qMax(L, P);
        logo = QRect(20, 20 + (M - L) / 2, L, L);
        picture = QRect(L + 40, 20 + (M - P) / 2, 990 - L, P);
        text = QRect(20, M + 40, 1010, T);
        height = M + T + 60;
        break;
    }
    }
    QCOMPARE(shownGeometry(head.logoEdit()), logo);
    QCOMPARE(shownGeometry(head.pictureEdit()), picture);
    QCOMPARE(shownGeometry(head.textEdit()), text);
    QCOMPARE(head.headHeight(), height);
    QCOMPARE(head.width(), 1050);
}

void TestReportBlocks::headWithoutModeIsFortyHigh()
{
    ReportStation::remove('A', QStringLiteral("Report_Head/HeadMode"));
    NReportHead head('A', 0);
    QCOMPARE(head.headMode(), 0);
    QCOMPARE(head.headHeight(), 40);
    head.setHeadMode(7);
    QCOMPARE(head.headHeight(), 40);
}

// Pictures in the head text are shown whole within the widest text box on
// an A4 page of 1050 x 1485 pixels: 20 pixels of margin on either side.
void TestReportBlocks::headTextRoomIsThePageInsideTheMargins()
{
    QCOMPARE(NReportHead::textRoom(), QSize(1010, 1485));
    NReportHead head('A', 0);
    head.setHeadMode(2);
    QCOMPARE(shownGeometry(head.textEdit()).width(), NReportHead::textRoom().width());
}

void TestReportBlocks::headGroupFollowsTheReportIndex()
{
    ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 1);
    ReportStation::setValue('A', QStringLiteral("Report_Head_1/HeadMode"), 2);
    QCOMPARE(NReportHead('A', 0).headMode(), 1);
    QCOMPARE(NReportHead('A', -1).headMode(), 1);
    QCOMPARE(NReportHead('A', 1).headMode(), 2);
    NReportSubject subject('A', 1);
    ReportStation::setValue('A', QStringLiteral("Report_Subject_1/RowCount"), 3);
    QCOMPARE(NReportSubject('A', 1).rowCount(), 3);
    QCOMPARE(NReportSubject('A', 0).rowCount(), 2);
}

void TestReportBlocks::headDefaultPicturesComeWithTheProgram()
{
    ReportStation::setValue('C', QStringLiteral("Report_Head/HeadMode"), 6);
    NReportHead head('C', 0);
    const QImage image = head.grab().toImage();
    // The centre of the built-in emblem is blue, not the grey placeholder.
    const QColor centre(image.pixel(head.logoEdit()->geometry().center()));
    QVERIFY2(centre.blue() > 150 && centre.red() < 100, qPrintable(centre.name()));
    QVERIFY(image.save(
        QDir(testOutputDir()).filePath(QStringLiteral("report-head-default-pictures.png"))));
}

void TestReportBlocks::fitImageModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("size");
    QTest::newRow("stretch") << 0 << QSize(100, 50);
    QTest::newRow("to the width") << 1 << QSize(100, 200);
    QTest::newRow("to the height") << 2 << QSize(25, 50);
    QTest::newRow("top-left cut") << 3 << QSize(100, 50);
    QTest::newRow("centred cut") << 4 << QSize(100, 50);
    QTest::newRow("unknown mode") << 5 << QSize(0, 0);
}

void TestReportBlocks::fitImageModes()
{
    QFETCH(int, mode);
    QFETCH(QSize, size);
    QImage source(20, 40, QImage::Format_RGB32);
    source.fill(Qt::red);
    QCOMPARE(NReportHead::fitImage(source, QSize(100, 50), mode).size(), size);
}

void TestReportBlocks::savingReplacesOnlyOwnPictureCopies()
{
    const QDir config(station->configDir());
    // A picture the operator chose elsewhere is never deleted.
    const QString chosen = QDir(station->home.path()).filePath(QStringLiteral("chosen.png"));
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    QVERIFY(logo.save(chosen));
    ReportStation::setValue('A', QStringLiteral("Report_Head/Logo_FileName"), chosen);
    ReportStation::setValue('A', QStringLiteral("Report_Head/Pictrue_FileName"), QStringLiteral("keep.png"));

    NReportHead head('A', 0);
    head.setHeadMode(4);
    head.save();
    QVERIFY(QFile::exists(chosen));
    // Read from the file each time: two saves within one millisecond leave
    // a file of the same size and time, which QSettings takes as unchanged.
    const auto stored = [](const char *key) {
        return SettingsFile(categoryIniPath('A')).text(QLatin1String(key));
    };
    const QString first = stored("Report_Head/Logo_FileName");
    QVERIFY(NReportHead::isOwnPictureCopy(first));
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}\\.png$")).match(QFileInfo(first).fileName()).hasMatch());
    QCOMPARE(QFileInfo(first).absolutePath(), config.absolutePath());
    QVERIFY(QFile::exists(first));
    QCOMPARE(stored("Report_Head/Pictrue_FileName"), QStringLiteral("keep.png"));

    // The next save writes a new copy first, then deletes the old one.
    head.save();
    const QString second = stored("Report_Head/Logo_FileName");
    QVERIFY(second != first);
    QVERIFY(QFile::exists(second));
    QVERIFY(!QFile::exists(first));
    QCOMPARE(QImage(second).size(), QSize(40, 40));
}

void TestReportBlocks::subjectRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("lineSpace");
    QTest::addColumn<QMargins>("margins");
    QTest::newRow("three rows") << 3 << 1.5 << QMargins(80, 10, 80, 10);
    QTest::newRow("two rows") << 2 << 1.5 << QMargins(80, 10, 80, 29);
    QTest::newRow("no line space") << 2 << 0.0 << QMargins(0, 7, 0, 5);
}

void TestReportBlocks::subjectRows()
{
    QFETCH(int, rows);
    QFETCH(double, lineSpace);
    QFETCH(QMargins, margins);
    NReportSubject subject('A', 0);
    subject.setSubjectFont(pinnedFont());
    subject.setLineSpace(lineSpace);
    subject.setMargins(margins);
    subject.setRowCount(rows);
    subject.setSubjectInfo(QStringLiteral("S1"), QStringLiteral("王小明"), QStringLiteral("男"),
                           QStringLiteral("43岁"), QStringLiteral("备注"));
    const double h = lineHeightOf(pinnedFont(), lineSpace);
    const double height = rows * h + margins.top() + margins.bottom();
    QCOMPARE(subject.heightToPrint(), qRound(height));
    QCOMPARE(subject.ruleRect(), QRectF(60, 2, 930, height - 12));
    if (lineSpace > 0) {
        // The remark line starts at the left margin on the last row.
        const QRectF text = subject.textPath()->boundingRect();
        QVERIFY(text.left() >= margins.left() - 1);
        QVERIFY(text.bottom() <= margins.top() + rows * h + 1);
        QVERIFY(text.bottom() > margins.top() + (rows - 1) * h);
    }
}

// A name longer than its field is drawn smaller or cut, never into the sex
// field beside it; a short one is drawn as it is.
void TestReportBlocks::longNameStaysInItsField_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("two rows (four fields a row)") << 2;
    QTest::newRow("three rows (two fields a row)") << 3;
}

void TestReportBlocks::longNameStaysInItsField()
{
    QFETCH(int, rows);
    const QMargins margins(80, 10, 80, 10);
    NReportSubject subject('A', 0);
    subject.setSubjectFont(pinnedFont());
    subject.setMargins(margins);
    subject.setRowCount(rows);
    subject.setSubjectInfo(QStringLiteral("S1"),
                           QStringLiteral("Maximilian-Alexander Wolfeschlegelsteinhausenberger"),
                           QStringLiteral("男"), QString(), QString());
    // The name field is the second of the first row; its last few pixels,
    // just before the next field (or the block's edge), stay free of ink.
    const double W = 1050 - margins.left() - margins.right();
    const double fieldWidth = rows == 2 ? W / 4 : W / 2;
    const double fieldEnd = margins.left() + 2 * fieldWidth;
    const double firstRowBottom =
        margins.top() + double(subject.heightToPrint() - margins.top() - margins.bottom()) / rows;
    QPainterPath gap;
    gap.addRect(QRectF(fieldEnd - 4, 0, 4, firstRowBottom));
    QVERIFY2(subject.textPath()->intersected(gap).isEmpty(),
             qPrintable(QStringLiteral("ink at %1").arg(fieldEnd)));
    // What is shown of the name still fills its field.
    QPainterPath field;
    field.addRect(QRectF(margins.left() + fieldWidth, 0, fieldWidth, firstRowBottom));
    QVERIFY(subject.textPath()->intersected(field).boundingRect().width() > fieldWidth / 2);
}

void TestReportBlocks::subjectKeepsSexOfAnEmptySubject()
{
    NReportSubject subject('A', 0);
    subject.setSubjectInfo(QStringLiteral("S1"), QString(), QStringLiteral("女"), QString(), QString());
    const QPainterPath withSex = *subject.textPath();
    subject.setSubjectInfo(QString(), QString(), QStringLiteral("男"), QString(), QString());
    NReportSubject reference('A', 0);
    reference.setSubjectInfo(QStringLiteral("x"), QString(), QStringLiteral("女"), QString(), QString());
    reference.setSubjectInfo(QString(), QString(), QString(), QString(), QString());
    QCOMPARE(*subject.textPath(), *reference.textPath());
    QVERIFY(withSex != *subject.textPath());
}

void TestReportBlocks::subjectFontBoldThreshold()
{
    for (const auto &c : {qMakePair(57, QStringLiteral("0")), qMakePair(58, QStringLiteral("1"))}) {
        NReportSubject subject('A', 0);
        QFont font = pinnedFont();
        font.setWeight(c.first);
        subject.setSubjectFont(font);
        subject.save();
        SettingsFile ini(categoryIniPath('A'));
        QCOMPARE(ini.value(QStringLiteral("Report_Subject/FontBold")).toString(), c.second);
    }
    QCOMPARE(NReportSubject('A', 0).subjectFont().weight(), int(QFont::Bold));
}

void TestReportBlocks::footLines_data()
{
    QTest::addColumn<int>("doctorMode");
    QTest::addColumn<bool>("signLine");
    QTest::addColumn<int>("shownCells");
    QTest::addColumn<int>("lines");
    QTest::newRow("no doctor items, four cells") << 3 << false << 4 << 1;
    QTest::newRow("doctor item, two cells") << 0 << false << 2 << 1;
    QTest::newRow("doctor item, three cells") << 0 << false << 3 << 2;
    QTest::newRow("both items, one cell") << 0 << true << 1 << 1;
    QTest::newRow("both items, four cells") << 0 << true << 4 << 2;
    QTest::newRow("no cells") << 2 << true << 0 << 1;
}

// The rule lies 10 below the last line of cells; the block ends one line
// below the rule plus the kind's margin.
void TestReportBlocks::footLines()
{
    QFETCH(int, doctorMode);
    QFETCH(bool, signLine);
    QFETCH(int, shownCells);
    QFETCH(int, lines);
    NOAEReportInfo block;
    block.setInfoFont(pinnedFont());
    block.setLineSpace(1.5);
    block.setTestDoctor(doctorMode, QStringLiteral("测试医师"));
    block.setDoctorSign(signLine, QStringLiteral("医师签名"));
    block.setTestDateShow(shownCells > 0);
    block.setPrintDateShow(shownCells > 1);
    block.setTestNumberShow(shownCells > 2);
    block.setTestDeviceShow(shownCells > 3);
    block.setTestInfo(QStringLiteral("T1"), QStringLiteral("2023-12-01 09:30"),
                      QStringLiteral("C11912001"), QStringLiteral("dr"), QStringLiteral("李"));
    const double h = lineHeightOf(pinnedFont(), 1.5);
    const double rule = 20 + lines * h + 10;
    QCOMPARE(block.separatorLine(), QLineF(20, rule, 1010 - 20, rule));
    QCOMPARE(block.logoRect(), QRect(int(1010 - 20 - 136), int(rule + 5), 136, 30));
    QCOMPARE(block.contentHeight(), qRound(double(int(rule + h)) + h + 40));
}

void TestReportBlocks::doctorSignatureFollowsTheCaption()
{
    AppGlobals::loginName = QStringLiteral("dr");
    NAudiometerReportInfo block;
    block.setTestDoctor(1, QStringLiteral("测试医师"));
    block.setTestInfo(QStringLiteral("T1"), QString(), QString(), QStringLiteral("dr"), QStringLiteral("李医生"));
    QVERIFY(block.signatureRect().isNull());
    const QPainterPath withName = *block.textPath();

    QImage signature(256, 64, QImage::Format_ARGB32);
    signature.fill(Qt::black);
    QVERIFY(signature.save(QDir(station->configDir()).filePath(QStringLiteral("dr.png"))));
    block.setTestInfo(QStringLiteral("T1"), QString(), QString(), QStringLiteral("dr"), QStringLiteral("李医生"));
    QCOMPARE(block.signatureRect().width(), 128.0);
    QVERIFY(*block.textPath() != withName);
    QCOMPARE(NReportInfoBase::doctorText(1, true, QStringLiteral("A"), QStringLiteral("B")), QStringLiteral("A:"));
    QCOMPARE(NReportInfoBase::doctorText(1, false, QStringLiteral("A"), QStringLiteral("B")), QStringLiteral("A:B"));
    QCOMPARE(NReportInfoBase::doctorText(2, false, QStringLiteral("A"), QStringLiteral("B")),
             QStringLiteral("A:____________________"));
    QCOMPARE(NReportInfoBase::doctorText(3, false, QStringLiteral("A"), QStringLiteral("B")), QStringLiteral("A:"));
}

void TestReportBlocks::signatureNeedsAPlainLoginName_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("found");
    QTest::newRow("plain") << "dr" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("parent folder") << "../dr" << false;
    QTest::newRow("sub folder") << "sub/dr" << false;
    QTest::newRow("missing file") << "nobody" << false;
}

void TestReportBlocks::signatureNeedsAPlainLoginName()
{
    QFETCH(QString, login);
    QFETCH(bool, found);
    QImage signature(10, 10, QImage::Format_ARGB32);
    signature.fill(Qt::black);
    QVERIFY(signature.save(QDir(station->configDir()).filePath(QStringLiteral("dr.png"))));
    QDir(station->configDir()).mkpath(QStringLiteral("sub"));
    QVERIFY(signature.save(QDir(station->configDir()).filePath(QStringLiteral("sub/dr.png"))));
    QVERIFY(signature.save(QDir(station->home.path()).filePath(QStringLiteral("dr.png"))));
    NOAEReportInfo block;
    QCOMPARE(!block.signaturePath(login).isEmpty(), found);
}

void TestReportBlocks::resultTextWraps()
{
    NONIDReportInfo block;
    block.setInfoFont(pinnedFont());
    block.setLineSpace(2);
    block.setTestResult(true, QStringLiteral("诊断结果"));
    const int without = block.contentHeight();
    block.setTestResultText(QStringLiteral("一行"));
    const double h = lineHeightOf(pinnedFont(), 2);
    const int oneLine = block.contentHeight();
    QVERIFY(qAbs(oneLine - without - h) <= 1);
    block.setTestResultText(QString(300, QChar(0x542C)) + QStringLiteral("\n自己的换行"));
    const int lines = qRound((block.contentHeight() - without) / h);
    QVERIFY2(lines >= 4, qPrintable(QString::number(lines)));
    block.setTestResult(false, QStringLiteral("诊断结果"));
    QCOMPARE(block.contentHeight(), without);
}

void TestReportBlocks::blocksReadTheirOwnCategoryFile()
{
    ReportStation::setValue('A', QStringLiteral("Report_Info/Legend_Show"), 1);
    ReportStation::setValue('C', QStringLiteral("Report_Info/TestDoctor_Rename"), QStringLiteral("OAE医师"));
    AppGlobals::deviceCategory = 'C';
    NAudiometerReportInfo pureTone;
    QVERIFY(pureTone.legendShow());
    QString rename;
    QVERIFY(pureTone.testResult(rename));
    AppGlobals::deviceCategory = 'A';
    NOAEReportInfo oae;
    oae.testDoctor(rename);
    QCOMPARE(rename, QStringLiteral("OAE医师"));
}

void TestReportBlocks::flagsReadOnlyTheIntegerOne()
{
    ReportStation::setValue('A', QStringLiteral("Report_Info_1/TestResult_Show"), QStringLiteral("true"));
    ReportStation::setValue('A', QStringLiteral("Report_Info/FontBold"), QStringLiteral("true"));
    ReportStation::remove('A', QStringLiteral("Report_Info/Legend_Show"));
    ReportStation::setValue('A', QStringLiteral("Report_Info/TestResult_Rename"), QString());
    NONIDReportInfo onid;
    QString rename;
    QVERIFY(!onid.testResult(rename));
    NAudiometerReportInfo pureTone;
    QVERIFY(!pureTone.legendShow());
    QCOMPARE(pureTone.infoFont().weight(), int(QFont::Normal));
    QVERIFY(pureTone.testResult(rename));
    QCOMPARE(rename, QStringLiteral("诊断结果"));
    pureTone.setTestResult(true, QString());
    pureTone.testResult(rename);
    QCOMPARE(rename, QString());
}

void TestReportBlocks::demoDataInBothLanguages()
{
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en")}) {
        station->setLanguage(language);
        NAudiometerReportInfo block;
        block.setDemoData();
        QCOMPARE(block.doctorLogin(),
                 language == QLatin1String("zh") ? QStringLiteral(":/ESignDemo_CHS.png")
                                                 : QStringLiteral(":/ESignDemo_EN.png"));
        QCOMPARE(block.doctorName(),
                 language == QLatin1String("zh") ? QStringLiteral("张三") : QStringLiteral("John Doe"));
        QCOMPARE(block.signaturePath(block.doctorLogin()), block.doctorLogin());
        QVERIFY(!QImage(block.doctorLogin()).isNull());
        QCOMPARE(block.deviceText(), QStringLiteral("[C11912001]"));
    }
}

// A picture the head text names goes through the picture limit like a logo:
// one whose header declares more pixels than a report uses is left out of
// the text, whether named by path, file URL or data URL; a small one stays.
void TestReportBlocks::headTextPicturesPassTheLimit_data()
{
    QTest::addColumn<QString>("naming");
    QTest::addColumn<bool>("kept");
    QTest::newRow("file URL over the limit") << "file" << false;
    QTest::newRow("path over the limit") << "path" << false;
    QTest::newRow("data URL over the limit") << "data" << false;
    QTest::newRow("small picture") << "small" << true;
}

void TestReportBlocks::headTextPicturesPassTheLimit()
{
    QFETCH(QString, naming);
    QFETCH(bool, kept);
    const QDir home(station->home.path());
    const QString huge = home.filePath(QStringLiteral("huge.png"));
    QVERIFY(HugePicture::write(huge, 5000, 5000));
    const QString small = home.filePath(QStringLiteral("small.png"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(small));
    QFile hugeFile(huge);
    QVERIFY(hugeFile.open(QIODevice::ReadOnly));
    const QString source =
        naming == QLatin1String("file")   ? QUrl::fromLocalFile(huge).toString()
        : naming == QLatin1String("path") ? huge
        : naming == QLatin1String("data")
            ? QStringLiteral("data:image/png;base64,") + QString::fromLatin1(hugeFile.readAll().toBase64())
            : QUrl::fromLocalFile(small).toString();

    NReportHead head('A', 0);
    head.setHeadMode(2);
    const int leftOut =
        head.setText(QStringLiteral("<p>医院<img src=\"%1\">报告</p>").arg(source.toHtmlEscaped()));
    QCOMPARE(leftOut, kept ? 0 : 1);
    QCOMPARE(head.text().contains(QStringLiteral("<img")), kept);
    QVERIFY(head.textEdit()->toPlainText().contains(QStringLiteral("医院")));
    // The picture the document holds is the small one or nothing at all.
    const QVariant shown = head.textEdit()->document()->resource(QTextDocument::ImageResource,
                                                                 QUrl(source));
    QVERIFY(qvariant_cast<QImage>(shown).width() <= 40);
    QVERIFY(head.headHeight() < 200);
}

// A head given less height than its text needs shows the lines that fit,
// whole, and nothing of the next: at every limit it is drawn as the head of
// its first lines alone, give or take blank rows at its foot.
void TestReportBlocks::headTextIsCutAtWholeLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("typed") << QStringLiteral("<p style=\"font-size:20pt\">第%1行 Line %1</p>");
    // As the head editor writes it: paragraph margins wider than the space
    // the document keeps under its text.
    QTest::newRow("from the editor")
        << QStringLiteral("<p style=\" margin-top:12px; margin-bottom:12px;\"><span style=\" "
                          "font-family:'DejaVu LGC Sans'; font-size:20pt;\">第%1行</span></p>");
}

void TestReportBlocks::headTextIsCutAtWholeLines()
{
    QFETCH(QString, line);
    auto typed = [&line](int count) {
        QString html;
        for (int i = 1; i <= count; ++i)
            html += line.arg(i);
        return html;
    };
    auto drawn = [](NReportHead &head) {
        return head.grab(QRect(0, 0, 1050, head.headHeight())).toImage().convertToFormat(
            QImage::Format_RGB32);
    };
    QList<QImage> alone;
    for (int count = 1; count <= 12; ++count) {
        NReportHead head('A', 0);
        head.setHeadMode(2);
        head.setText(typed(count));
        alone << drawn(head);
    }
    NReportHead head('A', 0);
    head.setHeadMode(2);
    head.setText(typed(12));
    for (int limit = alone.first().height(); limit < alone.last().height(); limit += 23) {
        head.setHeightLimit(limit);
        QVERIFY(head.textCut());
        QVERIFY(head.headHeight() <= limit);
        const QImage cut = drawn(head);
        bool whole = false;
        for (int count = 1; count <= 11 && !whole; ++count) {
            const QImage &lines = alone.at(count - 1);
            const int common = qMin(cut.height(), lines.height());
            const QImage &longer = cut.height() > common ? cut : lines;
            bool blank = true;
            for (int y = common; y < longer.height() && blank; ++y)
                for (int x = 0; x < longer.width() && blank; ++x)
                    blank = QColor(longer.pixel(x, y)).lightness() > 200;
            whole = blank && cut.copy(0, 0, 1050, common) == lines.copy(0, 0, 1050, common);
        }
        QVERIFY2(whole, qPrintable(QStringLiteral("limit %1").arg(limit)));
    }
}

// The subject number and name identify the subject on paper: one longer
// than its field is drawn smaller or on two lines of that field, whole, and
// never into the field beside it.
void TestReportBlocks::numberAndNameArePrintedWhole_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("twoLines");
    QTest::newRow("number, two rows") << 2 << 0 << true;
    QTest::newRow("name, two rows") << 2 << 1 << true;
    QTest::newRow("number, three rows: smaller") << 3 << 0 << false;
}

void TestReportBlocks::numberAndNameArePrintedWhole()
{
    QFETCH(int, rows);
    QFETCH(int, field);
    QFETCH(bool, twoLines);
    const QMargins margins(80, 10, 80, 10);
    const QString number = QStringLiteral("S003-长ID-0123456789-0123456789-ABCDEFGHIJKLMN");
    const QString name = QStringLiteral("Maximilian-Alexander Wolfeschlegelsteinhausenberger-"
                                        "Ortiz de la Vega y Montenegro");
    NReportSubject subject('A', 0);
    subject.setSubjectFont(pinnedFont());
    subject.setLineSpace(1.5);
    subject.setMargins(margins);
    subject.setRowCount(rows);
    subject.setSubjectInfo(number, name, QStringLiteral("男"), QString(), QString());

    const double W = 1050 - margins.left() - margins.right();
    const double fieldWidth = rows == 2 ? W / 4 : W / 2;
    const double left = margins.left() + field * fieldWidth;
    const double h = lineHeightOf(pinnedFont(), 1.5);
    QPainterPath fieldRect;
    fieldRect.addRect(QRectF(left, margins.top(), fieldWidth, h));
    const QRectF ink = subject.textPath()->intersected(fieldRect).boundingRect();
    QVERIFY(ink.right() < left + fieldWidth - 4);
    // Two lines reach well into both halves of the row.
    QVERIFY2((ink.height() > h * 0.6) == twoLines, qPrintable(QString::number(ink.height() / h)));

    // Every character of the field is drawn: outlines count the same at any
    // size, so the field adds those of its whole text, however it was set;
    // a cut would lose characters and add "…".
    QPainterPath whole;
    whole.addText(0, 0, pinnedFont(), field == 0 ? number : name);
    NReportSubject empty('A', 0);
    empty.setSubjectFont(pinnedFont());
    empty.setLineSpace(1.5);
    empty.setMargins(margins);
    empty.setRowCount(rows);
    empty.setSubjectInfo(field == 0 ? QString() : number, field == 1 ? QString() : name,
                         QStringLiteral("男"), QString(), QString());
    QCOMPARE(subject.textPath()->elementCount() - empty.textPath()->elementCount(),
             whole.elementCount());
}

// A number that even two lines at half size cannot hold is cut there, at
// half size and no smaller: its digits stand half as tall as the block's.
void TestReportBlocks::numberTooLongIsCutAtHalfSize()
{
    const QMargins margins(80, 10, 80, 10);
    NReportSubject subject('A', 0);
    subject.setSubjectFont(pinnedFont());
    subject.setLineSpace(1.5);
    subject.setMargins(margins);
    subject.setRowCount(2);
    subject.setSubjectInfo(QString(400, QLatin1Char('8')), QString(), QString(), QString(),
                           QString());
    const double fieldWidth = (1050 - margins.left() - margins.right()) / 4;
    QPainterPath field;
    field.addRect(QRectF(margins.left(), 0, fieldWidth,
                         margins.top() + lineHeightOf(pinnedFont(), 1.5)));
    const QRectF ink = subject.textPath()->intersected(field).boundingRect();

    QFont half = pinnedFont();
    half.setPointSizeF(pinnedFont().pointSizeF() / 2);
    QPainterPath digit;
    digit.addText(0, 0, half, QStringLiteral("8"));
    // Two lines of digits, one line height apart.
    const double expected = QFontMetricsF(half).height() + digit.boundingRect().height();
    QVERIFY2(qAbs(ink.height() - expected) < 2,
             qPrintable(QStringLiteral("%1 %2").arg(ink.height()).arg(expected)));
}

// Texts of any length (a remote database's fields, a hand-edited setting)
// are kept, but only what the block can show is laid out: the block stays on
// the page and its outlines stay small.
void TestReportBlocks::longTextsAreLaidOutAsFarAsTheyShow()
{
    const QString huge(1000000, QChar(0x542C));
    NAudiometerReportInfo info;
    info.setTestResult(true, huge);
    info.setTestResultText(huge);
    info.setTextContent(true, huge, 1);
    info.setTestInfo(huge, huge, huge, QStringLiteral("doc"), huge);
    QVERIFY2(info.contentHeight() <= 1485 + 200, qPrintable(QString::number(info.contentHeight())));
    QVERIFY(info.textPath()->elementCount() < 2000000);
    QString text;
    int align = 0;
    info.textContent(text, align);
    QCOMPARE(text.size(), huge.size());

    NReportSubject subject('A', 0);
    subject.setSubjectInfo(huge, huge, huge, huge, huge);
    QVERIFY(subject.textPath()->boundingRect().right() <= 1050 + 100);
    QVERIFY(subject.textPath()->elementCount() < 2000000);
}

// Two texts of one line in two columns of a row: in their columns while
// each fits before the next column, side by side while the row holds them,
// smaller down to 70 % of the font (20 px to 14 px), on two rows below that.
void TestReportBlocks::footLineAtItsEdges_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pixels"); // of the line's font; 0: between 14 and 20
    QTest::addColumn<bool>("inColumns");
    const QString a = QStringLiteral("Test Number:000000000261216123837");
    const QString b = QStringLiteral("Test Device:ZR77Q(12)[ABCDEFGHIJ]");
    const QString shortText = QStringLiteral("Test Date:");
    const double gap20 = FootLineLayout::gap(pixelFont(20));
    const double gap14 = FootLineLayout::gap(pixelFont(14));
    const double fit20 = advanceAt(20, a) + gap20 + advanceAt(20, b);
    const double fit14 = advanceAt(14, a) + gap14 + advanceAt(14, b);
    // Columns of half the width: the first text ends a gap before the second.
    const double columns = 2 * qMax(advanceAt(20, a) + gap20, advanceAt(20, b));
    QTest::newRow("each in its column") << a << b << columns << 1 << 20 << true;
    QTest::newRow("short first, long second") << shortText << b << 2 * advanceAt(20, b) << 1 << 20
                                              << true;
    QTest::newRow("side by side, exactly") << a << b << fit20 << 1 << 20 << false;
    QTest::newRow("one pixel short: smaller") << a << b << fit20 - 1 << 1 << 0 << false;
    QTest::newRow("at 14 px, exactly") << a << b << fit14 << 1 << 14 << false;
    QTest::newRow("one pixel short of 14 px: two rows") << a << b << fit14 - 1 << 2 << 20 << true;
}

void TestReportBlocks::footLineAtItsEdges()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(double, width);
    QFETCH(int, rows);
    QFETCH(int, pixels);
    QFETCH(bool, inColumns);
    const double left = 20, rowHeight = 40;
    const FootLineLayout layout(pixelFont(20), left, width, 2, rowHeight);
    QVector<FootLineLayout::Placed> placed;
    QCOMPARE(layout.place({{first, 0, 0}, {second, 1, 0}}, 100, &placed), rows);
    QCOMPARE(placed.size(), 2);
    for (const FootLineLayout::Placed &p : placed) {
        QCOMPARE(p.lines.size(), 1);
        QVERIFY(!p.cut);
        QVERIFY2(p.rect.left() >= left && p.rect.right() <= left + width + 1e-6,
                 qPrintable(QStringLiteral("%1 %2").arg(p.rect.left()).arg(p.rect.right())));
        if (pixels > 0)
            QCOMPARE(p.font.pixelSize(), pixels);
        else
            QVERIFY2(p.font.pixelSize() >= 14 && p.font.pixelSize() < 20,
                     qPrintable(QString::number(p.font.pixelSize())));
    }
    QCOMPARE(placed.at(0).lines.first(), first);
    QCOMPARE(placed.at(1).lines.first(), second);
    QCOMPARE(placed.at(0).rect.left(), left);
    QCOMPARE(placed.at(0).rect.top(), 100.0);
    if (rows == 2) {
        // The second row starts at the row's left, one row lower.
        QCOMPARE(placed.at(1).rect.left(), left);
        QCOMPARE(placed.at(1).rect.top(), 100.0 + rowHeight);
        return;
    }
    QCOMPARE(placed.at(1).rect.top(), 100.0);
    if (inColumns)
        QCOMPARE(placed.at(1).rect.left(), left + width / 2);
    // Never closer than a gap at the line's own font, and at least 5 px.
    const double space = placed.at(1).rect.left() - placed.at(0).rect.right();
    QVERIFY2(space >= FootLineLayout::gap(placed.at(0).font) - 1e-6 && space >= 5,
             qPrintable(QString::number(space)));
}

// A text wider than a row even at 14 px takes rows of its own below the
// others, its lines at 14 px, two to a row of 44 px, up to three rows (six
// lines); a longer one is shown cut in its column, on the row it shares.
void TestReportBlocks::footItemWiderThanARow_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("cut");
    QTest::newRow("two lines") << 2 << 1 << false;
    QTest::newRow("three lines") << 3 << 2 << false;
    QTest::newRow("six lines") << 6 << 3 << false;
    QTest::newRow("seven lines: cut") << 7 << 1 << true;
}

void TestReportBlocks::footItemWiderThanARow()
{
    QFETCH(int, lines);
    QFETCH(int, rows);
    QFETCH(bool, cut);
    const double width = 600, rowHeight = 44;
    // Chinese characters of 14 px: 42 of them to a line of 600 px.
    // Chinese characters of 14 px: 42 of them to a line of 600 px, lines
    // 22 px apart, two to a row of 44 px.
    QVERIFY(advanceAt(14, QString(42, QChar(0x542C))) <= width);
    QVERIFY(advanceAt(14, QString(43, QChar(0x542C))) > width);
    QCOMPARE(QFontMetricsF(pixelFont(14)).height(), 22.0);
    const QString device = QString((lines - 1) * 42 + 10, QChar(0x542C));
    const FootLineLayout layout(pixelFont(20), 0, width, 3, rowHeight);
    QVector<FootLineLayout::Placed> placed;
    const int taken = layout.place({{QStringLiteral("A"), 0, 0}, {device, 1, 0}}, 0, &placed);
    QCOMPARE(placed.at(1).cut, cut);
    if (cut) {
        QCOMPARE(taken, 1);
        QVERIFY(placed.at(1).rect.right() <= 2 * width / 3);
        QVERIFY(placed.at(1).lines.last().endsWith(QChar(0x2026)));
        return;
    }
    QCOMPARE(taken, 1 + rows);
    QCOMPARE(placed.at(1).font.pixelSize(), 14);
    QCOMPARE(placed.at(1).lines.size(), lines);
    QCOMPARE(placed.at(1).lines.join(QString()), device);
    QCOMPARE(placed.at(1).rect.top(), rowHeight);
    QCOMPARE(placed.at(1).rect.height(), rows * rowHeight);
    QVERIFY(placed.at(1).rect.right() <= width);
}

// Texts that fit their columns stand where the block always put them: at
// the line's left plus a quarter of its width per column.
void TestReportBlocks::footCellsThatFitKeepTheirColumns()
{
    station->setLanguage(QStringLiteral("en"));
    NOAEReportInfo block;
    block.setInfoFont(pinnedFont());
    block.setTestDoctor(3, QString());
    block.setDoctorSign(false, QString());
    block.setTestDateShow(true);
    block.setPrintDateShow(true);
    block.setTestNumberShow(true);
    block.setTestDeviceShow(true);
    block.setTestInfo(QStringLiteral("T1"), QStringLiteral("2023-12-01 09:30"),
                      QStringLiteral("C11912001"), QStringLiteral("dr"), QStringLiteral("李"));
    const QVector<QRectF> rects = block.commonTextRects();
    QCOMPARE(rects.size(), 4);
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(rects.at(k).left(), 20 + k * 1010 / 4.0);
        QCOMPARE(rects.at(k).top(), rects.at(0).top());
    }
}

// A line that would need two rows where the page leaves it one keeps every
// text in its column, on its row, none reaching the next column.
void TestReportBlocks::footLineWithoutRoomForRowsStaysInItsColumns()
{
    const QString a = QStringLiteral("Test Number:000000000261216123837");
    const QString b = QStringLiteral("Test Device:ZR77Q(12)[ABCDEFGHIJ]");
    const double width = advanceAt(14, a) + FootLineLayout::gap(pixelFont(14)) + advanceAt(14, b) - 1;
    const FootLineLayout layout(pixelFont(20), 0, width, 2, 44);
    QVector<FootLineLayout::Placed> placed;
    QCOMPARE(layout.place({{a, 0, 0}, {b, 1, 0}}, 0, &placed, 2), 2);
    QCOMPARE(layout.place({{a, 0, 0}, {b, 1, 0}}, 0, &placed, 1), 1);
    QCOMPARE(placed.at(0).rect.left(), 0.0);
    QCOMPARE(placed.at(1).rect.left(), width / 2);
    QVERIFY(placed.at(0).rect.right() < width / 2);
    QVERIFY(placed.at(1).rect.right() <= width);
    QCOMPARE(placed.at(0).rect.top(), 0.0);
    QCOMPARE(placed.at(1).rect.top(), 0.0);
}

void TestReportBlocks::scriptTextsAreDrawnInTheBlocks_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("Uyghur (Arabic script)") << QStringLiteral(
        "ئابدۇرېھىم ئابدۇكېرىم ئوغلى مۇھەممەتئىمىن تۇرسۇنباي ئۈرۈمچى شەھىرى");
    QTest::newRow("Hebrew") << QStringLiteral("יהונתן בן אברהם אלכסנדר רוזנבלום מירושלים");
    QTest::newRow("Hebrew within embedding marks")
        << QStringLiteral("\u202Bיהונתן בן אברהם אלכסנדר רוזנבלום מירושלים\u202C");
    QTest::newRow("Thai") << QStringLiteral("สมชาย ใจดี วงศ์สวัสดิ์ กรุงเทพมหานคร ประเทศไทย");
    QTest::newRow("Devanagari") << QStringLiteral("रामचन्द्र विश्वनाथ कुलकर्णी नई दिल्ली भारत");
    QTest::newRow("Tibetan") << QStringLiteral("བསྟན་འཛིན་རྒྱ་མཚོ་ལྷ་ས་གྲོང་ཁྱེར་གྱི་སྨན་ཁང་");
    QTest::newRow("Mongolian") << QStringLiteral("ᠪᠠᠲᠤ ᠮᠥᠩᠬᠡ ᠶᠢᠨ ᠴᠣᠭᠲᠤ ᠬᠥᠬᠡᠬᠣᠲᠠ ᠬᠣᠲᠠ");
}

// A name, a fixed foot text and a diagnosis in any script a report meets:
// the name is printed whole in its field, the foot text shows its start
// across its line, and the diagnosis keeps every letter on lines broken
// between its words, each as the text drawn wide draws it.
void TestReportBlocks::scriptTextsAreDrawnInTheBlocks()
{
    QFETCH(QString, text);
    const QFont font = pinnedFont();

    // The name in a quarter of the usual page line: whole, smaller or on
    // two lines, never cut.
    NReportSubject subject('A', 0);
    subject.setSubjectFont(font);
    subject.setMargins(QMargins(80, 10, 80, 10));
    subject.setRowCount(2);
    subject.setSubjectInfo(QStringLiteral("S1"), text, QStringLiteral("男"), QString(), QString());
    NReportSubject nameless('A', 0);
    nameless.setSubjectFont(font);
    nameless.setMargins(QMargins(80, 10, 80, 10));
    nameless.setRowCount(2);
    nameless.setSubjectInfo(QStringLiteral("S1"), QString(), QStringLiteral("男"), QString(),
                            QString());
    QCOMPARE(subject.textPath()->elementCount() - nameless.textPath()->elementCount(),
             outlinesOf(text, font));

    // The fixed text of the foot, three times the text: its start, across
    // its line up to the logo.
    NAudiometerReportInfo foot;
    foot.setInfoFont(font);
    foot.setLineSpace(1.5);
    foot.setTextContent(true, QString(), 0);
    const int without = foot.textPath()->elementCount();
    const QPainterPath before = *foot.textPath();
    const QString fixed = text + QLatin1Char(' ') + text + QLatin1Char(' ') + text;
    foot.setTextContent(true, fixed, 0);
    const int drawn = foot.textPath()->elementCount() - without;
    QVERIFY2(drawn > outlinesOf(text, font) / 2, qPrintable(QString::number(drawn)));
    QVERIFY(drawn < outlinesOf(fixed, font));
    const QRectF line(20, foot.separatorLine().y1(), 1010 - 170 - 20, 1000);
    const QRectF ink = foot.textPath()->subtracted(before).boundingRect();
    QVERIFY2(line.contains(ink), qPrintable(QStringLiteral("%1 %2").arg(ink.left()).arg(ink.right())));
    QVERIFY2(ink.width() > line.width() * 0.8, qPrintable(QString::number(ink.width())));

    // A diagnosis twice as wide as its line: two or three lines broken
    // between words, every letter drawn as on one wide line.
    NONIDReportInfo block;
    block.setInfoFont(font);
    block.setLineSpace(2);
    block.setTestResult(true, QStringLiteral("诊断结果"));
    const int blank = block.textPath()->elementCount();
    const int lowest = block.contentHeight();
    const QString diagnosis = text + QLatin1Char(' ') + text + QLatin1Char(' ') + text;
    block.setTestResultText(diagnosis);
    QCOMPARE(block.textPath()->elementCount() - blank,
             outlinesOf(QStringLiteral("诊断结果:"), font) + outlinesOf(diagnosis, font));
    const int lines = qRound((block.contentHeight() - lowest) / lineHeightOf(font, 2));
    QVERIFY2(lines >= 1 && lines <= 3, qPrintable(QString::number(lines)));
}

QTEST_MAIN(TestReportBlocks)
#include "tst_reportblocks.moc"
