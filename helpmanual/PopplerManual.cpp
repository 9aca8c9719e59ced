// The PDF reader of the help page's manuals, built as a module that the
// station loads on first use (see ManualDocument).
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

class PopplerReader : public ManualDocument::Reader {
public:
    explicit PopplerReader(std::unique_ptr<Poppler::Document> document)
        : document(std::move(document))
    {
        this->document->setRenderHint(Poppler::Document::Antialiasing);
        this->document->setRenderHint(Poppler::Document::TextAntialiasing);
    }

    QList<ManualDocument::Bookmark> bookmarks() const override
    {
        return convert(document->outline());
    }

    int pageCount() const override { return document->numPages(); }

    QImage renderPage(int page, int width) const override
    {
        std::unique_ptr<Poppler::Page> p(document->page(page));
        if (!p)
            return QImage();
        const qreal dpi = 72.0 * width / p->pageSizeF().width();
        return p->renderToImage(dpi, dpi);
    }

private:
    std::unique_ptr<Poppler::Document> document;
};

} // namespace

extern "C" Q_DECL_EXPORT ManualDocument::Reader *tonvelaOpenManual(const QByteArray &data)
{
    std::unique_ptr<Poppler::Document> document(Poppler::Document::loadFromData(data));
    if (!document || document->isLocked())
        return nullptr;
    return new PopplerReader(std::move(document));
}
