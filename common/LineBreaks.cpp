#include "common/LineBreaks.h"

#include <QChar>

namespace LineBreaks {

bool breaksLine(uint c)
{
    switch (c) {
    case '\n':
    case '\r':
    case QChar::LineSeparator:
    case QChar::ParagraphSeparator:
    case 0xFDD0: // Qt's mark of a frame's beginning: a paragraph
    case 0xFDD1: // and of its end
        return true;
    default:
        return false;
    }
}

namespace {

// A carriage return with its line feed after it: the two are one break.
bool isCrLf(QStringView text, int i)
{
    return text.at(i) == QLatin1Char('\r') && i + 1 < text.size()
           && text.at(i + 1) == QLatin1Char('\n');
}

} // namespace

int breaksIn(QStringView text)
{
    int breaks = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (isCrLf(text, i))
            continue; // the line feed after it counts
        breaks += breaksLine(text.at(i).unicode()) ? 1 : 0;
    }
    return breaks;
}

int linesOf(QStringView text)
{
    return 1 + breaksIn(text);
}

int endOfLines(QStringView text, int lines)
{
    int breaks = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (!breaksLine(text.at(i).unicode()))
            continue;
        if (++breaks >= lines)
            return i;
        if (isCrLf(text, i))
            ++i;
    }
    return int(text.size());
}

} // namespace LineBreaks
