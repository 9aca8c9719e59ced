#include "nControls/NTimedDialog.h"
#include "ui_NTimedDialog.h"

#include "nControls/DialogCover.h"

#include <QMovie>
#include <QTimer>

NTimedDialog::NTimedDialog(const QString &text, int seconds, QWidget *parent)
    : QDialog(parent), ui(new Ui::NTimedDialog)
{
    ui->setupUi(this);
    ui->labelWaiting->hide();
    setWindowFlags(Qt::FramelessWindowHint);
    const bool covering = coverParentOrMainWindow(this, parent);
    ui->label->setText(text);

    if (seconds != 0) {
        if (!covering)
            showOnlyPanel(this, ui->frame, ui->gridLayout);
        execFor(seconds);
        return;
    }
    ui->labelWaiting->show();
    movie = startWaitingAnimation(ui->labelWaiting);
    if (!covering)
        showOnlyPanel(this, ui->frame, ui->gridLayout);
}

NTimedDialog::~NTimedDialog()
{
    if (movie)
        movie->deleteLater();
    delete ui;
}

void NTimedDialog::setText(const QString &text)
{
    ui->label->setText(text);
}

void NTimedDialog::execFor(int seconds)
{
    if (seconds == 0)
        return;
    QTimer::singleShot(seconds * 1000, this, &QDialog::accept);
    exec();
}
