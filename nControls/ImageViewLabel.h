#pragma once

#include <QLabel>
#include <QList>
#include <QPair>
#include <QVariant>

class QButtonGroup;
class QParallelAnimationGroup;
class QTimer;
class QVariantAnimation;

// A picture carousel: one picture of a list with its title, sliding to the
// next every 2 seconds, with a row of dots of which the current one is wide.
class ImageViewLabel : public QLabel {
    Q_OBJECT

public:
    explicit ImageViewLabel(QWidget *parent = nullptr);
    ~ImageViewLabel() override;

    // Pairs of (file or resource path, title), in display order.
    void setImageList(const QList<QPair<QString, QString>> &list);

    int current() const { return currentIndex; }

private slots:
    void onImagevalueChanged(const QVariant &variant);
    void onBtnExpvalueChanged(const QVariant &variant);
    void onBtnShrikvalueChanged(const QVariant &variant);
    void onbuttonClicked(int index);
    void onImageShowTimeOut();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void drawPicture(QPainter &painter, int index, int x);
    void drawTitle(QPainter &painter, int index, int x);

    QList<QPair<QString, QString>> imageList;
    int currentIndex = 0;
    int previousIndex = 0;
    int imageOffset = 0;
    bool slideBack = true;
    QButtonGroup *buttonGroup;
    QWidget *dotBar;
    QVariantAnimation *slideAnimation;
    QVariantAnimation *dotExpandAnimation;
    QVariantAnimation *dotShrinkAnimation;
    QParallelAnimationGroup *changeGroup;
    QTimer *showTimer;
};
