#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>

// A user manual held in memory: its bookmarks and its pages as pictures.
// The bytes stay with the document as long as it lives. The PDF reader
// (poppler and the twenty libraries it pulls in) lives in a module of its
// own, loaded when the first manual is opened: linked into the station it
// cost every start some 3 ms before the login window.
class ManualDocument {
public:
    struct Bookmark {
        QString title;
        int page = 0; // target page, counted from 0
        QList<Bookmark> children;
    };

    // What the reader module gives for one opened document.
    class Reader {
    public:
        virtual ~Reader() = default;
        virtual QList<Bookmark> bookmarks() const = 0;
        virtual int pageCount() const = 0;
        virtual QImage renderPage(int page, int width) const = 0;
    };

    ManualDocument();
    ~ManualDocument();

    // False for bytes that are no readable PDF, and when the reader module
    // cannot be loaded (readerError() says why).
    bool load(const QByteArray &bytes);
    bool isLoaded() const { return reader != nullptr; }

    QList<Bookmark> bookmarks() const;
    int pageCount() const;
    // The page rendered so that it is `width` pixels wide.
    QImage renderPage(int page, int width) const;

    static QString readerError();

private:
    QByteArray data;
    std::unique_ptr<Reader> reader;
};

// The module's entry point: a reader for the PDF in `data` (which outlives
// it), or null when the bytes cannot be read or the document is locked.
using OpenManualFunction = ManualDocument::Reader *(*)(const QByteArray &data);
#define TONVELA_MANUAL_ENTRY "tonvelaOpenManual"
