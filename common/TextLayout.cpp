#include "common/TextLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QRectF>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace {

// Baseline y of a text centred vertically in the rectangle.
qreal centredBaseline(const QRectF &rect, qreal height)
{
    return rect.top() + height + (rect.height() - height) / 2;
}

struct TextSize {
    qreal width;
    qreal height;
};

TextSize measure(const QFont &font, const QString &text)
{
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent()};
}

// Length of the first grapheme of text, at least one code unit.
int firstGraphemeLength(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const int next = finder.toNextBoundary();
    return next > 0 ? next : 1;
}

} // namespace

void addPathTextTopLeft(QPainterPath &path, const QRectF &rect, const QFont &font,
                        const QString &text)
{
    const TextSize size = measure(font, text);
    path.addText(QPointF(rect.left(), rect.top() + size.height), font, text);
}

void addPathTextLeft(QPainterPath &path, const QRectF &rect, const QFont &font,
                     const QString &text)
{
    const TextSize size = measure(font, text);
    path.addText(QPointF(rect.left(), centredBaseline(rect, size.height)), font, text);
}

void addPathTextCenter(QPainterPath &path, const QRectF &rect, const QFont &font,
                       const QString &text)
{
    const TextSize size = measure(font, text);
    path.addText(QPointF(rect.left() + (rect.width() - size.width) / 2,
                         centredBaseline(rect, size.height)),
                 font, text);
}

void addPathTextRight(QPainterPath &path, const QRectF &rect, const QFont &font,
                      const QString &text)
{
    const TextSize size = measure(font, text);
    path.addText(QPointF(rect.left() + rect.width() - size.width,
                         centredBaseline(rect, size.height)),
                 font, text);
}

void addPathTextCenterRaised(QPainterPath &path, const QRectF &rect, const QFont &font,
                             const QString &text)
{
    const TextSize size = measure(font, text);
    path.addText(QPointF(rect.left() + (rect.width() - size.width) / 2,
                         centredBaseline(rect, size.height) - 3),
                 font, text);
}

void addPathTextLines(QPainterPath &path, const QRectF &rect, const QFont &font,
                      const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    const qreal height = measure(font, QString()).height;
    const qreal step = rect.height() / lines.size();
    for (int i = 0; i < lines.size(); ++i)
        path.addText(QPointF(rect.left(), rect.top() + height + i * step), font, lines.at(i));
}

QString wrapTextToWidth(const QString &text, const QFont &font, int width)
{
    const QFontMetricsF metrics(font);
    const QString ellipsis(QChar(0x2026));
    QStringList out;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (metrics.horizontalAdvance(line) <= width) {
            out << line;
            continue;
        }
        QString rest = line;
        QString elided = metrics.elidedText(rest, Qt::ElideRight, width);
        while (elided != rest) {
            QString piece = elided.left(elided.indexOf(ellipsis));
            // Too narrow for even one character beside the ellipsis: take one
            // character per line so the loop still makes progress.
            if (piece.isEmpty())
                piece = rest.left(firstGraphemeLength(rest));
            out << piece;
            rest.remove(0, piece.size());
            if (rest.isEmpty())
                break;
            elided = metrics.elidedText(rest, Qt::ElideRight, width);
        }
        if (!rest.isEmpty())
            out << rest;
    }
    return out.join(QLatin1Char('\n'));
}
