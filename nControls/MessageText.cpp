/*
 * Breaks a message into lines with QTextLayout, one paragraph at a time, and stops at the first
 * line beyond the area's height. messageTextHeight runs the same layout with practically unlimited
 * height and counts the lines, so both agree on where lines break.
 */
#include "nControls/MessageText.h"

#include <QFontMetrics>
#include <QSize>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>
#include <QWidget>

QString fitMessageText(const QString &text, const QFont &font, const QSize &area, bool *elided)
{
    const QFontMetrics metrics(font);
    const int width = qMax(1, area.width());
    // At least one line is kept, even in an area lower than a line; a height of 50 with a spacing
    // of 16 gives 3.
    const int maxLines = qMax(1, area.height() / qMax(1, metrics.lineSpacing()));

    QStringList lines;
    bool cut = false;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // Tested only once a further line exists, so a text that fills the area exactly is not
            // cut.
            if (lines.size() == maxLines) {
                cut = true;
                break;
            }
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        if (cut)
            break;
    }
    if (cut && !lines.isEmpty()) {
        const QString last = lines.takeLast() + QStringLiteral("…");
        lines << metrics.elidedText(last, Qt::ElideRight, width);
        // elidedText keeps a text that fits; make the cut visible anyway.
        if (!lines.last().endsWith(QStringLiteral("…")))
            lines.last() += QStringLiteral("…");
    }
    if (elided)
        *elided = cut;
    return lines.join(QLatin1Char('\n'));
}

int messageTextHeight(const QString &text, const QFont &font, int width)
{
    const QString lines = fitMessageText(text, font, QSize(width, QWIDGETSIZE_MAX));
    const QFontMetrics metrics(font);
    const int lineCount = lines.count(QLatin1Char('\n')) + 1;
    const QRect drawn = metrics.boundingRect(QRect(0, 0, qMax(1, width), QWIDGETSIZE_MAX),
                                             Qt::TextWordWrap, lines);
    // Drawing with word wrap may need more height than the counted lines, so the larger of the two
    // is taken.
    return qMax(lineCount * metrics.lineSpacing(), drawn.height());
}
