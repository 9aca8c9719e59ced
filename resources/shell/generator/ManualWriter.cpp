/*
 * Typesets a marked-up text file as a PDF with an outline. writeManual reads the title from the
 * first line, then sends each further line that isn't blank through PageFlow, which keeps the
 * current height on the page and starts new pages. Headings are noted with their page as they are
 * drawn. The pages go to a temporary file, and addPdfOutline's result from it and the headings
 * becomes the final one.
 */
#include "ManualWriter.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>

namespace {

const char *const family = "Noto Sans CJK SC";

class PageFlow {
public:
    PageFlow(QPdfWriter &writer, QPainter &painter) : writer(writer), painter(painter)
    {
        // Page size and resolution are read here once, so they must be set before the flow is
        // built. At 150 dots per inch the margin is 100.
        const int dpi = writer.resolution();
        margin = dpi * 2 / 3;
        area = QRect(margin, margin, writer.width() - 2 * margin, writer.height() - 2 * margin);
        y = area.top();
    }

    void newPage()
    {
        writer.newPage();
        ++page;
        y = area.top();
    }

    // Draws a wrapped block; moves to a new page first when it does not fit.
    void block(const QString &text, const QFont &font, int spaceBefore, int spaceAfter)
    {
        painter.setFont(font);
        // The tall rectangle only serves to measure the wrapped text; its height is what counts.
        const QRect bound = painter.boundingRect(QRect(area.left(), 0, area.width(), 100000),
                                                 Qt::TextWordWrap, text);
        // At the top of a page the text is drawn even if it is too tall, since a new page would
        // give it no more room.
        if (y + spaceBefore + bound.height() > area.bottom() && y > area.top())
            newPage();
        // Space before is dropped at the top of a page; elsewhere it adds to the space left after
        // the last block: 14 after a paragraph and 24 before a heading make 38.
        if (y > area.top())
            y += spaceBefore;
        painter.drawText(QRect(area.left(), y, area.width(), bound.height()), Qt::TextWordWrap,
                         text);
        y += bound.height() + spaceAfter;
    }

    // Draws on the current page, below the text area, so it must come before newPage.
    void footer(const QString &text)
    {
        QFont f(QString::fromLatin1(family));
        f.setPointSizeF(8);
        painter.setFont(f);
        painter.setPen(QColor(0x88, 0x88, 0x88));
        painter.drawText(QRect(area.left(), area.bottom() + margin / 4, area.width(), margin / 2),
                         Qt::AlignHCenter | Qt::AlignTop, text);
        painter.setPen(Qt::black);
    }

    int page = 0;

private:
    QPdfWriter &writer;
    QPainter &painter;
    QRect area;
    int margin = 0;
    int y = 0;
};

QFont fontOf(qreal points, bool bold)
{
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace

bool writeManual(const QString &sourcePath, const QString &pdfPath, QList<OutlineEntry> *outline)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&source);
    in.setCodec("UTF-8");
    const QStringList lines = in.readAll().split(QLatin1Char('\n'));
    if (lines.isEmpty() || !lines.first().startsWith(QLatin1String("title:")))
        return false;
    const QString title = lines.first().mid(6).trimmed();

    const QString tempPath = pdfPath + QStringLiteral(".tmp");
    QList<OutlineEntry> entries;
    {
        // Leaving this scope ends the painter and then the writer, which completes the file before
        // it is read again below.
        QPdfWriter writer(tempPath);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(150);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("tonvela"));
        QPainter painter(&writer);
        PageFlow flow(writer, painter);
        // The title opens the first page: the help page shows the manual at
        // its width, and a screen of 768 lines would show little else.
        flow.block(title, fontOf(26, true), 0, 40);
        flow.block(QStringLiteral("Tonvela V2.7"), fontOf(14, false), 0, 0);
        for (int i = 1; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (line.isEmpty())
                continue;
            if (line.startsWith(QLatin1String("## "))) {
                const QString text = line.mid(3);
                flow.block(text, fontOf(13, true), 24, 10);
                // Noted after drawing, because block may have moved to a new page. Pages count
                // from 0.
                entries.append({text, 2, flow.page});
            } else if (line.startsWith(QLatin1String("# "))) {
                flow.footer(title);
                flow.newPage();
                const QString text = line.mid(2);
                flow.block(text, fontOf(18, true), 0, 24);
                entries.append({text, 1, flow.page});
            } else {
                flow.block(line, fontOf(11, false), 0, 14);
            }
        }
        flow.footer(title);
    }
    QFile temp(tempPath);
    if (!temp.open(QIODevice::ReadOnly))
        return false;
    const QByteArray withOutline = addPdfOutline(temp.readAll(), entries);
    temp.close();
    temp.remove();
    // Opened only when there is something to write, so a failed outline leaves an existing PDF
    // untouched.
    QFile out(pdfPath);
    if (withOutline.isEmpty() || !out.open(QIODevice::WriteOnly))
        return false;
    out.write(withOutline);
    if (outline)
        *outline = entries;
    return true;
}
