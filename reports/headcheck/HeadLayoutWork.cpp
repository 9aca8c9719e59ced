#include "HeadLayoutWork.h"

#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QVariant>

namespace HeadLayoutWork {

namespace {

// The report page's height: a head never shows more of its text.
constexpr int PageHeight = 1485;

// Pictures a text names are the picture rule's to bound; here only the room
// they take is laid out.
class UnfetchedDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

} // namespace

void run(const QString &html, const QFont &font, const QVector<int> &widths)
{
    UnfetchedDocument document;
    document.setDefaultFont(font);
    document.setHtml(html);
    document.adjustSize();
    for (const int width : widths) {
        document.setTextWidth(width);
        const qreal height = document.size().height();
        QImage page(qMax(1, width), qBound(1, int(height) + 1, PageHeight),
                    QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        QPainter painter(&page);
        document.drawContents(&painter, QRectF(page.rect()));
    }
    document.toHtml();
}

} // namespace HeadLayoutWork
