/*
 * Adds bookmarks to a finished PDF by appending to it: the original bytes stay as they are, and
 * new objects, a cross-reference section and a trailer follow them. addPdfOutline finds the
 * catalog, page list and trailer values by text search, turns the flat entries into a tree of Node
 * values, then writes that tree out. Object numbers are given out before writing starts, so a
 * bookmark can refer to one that comes later in the file.
 */
#include "PdfOutline.h"

#include <QRegularExpression>

namespace {

// Children and parent are indices, not pointers, because the node list may move its elements when
// it grows.
struct Node {
    int object = 0;
    int parent = -1; // index into nodes, -1 for the outline root
    QList<int> children;
    OutlineEntry entry;
};

// Works on UTF-16 units, so a surrogate pair passes through as two units. The title "A" becomes
// FEFF0041 between the angle brackets.
QByteArray pdfText(const QString &text)
{
    // UTF-16BE with its byte order mark, as a hex string: safe for any title.
    QByteArray bytes("\xFE\xFF");
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return '<' + bytes.toHex().toUpper() + '>';
}

QByteArray ref(int object)
{
    return QByteArray::number(object) + " 0 R";
}

// Used for /Count, where a positive number also tells the viewer to show the item expanded. A
// chapter with two sections gives 2, and the outline root above it 3.
int countDescendants(const QList<Node> &nodes, const QList<int> &children)
{
    int n = children.size();
    for (int c : children)
        n += countDescendants(nodes, nodes[c].children);
    return n;
}

} // namespace

QByteArray addPdfOutline(const QByteArray &pdf, const QList<OutlineEntry> &entries)
{
    // The object dictionaries Qt writes are plain text; the streams between
    // them are not, so only small windows of the file are searched.
    const QString tail = QString::fromLatin1(pdf.right(1024));
    const int catalogAt = pdf.indexOf("/Type /Catalog");
    const QString catalog = QString::fromLatin1(pdf.mid(catalogAt, 200));
    const auto startMatch =
        QRegularExpression(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$")).match(tail);
    const auto sizeMatch = QRegularExpression(QStringLiteral("/Size (\\d+)")).match(tail);
    const auto rootMatch = QRegularExpression(QStringLiteral("/Root (\\d+) 0 R")).match(tail);
    const auto infoMatch = QRegularExpression(QStringLiteral("/Info (\\d+) 0 R")).match(tail);
    const auto pagesMatch =
        QRegularExpression(QStringLiteral("^/Type /Catalog\\s+/Pages (\\d+) 0 R")).match(catalog);
    if (catalogAt < 0 || !startMatch.hasMatch() || !sizeMatch.hasMatch() || !rootMatch.hasMatch() ||
        !pagesMatch.hasMatch())
        return QByteArray();
    const int pagesObject = pagesMatch.captured(1).toInt();
    // The leading newline keeps object 3 from matching inside "13 0 obj".
    const int pagesAt = pdf.indexOf("\n" + QByteArray::number(pagesObject) + " 0 obj");
    const int kidsEnd = pdf.indexOf(']', pagesAt);
    const QString pages = QString::fromLatin1(pdf.mid(pagesAt, kidsEnd - pagesAt + 1));
    const auto kidsMatch =
        QRegularExpression(
            QStringLiteral("^\\n\\d+ 0 obj\\s*<<\\s*/Type /Pages\\s*/Kids\\s*\\[([^\\]]*)\\]"))
            .match(pages);
    if (pagesAt < 0 || kidsEnd < 0 || !kidsMatch.hasMatch())
        return QByteArray();
    // Taken in /Kids order, so the list position equals OutlineEntry::page.
    QList<int> pageObjects;
    auto it = QRegularExpression(QStringLiteral("(\\d+) 0 R")).globalMatch(kidsMatch.captured(1));
    while (it.hasNext())
        pageObjects.append(it.next().captured(1).toInt());

    // /Size is one above the highest object number, so it is the first free one: with /Size 20 the
    // outline root gets 20 and the first bookmark 21.
    int nextObject = sizeMatch.captured(1).toInt();
    const int rootObject = nextObject++;
    QList<Node> nodes;
    QList<int> topLevel;
    QList<int> openAtLevel; // last node of each level, for nesting
    for (const OutlineEntry &e : entries) {
        if (e.page < 0 || e.page >= pageObjects.size() || e.level < 1)
            return QByteArray();
        Node node;
        node.object = nextObject++;
        node.entry = e;
        // A level may go just one deeper than the open chain: a level 3 right after a chapter
        // becomes 2. Cutting the chain to level - 1 nodes then leaves the parent last.
        const int level = qMin(e.level, openAtLevel.size() + 1);
        openAtLevel = openAtLevel.mid(0, level - 1);
        node.parent = openAtLevel.isEmpty() ? -1 : openAtLevel.last();
        nodes.append(node);
        const int index = nodes.size() - 1;
        if (node.parent < 0)
            topLevel.append(index);
        else
            nodes[node.parent].children.append(index);
        openAtLevel.append(index);
    }

    QByteArray update = "\n";
    QList<QPair<int, int>> offsets; // object, offset
    auto beginObject = [&](int object) {
        // Offsets count from the start of the whole file and must be taken before the header is
        // appended; for a 5000-byte PDF the first is 5001, after the newline.
        offsets.append({object, pdf.size() + update.size()});
        update += QByteArray::number(object) + " 0 obj\n<<\n";
    };
    auto endObject = [&]() { update += ">>\nendobj\n"; };

    const int catalogObject = rootMatch.captured(1).toInt();
    beginObject(catalogObject);
    update += "/Type /Catalog\n/Pages " + ref(pagesObject) + "\n/Outlines " + ref(rootObject) +
              "\n/PageMode /UseOutlines\n";
    endObject();

    beginObject(rootObject);
    update += "/Type /Outlines\n";
    if (!topLevel.isEmpty())
        update += "/First " + ref(nodes[topLevel.first()].object) + "\n/Last " +
                  ref(nodes[topLevel.last()].object) + "\n";
    update += "/Count " + QByteArray::number(countDescendants(nodes, topLevel)) + "\n";
    endObject();

    for (int i = 0; i < nodes.size(); ++i) {
        const Node &n = nodes[i];
        const QList<int> &siblings = n.parent < 0 ? topLevel : nodes[n.parent].children;
        const int pos = siblings.indexOf(i);
        beginObject(n.object);
        update += "/Title " + pdfText(n.entry.title) + "\n/Parent " +
                  ref(n.parent < 0 ? rootObject : nodes[n.parent].object) + "\n";
        if (pos > 0)
            update += "/Prev " + ref(nodes[siblings[pos - 1]].object) + "\n";
        if (pos + 1 < siblings.size())
            update += "/Next " + ref(nodes[siblings[pos + 1]].object) + "\n";
        if (!n.children.isEmpty())
            update += "/First " + ref(nodes[n.children.first()].object) + "\n/Last " +
                      ref(nodes[n.children.last()].object) + "\n/Count " +
                      QByteArray::number(countDescendants(nodes, n.children)) + "\n";
        update += "/Dest [" + ref(pageObjects[n.entry.page]) + " /XYZ null null null]\n";
        endObject();
    }

    const int xrefOffset = pdf.size() + update.size();
    std::sort(offsets.begin(), offsets.end());
    update += "xref\n";
    // A run of consecutive numbers becomes one subsection: objects 5, 20, 21 and 22 give the
    // headers "5 1" and "20 3". The sort above brings such runs together.
    for (int i = 0; i < offsets.size();) {
        int j = i;
        while (j + 1 < offsets.size() && offsets[j + 1].first == offsets[j].first + 1)
            ++j;
        update += QByteArray::number(offsets[i].first) + ' ' + QByteArray::number(j - i + 1) + '\n';
        // An entry must be exactly 20 bytes: 10 digits, space, 5 digits, space, n, space, newline.
        for (int k = i; k <= j; ++k)
            update += QByteArray::number(offsets[k].second).rightJustified(10, '0') + " 00000 n \n";
        i = j + 1;
    }
    update += "trailer\n<<\n/Size " + QByteArray::number(nextObject) + "\n/Root " +
              ref(catalogObject) + "\n";
    if (infoMatch.hasMatch())
        update += "/Info " + ref(infoMatch.captured(1).toInt()) + "\n";
    // /Prev leads to the earlier table, where readers find the objects not rewritten here.
    update += "/Prev " + startMatch.captured(1).toLatin1() + "\n>>\nstartxref\n" +
              QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return pdf + update;
}
