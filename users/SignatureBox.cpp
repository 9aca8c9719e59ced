/*
 * Holds a signature picture and shows it scaled in a frame, with one pair of buttons for an empty
 * box and another for a filled one. A picture comes from a file, the designer or setPicture; held
 * is updated first and showPreview redraws from it afterwards. Cancelling the chooser or the
 * designer, or choosing a refused file, leaves the picture and the buttons as they were. Resizing
 * the frame also leads to showPreview, through an event filter.
 */
#include "users/SignatureBox.h"

#include "nControls/NDialog.h"
#include "nControls/WarningBox.h"
#include "users/NESignDesign.h"
#include "users/SignatureFile.h"

#include <QFileDialog>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// The form gives the two buttons room for their Chinese texts; a longer
// translation widens them (the style sheet pads 12 pixels and a 1 pixel
// border on each side).
void fitToText(QPushButton *button)
{
    // The style sheet has to be applied before the font is measured. A text 70 pixels wide needs
    // 70 + 2 * 13 = 96 pixels; a button whose width and minimum width both reach that is left
    // alone.
    button->ensurePolished();
    const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 2 * (12 + 1);
    if (button->width() < needed || button->minimumWidth() < needed)
        button->setFixedWidth(qMax(needed, button->minimumWidth()));
}

} // namespace

SignatureBox::SignatureBox(QWidget *page, QFrame *frame, QPushButton *fromPicture,
                           QPushButton *design, QPushButton *edit, QPushButton *remove)
    : QObject(page), page(page), frame(frame), btnFromPic(fromPicture), btnDesign(design),
      btnEdit(edit), btnDel(remove), previewLabel(new QLabel(frame))
{
    previewLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label covers the inside of the frame, so it lets mouse events through and lies below the
    // frame's other children.
    previewLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    previewLabel->lower();
    frame->installEventFilter(this);
    fitToText(btnFromPic);
    fitToText(btnDesign);
    setFilled(false);
}

bool SignatureBox::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only watches: the event is not consumed and still reaches the frame.
    if (watched == frame && event->type() == QEvent::Resize)
        showPreview();
    return QObject::eventFilter(watched, event);
}

void SignatureBox::showPreview()
{
    // Two pixels stay free on each side: a 204x104 frame gives a 200x100 area, in which a 400x100
    // picture is scaled to 200x50.
    const QRect area = frame->rect().adjusted(2, 2, -2, -2);
    previewLabel->setGeometry(area);
    if (held.isNull() || area.isEmpty()) {
        previewLabel->clear();
        return;
    }
    previewLabel->setPixmap(QPixmap::fromImage(
        held.scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void SignatureBox::setFilled(bool on)
{
    filled = on;
    btnFromPic->setVisible(!on);
    btnDesign->setVisible(!on);
    btnEdit->setVisible(on);
    btnDel->setVisible(on);
}

void SignatureBox::setPicture(const QImage &picture)
{
    held = picture;
    setFilled(true);
    showPreview();
}

void SignatureBox::choosePicture()
{
    const QString file = QFileDialog::getOpenFileName(
        page, tr("Select an image"), QStringLiteral("."),
        tr("Image Files (*.bmp *.jpg *jpeg *.png)"));
    // Evaluated after the warning a refused file brings, too.
    const auto keys = qScopeGuard([this] { NDialog::giveKeysAfterChooser(btnFromPic); });
    if (file.isEmpty())
        return;
    QImage picture;
    const SignatureFile::Read result = SignatureFile::readPicture(file, picture);
    if (result == SignatureFile::Read::Ok) {
        setPicture(picture);
        return;
    }
    // The operator is told which file and why; the log keeps it too.
    PictureFile::logRefusal(result, file, "chosen signature");
    warn(PictureFile::refusalOf(result, file));
}

bool SignatureBox::runDesigner(const QString &title, const QImage *picture)
{
    auto *designer = new NESignDesign(nullptr);
    if (picture)
        designer->editPicture(*picture);
    else
        designer->startDesign();
    NDialog dialog;
    dialog.setContent(designer, title, false, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // held is replaced only after the dialog was accepted, and the picture is rendered while the
    // dialog still exists. The filled state is left to the caller: designNew sets it, editHeld
    // already has it.
    held = designer->renderPicture();
    return true;
}

void SignatureBox::designNew()
{
    if (runDesigner(tr("设计签名"), nullptr)) {
        setFilled(true);
        showPreview();
    }
    NDialog::giveKeysAfterChooser(btnDesign);
}

void SignatureBox::editHeld()
{
    if (runDesigner(tr("编辑签名"), &held))
        showPreview();
    NDialog::giveKeysAfterChooser(btnEdit);
}

void SignatureBox::drop()
{
    held = QImage();
    setFilled(false);
    showPreview();
}

void SignatureBox::warn(const QString &text)
{
    showWarningBox(tr("提示"), text);
}
