#include "common/TextLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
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

private slots:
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
        QTest::newRow("two lines") << "S003-长ID-0123456789-ABCDEF" << 2 << false;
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

    void wholeTextOfAnyLengthIsBounded()
    {
        const QString text = QString(1000000, QChar(0x542C));
        const WholeText whole = fitWholeText(text, font, 160, 40);
        QCOMPARE(whole.lines.size(), 2);
        QVERIFY(whole.cut);
        QVERIFY(whole.lines.last().endsWith(QChar(0x2026)));
        for (const QString &line : whole.lines)
            QVERIFY(QFontMetricsF(whole.font).horizontalAdvance(line) <= 160);
    }
};

QTEST_MAIN(TestTextLayout)
#include "tst_textlayout.moc"
