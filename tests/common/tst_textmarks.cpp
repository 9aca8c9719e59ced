#include "common/TextMarks.h"

#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QVector>
#include <QtTest>

namespace {

// n times the mark, given by its code point (inside or outside the Basic
// Multilingual Plane).
QString marks(uint mark, int n)
{
    return QString::fromUcs4(&mark, 1).repeated(n);
}

} // namespace

// Characters stacked into one cluster (marks, joiners, tag characters and
// every other that extends a cluster) are kept up to Unicode's stream-safe
// limit of 30, counted by code point whatever plane they are in; the rest of
// the text stays as it is.
class TestTextMarks : public QObject {
    Q_OBJECT

private slots:
    void marksInARowAreBounded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bounded");
        const QString a = QStringLiteral("a"), b = QStringLiteral("b");
        const uint acute = 0x0301, ring = 0x20DD, visarga = 0x0903, selector = 0xE0100,
                   stem = 0x1D165;
        QTest::newRow("30 marks") << a + marks(acute, 30) + b << a + marks(acute, 30) + b;
        QTest::newRow("31 marks") << a + marks(acute, 31) + b << a + marks(acute, 30) + b;
        QTest::newRow("a million") << a + marks(acute, 1000000) + QStringLiteral("听")
                                   << a + marks(acute, 30) + QStringLiteral("听");
        QTest::newRow("every letter its own")
            << QString(QStringLiteral("e") + marks(acute, 30)).repeated(3)
            << QString(QStringLiteral("e") + marks(acute, 30)).repeated(3);
        QTest::newRow("plain") << QStringLiteral("双耳听力正常。") << QStringLiteral("双耳听力正常。");
        QTest::newRow("30 enclosing") << a + marks(ring, 30) + b << a + marks(ring, 30) + b;
        QTest::newRow("31 enclosing") << a + marks(ring, 31) + b << a + marks(ring, 30) + b;
        QTest::newRow("31 spacing") << a + marks(visarga, 31) + b << a + marks(visarga, 30) + b;
        QTest::newRow("30 outside the BMP") << a + marks(selector, 30) + b << a + marks(selector, 30) + b;
        QTest::newRow("31 outside the BMP") << a + marks(selector, 31) + b << a + marks(selector, 30) + b;
        QTest::newRow("31 musical stems") << a + marks(stem, 31) + b << a + marks(stem, 30) + b;
        QTest::newRow("a million outside the BMP")
            << a + marks(selector, 1000000) + QStringLiteral("听")
            << a + marks(selector, 30) + QStringLiteral("听");
        // One run, whichever plane each mark is in: 15 pairs are 30 marks.
        const QString pair = marks(acute, 1) + marks(selector, 1);
        QTest::newRow("16 mixed pairs") << a + pair.repeated(16) + b << a + pair.repeated(15) + b;
        QTest::newRow("500,000 mixed pairs")
            << a + pair.repeated(500000) + b << a + pair.repeated(15) + b;
        QTest::newRow("30 mixed then enclosing")
            << a + pair.repeated(15) + marks(ring, 1) + b << a + pair.repeated(15) + b;
        // Every character that extends a cluster counts, not marks alone.
        const uint joiner = 0x200D, nonJoiner = 0x200C, tag = 0xE0041, tone = 0x1F3FB,
                   voiced = 0xFF9E, numberSign = 0x0600, man = 0x1F468, choseong = 0x1100;
        QTest::newRow("30 joiners") << a + marks(joiner, 30) + b << a + marks(joiner, 30) + b;
        QTest::newRow("31 joiners") << a + marks(joiner, 31) + b << a + marks(joiner, 30) + b;
        QTest::newRow("31 non-joiners") << a + marks(nonJoiner, 31) + b << a + marks(nonJoiner, 30) + b;
        QTest::newRow("30 tag characters") << a + marks(tag, 30) + b << a + marks(tag, 30) + b;
        QTest::newRow("31 tag characters") << a + marks(tag, 31) + b << a + marks(tag, 30) + b;
        QTest::newRow("a million tag characters")
            << a + marks(tag, 1000000) + QStringLiteral("听") << a + marks(tag, 30) + QStringLiteral("听");
        QTest::newRow("31 skin tones") << a + marks(tone, 31) + b << a + marks(tone, 30) + b;
        QTest::newRow("31 halfwidth voiced marks") << a + marks(voiced, 31) + b << a + marks(voiced, 30) + b;
        // Prepended characters join the letter after them.
        QTest::newRow("30 number signs and their letter")
            << marks(numberSign, 30) + b << marks(numberSign, 30) + b;
        QTest::newRow("40 number signs") << marks(numberSign, 40) + b << marks(numberSign, 31);
        // An emoji sequence joined on and on is one cluster: the joiners and
        // the emoji after them count.
        const QString joined = marks(joiner, 1) + marks(man, 1);
        QTest::newRow("15 joined emoji") << marks(man, 1) + joined.repeated(15) + b
                                         << marks(man, 1) + joined.repeated(15) + b;
        QTest::newRow("16 joined emoji") << marks(man, 1) + joined.repeated(16) + b
                                         << marks(man, 1) + joined.repeated(15) + b;
        // Qt joins every pictographic character after a joiner that follows
        // one, symbols or not ("‼" is punctuation), and no other character.
        const uint bang = 0x203C, copyright = 0x00A9, brokenBar = 0x00A6;
        const QString joinedBang = marks(joiner, 1) + marks(bang, 1);
        QTest::newRow("15 joined double exclamation marks")
            << marks(bang, 1) + joinedBang.repeated(15) + b << marks(bang, 1) + joinedBang.repeated(15) + b;
        QTest::newRow("16 joined double exclamation marks")
            << marks(bang, 1) + joinedBang.repeated(16) + b << marks(bang, 1) + joinedBang.repeated(15) + b;
        QTest::newRow("500,000 joined double exclamation marks")
            << marks(bang, 1) + joinedBang.repeated(500000) << marks(bang, 1) + joinedBang.repeated(15);
        // After a letter and its joiner a pictograph begins a cluster of its
        // own: 16 pairs join 31 characters, of which the first stands apart.
        const QString joinedCopyright = marks(joiner, 1) + marks(copyright, 1);
        QTest::newRow("a letter, then 16 joined copyright signs")
            << a + joinedCopyright.repeated(16) << a + joinedCopyright.repeated(16);
        QTest::newRow("a letter, then 17 joined copyright signs")
            << a + joinedCopyright.repeated(17) << a + joinedCopyright.repeated(16);
        // Marks between the emoji and the joiner keep the emoji's cluster.
        QTest::newRow("joined after an emoji and its skin tone")
            << marks(man, 1) + marks(tone, 1) + joinedBang.repeated(15) + b
            << marks(man, 1) + marks(tone, 1) + joinedBang.repeated(14) + marks(joiner, 1) + b;
        // A symbol that is no pictograph begins its own cluster.
        const QString joinedBar = marks(joiner, 1) + marks(brokenBar, 1);
        QTest::newRow("40 joined broken bars")
            << marks(man, 1) + joinedBar.repeated(40) << marks(man, 1) + joinedBar.repeated(40);
        // Two joiners in a row end the emoji's cluster.
        const QString twoJoiners = marks(joiner, 2) + marks(bang, 1);
        QTest::newRow("pictographs after two joiners")
            << marks(bang, 1) + twoJoiners.repeated(40) << marks(bang, 1) + twoJoiners.repeated(40);
        // The jamo of one Hangul syllable join; syllables do not.
        QTest::newRow("31 leading jamo") << a + marks(choseong, 32) + b << a + marks(choseong, 31) + b;
        const QString syllable = QStringLiteral("\u1100\u1161\u11A8");
        QTest::newRow("jamo syllables") << syllable.repeated(40) << syllable.repeated(40);
        QTest::newRow("precomposed syllables")
            << QStringLiteral("听力한국어").repeated(40) << QStringLiteral("听力한국어").repeated(40);
        // A letter after a joiner (as in Indic conjuncts) begins a cluster
        // of its own; format characters that are no part of a cluster
        // (direction marks) are left as they are.
        const QString conjunct = QStringLiteral("\u0915\u094D\u200D");
        QTest::newRow("joiners between letters") << conjunct.repeated(20) << conjunct.repeated(20);
        QTest::newRow("direction marks") << a + marks(0x200E, 40) + b << a + marks(0x200E, 40) + b;
        // A lone surrogate is no mark: it ends a run.
        QTest::newRow("lone surrogate between")
            << a + marks(acute, 30) + QChar(0xD800) + marks(acute, 30) + b
            << a + marks(acute, 30) + QChar(0xD800) + marks(acute, 30) + b;
    }
    void marksInARowAreBounded()
    {
        QFETCH(QString, text);
        QFETCH(QString, bounded);
        QCOMPARE(TextMarks::bounded(text), bounded);
        QCOMPARE(TextMarks::exceeds(text), bounded != text);
        // A document (a rich text about to be laid out) loses the same marks.
        QTextDocument document;
        document.setPlainText(text);
        QCOMPARE(TextMarks::bound(document), bounded != text);
        QCOMPARE(document.toPlainText(), bounded);
    }

    // Every character that Qt's clusters join to an emoji after a joiner
    // counts against the limit, whatever its category: asked of Qt for
    // every code point.
    void charactersQtJoinsAfterAJoinerCount()
    {
        const QString man = marks(0x1F468, 1), joiner = marks(0x200D, 1);
        int joined = 0;
        // Asked a block of code points at a time: one text of them all is
        // tens of megabytes, slow to grow under the address checker.
        constexpr uint Block = 4096;
        for (uint first = 0; first < 0x110000; first += Block) {
            QString probes;
            QVector<int> at(Block, -1);
            for (uint c = first; c < first + Block; ++c) {
                if (c >= 0xD800 && c <= 0xDFFF)
                    continue;
                probes += man + joiner;
                at[c - first] = probes.size();
                probes += marks(c, 1) + QLatin1Char('\n');
            }
            QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, probes);
            for (uint c = first; c < first + Block; ++c) {
                if (at[c - first] < 0)
                    continue;
                clusters.setPosition(at[c - first]);
                if (clusters.isAtBoundary())
                    continue;
                ++joined;
                const QString run = man + QString(joiner + marks(c, 1)).repeated(16);
                QVERIFY2(TextMarks::exceeds(run), qPrintable(QString::number(c, 16)));
            }
        }
        // Marks of every script and the pictographs.
        QVERIFY2(joined > 3000, qPrintable(QString::number(joined)));
    }

    // Each paragraph and table cell of a document is bounded on its own.
    void documentBlocksAreBoundedEach()
    {
        const QString many = QStringLiteral("a") + marks(0xE0100, 40);
        const QString kept = QStringLiteral("a") + marks(0xE0100, 30);
        QTextDocument document;
        document.setHtml(QStringLiteral("<p>%1</p><table><tr><td>%1</td><td>x</td></tr></table><p>%1</p>")
                             .arg(many));
        QVERIFY(TextMarks::bound(document));
        const QString shown = document.toPlainText();
        QVERIFY(!TextMarks::exceeds(shown));
        QCOMPARE(shown.count(kept), 3);
        QVERIFY(shown.contains(QLatin1Char('x')));
    }
};

QTEST_MAIN(TestTextMarks)
#include "tst_textmarks.moc"
