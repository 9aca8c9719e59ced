#pragma once

#include <QDialog>
#include <QImage>
#include <QRect>

// Shows one image (a report page, a chart) centred over the whole main window
// on a dark layer; any key press or mouse button release closes it. Call
// setImage before exec().
class NPreviewDialog : public QDialog {
    Q_OBJECT

public:
    NPreviewDialog(int margin, bool keepSize, QWidget *parent = nullptr);

    void setImage(const QImage &image);
    // Where the image is painted, in the dialog's coordinates.
    QRect imageArea() const { return imageRect; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage displayImage;
    QImage sourceImage;
    QRect imageRect;
    int margin;
    bool keepSize;
};
