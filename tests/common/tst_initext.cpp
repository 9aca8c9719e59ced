// The settings files' text against Qt's own ini reader: files as Windows
// editors, people and other programs leave them (a byte-order mark, CR LF,
// indented keys, a last line left unfinished), read as Qt reads them and
// saved with several changes at a time without losing a key. Built with
// IniText compiled again with Qt's index checks on, so that a read past a
// list's end fails here in any build.
#include "common/IniText.h"
#include "common/QtIniReader.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <iterator>

namespace {

const QByteArray kMark = QByteArrayLiteral("\xef\xbb\xbf");

QByteArray marked(const QByteArray &bytes)
{
    return kMark + bytes;
}

// One change of a save: "Group/Key=value" sets, "-Group/Key" removes.
struct Change {
    QString key;
    QString value;
    bool removed;
};

Change changeOf(const QString &text)
{
    if (text.startsWith(QLatin1Char('-')))
        return {text.mid(1), QString(), true};
    const int equals = text.indexOf(QLatin1Char('='));
    return {text.left(equals), text.mid(equals + 1), false};
}

void apply(const Change &change, IniText &text, QMap<QString, QByteArray> &expected)
{
    if (!change.removed) {
        text.setValue(change.key, change.value);
        expected.insert(change.key, IniText::escapedValue(change.value));
        return;
    }
    text.remove(change.key);
    const QString below = change.key + QLatin1Char('/');
    for (const QString &key : expected.keys()) {
        if (key == change.key || key.startsWith(below))
            expected.remove(key);
    }
}

// Bytes as a person reads them in a failure: line ends, the mark and other
// bytes outside printable ASCII spelled out.
QString shown(const QByteArray &bytes)
{
    QString out;
    for (const char c : bytes) {
        if (c == '\n')
            out += QLatin1String("\\n\n");
        else if (c == '\r')
            out += QLatin1String("\\r");
        else if (uchar(c) < 0x20 || uchar(c) >= 0x7f)
            out += QStringLiteral("\\x%1").arg(uchar(c), 2, 16, QLatin1Char('0'));
        else
            out += QLatin1Char(c);
    }
    return out;
}

QString valuesShown(const QMap<QString, QByteArray> &values)
{
    QStringList out;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        out.append(shown(it.key().toUtf8()) + QLatin1String(" = ") + shown(it.value()));
    return out.join(QLatin1String("; "));
}

// Where two readings differ, both in full.
QString readingsShown(const QMap<QString, QByteArray> &station, const QMap<QString, QByteArray> &qt)
{
    return QStringLiteral("station: %1\nQt:      %2").arg(valuesShown(station), valuesShown(qt));
}

QString changesShown(const QVector<Change> &changes)
{
    QStringList out;
    for (const Change &c : changes)
        out.append(c.removed ? QString(QLatin1Char('-') + c.key)
                             : QString(c.key + QLatin1Char('=') + c.value));
    return out.join(QLatin1String(" | "));
}

// Pieces that Qt's reader takes in its own ways.
const char *const kGroups[] = {"[A]", "[B]", "[Site\\Extra]", "[Site/Extra]", "[General]",
                               "[%General]", " [C] ; note", "[a b]", "[%E4%B8%AD]", "[broken",
                               "[Display]", "[Transfer]", "[%-7]"};
const char *const kKeys[] = {"x", "y", "z", "a\\b", "k\\ ", "Extra\\x", "%41", "#c", "z z",
                             "\"q=r\"", "Language", "x ", "\tx", "%U4E2D", "%-7", "% 7", "%+7",
                             "%U-123", "%U0x12", "a%-1b", "%7g", "HL7IP"};
const char *const kValues[] = {
    "1", "a, b", "\"quoted; v\"", "v ; comment", "\\x41\\x4e2d", " spaced ", "@@at", "ab,cd",
    "\"multi\nline\"", "line\\\ncontinued", "中文", "@ByteArray(x)", "\"\"", "", "a\\", "@Invalid()",
    "x=y", "\"a\", b\"", "@@a, @Invalid()", "C:\\data\\", "10.1.2.3"};
const char *const kOthers[] = {"; comment", "# hash", "", "  ", "not a key", ";", "; ends in \\"};
// What a line cut short leaves at the end of a file.
const char *const kUnfinished[] = {"x=\"open", "x=C:\\data\\", "y=a\\\r", "x=\"a\\", "[broken",
                                   "[A\"b", "garbage", "k=\"a\\\r", "\"q=r", "z=\"a\nb",
                                   "x=a\\\r\n", "[B]\"", "x=\"a;b"};

template <typename T, std::size_t N>
const char *pick(QRandomGenerator &random, T (&items)[N])
{
    return items[random.bounded(int(N))];
}

QByteArray randomLineEnd(QRandomGenerator &random, int style)
{
    if (style == 2)
        style = random.bounded(2);
    return style == 1 ? "\r\n" : "\n";
}

// A settings file as people and other programs leave them.
QByteArray randomIniFile(QRandomGenerator &random)
{
    QByteArray file = random.bounded(4) == 0 ? kMark : QByteArray();
    const int lineEnds = random.bounded(3); // LF, CR LF or mixed
    const int lines = random.bounded(1, 14);
    for (int i = 0; i < lines; ++i) {
        if (random.bounded(5) == 0)
            file += random.bounded(2) ? "  " : "\t";
        const int kind = random.bounded(10);
        if (kind < 2)
            file += pick(random, kGroups);
        else if (kind < 8)
            file += QByteArray(pick(random, kKeys)) + "=" + pick(random, kValues);
        else
            file += pick(random, kOthers);
        file += randomLineEnd(random, lineEnds);
    }
    const int end = random.bounded(6);
    if (end == 0)
        file += pick(random, kUnfinished);
    else if (end == 1)
        file.chop(1); // no line end, or a carriage return alone
    else if (end == 2)
        file.chop(file.endsWith("\r\n") ? 2 : 1);
    return file;
}

// Keys the station sets: in groups that are there and in new groups before,
// between and after them, under [General] and below other keys.
const char *const kStationKeys[] = {
    "Display/Language", "A/x", "A/z", "B/y", "C/y", "Site/Extra/x", "Top", "x", "B/new", "a/b",
    "0first/k", "zz/k", "Transfer/HL7IP", "Transfer/FTPIP", "General/g", "Database/Password"};
const char *const kStationValues[] = {"10.1.2.3", "C:\\data\\", "a, b", " lead", "中文", "",
                                      "x\ny", "\"open", "semi; colon", "@at", "back\\"};

Change randomChange(QRandomGenerator &random, int round)
{
    const QString key = QString::fromUtf8(pick(random, kStationKeys));
    if (random.bounded(4) == 0) {
        // Now and then a whole group goes.
        const QString removed = random.bounded(3) == 0 ? key.section(QLatin1Char('/'), 0, 0) : key;
        return {removed, QString(), true};
    }
    const QString value = random.bounded(3) == 0 ? QStringLiteral("set %1; \"here\"").arg(round)
                                                 : QString::fromUtf8(pick(random, kStationValues));
    return {key, value, false};
}

// How many random files the property reads and saves: enough for the
// suite to find the faults it was written for within a few seconds; more
// with TONVELA_INI_FILES (and other files with TONVELA_INI_SEED).
int randomFileCount()
{
    const int asked = qEnvironmentVariableIntValue("TONVELA_INI_FILES");
    return asked > 0 ? asked : 2000;
}

} // namespace

class TestIniText : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;

    QMap<QString, QByteArray> readByQt(const QByteArray &bytes)
    {
        return QtIniReader::read(dir.path(), bytes);
    }

    // Applies the changes as one save; Qt reads what it read before with
    // the changes made, and the station reads what Qt reads.
    void checkSave(const QByteArray &before, const QStringList &changes, QByteArray *saved)
    {
        QMap<QString, QByteArray> expected = readByQt(before);
        IniText text;
        text.parse(before);
        for (const QString &c : changes)
            apply(changeOf(c), text, expected);
        *saved = text.serialise();
        const QMap<QString, QByteArray> after = readByQt(*saved);
        QVERIFY2(after == expected, qPrintable(shown(*saved)));
        QCOMPARE(QtIniReader::readByStation(*saved, after), after);
    }

private slots:
    // Windows editors start a file with a byte-order mark: it stays the
    // file's first bytes, and the line after it stays the first group's.
    void aByteOrderMarkStaysAtTheStart_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QByteArray>("after");
        const QByteArray transfer =
            marked("[Transfer]\r\nHL7IP=10.1.2.3\r\nHL7Port=6000\r\nFTPIP=10.1.2.4\r\n");
        QTest::newRow("groups before and after the first, CR LF")
            << transfer
            << QStringList{"Statistics/DispCol=0_1", "Database/Password=pw", "zh/Categroy_A=1",
                           "Transfer/HL7Send=1"}
            << marked("[Database]\nPassword=pw\n\n[Statistics]\nDispCol=0_1\n\n[Transfer]\r\n"
                      "HL7IP=10.1.2.3\r\nHL7Port=6000\r\nFTPIP=10.1.2.4\r\nHL7Send=1\n\n"
                      "[zh]\nCategroy_A=1\n");
        QTest::newRow("first key of the first group")
            << transfer << QStringList{"Transfer/Ask=1"}
            << marked("[Transfer]\r\nAsk=1\nHL7IP=10.1.2.3\r\nHL7Port=6000\r\nFTPIP=10.1.2.4\r\n");
        QTest::newRow("a key before any group")
            << marked("Top=1\r\n[B]\r\nb=2\r\n") << QStringList{"A/a=1"}
            << marked("Top=1\r\n[A]\na=1\n\n[B]\r\nb=2\r\n");
        // Qt reads the mark as part of a key on its line.
        QTest::newRow("a key on the mark's line, set apart from it")
            << marked("Top=1\r\n[B]\r\nb=2\r\n") << QStringList{"Top=2", "A/a=1"}
            << marked("Top=1\r\nTop=2\n[A]\na=1\n\n[B]\r\nb=2\r\n");
        QTest::newRow("a key on the mark's line removed")
            << marked("Top=1\nx=2\n") << QStringList{QStringLiteral("-\u00ef\u00bb\u00bfTop")}
            << marked("\nx=2\n");
        QTest::newRow("[General] made before the first group")
            << marked("[B]\r\nb=2\r\n") << QStringList{"Top=1"}
            << marked("[General]\nTop=1\n\n[B]\r\nb=2\r\n");
        QTest::newRow("a comment first")
            << marked("; kept\r\n[B]\r\nb=2\r\n") << QStringList{"A/a=1"}
            << marked("; kept\r\n[A]\na=1\n\n[B]\r\nb=2\r\n");
        QTest::newRow("an indented first group")
            << marked("  [B]\nb=2\n") << QStringList{"A/a=1"}
            << marked("[A]\na=1\n\n  [B]\nb=2\n");
        QTest::newRow("the mark alone") << kMark << QStringList{"A/a=1"} << marked("[A]\na=1\n");
        QTest::newRow("the first group removed")
            << transfer << QStringList{"-Transfer", "A/a=1"} << marked("[A]\na=1\n\n[Transfer]\r\n");
    }
    void aByteOrderMarkStaysAtTheStart()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, changes);
        QFETCH(QByteArray, after);
        QByteArray saved;
        checkSave(before, changes, &saved);
        QCOMPARE(shown(saved), shown(after));
        // Read again and saved again, as the next start does.
        QByteArray again;
        checkSave(saved, {QStringLiteral("Display/Language=1")}, &again);
        QVERIFY(again.startsWith(kMark));
        QCOMPARE(again.count(kMark), 1);
    }

    // A save that sets several keys keeps every one of them, also after a
    // last line left unfinished: an open quote, a backslash at the very end
    // (or before a carriage return alone).
    void severalChangesInOneSaveKeepEveryKey_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("open quote on the last line")
            << QByteArray("[A]\nx=\"open") << QStringList{"B/y=2", "A/x=v"};
        QTest::newRow("open quote, then a line end")
            << QByteArray("[A]\nx=\"open\n") << QStringList{"B/y=2", "A/x=v"};
        QTest::newRow("open quote, new key in its group")
            << QByteArray("[A]\nx=\"open") << QStringList{"A/y=2", "A/x=v", "A/w=3"};
        QTest::newRow("open quote after a backslash")
            << QByteArray("[A]\nx=\"a\\") << QStringList{"B/y=2", "A/x=v", "A/w=3"};
        QTest::newRow("backslash at the very end")
            << QByteArray("[A]\nx=C:\\data\\") << QStringList{"C/y=2", "A/z=3"};
        QTest::newRow("backslash at the very end, CR LF")
            << QByteArray("[A]\r\nw=1\r\nx=C:\\data\\") << QStringList{"C/y=2", "A/z=3", "A/a=4"};
        QTest::newRow("backslash before a carriage return alone")
            << QByteArray("[A]\r\nx=a\\\r") << QStringList{"C/y=2", "A/z=3"};
        QTest::newRow("group line with an open quote")
            << QByteArray("[A]\nx=1\n[B]\"") << QStringList{"C/y=2", "B/z=3", "A/w=4"};
        QTest::newRow("removed, then set again")
            << QByteArray("[A]\nx=\"open") << QStringList{"B/y=2", "-A/x", "A/x=v", "A/a=1"};
        QTest::newRow("five changes in a CR LF file")
            << QByteArray("[A]\r\n  x=1\r\n\r\n[C]\r\ny=\"a\\")
            << QStringList{"B/b=1", "C/y=C:\\data\\", "A/x=\"q", "D/d=1", "C/z=2"};
    }
    void severalChangesInOneSaveKeepEveryKey()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, changes);
        QByteArray saved;
        checkSave(before, changes, &saved);
    }

    // The only key of a file, indented, removed: nothing is read past the
    // end of the file's lines.
    void removingTheOnlyIndentedKey_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("no line end") << QByteArray("  Language=en") << "Language" << QByteArray();
        QTest::newRow("line end") << QByteArray("  Language=en\n") << "Language" << QByteArray();
        QTest::newRow("tab, CR LF") << QByteArray("\tLanguage=en\r\n") << "Language" << QByteArray();
        QTest::newRow("in its group")
            << QByteArray("[Display]\n  Language=en") << "Display/Language"
            << QByteArray("[Display]\n");
        QTest::newRow("the whole group")
            << QByteArray("  x=1\n[A]\n  y=2\n  z=3") << "A" << QByteArray("  x=1\n[A]\n");
        QTest::newRow("every key") << QByteArray(" a=1\n b=2\n") << "" << QByteArray();
    }
    void removingTheOnlyIndentedKey()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, key);
        QFETCH(QByteArray, after);
        IniText text;
        QVERIFY(text.parse(before));
        text.remove(key);
        QCOMPARE(shown(text.serialise()), shown(after));
        const QMap<QString, QByteArray> qt = readByQt(text.serialise());
        QCOMPARE(QtIniReader::readByStation(text.serialise(), qt), qt);
    }

    // A key's percent escapes as Qt reads them: a sign or a blank before the
    // digits counts, and the number is taken modulo 2^16.
    void keyEscapesReadAsQtReadsThem_data()
    {
        QTest::addColumn<QByteArray>("key");
        for (const char *key : {"%-7", "%+7", "% 7", "%-1", "%-0", "%U-123", "%U+123", "%U 123",
                                "%U0x12", "%U-7FFF", "%7g", "%4", "a%", "%0x", "%41%-7%U4E2D"})
            QTest::newRow(key) << QByteArray(key);
    }
    void keyEscapesReadAsQtReadsThem()
    {
        QFETCH(QByteArray, key);
        const QByteArray before = "[G]\n" + key + "=1\n";
        const QMap<QString, QByteArray> qt = readByQt(before);
        QCOMPARE(qt.size(), 1);
        QCOMPARE(QtIniReader::readByStation(before, qt), qt);
        // Set by the station, the key's own line changes.
        QByteArray saved;
        checkSave(before, {qt.firstKey() + QStringLiteral("=2")}, &saved);
        QCOMPARE(shown(saved), shown("[G]\n" + key + "=2\n"));
    }

    // Random files: the station reads the keys and values Qt's reader reads,
    // and after each of several saves in a row, each of one to five changes
    // and removals, Qt reads every other key as before.
    void randomFilesKeepEveryKeyThroughSeveralSaves()
    {
        const quint32 seed = qEnvironmentVariableIsSet("TONVELA_INI_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("TONVELA_INI_SEED"))
                                 : 20261215u;
        QRandomGenerator random(seed);
        const int files = randomFileCount();
        int saves = 0;
        int changes = 0;
        for (int round = 0; round < files; ++round) {
            const QByteArray original = randomIniFile(random);
            QByteArray bytes = original;
            QMap<QString, QByteArray> expected = readByQt(bytes);
            const QMap<QString, QByteArray> read = QtIniReader::readByStation(bytes, expected);
            QVERIFY2(read == expected,
                     qPrintable(shown(bytes) + QLatin1Char('\n') + readingsShown(read, expected)));
            const int rounds = random.bounded(1, 4);
            for (int save = 0; save < rounds; ++save) {
                IniText text;
                text.parse(bytes);
                QVector<Change> made;
                const int count = random.bounded(1, 6);
                for (int i = 0; i < count; ++i) {
                    made.append(randomChange(random, round));
                    apply(made.last(), text, expected);
                }
                const QByteArray saved = text.serialise();
                const QMap<QString, QByteArray> qt = readByQt(saved);
                QVERIFY2(qt == expected && saved.startsWith(kMark) == original.startsWith(kMark),
                         qPrintable(QStringLiteral("file %1, save %2: %3\n--- before\n%4\n"
                                                   "--- saved\n%5\n--- expected, then read\n%6")
                                        .arg(round)
                                        .arg(save + 1)
                                        .arg(changesShown(made), shown(bytes), shown(saved),
                                             readingsShown(expected, qt))));
                const QMap<QString, QByteArray> readAfter = QtIniReader::readByStation(saved, qt);
                QVERIFY2(readAfter == qt,
                         qPrintable(shown(saved) + QLatin1Char('\n') + readingsShown(readAfter, qt)));
                bytes = saved;
                ++saves;
                changes += count;
            }
        }
        qInfo("%d random files, %d saves, %d changes (seed %u)", files, saves, changes, seed);
    }
};

QTEST_GUILESS_MAIN(TestIniText)
#include "tst_initext.moc"
