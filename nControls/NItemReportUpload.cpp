/*
 * Holds one report's upload settings in cfg and mirrors them in the labels. An edit is saved first
 * and reaches cfg and the labels only if that succeeds; a reload runs the other way, from the
 * stored settings to cfg to the labels. The buttons change nothing themselves: they emit the row,
 * and new values come in through setUploadCfg() or setFileName().
 */
#include "nControls/NItemReportUpload.h"

#include "ui_NItemReportUpload.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"

#include <QFontMetrics>

NItemReportUpload::NItemReportUpload(char category, int reportIndex, QWidget *parent)
    : QFrame(parent), ui(new Ui::NItemReportUpload), deviceCategory(category), index(reportIndex)
{
    // Queued connections need the pointer type registered at run time; registering it again for
    // each further row does no harm.
    qRegisterMetaType<NItemReportUpload *>();
    ui->setupUi(this);
    // The 49 pixel summary and the 1 pixel line at y = 49 add up to the row's least height of 50.
    ui->frameSummary->setFixedHeight(49);
    setMinimumHeight(50);
    resize(width(), std::max(height(), 50));
    ui->labelLine->setGeometry(0, 49, width(), 1);

    // Category 'C' ignores the index; a pair not listed, such as 'A' with index 2, leaves the
    // title empty.
    QString title;
    if (category == 'A' && reportIndex == 0)
        title = tr("纯音听力报告");
    else if (category == 'A' && reportIndex == 1)
        title = tr("噪声聋报告");
    else if (category == 'C')
        title = tr("OAE耳声发射报告");
    ui->labelReportName->setText(title);
    reloadUploadCfg();
}

NItemReportUpload::~NItemReportUpload()
{
    delete ui;
}

QString NItemReportUpload::reportName() const
{
    return ui->labelReportName->text();
}

void NItemReportUpload::loadSettings()
{
    cfg = loadReportUploadCfg(deviceCategory, index);
}

bool NItemReportUpload::setUploadCfg(const ReportUploadCfg &newCfg, QString *problem)
{
    // Worked on as a copy, so a failed save leaves cfg untouched.
    ReportUploadCfg next = newCfg;
    next.FileName = cfg.FileName; // the pattern changes only through setFileName
    if (!saveReportUploadCfg(deviceCategory, index, next, problem))
        return false;
    cfg = next;
    updateChannelText();
    return true;
}

bool NItemReportUpload::setFileName(const QString &pattern, QString *problem)
{
    if (!saveReportUploadFileName(deviceCategory, index, pattern, problem))
        return false;
    cfg.FileName = pattern;
    updateFileNameText();
    return true;
}

void NItemReportUpload::reloadUploadCfg()
{
    loadSettings();
    updateChannelText();
    updateFileNameText();
}

// Replaces the whole of cfg but redraws only the file-name label; reloadUploadCfg() redraws the
// channels as well.
void NItemReportUpload::reloadFileName()
{
    loadSettings();
    updateFileNameText();
}

// The channel words are fixed texts: they name protocols and places the
// receiving systems' staff know by these words.
void NItemReportUpload::updateChannelText()
{
    const QString text =
        uploadChannelText(cfg, QStringLiteral("本地路径"), QStringLiteral("数据库"));
    ui->labelUploadType->setText(text);
    // An empty channel text means no upload, and the icon follows it.
    setStyleProperty(ui->labelIsUpload, "Icon",
                     text.isEmpty() ? QStringLiteral("no") : QStringLiteral("yes"));
}

void NItemReportUpload::updateFileNameText()
{
    ui->labelFileName->setText(uploadFileNameText(cfg, reportFileFieldLabels()));
}

// Measures the text alone, in the label's own font, while setFileNameWidth() fixes the width of
// the whole label.
int NItemReportUpload::fileNameTextWidth() const
{
    return ui->labelFileName->fontMetrics().horizontalAdvance(ui->labelFileName->text());
}

void NItemReportUpload::setFileNameWidth(int width)
{
    ui->labelFileName->setFixedWidth(width);
}

void NItemReportUpload::on_btnUploadCfg_clicked()
{
    emit signal_editUploadCfg(this);
}

void NItemReportUpload::on_btnReportNameCfg_clicked()
{
    emit signal_editReportNameCfg(this);
}

bool NItemReportUpload::event(QEvent *event)
{
    const bool handled = QFrame::event(event);
    // Measured once the style sheet has given the buttons their font and the
    // room beside their texts: a longer (English) text widens its button.
    if (event->type() == QEvent::Polish) {
        const bool english = AppGlobals::isEnglish();
        const struct {
            QPushButton *button;
            int width;
        } buttons[] = {{ui->btnUploadCfg, english ? 100 : 80},
                       {ui->btnReportNameCfg, english ? 120 : 80}};
        for (const auto &b : buttons) {
            // Qt polishes children after their parent's Polish event, so the buttons are brought
            // up to date before being measured.
            b.button->ensurePolished();
            // In English a hint of 132 widens the name button from 120 to 132, while a hint of 95
            // leaves it at 120.
            b.button->setFixedWidth(qMax(b.width, b.button->sizeHint().width()));
        }
    }
    return handled;
}

void NItemReportUpload::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The frame and the line are stretched by hand to the new width; their heights stay as the
    // constructor set them.
    ui->frameSummary->resize(width(), ui->frameSummary->height());
    ui->labelLine->setGeometry(0, 49, width(), 1);
}

void NItemReportUpload::enterEvent(QEvent *) {}

void NItemReportUpload::leaveEvent(QEvent *) {}
