#include "nControls/WholeTextLabel.h"

#include "common/GlobalHelpers.h"
#include "common/TextLayout.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>

namespace {

const char *const WholeTextProperty = "wholeText";
const char *const BaseFontProperty = "wholeTextFont";

void fitToWidth(QLabel *label)
{
    const QString text = label->property(WholeTextProperty).toString();
    const QFont base = label->property(BaseFontProperty).value<QFont>();
    // The side bar's rows have room for two lines at 70 % of its font.
    const qreal twoLines = 1.4 * QFontMetricsF(base).height();
    const WholeText whole = fitWholeText(text, base, label->contentsRect().width(), twoLines);
    // The style sheet sets every widget's font; a smaller one is set the same way.
    const QString style = whole.font == base
                              ? QString()
                              : QStringLiteral("font-size: %1px;").arg(whole.font.pixelSize());
    if (label->styleSheet() != style)
        label->setStyleSheet(style);
    label->setText(whole.lines.join(QLatin1Char('\n')));
    label->setToolTip(whole.cut ? plainToolTip(text) : QString());
}

// Refits a label when the layout gives it another width.
class WidthWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            fitToWidth(static_cast<QLabel *>(watched));
        return false;
    }
};

} // namespace

void showWholeText(QLabel *label, const QString &text)
{
    if (!label)
        return;
    if (!label->property(BaseFontProperty).isValid()) {
        label->ensurePolished();
        QFont base = label->font();
        // A style-sheet font comes in pixels; the smaller one is set in pixels.
        if (base.pixelSize() <= 0)
            base.setPixelSize(QFontInfo(base).pixelSize());
        label->setProperty(BaseFontProperty, base);
        label->setTextFormat(Qt::PlainText);
        // The column gives the width; the text never widens it.
        label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
        label->installEventFilter(new WidthWatcher(label));
    }
    label->setProperty(WholeTextProperty, shownStart(text));
    fitToWidth(label);
}
