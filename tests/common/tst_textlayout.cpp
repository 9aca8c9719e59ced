#include "common/TextLayout.h"
#include "common/ShapedScriptRows.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QtTest>

// Glyph outlines start a little right of their pen position and rise above
// the baseline, so positions are compared against a reference path placed
// with QPainterPath::addText at the expected baseline.
class TestTextLayout : public QObject {
    Q_OBJECT

    QFont font;

    QRectF expectedBounds(QPointF baseline, const QString &text) const
    {
        QPainterPath path;
        path.addText(baseline, font, text);
        return path.boundingRect();
    }
    qreal fontHeight() const
    {
        const QFontMetricsF m(font);
        return m.ascent() + m.descent();
    }
    qreal width(const QString &text) const { return QFontMetricsF(font).horizontalAdvance(text); }
    QFont halfSize() const
    {
        QFont half = font;
        half.setPixelSize(font.pixelSize() / 2);
        return half;
    }
    // Where a line may break, by Unicode's line-breaking rules: after a space
    // or a hyphen (not one before a digit, which may be a minus), beside a
    // Chinese character; never inside a word.
    static bool breaksBetweenWords(const QString &text, int at)
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
        finder.setPosition(at);
        return finder.isAtBoundary();
    }
    static bool looksBetweenWords(const QString &text, int at)
    {
        const QChar before = text.at(at - 1), after = text.at(at);
        auto chinese = [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; };
        return before == QLatin1Char(' ') || before == QLatin1Char('-') || chinese(before)
               || chinese(after);
    }

private slots:
    // A text of a list's or a tree's line: its line breaks read as spaces,
    // at most the characters given, a longer one ending in "…".
    void oneLineText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("characters");
        QTest::addColumn<QString>("shown");
        const QString ellipsis(QChar(0x2026));
        QTest::newRow("line feeds") << "a\nb\n" << 4096 << "a b ";
        QTest::newRow("CR LF once") << "a\r\nb" << 4096 << "a b";
        QTest::newRow("line and paragraph separators")
            << QStringLiteral("a\u2028b\u2029c") << 4096 << "a b c";
        QTest::newRow("4,096 characters") << QString(4096, QLatin1Char('x')) << 4096
                                          << QString(4096, QLatin1Char('x'));
        QTest::newRow("4,097 characters") << QString(4097, QLatin1Char('x')) << 4096
                                          << QString(4096, QLatin1Char('x')) + ellipsis;
        QTest::newRow("a pair of surrogates across the edge")
            << QString(4095, QLatin1Char('x')) + QStringLiteral("\U0001F600") << 4096
            << QString(4095, QLatin1Char('x')) + ellipsis;
        QTest::newRow("a pair of surrogates at the edge")
            << QString(4094, QLatin1Char('x')) + QStringLiteral("\U0001F600") << 4096
            << QString(4094, QLatin1Char('x')) + QStringLiteral("\U0001F600");
    }
    void oneLineText()
    {
        QFETCH(QString, text);
        QFETCH(int, characters);
        QFETCH(QString, shown);
        QCOMPARE(::oneLineText(text, characters), shown);
    }

    // What a label, a tool tip or a list column shows of a stored value: at
    // most 20 lines and 1,000 code units of them, "…" after a cut.
    void shownStart_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        const QString ellipsis(QChar(0x2026));
        const QString x(QLatin1Char('x'));
        QTest::newRow("1,000 characters") << x.repeated(1000) << x.repeated(1000);
        QTest::newRow("1,001 characters") << x.repeated(1001) << x.repeated(1000) + ellipsis;
        QTest::newRow("1,000,000 characters")
            << x.repeated(1000000) << x.repeated(1000) + ellipsis;
        QTest::newRow("20 lines") << QStringLiteral("a\n").repeated(19) + "a"
                                  << QStringLiteral("a\n").repeated(19) + "a";
        QTest::newRow("21 lines") << QStringLiteral("a\n").repeated(20) + "a"
                                  << QStringLiteral("a\n").repeated(19) + "a" + ellipsis;
        QTest::newRow("20 lines in CR LF") << QStringLiteral("a\r\n").repeated(19) + "a"
                                           << QStringLiteral("a\r\n").repeated(19) + "a";
        QTest::newRow("a pair of surrogates across the edge")
            << x.repeated(999) + QStringLiteral("\U0001F600") << x.repeated(999) + ellipsis;
        QTest::newRow("a pair of surrogates at the edge")
            << x.repeated(998) + QStringLiteral("\U0001F600")
            << x.repeated(998) + QStringLiteral("\U0001F600");
        QTest::newRow("marks stacked beyond 30")
            << "a" + QString(100, QChar(0x0301)) << "a" + QString(30, QChar(0x0301));
        QTest::newRow("empty") << QString() << QString();
    }
    void shownStart()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(::shownStart(value), shown);
    }

    // The width of one line, up to the room: a text wider than the room
    // takes the room, however long it is.
    void widthUpTo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("room");
        QTest::addColumn<bool>("wider");
        QTest::newRow("short") << QStringLiteral("双耳听力正常") << 800.0 << false;
        QTest::newRow("34 characters") << QStringLiteral("Bilateral mild sensorineural loss.")
                                       << 800.0 << false;
        QTest::newRow("wider than the room") << QString(100, QChar(0x542C)) << 800.0 << true;
        QTest::newRow("1 MB") << QString(1000000, QChar(0x542C)) << 1366.0 << true;
        QTest::newRow("4,097 narrow characters") << QString(4097, QLatin1Char('i')) << 1e6 << true;
        QTest::newRow("empty") << QString() << 800.0 << false;
    }
    void widthUpTo()
    {
        QFETCH(QString, text);
        QFETCH(qreal, room);
        QFETCH(bool, wider);
        QCOMPARE(::widthUpTo(text, font, room), wider ? room : width(text));
    }

    void initTestCase()
    {
        font = QFont("Noto Sans CJK SC");
        font.setPixelSize(20);
    }

    void placement()
    {
        const QRectF rect(10, 20, 300, 60);
        const QString text = "测试 Test";
        const qreal h = fontHeight(), w = width(text);
        const qreal centredY = 20 + h + (60 - h) / 2;
        struct Case {
            void (*place)(QPainterPath &, const QRectF &, const QFont &, const QString &);
            QPointF baseline;
        } cases[] = {
            {addPathTextTopLeft, {10, 20 + h}},
            {addPathTextLeft, {10, centredY}},
            {addPathTextCenter, {10 + (300 - w) / 2, centredY}},
            {addPathTextRight, {10 + 300 - w, centredY}},
            {addPathTextCenterRaised, {10 + (300 - w) / 2, centredY - 3}},
        };
        for (const Case &c : cases) {
            QPainterPath path;
            c.place(path, rect, font, text);
            QCOMPARE(path.boundingRect(), expectedBounds(c.baseline, text));
        }
    }

    void centreOfExactWidthStartsAtLeft()
    {
        const QString text = "ABC";
        const QRectF rect(5, 0, width(text), 40);
        QPainterPath path;
        addPathTextCenter(path, rect, font, text);
        QCOMPARE(path.boundingRect(), expectedBounds({5, fontHeight() + (40 - fontHeight()) / 2}, text));
    }

    void linesSpreadOverHeight()
    {
        QPainterPath path;
        addPathTextLines(path, QRectF(0, 0, 200, 90), font, "first\n\nthird");
        QPainterPath first, third;
        first.addText(QPointF(0, fontHeight()), font, "first");
        third.addText(QPointF(0, fontHeight() + 60), font, "third");
        QCOMPARE(path.boundingRect(), first.boundingRect().united(third.boundingRect()));

        QPainterPath empty;
        addPathTextLines(empty, QRectF(0, 0, 200, 90), font, QString());
        QVERIFY(empty.isEmpty());
    }

    void wrapFits()
    {
        QCOMPARE(wrapTextToWidth("short", font, 500), QString("short"));
        QCOMPARE(wrapTextToWidth("one\ntwo\n", font, 500), QString("one\ntwo\n"));
    }

    void wrapLongLine()
    {
        const QString line = "听力测试报告的诊断意见需要按宽度换行显示";
        const int limit = int(width(line) / 2);
        const QStringList pieces = wrapTextToWidth(line, font, limit).split('\n');
        QVERIFY(pieces.size() == 2 || pieces.size() == 3);
        QCOMPARE(pieces.join(QString()), line);
        for (const QString &piece : pieces)
            QVERIFY(width(piece) <= limit);
        // Each piece but the last is exactly what fits before the ellipsis.
        const QString firstElided = QFontMetricsF(font).elidedText(line, Qt::ElideRight, limit);
        QCOMPARE(pieces.first(), firstElided.left(firstElided.indexOf(QChar(0x2026))));
    }

    void wrapEndsForAnyWidth_data()
    {
        QTest::addColumn<int>("width");
        for (int w : {-5, 0, 1, 5, 12, 25})
            QTest::newRow(qPrintable(QString::number(w))) << w;
    }
    void wrapEndsForAnyWidth()
    {
        QFETCH(int, width);
        const QString text = "Narrow 窄列\nsecond line";
        const QString wrapped = wrapTextToWidth(text, font, width);
        QCOMPARE(QString(wrapped).remove('\n'), QString(text).remove('\n'));
    }
    // Lines of any text cost only what is shown: at most maxLines, each cut
    // where wrapTextToWidth cuts it, and the cut told.
    void wrapLinesStopsAtItsLines()
    {
        const QString text = QString(1000000, QChar(0x542C));
        bool cut = false;
        const QStringList lines = wrapLines(text, font, 200, 3, &cut);
        QCOMPARE(lines.size(), 3);
        QVERIFY(cut);
        for (const QString &line : lines)
            QVERIFY(!line.isEmpty() && width(line) <= 200);
        QCOMPARE(lines.join('\n'), wrapTextToWidth(text.left(lines.join(QString()).size()), font,
                                                   200));
        const QStringList whole = wrapLines("one\ntwo\n", font, 500, 3, &cut);
        QCOMPARE(whole, QStringList({"one", "two", ""}));
        QVERIFY(!cut);
    }

    void visibleLineIsWhatTheWidthShows()
    {
        QCOMPARE(visibleLine("短", font, 500), QString("短"));
        const QString shown = visibleLine(QString(1000000, QLatin1Char('8')), font, 300);
        QVERIFY(width(shown) <= 300);
        QVERIFY(width(shown + '8') > 300);
        QCOMPARE(visibleLine("很长", font, 0), QString());
        // A text only a little wider than the box is cut as well.
        const QString edge = QStringLiteral("听力测试报告 0123");
        const qreal box = width(edge) - 1;
        const QString atEdge = visibleLine(edge, font, box);
        QVERIFY2(width(atEdge) <= box, qPrintable(atEdge));
        QVERIFY(edge.startsWith(atEdge) && atEdge.size() < edge.size());
        QCOMPARE(visibleLine(edge, font, width(edge)), edge);
    }

    // A subject's number or name: whole on one line, smaller, or on two
    // lines; only what two lines at half size cannot hold is cut, with "…".
    void wholeTextIsNeverCutWithinTwoLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("smaller");
        QTest::newRow("fits") << "S003" << 1 << false;
        QTest::newRow("smaller on one line") << "S003-长ID-0123456789" << 1 << true;
        QTest::newRow("two lines") << "Anna Maria Lee Smith Jones" << 2 << false;
        QTest::newRow("two lines, smaller, after a hyphen") << "S003-长ID-0123456789-ABCDEF" << 2
                                                            << true;
        QTest::newRow("two lines, smaller") << QString(30, QChar(0x542C)) << 2 << true;
    }
    void wholeTextIsNeverCutWithinTwoLines()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(bool, smaller);
        const qreal box = 160;
        const WholeText whole = fitWholeText(text, font, box, 0);
        QCOMPARE(whole.lines.size(), lines);
        QCOMPARE(whole.lines.join(QString()), text);
        QVERIFY(!whole.cut);
        QCOMPARE(whole.font.pixelSize() < font.pixelSize(), smaller);
        QVERIFY(whole.font.pixelSize() >= font.pixelSize() / 2);
        for (const QString &line : whole.lines)
            QVERIFY(QFontMetricsF(whole.font).horizontalAdvance(line) <= box);
    }

    // What two lines at half size cannot hold is cut at half size, never
    // smaller: from a text just too long for them to one of any length.
    void wholeTextIsCutAtHalfSize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("height");
        const QFont half = halfSize();
        QString justTooLong;
        while (QFontMetricsF(half).horizontalAdvance(justTooLong) <= 2 * 160)
            justTooLong += QChar(0x542C);
        QTest::newRow("just too long") << justTooLong << qreal(0);
        QTest::newRow("just too long, row of 40") << justTooLong << qreal(40);
        QTest::newRow("a million") << QString(1000000, QChar(0x542C)) << qreal(40);
    }
    void wholeTextIsCutAtHalfSize()
    {
        QFETCH(QString, text);
        QFETCH(qreal, height);
        const WholeText whole = fitWholeText(text, font, 160, height);
        QCOMPARE(whole.lines.size(), 2);
        QVERIFY(whole.cut);
        QCOMPARE(whole.font.pixelSize(), halfSize().pixelSize());
        QVERIFY(whole.lines.last().endsWith(QChar(0x2026)));
        for (const QString &line : whole.lines)
            QVERIFY(QFontMetricsF(whole.font).horizontalAdvance(line) <= 160);
    }

    // Two lines break between words at the largest size where such a break
    // fits within the size range; a text with no such break (one long word,
    // or a break that would need less than half size) breaks inside a word
    // at the largest size that holds it.
    void wholeTextBreaksBetweenWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("box");
        QTest::addColumn<bool>("betweenWords");
        const QString name = QStringLiteral("Alexandria Josephine Montgomery-Wellington");
        QTest::newRow("name") << name << width("Montgomery-Wellington") * 0.97 << true;
        QTest::newRow("name, narrower") << name << width("Montgomery-Wellington") * 0.8 << true;
        QTest::newRow("number with hyphens") << QStringLiteral("S003-长ID-0123456789-ABCDEFGH")
                                             << width("0123456789-ABCD") << true;
        QTest::newRow("Chinese") << QStringLiteral("欧阳娜娜娜娜娜娜娜娜娜娜娜娜娜娜娜娜")
                                 << width("欧阳娜娜娜娜娜娜娜娜") * 0.9 << true;
        QTest::newRow("one long word") << QStringLiteral("Wolfeschlegelsteinhausenbergerdorff")
                                       << width("Wolfeschlegelsteinhausen") << false;
        // The long word alone on a line needs exactly half size...
        const QString word = QStringLiteral("Wolfeschlegelsteinhausenbergerdorffvoralternwaren");
        const qreal atHalf = QFontMetricsF(halfSize()).horizontalAdvance(word);
        QTest::newRow("word break at half size") << "Dr " + word << atHalf << true;
        // ...or a little less: no break between words within the range.
        QTest::newRow("word break below half size") << "Dr " + word << atHalf - 1 << false;
    }
    void wholeTextBreaksBetweenWords()
    {
        QFETCH(QString, text);
        QFETCH(qreal, box);
        QFETCH(bool, betweenWords);
        const WholeText whole = fitWholeText(text, font, box, 0);
        QVERIFY(!whole.cut);
        QCOMPARE(whole.lines.size(), 2);
        QCOMPARE(whole.lines.join(QString()), text);
        QVERIFY(whole.font.pixelSize() >= halfSize().pixelSize());
        const QFontMetricsF metrics(whole.font);
        for (const QString &line : whole.lines)
            QVERIFY2(metrics.horizontalAdvance(line.trimmed()) <= box, qPrintable(line));
        const int at = whole.lines.first().size();
        QCOMPARE(breaksBetweenWords(text, at), betweenWords);
        QCOMPARE(looksBetweenWords(text, at), betweenWords);

        // No larger size breaks it so: one pixel size up (steps of 5 % of 20
        // pixels) there is no break between words that fits, nor, for a
        // break inside a word, are two lines enough.
        for (int pixels = whole.font.pixelSize() + 1; pixels <= font.pixelSize(); ++pixels) {
            QFont larger = font;
            larger.setPixelSize(pixels);
            const QFontMetricsF m(larger);
            for (int split = 1; split < text.size(); ++split) {
                if (!breaksBetweenWords(text, split))
                    continue;
                const bool fits = m.horizontalAdvance(text.left(split).trimmed()) <= box
                                  && m.horizontalAdvance(text.mid(split)) <= box;
                QVERIFY2(!fits, qPrintable(QStringLiteral("%1 px at %2").arg(pixels).arg(split)));
            }
            if (!betweenWords) {
                bool cut = false;
                wrapLines(text, larger, int(box), 2, &cut);
                QVERIFY2(cut, qPrintable(QStringLiteral("%1 px").arg(pixels)));
            }
        }
    }

    // A text wider than its line shows its start, as much of it as the line
    // holds: the text drawn wide, up to the line's end.
    void shapedScriptShowsItsStart_data() { addShapedScriptRows(); }
    void shapedScriptShowsItsStart()
    {
        QFETCH(QString, text);
        const qreal box = width(text) / 2;
        const QString line = visibleLine(text, font, box);
        QVERIFY2(text.startsWith(line), qPrintable(line));
        QVERIFY2(width(line) <= box, qPrintable(line));
        QVERIFY2(width(line) > box * 0.6, qPrintable(QStringLiteral("%1 of %2").arg(width(line)).arg(box)));
        // Wide, the whole text shows.
        QCOMPARE(visibleLine(text, font, width(text)), text);
    }

    // Lines of such a text break between words; joined they are the text.
    void shapedScriptBreaksBetweenWords_data() { addShapedScriptRows(); }
    void shapedScriptBreaksBetweenWords()
    {
        QFETCH(QString, text);
        const int box = int(width(text) * 0.42);
        bool cut = true;
        const QStringList lines = wrapLines(text, font, box, 10, &cut);
        QVERIFY(!cut);
        QCOMPARE(lines.join(QString()), text);
        QVERIFY2(lines.size() >= 3 && lines.size() <= 4, qPrintable(lines.join(QLatin1Char('|'))));
        int at = 0;
        for (const QString &line : lines.mid(0, lines.size() - 1)) {
            QVERIFY2(width(line) <= box, qPrintable(line));
            at += line.size();
            QVERIFY2(breaksBetweenWords(text, at), qPrintable(lines.join(QLatin1Char('|'))));
        }
        QCOMPARE(wrapTextToWidth(text, font, box), lines.join(QLatin1Char('\n')));
    }

    // Every text a report measures and draws (a diagnosis, the information
    // block's fixed text, a subject's name) keeps at most 30 marks stacked
    // on a letter, counted by code point in any plane; the text after the
    // stack is still there.
    void stackedMarksAreBoundedBeforeMeasuring_data()
    {
        QTest::addColumn<QString>("text");
        const uint selector = 0xE0100;
        const QString outside = QString::fromUcs4(&selector, 1);
        const QString pair = QString(QChar(0x0301)) + outside;
        QTest::newRow("31 outside the BMP") << "a" + outside.repeated(31) + "b";
        QTest::newRow("a million outside the BMP") << "a" + outside.repeated(1000000) + "b";
        QTest::newRow("500,000 mixed pairs") << "a" + pair.repeated(500000) + "b";
        QTest::newRow("31 enclosing") << "a" + QString(31, QChar(0x20DD)) + "b";
    }
    void stackedMarksAreBoundedBeforeMeasuring()
    {
        QFETCH(QString, text);
        auto marksIn = [](const QString &shown) {
            int n = 0;
            for (const uint c : shown.toUcs4())
                n += QChar::category(c) == QChar::Mark_NonSpacing
                     || QChar::category(c) == QChar::Mark_Enclosing;
            return n;
        };
        const QString line = visibleLine(text, font, 500);
        QCOMPARE(marksIn(line), 30);
        QVERIFY(line.endsWith('b'));
        bool cut = true;
        const QStringList lines = wrapLines(text, font, 500, 3, &cut);
        QVERIFY(!cut);
        QCOMPARE(marksIn(lines.join(QString())), 30);
        QVERIFY(lines.join(QString()).endsWith('b'));
        const WholeText whole = fitWholeText(text, font, 500, 0);
        QVERIFY(!whole.cut);
        QCOMPARE(marksIn(whole.lines.join(QString())), 30);
    }
};

QTEST_MAIN(TestTextLayout)
#include "tst_textlayout.moc"
