/*
 * Starts the item at 595 x 841 pixels and leaves resizing to QWidget's handling.
 */
#include "nControls/NItemPDFPicture.h"

NItemPDFPicture::NItemPDFPicture(QWidget *parent) : QFrame(parent)
{
    // 595.3 x 841.9 points, truncated.
    resize(595, 841);
}

NItemPDFPicture::~NItemPDFPicture() = default;

void NItemPDFPicture::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}
