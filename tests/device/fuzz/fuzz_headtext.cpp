// libFuzzer target: the report head text's bound over texts as they come
// (the input read as UTF-8) and as the head text generator makes them from
// the input (spans, sizes, margins, tables with spans, lists, pictures,
// references, long words, every line-break character, repeated to beyond
// the size bound). Whatever the text, what Qt builds of the bounded text
// stays within the bound, laid out at a head's width, and the text and
// Qt's HTML of it read back as they are. The cost is judged by the run's
// -timeout and -rss_limit_mb (the long run: -timeout=2, see CMakeLists.txt).

#include "reports/HeadTextBound.h"
#include "tests/reportcfg/HeadTextGenerator.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <cstdint>
#include <cstdlib>

namespace {

const QSizeF Room(1010, 1485);

qint64 cellsIn(const QTextFrame *frame)
{
    qint64 cells = 0;
    for (const QTextFrame *child : frame->childFrames()) {
        cells += cellsIn(child);
        if (const auto *table = qobject_cast<const QTextTable *>(child))
            cells += qint64(table->rows()) * table->columns();
    }
    return cells;
}

} // namespace

// Fonts are found through fontconfig, whose caches and Qt's offscreen
// screen live until the process ends: not this target's leaks.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libqoffscreen.so\nleak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_headtext";
    static char *argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString html = data[0] & 1
                             ? HeadTextGenerator(data + 1, size - 1).html()
                             : QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QString bounded = HeadTextBound::bounded(html, Room);
    QTextDocument document;
    document.setHtml(bounded);
    document.setTextWidth(Room.width());
    document.size();
    int lines = 0;
    int laidOut = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        lines += 1 + block.text().count(QChar::LineSeparator);
        laidOut += block.layout() ? block.layout()->lineCount() : 0;
        if (HeadTextBound::longestWord(block.text()) > HeadTextBound::MaxWordChars)
            std::abort();
    }
    if (lines > HeadTextBound::MaxTextLines || laidOut > HeadTextBound::MaxLayoutLines
        || cellsIn(document.rootFrame()) > HeadTextBound::MaxTableCells
        || document.characterCount() > HeadTextBound::MaxTextChars + 1)
        std::abort();
    // A head saved as it was read, or as Qt writes it after an edit, reads
    // back as it is.
    if (HeadTextBound::bounded(bounded, Room) != bounded)
        std::abort();
    const QString written = document.toHtml();
    if (HeadTextBound::bounded(written, Room) != written)
        std::abort();
    return 0;
}
