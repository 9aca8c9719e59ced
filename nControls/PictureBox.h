#pragma once

#include <QBrush>
#include <QFrame>
#include <QPixmap>

// A frame that paints one picture over a background brush in one of four
// placements.
class PictureBox : public QFrame {
    Q_OBJECT

public:
    enum Mode { FixedSize = 0, FixedSizeCentred = 1, ZoomToFit = 2, SizeToPicture = 3 };

    explicit PictureBox(QWidget *parent = nullptr);

    void setMode(int mode);
    int placementMode() const { return mode; }
    double drawingScale() const { return scale; }

public slots:
    // A null image returns false and changes nothing.
    bool setImage(const QImage &image, double scale);
    bool setImage(const QImage &image);
    void setBackground(const QBrush &brush);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fitToPicture();

    QPixmap pixmap;
    double scale = 1.0;
    int mode = FixedSize;
    QBrush background{Qt::white};
};
