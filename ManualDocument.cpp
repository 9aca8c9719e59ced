#include "ManualDocument.h"

// Poppler's Qt 5 headers still use QLinkedList, which Qt marks deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <poppler-qt5.h>
#pragma GCC diagnostic pop

namespace {

QList<ManualDocument::Bookmark> convert(const QVector<Poppler::OutlineItem> &items)
{
    QList<ManualDocument::Bookmark> out;
    for (const Poppler::OutlineItem &item : items) {
        ManualDocument::Bookmark mark;
        mark.title = item.name();
        const auto destination = item.destination();
        // Poppler counts pages from 1; a bookmark without a target points at the first page.
        mark.page = destination ? qMax(0, destination->pageNumber() - 1) : 0;
        mark.children = convert(item.children());
        out.append(mark);
    }
    return out;
}

} // namespace

ManualDocument::ManualDocument() = default;
ManualDocument::~ManualDocument() = default;

bool ManualDocument::load(const QByteArray &bytes)
{
    data = bytes;
    document.reset(Poppler::Document::loadFromData(data));
    if (document && document->isLocked())
        document.reset();
    if (!document)
        return false;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    return true;
}

QList<ManualDocument::Bookmark> ManualDocument::bookmarks() const
{
    return document ? convert(document->outline()) : QList<Bookmark>();
}

int ManualDocument::pageCount() const
{
    return document ? document->numPages() : 0;
}

QImage ManualDocument::renderPage(int page, int width) const
{
    if (!document || width <= 0)
        return QImage();
    std::unique_ptr<Poppler::Page> p(document->page(page));
    if (!p)
        return QImage();
    const qreal dpi = 72.0 * width / p->pageSizeF().width();
    return p->renderToImage(dpi, dpi);
}
