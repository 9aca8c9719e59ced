/*
 * Keeps a picture, scale, placement mode and brush, which the setters store before asking for a
 * repaint; placement is worked out afresh at each paint. In SizeToPicture mode the widget also
 * takes the scaled picture's size, whichever of picture and mode is set first.
 */
#include "nControls/PictureBox.h"

#include "nControls/DialogGeometry.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

PictureBox::PictureBox(QWidget *parent) : QFrame(parent)
{
}

bool PictureBox::setImage(const QImage &image, double newScale)
{
    if (image.isNull())
        return false;
    pixmap = QPixmap::fromImage(image);
    // A scale of 0 becomes 0.01.
    scale = std::clamp(newScale, 0.01, 100.0);
    if (mode == SizeToPicture)
        fitToPicture();
    update();
    return true;
}

bool PictureBox::setImage(const QImage &image)
{
    return setImage(image, 1.0);
}

void PictureBox::setBackground(const QBrush &brush)
{
    background = brush;
    update();
}

void PictureBox::setMode(int newMode)
{
    mode = newMode;
    if (mode == SizeToPicture && !pixmap.isNull())
        fitToPicture();
    update();
}

void PictureBox::fitToPicture()
{
    // Rounded to whole pixels: 333 wide at scale 0.5 is 166.5, so 167.
    setFixedSize(int(std::lround(pixmap.width() * scale)),
                 int(std::lround(pixmap.height() * scale)));
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), background);
    QTransform transform;
    if (!pixmap.isNull() && pictureTransform(mode, size(), pixmap.size(), scale, &transform)) {
        painter.setTransform(transform);
        painter.drawPixmap(0, 0, pixmap);
    }
    painter.drawRect(QRect(QPoint(1, 1), QPoint(width() - 2, height() - 2)));
}
