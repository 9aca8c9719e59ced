#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>

namespace Poppler {
class Document;
}

// A user manual held in memory: its bookmarks and its pages as pictures.
// The bytes stay with the document as long as it lives.
class ManualDocument {
public:
    struct Bookmark {
        QString title;
        int page = 0; // target page, counted from 0
        QList<Bookmark> children;
    };

    ManualDocument();
    ~ManualDocument();

    bool load(const QByteArray &bytes);
    bool isLoaded() const { return document != nullptr; }

    QList<Bookmark> bookmarks() const;
    int pageCount() const;
    // The page rendered so that it is `width` pixels wide.
    QImage renderPage(int page, int width) const;

private:
    QByteArray data;
    std::unique_ptr<Poppler::Document> document;
};
