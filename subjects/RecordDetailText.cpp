#include "subjects/RecordDetailText.h"

#include "common/LineBreaks.h"
#include "common/TextLayout.h"
#include "common/TextMarks.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace {

const char kSpacing[] = "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
constexpr int kSpacingChars = 8;
constexpr int kLineSlack = 8;
const QChar Ellipsis(0x2026);

// Subject texts come from operators and hospital systems: shown as written,
// never read as markup; line breaks stay line breaks.
QString shownAsWritten(const QString &value)
{
    return value.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

// A line may break inside a long value, never inside a caption or between a
// caption and its value: word joiners hold them together.
QString joinedCaption(const QString &caption)
{
    const QChar joiner(0x2060);
    QString joined;
    for (const QChar c : caption)
        joined += c + QString(joiner);
    return joined;
}

// The text as a layout breaks its lines where the label does: every line
// break a line separator, one for a carriage return with its line feed.
QString measuredText(const QString &text)
{
    QString measured = text;
    for (int i = 0; i < measured.size(); ++i) {
        if (measured.at(i) == QLatin1Char('\r') && i + 1 < measured.size() &&
            measured.at(i + 1) == QLatin1Char('\n'))
            measured[i] = QChar(0x200B);
        else if (LineBreaks::breaksLine(measured.at(i).unicode()))
            measured[i] = QChar::LineSeparator;
    }
    return measured;
}

// The ellipsis after a cut text stands where the text is cut: after one
// written right to left (Arabic, Hebrew) that is the run's left end, where a
// right-to-left mark after the ellipsis takes it.
QString ellipsisAfter(const QString &kept)
{
    for (int i = kept.size() - 1; i >= 0; --i) {
        const QChar::Direction direction = kept.at(i).direction();
        if (direction == QChar::DirR || direction == QChar::DirAL)
            return QString(Ellipsis) + QChar(0x200F);
        if (direction == QChar::DirL)
            break;
    }
    return QString(Ellipsis);
}

// A value that opens an embedding or an isolate and does not close it (cut
// before its end, or so written) would carry its direction into the fields
// after it: its shown text closes what it opens.
QString closingMarks(const QString &shown)
{
    int embeddings = 0, isolates = 0;
    for (const QChar c : shown) {
        const ushort u = c.unicode();
        if (u >= 0x202A && u <= 0x202E && u != 0x202C)
            ++embeddings;
        else if (u == 0x202C && embeddings > 0)
            --embeddings;
        else if (u >= 0x2066 && u <= 0x2068)
            ++isolates;
        else if (u == 0x2069 && isolates > 0)
            --isolates;
    }
    return QString(embeddings, QChar(0x202C)) + QString(isolates, QChar(0x2069));
}

} // namespace

RecordDetailText::RecordDetailText(const SubjectInfo &subject, const QFont &font, int width)
    : m_font(font), m_width(qMax(width, 60))
{
    m_html = QStringLiteral("<p style='line-height:150%'>") + fieldsParagraph(subject) +
             QStringLiteral("</p><p style='line-height:150%'>") + remarkParagraph(subject.remark) +
             QStringLiteral("</p>");
}

QString RecordDetailText::inOneLine(const QString &value, const QFont &font, qreal room)
{
    // No line shows more than MaxLineChars.
    QString line = value.left(MaxLineChars);
    for (QChar &c : line)
        if (LineBreaks::breaksLine(c.unicode()))
            c = QLatin1Char(' ');
    const QString shown = visibleLine(line, font, room);
    if (shown.size() == value.size())
        return shown + closingMarks(shown);
    const qreal ellipsis = QFontMetricsF(font).horizontalAdvance(Ellipsis);
    const QString kept = visibleLine(line, font, room - ellipsis);
    return kept + ellipsisAfter(kept) + closingMarks(kept);
}

// The fields go on a line while they fit it and a field that does not fit
// begins the next: the label never breaks a field. A value shows whole as
// far as a line of its own holds it after its caption; only what lies
// beyond that line is cut.
QString RecordDetailText::fieldsParagraph(const SubjectInfo &s) const
{
    const QString pairs[][2] = {
        {tr("ID："), s.subjectNum},   {tr("姓氏："), s.lastName},
        {tr("名称："), s.name},       {tr("性别："), s.sexText},
        {tr("年龄："), s.ageText()},  {tr("出生日期："), s.birthdayText()},
        {tr("联系方式："), s.phone},  {tr("地址："), s.addr},
        {tr("身份证："), s.identity}, {tr("过敏史："), s.allergy},
    };
    const QFontMetricsF metrics(m_font);
    const qreal spacing = metrics.horizontalAdvance(QString(kSpacingChars, QChar::Nbsp));
    // Room for what layout and measure may differ by on a line.
    const qreal line = m_width - kLineSlack;
    QString pieces;
    qreal x = 0;
    for (const auto &pair : pairs) {
        const QString caption = joinedCaption(pair[0]);
        const QString value =
            inOneLine(pair[1], m_font, line - metrics.horizontalAdvance(caption));
        const qreal width = metrics.horizontalAdvance(caption + value);
        if (x > 0 && x + spacing + width > line) {
            pieces += QLatin1String("<br>");
            x = 0;
        } else if (x > 0) {
            pieces += QLatin1String(kSpacing);
            x += spacing;
        }
        pieces += shownAsWritten(caption) + shownAsWritten(value);
        x += width;
    }
    return pieces;
}

QString RecordDetailText::remarkParagraph(const QString &remark)
{
    const QString caption = joinedCaption(tr("备注："));
    // RemarkLines lines show no more than this start, however wide.
    const QString window = TextMarks::bounded(remark.left(RemarkLines * MaxLineChars));
    const QString start = window.left(LineBreaks::endOfLines(window, RemarkLines));
    const QString link = tr("查看全部");
    const QFontMetricsF metrics(m_font);
    const qreal tail = metrics.horizontalAdvance(QString(Ellipsis) + QLatin1Char(' ') + link) + 4;

    // The remark's characters that RemarkLines lines of the label hold after
    // the caption, the last line lastCut narrower; lines: how many it takes.
    auto held = [&](qreal lastCut, int *lines) {
        QTextLayout layout(caption + measuredText(start), m_font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int end = 0;
        *lines = 0;
        for (int i = 0; i < RemarkLines; ++i) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth((i == RemarkLines - 1 ? m_width - lastCut : m_width) - kLineSlack);
            end = line.textStart() + line.textLength();
            ++*lines;
        }
        layout.endLayout();
        return qMax(0, end - caption.size());
    };

    int lines = 0;
    int shown = held(0, &lines);
    m_remarkCut = shown < remark.size();
    QString html = shownAsWritten(caption);
    if (m_remarkCut) {
        shown = held(tail, &lines);
        QString kept = start.left(shown);
        bool lineFeedDropped = false;
        while (!kept.isEmpty() &&
               (QChar(kept.back()).isSpace() || QChar(kept.back()) == QChar(0x200B))) {
            // A line dropped at the end (a remark that begins with blank
            // lines) leaves its room to the padding below; a carriage
            // return with its line feed is one break.
            const QChar last = kept.back();
            if (LineBreaks::breaksLine(last.unicode()) &&
                !(last == QLatin1Char('\r') && lineFeedDropped))
                --lines;
            lineFeedDropped = last == QLatin1Char('\n');
            kept.chop(1);
        }
        if (!kept.isEmpty() && QChar(kept.back()).isHighSurrogate())
            kept.chop(1);
        html += shownAsWritten(kept) + Ellipsis +
                QStringLiteral(" <a href='%1'>%2</a>").arg(wholeRemarkLink(), link.toHtmlEscaped());
    } else {
        html += shownAsWritten(remark);
    }
    // The block keeps the room of every remark line.
    for (int i = qMax(lines, 1); i < RemarkLines; ++i)
        html += QStringLiteral("<br>&nbsp;");
    return html;
}

QString RecordDetailText::inViewBlocks(const QString &remark)
{
    QString blocks;
    int count = 1;
    int from = 0;
    // Each new block begins after a line feed, unless it is one too many.
    const auto newBlock = [&] {
        if (++count <= ViewBlocks) {
            blocks += QLatin1Char('\n');
            return true;
        }
        blocks += QLatin1Char('\n') + QString(Ellipsis);
        return false;
    };
    while (from < remark.size()) {
        int end = remark.indexOf(QLatin1Char('\n'), from);
        const bool ended = end >= 0;
        if (!ended)
            end = remark.size();
        // A long paragraph goes on in a new block from its last break
        // opportunity within the bound (or at the bound, where it has none).
        while (end - from > ViewBlockChars) {
            int cut = from + ViewBlockChars;
            if (remark.at(cut - 1).isHighSurrogate())
                --cut;
            QTextBoundaryFinder finder(QTextBoundaryFinder::Line, remark.constData() + from,
                                       cut + 1 - from);
            finder.setPosition(cut - from);
            if (!finder.isAtBoundary()) {
                const int back = finder.toPreviousBoundary();
                if (back > 0)
                    cut = from + back;
            }
            blocks += QStringView(remark).mid(from, cut - from);
            if (!newBlock())
                return blocks;
            from = cut;
        }
        blocks += QStringView(remark).mid(from, end - from);
        // A last line feed leaves only an empty block: nothing is cut.
        if (ended && end + 1 == remark.size())
            blocks += QLatin1Char('\n');
        else if (ended && !newBlock())
            return blocks;
        from = end + 1;
    }
    return blocks;
}
