// A plain text box with a limit holds what a paste brings to its characters
// and lines, lines counted as Qt's document makes them (every character that
// begins one, a carriage return and line feed as one), and never keeps half
// of a character outside the basic plane.

#include "nControls/BoundedTextEdit.h"
#include "nControls/NTimedDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

namespace {

// Closes every notice the moment it shows, counting them.
class NoticeCloser : public QObject {
public:
    NoticeCloser() { qApp->installEventFilter(this); }
    ~NoticeCloser() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *notice = qobject_cast<NTimedDialog *>(watched);
        if (notice && event->type() == QEvent::Show) {
            ++shown;
            QTimer::singleShot(0, notice, &QDialog::reject);
        }
        return false;
    }
};

void paste(BoundedTextEdit &box, const QString &text)
{
    auto *mime = new QMimeData;
    mime->setText(text);
    QApplication::clipboard()->setMimeData(mime);
    box.moveCursor(QTextCursor::End);
    box.paste();
}

// The lines the box lays out: its paragraphs and the line separators in them.
int linesShown(const BoundedTextEdit &box)
{
    int lines = 0;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        lines += 1 + int(block.text().count(QChar::LineSeparator));
    return lines;
}

int charactersShown(const BoundedTextEdit &box)
{
    return box.document()->characterCount() - 1;
}

QString named(char16_t c)
{
    return c == u'\n' ? QStringLiteral("LF") : c == u'\r' ? QStringLiteral("CR")
                                                        : QStringLiteral("U+%1").arg(unsigned(c), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

class TestBoundedTextEdit : public QObject {
    Q_OBJECT

private slots:
    // Every character that begins a line in Qt's document ends one of the
    // box's lines: what a paste keeps is what the box lays out.
    void pastedLinesEndAtEveryBreak_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("keptUnits"); // of the pasted text
        QTest::addColumn<int>("shownCharacters");
        QTest::addColumn<bool>("cut");
        for (const char16_t c : {u'\n', u'\r', u'\u2028', u'\u2029', u'\uFDD0', u'\uFDD1'}) {
            const QString b{QChar(ushort(c))};
            // "a", "xy", "xy" kept of five lines: 1 + 2 x (1 + 2).
            QTest::addRow("%s, 5 lines into 3", qPrintable(named(c)))
                << "a" + QString(b + "xy").repeated(4) << 7 << 7 << true;
            QTest::addRow("%s, 3 lines into 3", qPrintable(named(c)))
                << "a" + QString(b + "xy").repeated(2) << 7 << 7 << false;
        }
        // A carriage return and its line feed are one break: two units of
        // the text, one paragraph of the box.
        QTest::newRow("CR LF, 5 lines into 3") << "a" + QStringLiteral("\r\nxy").repeated(4) << 9 << 7 << true;
        QTest::newRow("CR LF, 3 lines into 3") << "a" + QStringLiteral("\r\nxy").repeated(2) << 9 << 7 << false;
        QTest::newRow("CR LF and lone breaks, 4 lines into 3")
            << QStringLiteral("a\r\nb\rc\nd") << 6 << 5 << true;
    }
    void pastedLinesEndAtEveryBreak()
    {
        QFETCH(QString, text);
        QFETCH(int, keptUnits);
        QFETCH(int, shownCharacters);
        QFETCH(bool, cut);
        QCOMPARE(BoundedTextEdit::limitedPlainText(text, 100, 3).size(), keptUnits);
        NoticeCloser notices;
        BoundedTextEdit box;
        box.setPlainLimit(100, 3);
        QSignalSpy told(&box, &BoundedTextEdit::insertedTextCut);
        paste(box, text);
        QCOMPARE(linesShown(box), 3);
        QCOMPARE(charactersShown(box), shownCharacters);
        QCOMPARE(told.count(), cut ? 1 : 0);
        QTRY_COMPARE(notices.shown, cut ? 1 : 0);
    }

    // Lines ended by CR LF, as another system's clipboard brings them, into
    // a box of 200 lines, empty or holding lines: each CR LF is one line.
    void crLfLinesArePastedOneBreakEach_data()
    {
        QTest::addColumn<int>("linesBefore");
        QTest::addColumn<int>("pastedLines");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("characters");
        QTest::addColumn<bool>("cut");
        // "听力" a line: 2 characters and its break.
        QTest::newRow("200 lines into an empty box") << 0 << 200 << 200 << 3 * 200 - 1 << false;
        QTest::newRow("201 lines into an empty box") << 0 << 201 << 200 << 3 * 200 - 1 << true;
        QTest::newRow("2,000 lines into an empty box") << 0 << 2000 << 200 << 3 * 200 - 1 << true;
        // The paste's first line goes on the box's last.
        QTest::newRow("100 lines after 150") << 150 << 100 << 200 << 3 * 200 - 1 + 2 << true;
        QTest::newRow("51 lines after 150") << 150 << 51 << 200 << 3 * 200 - 1 + 2 << false;
        QTest::newRow("50 lines after 150") << 150 << 50 << 199 << 3 * 199 - 1 + 2 << false;
    }
    void crLfLinesArePastedOneBreakEach()
    {
        QFETCH(int, linesBefore);
        QFETCH(int, pastedLines);
        QFETCH(int, lines);
        QFETCH(int, characters);
        QFETCH(bool, cut);
        NoticeCloser notices;
        BoundedTextEdit box;
        box.setPlainLimit(10000, 200);
        if (linesBefore > 0)
            box.setPlainText(QStringLiteral("\n听力").repeated(linesBefore).mid(1));
        QSignalSpy told(&box, &BoundedTextEdit::insertedTextCut);
        paste(box, QStringLiteral("\r\n听力").repeated(pastedLines).mid(2));
        QCOMPARE(linesShown(box), lines);
        QCOMPARE(charactersShown(box), characters);
        QVERIFY(!box.toPlainText().contains(QLatin1Char('\r')));
        QCOMPARE(told.count(), cut ? 1 : 0);
    }

    // A character outside the basic plane (two UTF-16 units) at the limit is
    // kept whole or left out, by a paste and by an input method.
    void pairAtTheLimitIsNeverSplit_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<int>("units");
        QTest::addColumn<bool>("cut");
        const QString face = QStringLiteral("\U0001F600");
        QTest::newRow("its first unit the tenth") << QString() << "abcdefghi" + face + "z" << 9 << true;
        QTest::newRow("its second unit the tenth") << QString() << "abcdefgh" + face + "z" << 10 << true;
        QTest::newRow("two after eight") << QStringLiteral("abcdefgh") << face + face << 10 << true;
        QTest::newRow("one after nine") << QStringLiteral("abcdefghi") << face << 9 << true;
        QTest::newRow("one after eight") << QStringLiteral("abcdefgh") << face << 10 << false;
        // A 4-byte CJK character of plane 2.
        QTest::newRow("𠀀 after nine") << QStringLiteral("abcdefghi") << QStringLiteral("\U00020000") << 9 << true;
    }
    void pairAtTheLimitIsNeverSplit()
    {
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        QFETCH(int, units);
        QFETCH(bool, cut);
        NoticeCloser notices;
        for (const bool inputMethod : {false, true}) {
            BoundedTextEdit box;
            box.setPlainLimit(10, 5);
            box.setPlainText(before);
            box.moveCursor(QTextCursor::End);
            QSignalSpy told(&box, &BoundedTextEdit::insertedTextCut);
            if (inputMethod) {
                QInputMethodEvent composed;
                composed.setCommitString(pasted);
                QApplication::sendEvent(&box, &composed);
            } else {
                paste(box, pasted);
            }
            const QString shown = box.toPlainText();
            QCOMPARE(shown.size(), units);
            QVERIFY(QString(before + pasted).startsWith(shown));
            QVERIFY(shown.isEmpty() || !shown.back().isHighSurrogate());
            QCOMPARE(told.count(), cut ? 1 : 0);
        }
        QCOMPARE(BoundedTextEdit::limitedPlainText(before + pasted, 10, 5).size(), units);
    }
};

QTEST_MAIN(TestBoundedTextEdit)
#include "tst_boundedtextedit.moc"
