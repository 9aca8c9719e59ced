/*
 * Shows a wait that ends by slot calls: the constructor builds the panel and starts the animation,
 * progress slots feed showProgress, and a finishing slot calls accept or reject, which makes
 * exec() return.
 */
#include "nControls/NLoadingDialog.h"
#include "ui_NLoadingDialog.h"

#include "nControls/DialogCover.h"

#include <QMovie>

NLoadingDialog::NLoadingDialog(const QString &text, bool showProgress, QWidget *parent)
    : QDialog(parent), ui(new Ui::NLoadingDialog)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    const bool covering = coverParentOrMainWindow(this, parent);
    ui->labelInfo->setText(text);
    if (showProgress)
        ui->frame->setMinimumWidth(500);
    else
        ui->frameProgress->hide();

    movie = startWaitingAnimation(ui->labelWaiting);
    if (!covering)
        showOnlyPanel(this, ui->frame, ui->gridLayout);
}

NLoadingDialog::~NLoadingDialog()
{
    movie->deleteLater();
    delete ui;
}

QStringList NLoadingDialog::copiedFileList() const
{
    return fileList;
}

void NLoadingDialog::onConnectTestFinish(bool isSucceed)
{
    if (isSucceed)
        accept();
    else
        reject();
}

void NLoadingDialog::onAddSubjectProcess(int seq, int total, const QString &str)
{
    // One arg() call with all three strings fills the marks in a single pass, so a %1 inside str
    // stays as typed.
    showProgress(seq, total,
                 tr("[ %1 / %2 ]%3").arg(QString::number(seq), QString::number(total), str));
    // Call 3 of 3 fills the bar and closes the dialog; a run that stops at 2 leaves it open.
    if (seq == total)
        accept();
}

void NLoadingDialog::onUpdateFileCopyProcess(int seq, int total, const QString &curFileName,
                                             const QString &dstFileName)
{
    Q_UNUSED(dstFileName)
    showProgress(seq, total,
                 tr("[ %1 / %2 ]开始复制文件：%3")
                     .arg(QString::number(seq), QString::number(total), curFileName));
}

void NLoadingDialog::onFileCopyFinish(const QStringList &fileList)
{
    this->fileList = fileList;
    accept();
}

void NLoadingDialog::showProgress(int seq, int total, const QString &line)
{
    // The range must hold total first: QProgressBar ignores a value outside it.
    if (ui->progressBar->maximum() != total)
        ui->progressBar->setRange(0, total);
    ui->progressBar->setValue(seq);
    ui->labelState->setText(line);
}
