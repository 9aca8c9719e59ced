/*
 * Covers the main window, or the primary screen without one, and paints an image there.
 * resizeEvent derives the rectangle and scaled copy that paintEvent draws, so setImage must come
 * before it.
 */
#include "nControls/NPreviewDialog.h"

#include "common/GlobalHelpers.h"
#include "nControls/DialogGeometry.h"
#include "nControls/MainWindowWidget.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

NPreviewDialog::NPreviewDialog(int margin, bool keepSize, QWidget *parent)
    : QDialog(parent), margin(margin), keepSize(keepSize)
{
    setWindowFlags(Qt::FramelessWindowHint);
    setStyleProperty(this, "BG", "blackTranslucent");
    // The preview always covers the whole main window, whoever asked for it.
    if (QWidget *window = mainWindowWidget()) {
        // Without a window type in the flags, the dialog becomes a plain child of the main window,
        // so 0, 0 is that window's own corner.
        setParent(window, Qt::FramelessWindowHint);
        move(0, 0);
        resize(window->size());
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        setParent(nullptr, Qt::FramelessWindowHint);
        setGeometry(screen->availableGeometry());
    }
    setFocus();
}

void NPreviewDialog::setImage(const QImage &image)
{
    sourceImage = image;
}

void NPreviewDialog::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    accept();
}

void NPreviewDialog::keyPressEvent(QKeyEvent *event)
{
    QDialog::keyPressEvent(event);
    accept();
}

void NPreviewDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    imageRect = previewImageRect(size(), sourceImage.size(), margin, keepSize);
    // An image already at its target size is shared, not resampled, which keeps its pixels exact.
    displayImage =
        imageRect.size() == sourceImage.size()
            ? sourceImage
            : sourceImage.scaled(imageRect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    update();
}

void NPreviewDialog::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.drawImage(imageRect, displayImage);
        painter.setPen(QColor(QStringLiteral("#EEF1F6")));
        // The one-pixel outline reaches one pixel past the rectangle: for x 10 and width 100 its
        // sides lie at 10 and 110.
        painter.drawRect(imageRect);
    }
    QDialog::paintEvent(event);
}
