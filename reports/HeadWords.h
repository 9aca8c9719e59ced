#pragma once

#include <QString>
#include <QStringView>

// What a report head keeps of a text whose check did not end within its
// limit: its first characters as plain words, found without Qt's parser,
// so that keeping them costs the same whatever the text holds.
namespace HeadWords {

// The one cap on what a check is handed: a text beyond is kept as words
// without a check.
constexpr int MaxHtmlSize = 2 * 1024 * 1024;
constexpr int KeptTextChars = 2000;
constexpr int KeptLines = 1000;

// The first characters of a plain text that a head keeps: at most
// KeptTextChars and KeptLines lines, stacked marks bounded.
QString kept(const QString &plain);
// The words of a rich text, found without Qt's parser: every tag taken
// out, one that ends a line leaving a line break. Reads no more than a
// head keeps.
QString wordsOf(QStringView html);
// A rich text kept as words, as HTML of plain lines.
QString ofRichText(QStringView html);
// A plain text kept as its first characters.
QString ofPlainText(const QString &plain);

} // namespace HeadWords
