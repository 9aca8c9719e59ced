#include "reports/FootLineLayout.h"

#include "common/TextLayout.h"
#include "common/TextMarks.h"

#include <QFontMetricsF>
#include <QPainterPath>

#include <limits>

namespace {

// Widths are fractions: a text that ends this close to its room fits it.
constexpr double Slack = 1e-6;
// The smaller sizes tried for a line before it takes a second row.
constexpr double ScaleStep = 0.05;

// A text longer than any line holds never shares a row.
double advance(const QString &text, const QFont &font)
{
    if (text.size() > MaxLineChars)
        return std::numeric_limits<double>::infinity();
    return QFontMetricsF(font).horizontalAdvance(text);
}

} // namespace

struct FootLineLayout::Fitted {
    QString text;
    int column = 0;
    double trailing = 0;
    // A text that even a row of its own cannot show whole (far beyond any
    // value the station makes) takes no row of its own: it is shown as far
    // as its column holds it, in this shape.
    bool inColumnOnly = false;
    Placed shape;

    double width(const QFont &font) const
    {
        return inColumnOnly ? shape.rect.width() : advance(text, font) + trailing;
    }
};

FootLineLayout::FootLineLayout(const QFont &font, double left, double width, int columns,
                               double rowHeight, double right)
    : m_font(font), m_left(left), m_column(width / qMax(1, columns)),
      m_rowHeight(rowHeight), m_right(right < 0 ? left + width : qMin(right, left + width))
{
}

double FootLineLayout::columnRoom(int column) const
{
    const double columnLeft = m_left + column * m_column;
    return qMin(m_column - gap(m_font), m_right - columnLeft);
}

double FootLineLayout::gap(const QFont &font)
{
    // Half a line: wider than a space, so two texts never read as one.
    return QFontMetricsF(font).height() / 2;
}

QVector<double> FootLineLayout::rowLefts(const QVector<Fitted> &items, int from, int to,
                                         const QFont &font) const
{
    const double space = gap(font);
    const int shift = from == 0 ? 0 : items.at(from).column;
    QVector<double> widths, lefts;
    double total = 0;
    for (int i = from; i < to; ++i) {
        widths << items.at(i).width(font);
        lefts << m_left + (items.at(i).column - shift) * m_column;
        total += widths.last() + (i > from ? space : 0);
    }
    const int n = widths.size();
    const double right = m_right;
    bool inColumns = true;
    for (int k = 0; k < n && inColumns; ++k) {
        const double end = k + 1 < n ? lefts.at(k + 1) - space : right;
        inColumns = lefts.at(k) + widths.at(k) <= end + Slack;
    }
    if (inColumns)
        return lefts;
    if (!(total <= band() + Slack))
        return {};
    // Each text as near its column as the texts before it allow, then the
    // last ones pulled back inside the row.
    for (int k = 1; k < n; ++k)
        lefts[k] = qMax(lefts.at(k), lefts.at(k - 1) + widths.at(k - 1) + space);
    double limit = right;
    for (int k = n - 1; k >= 0; --k) {
        lefts[k] = qMin(lefts.at(k), limit - widths.at(k));
        limit = lefts.at(k) - space;
    }
    return lefts;
}

void FootLineLayout::placeRow(const QVector<Fitted> &items, int from, int to, const QFont &font,
                              const QVector<double> &lefts, double top,
                              QVector<Placed> *placed) const
{
    for (int i = from; i < to; ++i) {
        const Fitted &item = items.at(i);
        Placed &p = (*placed)[i];
        if (item.inColumnOnly) {
            p = item.shape;
        } else {
            p.font = font;
            p.lines = QStringList(item.text);
            p.textWidth = advance(item.text, font);
        }
        p.rect = QRectF(lefts.at(i - from), top, p.textWidth + item.trailing, m_rowHeight);
    }
}

FootLineLayout::Placed FootLineLayout::onRowsOfItsOwn(const Fitted &item, double top,
                                                      int *rows) const
{
    Placed p;
    *rows = 1;
    const double room = band() - item.trailing;
    const double width = advance(item.text, m_font);
    bool oneLine = false;
    // Text widths do not shrink quite in step with the size: sizes a little
    // below the one the width gives are tried too.
    for (double s = qMin(1.0, width > 0 ? room / width : 1); !oneLine && s >= SmallestScale - Slack;
         s -= 0.01) {
        p.font = scaledFont(m_font, s);
        p.textWidth = advance(item.text, p.font);
        oneLine = p.textWidth <= room + Slack;
    }
    if (!oneLine) {
        p.font = scaledFont(m_font, SmallestScale);
        const double lineHeight = QFontMetricsF(p.font).height();
        const int perRow = qMax(1, int(m_rowHeight / lineHeight));
        p.lines = wrapLines(item.text, p.font, int(room), perRow * LoneItemRows, &p.cut);
        *rows = (p.lines.size() + perRow - 1) / perRow;
        p.textWidth = 0;
        for (const QString &line : p.lines)
            p.textWidth = qMax(p.textWidth, QFontMetricsF(p.font).horizontalAdvance(line));
    } else {
        p.lines = QStringList(item.text);
    }
    p.rect = QRectF(m_left, top, p.textWidth + item.trailing, *rows * m_rowHeight);
    return p;
}

FootLineLayout::Placed FootLineLayout::inColumn(const Fitted &item) const
{
    const WholeText whole =
        fitWholeText(item.text, m_font, columnRoom(item.column) - item.trailing, m_rowHeight);
    Placed p;
    p.font = whole.font;
    p.lines = whole.lines;
    p.cut = whole.cut;
    for (const QString &line : whole.lines)
        p.textWidth = qMax(p.textWidth, QFontMetricsF(whole.font).horizontalAdvance(line));
    p.rect = QRectF(0, 0, p.textWidth + item.trailing, m_rowHeight);
    return p;
}

int FootLineLayout::place(const QVector<Item> &given, double top, QVector<Placed> *placed,
                          int maxRows) const
{
    placed->fill(Placed(), given.size());
    const int n = given.size();
    if (n == 0)
        return 1;
    QVector<Fitted> items;
    for (const Item &g : given) {
        Fitted item;
        item.text = TextMarks::bounded(g.text);
        item.column = g.column;
        item.trailing = g.trailing;
        int rows = 0;
        if (item.width(m_font) > band() && onRowsOfItsOwn(item, top, &rows).cut) {
            item.inColumnOnly = true;
            item.shape = inColumn(item);
        }
        items << item;
    }

    // The whole line on one row, at the font or smaller.
    for (double scale = 1; scale >= SmallestScale - Slack; scale -= ScaleStep) {
        const QFont font = scale < 1 ? scaledFont(m_font, scale) : m_font;
        const QVector<double> lefts = rowLefts(items, 0, n, font);
        if (!lefts.isEmpty()) {
            placeRow(items, 0, n, font, lefts, top, placed);
            return 1;
        }
    }

    // Rows at the font, each holding the items that fit side by side.
    int rows = 0;
    for (int from = 0; from < n; ++rows) {
        const double rowTop = top + rows * m_rowHeight;
        int to = from + 1;
        QVector<double> lefts = rowLefts(items, from, to, m_font);
        if (lefts.isEmpty()) {
            int itemRows = 1;
            (*placed)[from] = onRowsOfItsOwn(items.at(from), rowTop, &itemRows);
            rows += itemRows - 1;
            from = to;
            continue;
        }
        while (to < n) {
            const QVector<double> more = rowLefts(items, from, to + 1, m_font);
            if (more.isEmpty())
                break;
            lefts = more;
            ++to;
        }
        placeRow(items, from, to, m_font, lefts, rowTop, placed);
        from = to;
    }
    if (rows <= maxRows)
        return rows;
    for (Fitted &item : items) {
        if (!item.inColumnOnly && item.width(m_font) > columnRoom(item.column)) {
            item.inColumnOnly = true;
            item.shape = inColumn(item);
        }
    }
    QVector<double> lefts;
    for (const Fitted &item : items)
        lefts << m_left + item.column * m_column;
    placeRow(items, 0, n, m_font, lefts, top, placed);
    return 1;
}

void FootLineLayout::addToPath(QPainterPath &path, const Placed &placed, double rowHeight)
{
    if (placed.lines.size() == 1) {
        addPathTextLeft(path, QRectF(placed.rect.left(), placed.rect.top(), placed.textWidth,
                                     rowHeight),
                        placed.font, placed.lines.first());
        return;
    }
    // The lines stand together in the middle of their rows.
    const double lineHeight = QFontMetricsF(placed.font).height();
    const double height = qMax(rowHeight, placed.rect.height());
    double top = placed.rect.top() + (height - lineHeight * placed.lines.size()) / 2;
    for (const QString &line : placed.lines) {
        addPathTextLeft(path, QRectF(placed.rect.left(), top, placed.textWidth, lineHeight),
                        placed.font, line);
        top += lineHeight;
    }
}
