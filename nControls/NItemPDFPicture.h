#pragma once

#include <QFrame>

// A list item the size of one page picture (an A4 page in points).
class NItemPDFPicture : public QFrame {
    Q_OBJECT

public:
    explicit NItemPDFPicture(QWidget *parent = nullptr);
    ~NItemPDFPicture() override;

signals:
    void signal_itemResize();

protected:
    void resizeEvent(QResizeEvent *event) override;
};
