#include "nControls/NTimedDialog.h"
#include "ui_NTimedDialog.h"

#include "common/GlobalHelpers.h"
#include "nControls/DialogCover.h"
#include "nControls/MessageText.h"

#include <QMovie>
#include <QScreen>
#include <QTimer>

namespace {
// Dark cover kept visible around the panel on each side.
const int coverMargin = 20;
}

NTimedDialog::NTimedDialog(const QString &text, int seconds, QWidget *parent)
    : QDialog(parent), ui(new Ui::NTimedDialog)
{
    ui->setupUi(this);
    ui->labelWaiting->hide();
    setWindowFlags(Qt::FramelessWindowHint);
    const bool covering = coverParentOrMainWindow(this, parent);
    if (seconds == 0) {
        ui->labelWaiting->show();
        movie = startWaitingAnimation(ui->labelWaiting);
    }
    setText(text);
    if (!covering)
        showOnlyPanel(this, ui->frame, ui->gridLayout);
    execFor(seconds);
}

NTimedDialog::~NTimedDialog()
{
    if (movie)
        movie->deleteLater();
    delete ui;
}

int NTimedDialog::secondsToRead(const QString &text)
{
    return qBound(2, 2 + text.size() / 15, 8);
}

void NTimedDialog::setText(const QString &text)
{
    // A reason can be longer than the page the notice covers: the text breaks
    // into lines that fit there (or on the screen, without a cover), and the
    // panel grows to hold them.
    ui->label->ensurePolished();
    const int margins = 2 * (ui->label->margin() + ui->label->frameWidth());
    const QMargins around = ui->gridLayout_2->contentsMargins() + ui->gridLayout->contentsMargins() +
                            QMargins(coverMargin, coverMargin, coverMargin, coverMargin);
    int besideText = around.left() + around.right() + margins;
    if (!ui->labelWaiting->isHidden())
        besideText += ui->labelWaiting->minimumWidth() + qMax(0, ui->gridLayout_2->horizontalSpacing());
    const QSize room = isWindow() ? screen()->availableGeometry().size() : size();
    const QSize textRoom(room.width() - besideText,
                         room.height() - around.top() - around.bottom() - margins);
    bool elided = false;
    ui->label->setTextFormat(Qt::PlainText);
    ui->label->setText(fitMessageText(text, ui->label->font(), textRoom, &elided));
    ui->label->setToolTip(elided ? plainToolTip(text) : QString());
}

void NTimedDialog::execFor(int seconds)
{
    if (seconds == 0)
        return;
    QTimer::singleShot(seconds * 1000, this, &QDialog::accept);
    exec();
}
