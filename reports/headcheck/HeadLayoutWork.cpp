#include "HeadLayoutWork.h"

#include "common/PictureCheckedDocument.h"
#include "common/ShownHtml.h"

#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace HeadLayoutWork {

namespace {

void readInto(PictureCheckedDocument &document, const QString &html, const QFont &font)
{
    document.setRoom(QSize(RoomWidth, RoomHeight));
    document.setDefaultFont(font);
    document.setHtml(html);
    document.leaveOutLargePictures();
}

// Laid out at every width and the page's part of each painted.
void layOut(PictureCheckedDocument &document, const QVector<int> &widths)
{
    document.adjustSize();
    for (const int width : widths) {
        document.setTextWidth(width);
        const qreal height = document.size().height();
        QImage page(qMax(1, width), qBound(1, int(height) + 1, RoomHeight),
                    QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        QPainter painter(&page);
        document.drawContents(&painter, QRectF(page.rect()));
    }
}

} // namespace

void run(const QString &html, const QFont &font, const QVector<int> &widths)
{
    PictureCheckedDocument document;
    readInto(document, html, font);
    layOut(document, widths);
    ShownHtml::of(document);
}

// The box lays out what it took before the head reads the box's HTML, and
// Qt's HTML of a document is not always what it built (a margin of
// 9000000px is written as 9e+06px, which reads as none): both are judged.
QString pasted(const QString &boxHtml, int start, int end, const QString &paste, bool plain,
               const QFont &font, const QVector<int> &widths)
{
    PictureCheckedDocument box;
    readInto(box, boxHtml, font);
    const int last = box.characterCount() - 1;
    QTextCursor cursor(&box);
    cursor.setPosition(qBound(0, start, last));
    cursor.setPosition(qBound(0, end, last), QTextCursor::KeepAnchor);
    cursor.insertFragment(plain ? QTextDocumentFragment::fromPlainText(paste)
                                : QTextDocumentFragment::fromHtml(paste, &box));
    box.leaveOutLargePictures();
    layOut(box, widths);
    return ShownHtml::of(box);
}

} // namespace HeadLayoutWork
