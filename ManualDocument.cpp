/*
 * Passes each call on to a reader made by a library that is loaded at run time. load() keeps the
 * bytes, gets the entry point from readerModule() and lets it create the reader; the queries then
 * answer from it, or with empty values while there is none.
 */
#include "ManualDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

struct ReaderModule {
    OpenManualFunction open = nullptr;
    QString error;
};

// Beside the program, as installed; a build also finds it in its own output
// folder, where test programs in other folders look for it.
const ReaderModule &readerModule()
{
    // Initialised once per process. A failed search is kept too, so a module put in place later is
    // found only after a restart.
    static const ReaderModule module = [] {
        ReaderModule m;
        QStringList folders{QCoreApplication::applicationDirPath()};
#ifdef TONVELA_MANUAL_MODULE_DIR
        folders << QStringLiteral(TONVELA_MANUAL_MODULE_DIR);
#endif
        for (const QString &folder : folders) {
            QLibrary library(QDir(folder).filePath(QStringLiteral("tonvela_manual")));
            if (!library.load()) {
                // An error from an earlier folder stays here even when a later one succeeds, so
                // open alone tells whether the module was found.
                m.error = library.errorString();
                continue;
            }
            // Destroying the QLibrary object does not unload the library, so this pointer stays
            // valid after the loop.
            m.open = reinterpret_cast<OpenManualFunction>(library.resolve(TONVELA_MANUAL_ENTRY));
            if (m.open)
                break;
            m.error = library.errorString();
        }
        return m;
    }();
    return module;
}

} // namespace

ManualDocument::ManualDocument() = default;
// Members go in reverse order of declaration: the reader first, then the bytes it reads.
ManualDocument::~ManualDocument() = default;

bool ManualDocument::load(const QByteArray &bytes)
{
    // The old reader still refers to the old bytes, so it goes before they are replaced.
    reader.reset();
    data = bytes;
    const ReaderModule &module = readerModule();
    if (module.open)
        reader.reset(module.open(data));
    return reader != nullptr;
}

QList<ManualDocument::Bookmark> ManualDocument::bookmarks() const
{
    return reader ? reader->bookmarks() : QList<Bookmark>();
}

int ManualDocument::pageCount() const
{
    return reader ? reader->pageCount() : 0;
}

QImage ManualDocument::renderPage(int page, int width) const
{
    if (!reader || width <= 0)
        return QImage();
    return reader->renderPage(page, width);
}

QString ManualDocument::readerError()
{
    return readerModule().error;
}
