#include "reportcfg/NReportHeadEdit.h"

#include "ui_NReportHeadEdit.h"

#include "common/AppGlobals.h"
#include "common/PictureCheckedDocument.h"
#include "common/PictureFile.h"
#include "common/ShownHtml.h"
#include "nControls/NDialog.h"
#include "nControls/NTimedDialog.h"
#include "nControls/TextRoom.h"
#include "reportcfg/ReportCfgSupport.h"
#include "reports/HeadCheck.h"
#include "reports/HeadTextPictures.h"
#include "reports/HeadWords.h"
#include "reports/NReport.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <QtMath>

#include <memory>

namespace {

constexpr int ReportWidth = NReport::PageWidth;
constexpr int ReportHeight = NReport::PageHeight;
constexpr int BoldAbove = 57;

// Which groups a head mode uses: logo, picture, text.
struct ModeGroups {
    bool logo, picture, text;
};
const ModeGroups kModeGroups[] = {{false, true, false}, {false, false, true},
                                  {false, true, true},  {true, false, true},
                                  {true, true, true},   {true, true, true}};

} // namespace

NReportHeadEdit::NReportHeadEdit(int reportIndex, QWidget *parent)
    : QFrame(parent), ui(new Ui::NReportHeadEdit)
{
    previewTimer = ReportCfgSupport::previewTimer(this, SLOT(rebuildPreview()));
    ui->setupUi(this);
    ui->btnSave->setDefault(true);
    // The form makes the font box non-editable, which leaves its typing field
    // to a deferred deletion; deleted later it would take the keyboard focus
    // of the box (this page's first field) with it.
    qDeleteAll(ui->fontComboBox->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly));
    const QList<QAbstractButton *> modes = {ui->btnMode1, ui->btnMode2, ui->btnMode3,
                                            ui->btnMode4, ui->btnMode5, ui->btnMode6};
    for (int i = 0; i < modes.size(); ++i)
        headModeGroup.addButton(modes.at(i), i + 1);
    logoFillModeGroup.addButton(ui->radioLogoStretch, 0);
    logoFillModeGroup.addButton(ui->radioLogoHeight, 1);
    logoFillModeGroup.addButton(ui->radioLogoWidth, 2);
    pictureFillModeGroup.addButton(ui->radioPictureStretch, 0);
    pictureFillModeGroup.addButton(ui->radioPictureHeight, 1);
    pictureFillModeGroup.addButton(ui->radioPictureWidth, 2);
    textAlignGroup.addButton(ui->btnLeftAlign, 0);
    textAlignGroup.addButton(ui->btnCenter, 1);
    textAlignGroup.addButton(ui->btnRightAlign, 2);

    if (AppGlobals::isEnglish()) {
        // 120 pixels, or what "Restore Defaults" needs inside the style
        // sheet's 12-pixel padding.
        fitButtonToText(ui->btnLogoReset, 120, 12);
        fitButtonToText(ui->btnPicReset, 120, 12);
    }
    ui->btnColor->hide();
    connect(&headModeGroup, &QButtonGroup::idClicked, this, &NReportHeadEdit::onHeadModeGroupCheck);
    connect(&logoFillModeGroup, &QButtonGroup::idClicked, this,
            &NReportHeadEdit::onLogoFillModeGroupCheck);
    connect(&pictureFillModeGroup, &QButtonGroup::idClicked, this,
            &NReportHeadEdit::onPictureFillModeGroupCheck);
    connect(&textAlignGroup, &QButtonGroup::idClicked, this, &NReportHeadEdit::onTextAlignGroupCheck);

    head = new NReportHead(AppGlobals::deviceCategory, reportIndex, nullptr);
    // The miniature shows the head as a report page cuts it.
    head->setHeightLimit(NReport::headRoom(AppGlobals::deviceCategory, reportIndex));
    ui->boxLogoEdit->setTitle(QObject::tr("商标"));
    ui->boxPictureEdit->setTitle(QObject::tr("图片"));
    ui->editLogoPath->setReadOnly(true);
    ui->editPicturePath->setReadOnly(true);
    ui->editWidthOffset->setRange(MinOffset, MaxLogoWidthOffset);
    ui->editHeightOffset->setRange(MinOffset, MaxPictureHeightOffset);

    headMode = head->headMode();
    applyHeadMode();
    // A pasted text can name pictures: they pass the picture limit before
    // the box lays them out.
    {
        // The new, empty document is no edit of the head's text.
        const QSignalBlocker blocker(ui->textEdit);
        auto *document = new PictureCheckedDocument(ui->textEdit);
        document->setRoom(NReportHead::textRoom());
        ui->textEdit->setDocument(document);
    }
    {
        // The head read and judged the text already: loading it into the
        // box is no edit, and nothing of it is cut again.
        const QSignalBlocker blocker(ui->textEdit);
        m_loadedText = head->text();
        ui->textEdit->setHtml(m_loadedText);
        m_shownHtml = boxHtml();
        m_shownFont = ui->textEdit->document()->defaultFont();
    }
    // A pasted or dropped text is checked before the box lays it out: one
    // Qt cannot build within the check's limits goes in as its words.
    ui->textEdit->setHtmlBound([this](const QString &html) { return keptOfPaste(html, false); });
    ui->textEdit->setTextBound([this](const QString &text) { return keptOfPaste(text, true); });
    connect(ui->textEdit, &BoundedTextEdit::insertedTextCut, this, &NReportHeadEdit::noticeTextCut);
    // A stored offset outside the range arrives clamped, through the
    // change handler, and is saved so.
    ui->editWidthOffset->setValue(head->logoWidthOffset());
    ui->editHeightOffset->setValue(head->pictureHeightOffset());
    if (head->logoWidthOffset() != ui->editWidthOffset->value())
        head->setLogoWidthOffset(ui->editWidthOffset->value());
    if (head->pictureHeightOffset() != ui->editHeightOffset->value())
        head->setPictureHeightOffset(ui->editHeightOffset->value());
    if (QAbstractButton *b = logoFillModeGroup.button(head->logoFillMode()))
        b->setChecked(true);
    if (QAbstractButton *b = pictureFillModeGroup.button(head->pictureFillMode()))
        b->setChecked(true);
    ui->textEdit->installEventFilter(this);
    // The tool row starts with the format of the text's end, where typing
    // would go on.
    ui->textEdit->moveCursor(QTextCursor::End);
    // The miniature shows the head as loaded.
    refreshPreview();
}

NReportHeadEdit::~NReportHeadEdit()
{
    delete head;
    delete ui;
}

void NReportHeadEdit::applyHeadMode()
{
    if (QAbstractButton *b = headModeGroup.button(headMode))
        b->setChecked(true);
    if (headMode < 1 || headMode > 6)
        return;
    const ModeGroups &groups = kModeGroups[headMode - 1];
    ui->boxLogoEdit->setEnabled(groups.logo);
    ui->boxPictureEdit->setEnabled(groups.picture);
    ui->boxTextEdit->setEnabled(groups.text);
}

void NReportHeadEdit::onHeadModeGroupCheck(int id)
{
    if (id == headMode)
        return;
    headMode = id;
    head->setHeadMode(id);
    applyHeadMode();
    refreshPreview();
}

void NReportHeadEdit::onLogoFillModeGroupCheck(int id)
{
    head->setLogoFillMode(id);
    refreshPreview();
}

void NReportHeadEdit::onPictureFillModeGroupCheck(int id)
{
    head->setPictureFillMode(id);
    refreshPreview();
}

void NReportHeadEdit::onTextAlignGroupCheck(int id)
{
    static const Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    if (QAbstractButton *b = textAlignGroup.button(id))
        b->setChecked(true);
    if (id >= 0 && id <= 2)
        ui->textEdit->setAlignment(kAlign[id]);
    head->setText(boxHtml());
    refreshPreview();
    ui->textEdit->setFocus();
}

// The image is kept in memory; the head writes its own copy on Save. A file
// that is refused leaves the head as it was, and the operator is told which
// file and why (and the log too).
QImage NReportHeadEdit::chooseImage(QString &path)
{
    path = QFileDialog::getOpenFileName(this, tr("Select an image"), QStringLiteral("."),
                                        tr("Image Files (*.bmp *.jpg *jpeg *.png)"));
    if (path.isEmpty())
        return QImage();
    PictureFile::Read result = PictureFile::Read::Ok;
    const QImage image = readImageFile(path, &result);
    if (result != PictureFile::Read::Ok) {
        PictureFile::logRefusal(result, path, "chosen head");
        NTimedDialog(PictureFile::refusalOf(result, path), 2, nullptr);
        path.clear();
    }
    return image;
}

QImage NReportHeadEdit::readImageFile(const QString &path, PictureFile::Read *result)
{
    QImage image;
    const PictureFile::Read read = PictureFile::read(path, image);
    if (result)
        *result = read;
    return image;
}

void NReportHeadEdit::on_btnLogoBrowse_clicked()
{
    QString path;
    const QImage image = chooseImage(path);
    if (path.isEmpty())
        return;
    ui->editLogoPath->setText(path);
    // Return saves the head instead of opening the chooser again.
    NDialog::giveKeysAfterChooser(ui->btnLogoBrowse, ui->editLogoPath);
    head->setLogoImage(image);
    refreshPreview();
}

void NReportHeadEdit::on_btnPictureBrowse_clicked()
{
    QString path;
    const QImage image = chooseImage(path);
    if (path.isEmpty())
        return;
    ui->editPicturePath->setText(path);
    NDialog::giveKeysAfterChooser(ui->btnPictureBrowse, ui->editPicturePath);
    head->setPictureImage(image);
    refreshPreview();
}

void NReportHeadEdit::on_fontComboBox_activated(const QString &family)
{
    QTextCharFormat format;
    format.setFontFamily(family);
    applyCharFormat(format);
}

void NReportHeadEdit::on_comboBoxFontSize_activated(const QString &text)
{
    const double size = text.toDouble();
    if (size <= 0)
        return;
    QTextCharFormat format;
    format.setFontPointSize(size);
    applyCharFormat(format);
}

void NReportHeadEdit::on_btnBold_clicked(bool checked)
{
    QTextCharFormat format;
    format.setFontWeight(checked ? QFont::Bold : QFont::Normal);
    applyCharFormat(format);
}

void NReportHeadEdit::on_btnItalic_clicked(bool checked)
{
    QTextCharFormat format;
    format.setFontItalic(checked);
    applyCharFormat(format);
}

void NReportHeadEdit::on_btnUnderline_clicked(bool checked)
{
    QTextCharFormat format;
    format.setUnderlineStyle(checked ? QTextCharFormat::SingleUnderline
                                     : QTextCharFormat::NoUnderline);
    applyCharFormat(format);
}

void NReportHeadEdit::applyCharFormat(const QTextCharFormat &format)
{
    QTextCursor cursor = ui->textEdit->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    ui->textEdit->mergeCurrentCharFormat(format);
    head->setText(boxHtml());
    refreshPreview();
    ui->textEdit->setFocus();
}

// One wording for every cut of the head text: a paste the box cuts, and a
// saved text whose last lines the report leaves off.
QString NReportHeadEdit::textCutNotice(int keptChars, bool formattingDropped)
{
    const QString notice = formattingDropped
                               ? tr("表头文字过长，只保留了前%1个字，其格式和图片已去掉")
                               : tr("表头文字过长，只保留了前%1个字");
    return notice.arg(keptChars);
}

// What a Save tells of a text whose last lines the report leaves off: what
// a report beside a one-line diagnosis keeps, and that a longer diagnosis
// can keep less. The OAE report has no diagnosis beside its head.
QString NReportHeadEdit::savedTextCutNotice(int keptChars)
{
    if (AppGlobals::deviceCategory != 'A')
        return textCutNotice(keptChars, false);
    return tr("表头文字过长，只保留了前%1个字；诊断超过一行时，保留的字可能更少").arg(keptChars);
}

void NReportHeadEdit::showTextCut()
{
    const QString notice = textCutNotice(NReportHead::KeptTextChars, m_formattingDropped);
    m_formattingDropped = false;
    NTimedDialog(notice, 2, nullptr);
}

// A paste is checked once, with the box it goes into: the box's text with
// the paste where the cursor or the selection is, as the box and then the
// head read it. One its check keeps as words goes in as its words (a rich
// one losing its formatting, and the notice says so).
QString NReportHeadEdit::keptOfPaste(const QString &paste, bool plain)
{
    const QTextCursor cursor = ui->textEdit->textCursor();
    // The box lays the paste out at its own width, whatever the dialog's.
    QVector<int> widths = NReportHead::textWidths();
    const int boxWidth = qRound(ui->textEdit->document()->textWidth());
    if (boxWidth > 0 && !widths.contains(boxWidth))
        widths << boxWidth;
    const QTextDocument &box = *ui->textEdit->document();
    const bool rich = paste.size() <= NReportHead::MaxTextHtmlSize
                      && HeadCheck::verdictOfPaste(boxHtml(),
                                                   ShownHtml::placeOf(box, cursor.selectionStart()),
                                                   ShownHtml::placeOf(box, cursor.selectionEnd()),
                                                   paste, plain, NReportHead::textFont(), widths)
                             == HeadCheck::Verdict::Rich;
    if (rich)
        return paste;
    if (plain)
        return HeadWords::ofPlainText(paste);
    m_formattingDropped = true;
    return HeadWords::ofRichText(paste);
}

// A paste cut by the box and cut again with the text before it is one cut
// for the operator: one notice.
void NReportHeadEdit::noticeTextCut()
{
    if (m_textCutNoticed)
        return;
    m_textCutNoticed = true;
    QTimer::singleShot(0, this, [this] {
        m_textCutNoticed = false;
        showTextCut();
    });
}

QString NReportHeadEdit::picturesLeftOutNotice(const QVector<PictureCheckedDocument::LeftOut> &leftOut)
{
    // A paste can name hundreds: the first few are named, the rest counted.
    constexpr int Named = 5;
    QStringList lines;
    for (int i = 0; i < leftOut.size() && i < Named; ++i) {
        const PictureCheckedDocument::LeftOut &picture = leftOut.at(i);
        QString why;
        if (picture.together)
            why = tr("表头文字中的图片合计过大（合计超过4096×4096像素），已略去。");
        else if (picture.reason == PictureFile::Read::TooLarge)
            why = tr("表头文字中的图片过大（超过4096×4096像素），已略去。");
        else if (picture.reason == PictureFile::Read::TooCostly)
            why = tr("表头文字中的图片解码代价过高（扫描、文字块或色深过多），已略去。");
        else if (picture.reason == PictureFile::Read::NotAFile)
            why = tr("表头文字中的图片不是普通文件（文件夹、设备或管道），已略去。");
        else
            why = tr("表头文字中的图片不是本系统可以读取的图片（BMP、JPEG、PNG），已略去。");
        // A data: URL is named by its start, not by its bytes.
        const QUrl url(picture.name);
        QString name = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : picture.name;
        if (name.startsWith(QLatin1String("data:"), Qt::CaseInsensitive) && name.size() > 40)
            name = name.left(40) + QStringLiteral("…");
        lines << why << name.left(260);
    }
    if (leftOut.size() > Named)
        lines << tr("另有%1张图片已略去。").arg(leftOut.size() - Named);
    return lines.join(QLatin1Char('\n'));
}

void NReportHeadEdit::showPicturesLeftOut(const QVector<PictureCheckedDocument::LeftOut> &leftOut)
{
    NTimedDialog(picturesLeftOutNotice(leftOut), 2, nullptr);
}

void NReportHeadEdit::on_textEdit_textChanged()
{
    QVector<PictureCheckedDocument::LeftOut> leftOut;
    {
        const QSignalBlocker blocker(ui->textEdit);
        leftOut = static_cast<PictureCheckedDocument *>(ui->textEdit->document())
                      ->leaveOutRefusedPictures();
    }
    if (!leftOut.isEmpty())
        QTimer::singleShot(0, this, [this, leftOut] { showPicturesLeftOut(leftOut); });
    // Typing is the operator's own, a character at a time; a paste was
    // checked with the box it went into.
    head->setText(boxHtml());
    fitTextBox();
    refreshPreview();
}

void NReportHeadEdit::on_textEdit_cursorPositionChanged()
{
    if (keyHeld)
        return;
    const QTextCharFormat format = ui->textEdit->currentCharFormat();
    ui->fontComboBox->setCurrentFont(QFont(format.fontFamily()));
    ui->comboBoxFontSize->setCurrentText(QString::number(format.fontPointSize(), 'g', 6));
    ui->btnBold->setChecked(format.fontWeight() > BoldAbove);
    ui->btnItalic->setChecked(format.fontItalic());
    ui->btnUnderline->setChecked(format.fontUnderline());
    const Qt::Alignment align = ui->textEdit->alignment();
    if (align & Qt::AlignRight)
        ui->btnRightAlign->setChecked(true);
    else if (align & Qt::AlignHCenter)
        ui->btnCenter->setChecked(true);
    else if (align & Qt::AlignLeft)
        ui->btnLeftAlign->setChecked(true);
}

void NReportHeadEdit::on_btnSave_clicked()
{
    // A text the operator left as it was shown is saved as it was stored,
    // and measured as it was laid out when loaded.
    const bool untouched = boxAsLoaded();
    if (untouched) {
        if (head->text() != m_loadedText)
            head->setText(m_loadedText);
        head->keepStoredText();
    }
    const QString textBefore = head->text();
    // The pictures a changed text names outside the station are copied
    // beside the settings first, and the text saved names the copies.
    HeadTextPictures::Copied copied;
    if (!untouched)
        copied = HeadTextPictures::copyOutside(head->textEdit()->document());
    QString problem = copied.problem;
    if (copied.renamed)
        head->setText(ShownHtml::of(*head->textEdit()->document()));
    const bool saved = copied.ok && head->save(&problem);
    if (!saved) {
        for (const QString &copy : qAsConst(copied.written))
            QFile::remove(copy);
        if (copied.renamed || !copied.ok)
            head->setText(textBefore);
    }
    // The text is stored whole; a report draws the lines its head has room
    // for, as the miniature shows, and the operator is told what it keeps.
    QStringList told{tr("保存成功")};
    if (saved && head->textCut())
        told << savedTextCutNotice(head->keptTextChars());
    if (saved && !copied.unreadable.isEmpty())
        told << unreadablePicturesNotice(copied.unreadable);
    if (told.size() == 1) {
        if (ReportCfgSupport::showSaveResult(saved, told.first(), problem))
            ReportCfgSupport::endParentDialog(this, true);
        return;
    }
    NTimedDialog(told.join(QLatin1Char('\n')), 3, nullptr);
    ReportCfgSupport::endParentDialog(this, true);
}

QString NReportHeadEdit::unreadablePicturesNotice(const QStringList &names)
{
    constexpr int Named = 5;
    QStringList lines{tr("表头文字中的以下图片无法读取，未能复制到配置文件夹，以后可能无法显示：")};
    for (int i = 0; i < names.size() && i < Named; ++i)
        lines << names.at(i).left(260);
    if (names.size() > Named)
        lines << tr("另有%1张图片无法读取。").arg(names.size() - Named);
    return lines.join(QLatin1Char('\n'));
}

void NReportHeadEdit::on_btnCancel_clicked()
{
    ReportCfgSupport::endParentDialog(this, false);
}

void NReportHeadEdit::on_editWidthOffset_valueChanged(int value)
{
    if (!head)
        return;
    head->setLogoWidthOffset(value);
    refreshPreview();
}

void NReportHeadEdit::on_editHeightOffset_valueChanged(int value)
{
    if (!head)
        return;
    head->setPictureHeightOffset(value);
    refreshPreview();
}

void NReportHeadEdit::on_btnLogoReset_clicked()
{
    head->setLogoImage(QImage());
    refreshPreview();
}

void NReportHeadEdit::on_btnPicReset_clicked()
{
    head->setPictureImage(QImage());
    refreshPreview();
}

bool NReportHeadEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->textEdit) {
        if (event->type() == QEvent::KeyPress)
            keyHeld = true;
        else if (event->type() == QEvent::KeyRelease)
            keyHeld = false;
    }
    return QFrame::eventFilter(watched, event);
}

void NReportHeadEdit::refreshPreview()
{
    previewTimer->start();
}

// A head never takes more than the page, whatever its text holds: the grab
// stops at the page height.
void NReportHeadEdit::rebuildPreview()
{
    m_previewImage = ReportCfgSupport::grabScaled(head, ReportWidth,
                                                  qMin(head->headHeight(), ReportHeight),
                                                  ui->frameHead->size());
    update();
}

void NReportHeadEdit::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    ReportCfgSupport::paintCentred(painter, ui->frameHead->geometry(), m_previewImage);
    painter.end();
    QFrame::paintEvent(event);
}

void NReportHeadEdit::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    fitTextBox();
    refreshPreview();
}

// The box shows the whole head text, two lines of a large font included, up
// to a third of the editor's height; beyond that it scrolls.
void NReportHeadEdit::fitTextBox()
{
    QTextEdit *box = ui->textEdit;
    box->document()->setTextWidth(box->viewport()->width());
    const int needed = qCeil(box->document()->size().height()) + 2 * box->frameWidth() + 4;
    const int least = 80;
    box->setFixedHeight(qBound(least, needed, qMax(least, height() / 3)));
}

// What the box shows, as the head takes it and Save stores it: Qt's own
// HTML of the box leaves out text that shares a block with a rule.
QString NReportHeadEdit::boxHtml() const
{
    return ShownHtml::of(*ui->textEdit->document());
}

// Whether the box holds the text it was loaded with. Qt writes a text's HTML
// against the box's font, which the style sheet gives the box when it is
// polished, after the text was loaded: the text is written against the font
// it was loaded with.
bool NReportHeadEdit::boxAsLoaded() const
{
    const QTextDocument &box = *ui->textEdit->document();
    if (box.defaultFont() == m_shownFont)
        return boxHtml() == m_shownHtml;
    const std::unique_ptr<QTextDocument> copy(box.clone());
    copy->setDefaultFont(m_shownFont);
    return ShownHtml::of(*copy) == m_shownHtml;
}
