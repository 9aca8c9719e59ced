/*
 * Slides through a list of pictures and keeps a row of dots in step with them. The timer and a
 * clicked dot both end in onbuttonClicked, which picks the new index, sets the ends of the
 * animations and starts their group. The animations then write the slide offset and the dot
 * widths, and paintEvent draws the outgoing and the incoming picture from that offset. Nothing is
 * reset after a slide: its last offset leaves the incoming picture at x 0.
 */
#include "nControls/ImageViewLabel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPushButton>
#include <QSequentialAnimationGroup>
#include <QTimer>
#include <QVariantAnimation>

namespace {
const int dotSize = 6;
const int wideDot = 24;
const int changeMs = 800;
const int dotMs = 400;
const int showMs = 2000;
} // namespace

ImageViewLabel::ImageViewLabel(QWidget *parent)
    : QLabel(parent), buttonGroup(new QButtonGroup(this)), dotBar(new QWidget(this)),
      slideAnimation(new QVariantAnimation(this)), dotExpandAnimation(new QVariantAnimation(this)),
      dotShrinkAnimation(new QVariantAnimation(this)),
      changeGroup(new QParallelAnimationGroup(this)), showTimer(new QTimer(this))
{
    connect(buttonGroup, &QButtonGroup::idClicked, this, &ImageViewLabel::onbuttonClicked);

    slideAnimation->setDuration(changeMs);
    slideAnimation->setEasingCurve(QEasingCurve::OutCirc);
    connect(slideAnimation, &QVariantAnimation::valueChanged, this,
            &ImageViewLabel::onImagevalueChanged);
    for (QVariantAnimation *dot : {dotExpandAnimation, dotShrinkAnimation}) {
        dot->setDuration(dotMs);
        dot->setEasingCurve(QEasingCurve::OutCubic);
    }
    connect(dotExpandAnimation, &QVariantAnimation::valueChanged, this,
            &ImageViewLabel::onBtnExpvalueChanged);
    connect(dotShrinkAnimation, &QVariantAnimation::valueChanged, this,
            &ImageViewLabel::onBtnShrikvalueChanged);

    // The animations are reparented into the groups, which the label owns.
    auto *dots = new QSequentialAnimationGroup(changeGroup);
    // The dots run one after the other, 400 ms each, so together they last as long as the 800 ms
    // slide.
    dots->addAnimation(dotExpandAnimation);
    dots->addAnimation(dotShrinkAnimation);
    changeGroup->addAnimation(slideAnimation);
    changeGroup->addAnimation(dots);

    dotBar->setObjectName(QStringLiteral("horizontalLayoutWidget"));
    auto *layout = new QHBoxLayout(dotBar);
    layout->setSpacing(12);
    layout->setContentsMargins(0, 0, 0, 0);

    showTimer->setInterval(showMs);
    connect(showTimer, &QTimer::timeout, this, &ImageViewLabel::onImageShowTimeOut);
    showTimer->start();
}

ImageViewLabel::~ImageViewLabel() = default;

void ImageViewLabel::setImageList(const QList<QPair<QString, QString>> &list)
{
    imageList = list;
    auto *layout = static_cast<QHBoxLayout *>(dotBar->layout());
    for (int i = 0; i < imageList.size(); ++i) {
        auto *dot = new QPushButton(dotBar);
        dot->setCursor(Qt::PointingHandCursor);
        dot->setFixedSize(dotSize, dotSize);
        dot->setStyleSheet(QStringLiteral("QPushButton{background: #178FBD;border-radius: 3px;}"));
        // The id is the place in the list, so idClicked hands onbuttonClicked a picture index.
        buttonGroup->addButton(dot, i);
        layout->addWidget(dot);
    }
    layout->addStretch();
    if (QAbstractButton *current = buttonGroup->button(currentIndex))
        current->setFixedWidth(wideDot);
    update();
}

void ImageViewLabel::onImagevalueChanged(const QVariant &variant)
{
    imageOffset = variant.toInt();
    update();
}

void ImageViewLabel::onBtnExpvalueChanged(const QVariant &variant)
{
    if (QAbstractButton *current = buttonGroup->button(currentIndex))
        current->setFixedWidth(variant.toInt());
}

void ImageViewLabel::onBtnShrikvalueChanged(const QVariant &variant)
{
    // The dot to narrow is found by its width, not by previousIndex, so a dot left wide by an
    // earlier change shrinks too.
    const QList<QAbstractButton *> dots = buttonGroup->buttons();
    for (QAbstractButton *dot : dots) {
        if (buttonGroup->id(dot) != currentIndex && dot->width() > dotSize)
            dot->setFixedWidth(variant.toInt());
    }
}

void ImageViewLabel::onbuttonClicked(int index)
{
    if (index == currentIndex || imageList.isEmpty())
        return;
    // The timer passes the current index plus one, which runs past the end after the last picture:
    // with 3 pictures, 3 becomes 0.
    if (index < 0)
        index = imageList.size() - 1;
    else if (index >= imageList.size())
        index = 0;
    previousIndex = currentIndex;
    currentIndex = index;

    // Going to a lower index slides to the right, and so does the wrap from the last picture to
    // the first.
    slideBack = currentIndex <= previousIndex;
    slideAnimation->setStartValue(0);
    slideAnimation->setEndValue(slideBack ? width() : -width());
    dotShrinkAnimation->setStartValue(wideDot);
    dotShrinkAnimation->setEndValue(dotSize);
    dotExpandAnimation->setStartValue(dotSize);
    dotExpandAnimation->setEndValue(wideDot);
    // Restarting the timer gives a picture chosen by a click its full 2 seconds.
    showTimer->start(showMs);
    if (changeGroup->state() != QAbstractAnimation::Running)
        changeGroup->start();
}

void ImageViewLabel::onImageShowTimeOut()
{
    onbuttonClicked(currentIndex + 1);
}

void ImageViewLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (imageList.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(QColor(210, 210, 210, 200));
    QFont font(QStringLiteral("Source Han Sans Bold"));
    font.setPixelSize(12);
    font.setWeight(QFont::Bold);
    painter.setFont(font);

    // The incoming picture lies one label width beside the outgoing one. At width 400 a forward
    // slide takes imageOffset from 0 to -400 and incomingX from 400 to 0; a back slide takes them
    // from 0 to 400 and from -400 to 0. Before the first change both indexes and the offset are 0,
    // so the first picture stands in place.
    const int incomingX = slideBack ? imageOffset - width() : imageOffset + width();
    drawPicture(painter, previousIndex, imageOffset);
    drawPicture(painter, currentIndex, incomingX);
    drawTitle(painter, previousIndex, imageOffset);
    drawTitle(painter, currentIndex, incomingX);
}

void ImageViewLabel::drawPicture(QPainter &painter, int index, int x)
{
    const QPixmap picture(imageList.value(index).first);
    if (picture.isNull())
        return;
    // Expanding fills the label and keeps the proportions: a 200 x 100 picture in a 400 x 400
    // label becomes 800 x 400, cut off at the label's edge.
    painter.drawPixmap(
        x, 0, picture.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
}

void ImageViewLabel::drawTitle(QPainter &painter, int index, int x)
{
    const QRect titleRect(x + 12, height() - 145, width(), 32);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, imageList.value(index).second);
}

void ImageViewLabel::resizeEvent(QResizeEvent *event)
{
    dotBar->setGeometry(12, height() - 18, width() - 24, dotSize);
    QLabel::resizeEvent(event);
}
