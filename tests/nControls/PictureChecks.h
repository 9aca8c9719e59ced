#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStringList>
#include <QTest>
#include <QTextDocument>
#include <QWidget>

// What a drawing regression breaks on a page a person looks at: a text cut
// off by its label or button, a widget that sticks out of the one holding
// it, a region left unpainted. Each returns what it found, empty when the
// page looks whole, so a test compares it with QString().

namespace PictureChecks {

inline QString describe(const QWidget *w)
{
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                   : w->objectName();
    return name + QLatin1Char('@') + QString::number(w->x()) + QLatin1Char(',')
           + QString::number(w->y()) + QLatin1Char(' ') + QString::number(w->width())
           + QLatin1Char('x') + QString::number(w->height());
}

// Widgets a person sees: shown, of some size, and at least partly inside
// the page.
inline QList<QWidget *> seenWidgets(const QWidget *top)
{
    QList<QWidget *> seen;
    for (QWidget *w : top->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(top) || w->width() <= 0 || w->height() <= 0 || w->isWindow())
            continue;
        const QRect shown = QRect(w->mapTo(top, QPoint()), w->size()) & top->rect();
        if (!shown.isEmpty())
            seen << w;
    }
    return seen;
}

inline bool isLeftOut(const QWidget *w, const QWidget *top, const QStringList &names)
{
    for (const QWidget *p = w; p && p != top; p = p->parentWidget())
        if (names.contains(p->objectName()))
            return true;
    return false;
}

inline int widestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

inline QString buttonText(const QAbstractButton *button)
{
    QString text = button->text();
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

// The room a text needs in its widget, or -1 where the widget lays its text
// out itself (wrapped or rich labels, tool buttons beside their icon).
inline int neededWidth(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w)) {
        if (label->text().isEmpty() || label->wordWrap()
            || label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            return -1;
        return widestLine(label->fontMetrics(), label->text()) + qMax(0, label->indent());
    }
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w))
        return static_cast<const QAbstractButton *>(w)->text().isEmpty() ? -1 : w->sizeHint().width();
    if (auto *button = qobject_cast<const QPushButton *>(w)) {
        if (button->text().isEmpty())
            return -1;
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return widestLine(button->fontMetrics(), buttonText(button)) + icon;
    }
    return -1;
}

inline int roomFor(const QWidget *w)
{
    if (qobject_cast<const QLabel *>(w))
        return w->contentsRect().width();
    return w->width();
}

// Labels, push buttons, check and radio boxes whose text is wider than
// the room they have.
inline QStringList clippedTexts(const QWidget *top, const QStringList &leftOut = {})
{
    QStringList found;
    for (QWidget *w : seenWidgets(top)) {
        if (isLeftOut(w, top, leftOut))
            continue;
        const int needed = neededWidth(w);
        if (needed >= 0 && needed > roomFor(w))
            found << QStringLiteral("%1 needs %2 px for \"%3\"")
                         .arg(describe(w))
                         .arg(needed)
                         .arg(qobject_cast<QLabel *>(w) ? static_cast<QLabel *>(w)->text()
                                                         : static_cast<QAbstractButton *>(w)->text());
    }
    return found;
}

// Inside a scroll area or a pane of a splitter, what is out of view is
// there by the operator's choice.
inline bool scrolls(const QWidget *w, const QWidget *top)
{
    for (const QWidget *p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(p->parentWidget())
            || qobject_cast<const QSplitter *>(p->parentWidget()))
            return true;
    return false;
}

// Widgets with something of their own to show (no shown widgets inside)
// that are cut off by a widget holding them, and so by the window, by more
// than the two pixels a border may overlap. Scroll areas' contents scroll,
// so they are left out.
inline QStringList widgetsOutside(const QWidget *top, const QStringList &leftOut = {})
{
    QStringList found;
    for (QWidget *w : top->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(top) || w->isWindow() || w->width() <= 0 || w->height() <= 0
            || isLeftOut(w, top, leftOut))
            continue;
        bool holdsShown = false;
        for (QWidget *c : w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            holdsShown = holdsShown || (c->isVisibleTo(top) && !c->isWindow());
        if (holdsShown || scrolls(w, top))
            continue;
        const QRect whole(w->mapTo(top, QPoint()), w->size());
        QRect shown = whole & top->rect();
        const QWidget *cutBy = top;
        for (const QWidget *p = w->parentWidget(); p && p != top; p = p->parentWidget()) {
            const QRect holder(p->mapTo(top, QPoint()), p->size());
            if ((shown & holder) != shown)
                cutBy = p;
            shown &= holder;
        }
        if (shown.width() < whole.width() - 2 || shown.height() < whole.height() - 2)
            found << describe(w) + QStringLiteral(" cut off by ") + describe(cutBy);
    }
    return found;
}

// Before a page is pictured or looked at: waits until its window is on the
// screen and what was posted for it so far (layouts, polish, paints) has
// been handled. False when the window did not show within a bound generous
// enough for a machine that gives the test a small part of the time.
inline bool shownAndLaidOut(QWidget *page)
{
    if (!QTest::qWaitForWindowExposed(page->window(), 30000))
        return false;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return true;
}

// Everything above, as one text; empty when the page looks whole. Widgets
// named in leftOut, and what they hold, are not looked at: a panel folded
// away on purpose, or a known fault that knownProblems checks apart.
// Wrapped labels whose lines need more height than they were given: the
// last lines are cut off at the bottom.
inline QStringList cutWrappedLabels(const QWidget *top)
{
    QStringList found;
    for (QWidget *w : seenWidgets(top)) {
        auto *label = qobject_cast<QLabel *>(w);
        if (!label || !label->wordWrap() || label->text().isEmpty())
            continue;
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height())
            found << describe(label) + QStringLiteral(" needs %1 px for \"%2\"")
                                             .arg(needed)
                                             .arg(label->text());
    }
    return found;
}

inline QString lookProblems(const QWidget *top, const QStringList &leftOut = {})
{
    return (clippedTexts(top, leftOut) + widgetsOutside(top, leftOut)).join(QLatin1Char('\n'));
}

// The problems of the named widgets only, for a known fault a test marks
// with QEXPECT_FAIL while the rest of the page is still checked.
inline QString knownProblems(const QWidget *top, const QStringList &names)
{
    QStringList found;
    for (const QString &problem : clippedTexts(top) + widgetsOutside(top))
        if (names.contains(problem.section(QLatin1Char('@'), 0, 0)))
            found << problem;
    return found.join(QLatin1Char('\n'));
}

// How many pixels of a region differ from the region's first pixel by more
// than a trace of anti-aliasing: what was drawn on its background.
inline int paintedPixels(const QImage &picture, const QRect &region)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRect r = region & image.rect();
    if (r.isEmpty())
        return 0;
    const QRgb background = image.pixel(r.topLeft());
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qRed(p) - qRed(background)) + qAbs(qGreen(p) - qGreen(background))
                    + qAbs(qBlue(p) - qBlue(background)) > 48)
                ++count;
        }
    return count;
}

// Pixels of a region close to one colour: marks drawn in that colour.
inline int pixelsOfColour(const QImage &picture, const QRect &region, const QColor &colour)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRect r = region & image.rect();
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (qAbs(p.red() - colour.red()) + qAbs(p.green() - colour.green())
                    + qAbs(p.blue() - colour.blue()) < 60)
                ++count;
        }
    return count;
}

} // namespace PictureChecks

