// One rule says where a text's lines end, and it is the rule of Qt's text
// document: every character Qt begins a paragraph or a line at, and no other.

#include "common/LineBreaks.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// The lines Qt's document makes of a text inserted as a box inserts it.
int qtLines(const QString &text)
{
    QTextDocument document;
    QTextCursor(&document).insertText(text);
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines += 1 + int(block.text().count(QChar::LineSeparator));
    return lines;
}

} // namespace

class TestLineBreaks : public QObject {
    Q_OBJECT

private slots:
    // Every character of the basic plane between two letters: the rule
    // breaks the line exactly where Qt's document does.
    void ruleIsQtsForEveryCharacter()
    {
        QList<uint> breaking;
        for (uint c = 0; c <= 0xFFFF; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            const QString text = QStringLiteral("a") + QChar(ushort(c)) + QStringLiteral("b");
            const int lines = qtLines(text);
            QCOMPARE(LineBreaks::linesOf(text), lines);
            QCOMPARE(LineBreaks::breaksLine(c), lines == 2);
            if (lines == 2)
                breaking << c;
        }
        QCOMPARE(breaking, QList<uint>({0x0A, 0x0D, 0x2028, 0x2029, 0xFDD0, 0xFDD1}));
        QCOMPARE(qtLines(QStringLiteral("a\r\nb")), 2);
        QCOMPARE(LineBreaks::linesOf(QStringLiteral("a\r\nb")), 2);
    }

    // Where the first lines of a text end, by every break character, a
    // carriage return and line feed as one.
    void firstLinesEndAtTheBreakAfterThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("end");
        for (const char16_t c : {u'\n', u'\r', u'\u2028', u'\u2029', u'\uFDD0', u'\uFDD1'}) {
            const QString b{QChar(ushort(c))};
            QTest::addRow("U+%04X, 3 of 4 lines", unsigned(c)) << "a" + b + "bb" + b + "c" + b + "d" << 3 << 6;
            QTest::addRow("U+%04X, 3 of 3 lines", unsigned(c)) << "a" + b + "bb" + b + "c" << 3 << 6;
            QTest::addRow("U+%04X, 1 of 2 lines", unsigned(c)) << "aa" + b + "b" << 1 << 2;
        }
        QTest::newRow("CR LF, 2 of 3 lines") << QStringLiteral("a\r\nb\r\nc") << 2 << 4;
        QTest::newRow("CR LF, 3 of 3 lines") << QStringLiteral("a\r\nb\r\nc") << 3 << 7;
        QTest::newRow("CR CR, 2 of 3 lines") << QStringLiteral("a\r\rc") << 2 << 2;
        QTest::newRow("LF CR, 2 of 3 lines") << QStringLiteral("a\n\rc") << 2 << 2;
        QTest::newRow("a trailing CR LF, 1 of 2 lines") << QStringLiteral("a\r\n") << 1 << 1;
    }
    void firstLinesEndAtTheBreakAfterThem()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(int, end);
        QCOMPARE(LineBreaks::endOfLines(text, lines), end);
        QCOMPARE(LineBreaks::linesOf(text.left(end)), qMin(lines, LineBreaks::linesOf(text)));
        QCOMPARE(qtLines(text.left(end)), LineBreaks::linesOf(text.left(end)));
    }
};

QTEST_MAIN(TestLineBreaks)
#include "tst_linebreaks.moc"
