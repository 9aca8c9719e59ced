/*
 * Checks the .xls sheets that saveStatisticsSheet and xlsWorkbookBytes write by reading them back
 * with other readers. A test writes a sheet into the class's temporary directory, runs a Python
 * script on it, turns the script's JSON into a ReadSheet and compares that with the rows it gave.
 * Where record lengths matter, CompoundFile gathers the Workbook stream from the file's sectors
 * and walkWorkbookRecords steps through its records. An empty text from saveStatisticsSheet means
 * there is nothing to tell; otherwise the tests look in it for the expected message.
 * initTestCase() must probe for xlrd first, because init() skips tests by what it found.
 */
#include "TestPaths.h"
#include "reports/StatisticsBatch.h"
#include "reports/XlsWorkbook.h"

#include "common/FileSizeLimit.h"
#include "common/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// ok says only that the reader ended with exit code 0; whether the contents are right is for each
// test to compare. When ok is false, error holds the reader's standard error and the other fields
// keep their defaults.
struct ReadSheet {
    bool ok = false;
    QString error;
    QStringList sheets;
    int nrows = 0;
    int ncols = 0;
    QList<QStringList> rows;
    QList<QStringList> types; // xlrd's name of each cell's type
};

// What python3-xlrd finds in the file.
ReadSheet readWithXlrd(const QString &path)
{
    ReadSheet result;
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {testSourceFile(QStringLiteral("tests/statistics/read_xls.py")),
                  path});
    // Waits up to two minutes, as some sheets here run to 65,536 rows or 12 MB. A reader that
    // never finished and one that reported failure take the same way out, so callers have a single
    // flag to check before they use the rows.
    if (!reader.waitForFinished(120000) || reader.exitCode() != 0) {
        result.error = QString::fromUtf8(reader.readAllStandardError());
        return result;
    }
    // A key missing from the JSON reads as zero or an empty list rather than as an error, so it
    // shows up as a difference in the test's own comparisons.
    const QJsonObject o = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    for (const QJsonValue &v : o.value(QStringLiteral("sheets")).toArray())
        result.sheets << v.toString();
    result.nrows = o.value(QStringLiteral("nrows")).toInt();
    result.ncols = o.value(QStringLiteral("ncols")).toInt();
    for (const QJsonValue &row : o.value(QStringLiteral("rows")).toArray()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        result.rows << cells;
    }
    // Laid out like rows: types.at(r).at(c) belongs to the cell rows.at(r).at(c).
    for (const QJsonValue &row : o.value(QStringLiteral("types")).toArray()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        result.types << cells;
    }
    result.ok = true;
    return result;
}

// Four names, so data rows saved under them have four cells in this order.
const QStringList kNames{QStringLiteral("测试时间"), QStringLiteral("测试编号"),
                         QStringLiteral("姓名"), QStringLiteral("诊断结果")};

// xlrd pads short rows with empty cells up to the sheet's width.
QList<QStringList> padded(QList<QStringList> rows, int width)
{
    // The list is taken by value, so the caller's rows keep their own lengths.
    for (QStringList &row : rows)
        while (row.size() < width)
            row << QString();
    return rows;
}

// A compound document read as the format describes it, not as the writer
// lays it out: the header's sector size, the allocation table listed in the
// header and in its chain of extra sectors, the directory chain, and the
// "Workbook" stream's chain. Empty with the reason when the file is not
// whole.
class CompoundFile {
public:
    explicit CompoundFile(const QByteArray &bytes) : file(bytes) {}

    QByteArray stream(const QString &name, QString *problem)
    {
        // The size check also covers the header reads below, which go straight to the bytes
        // without a bounds check: the last of the 109 table slots ends at 0x4C + 4 * 109 = 512.
        if (file.size() < 512 || !file.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
            return fail(problem, QStringLiteral("no compound document signature"));
        const int shift = u16(0x1E);
        if (shift != 9 && shift != 12)
            return fail(problem, QStringLiteral("sector shift %1").arg(shift));
        // Must be set before any sector is read, since sectorBytes() works out its offsets from
        // it. A shift of 9 gives 512 bytes, 12 gives 4096.
        sector = 1 << shift;
        if (!readAllocationTable(problem))
            return QByteArray();
        // If this chain is broken it comes back empty, the loop finds no entry, and the call at
        // the end returns; the reason told is still the chain's, because fail() keeps the first
        // one.
        const QByteArray directory = chain(u32(0x30), problem);
        for (int at = 0; at + 128 <= directory.size(); at += 128) {
            // The length counts bytes and includes the closing zero character: "Workbook" is
            // stored as 18, and 18 / 2 - 1 gives its 8 letters. An unused entry with length 0
            // would give -1, hence the qMax.
            const int nameBytes = qFromLittleEndian<quint16>(directory.constData() + at + 0x40);
            const QString entry = QString::fromUtf16(
                reinterpret_cast<const ushort *>(directory.constData() + at), qMax(0, nameBytes / 2 - 1));
            // Only entries of type 2, streams, count; a storage of the same name is passed over.
            if (directory.at(at + 0x42) != 2 || entry != name)
                continue;
            const quint32 start = qFromLittleEndian<quint32>(directory.constData() + at + 0x74);
            const quint32 size = qFromLittleEndian<quint32>(directory.constData() + at + 0x78);
            // Streams below the header's cutoff are kept in the mini stream, which has its own
            // allocation table that this class does not read. Following their start through the
            // main table would give unrelated bytes, so they are refused.
            if (size < u32(0x38))
                return fail(problem, QStringLiteral("the stream lies in the mini stream"));
            const QByteArray bytes = chain(start, problem);
            // A chain gives whole sectors, so it may be longer than the stream but never shorter.
            // A stream of 5000 bytes in 512-byte sectors takes 10 of them, 5120 bytes, and the
            // last 120 are cut off below.
            if (quint32(bytes.size()) < size)
                return fail(problem, QStringLiteral("the stream's chain holds %1 of its %2 bytes")
                                         .arg(bytes.size()).arg(size));
            return bytes.left(int(size));
        }
        return fail(problem, QStringLiteral("no stream named %1").arg(name));
    }

private:
    // Table values that are not sector numbers: the first closes a chain, the second marks a slot
    // or sector not in use.
    static constexpr quint32 EndOfChain = 0xFFFFFFFE;
    static constexpr quint32 Free = 0xFFFFFFFF;

    quint16 u16(int at) const { return qFromLittleEndian<quint16>(file.constData() + at); }
    quint32 u32(int at) const { return qFromLittleEndian<quint32>(file.constData() + at); }
    static QByteArray fail(QString *problem, const QString &why)
    {
        // The first reason is kept, since later failures usually follow from it. The caller's text
        // must therefore be empty at the start; the empty result lets callers return this call
        // directly.
        if (problem->isEmpty())
            *problem = why;
        return QByteArray();
    }
    QByteArray sectorBytes(quint32 id) const
    {
        // The header takes the place of one sector, so sector 0 starts one sector into the file:
        // with 512 bytes, sector 3 is at (3 + 1) * 512 = 2048. The sum is made in 64 bits because
        // a damaged id can be near the top of 32 bits. A sector not wholly inside the file gives
        // empty bytes, which callers take as past the end.
        const qint64 at = (qint64(id) + 1) * sector;
        return at + sector <= file.size() ? file.mid(int(at), sector) : QByteArray();
    }

    bool readAllocationTable(QString *problem)
    {
        // Collects the ids of the sectors that hold the table, first from the header and then from
        // the extra sectors. Their order matters: the table is their contents joined in this
        // order.
        QList<quint32> fatSectors;
        for (int i = 0; i < 109; ++i)
            if (u32(0x4C + 4 * i) != Free)
                fatSectors << u32(0x4C + 4 * i);
        quint32 extra = u32(0x44);
        // The declared number of extra sectors bounds the loop, so a chain that leads back to
        // itself still ends.
        for (quint32 n = u32(0x48); n > 0 && extra != EndOfChain; --n) {
            const QByteArray b = sectorBytes(extra);
            if (b.isEmpty()) {
                fail(problem, QStringLiteral("extra table sector %1 is past the end").arg(extra));
                return false;
            }
            // The last four bytes of an extra sector are not a table sector but the id of the next
            // extra one, so the loop stops before them: 127 ids in a 512-byte sector, with the
            // link at offset 508.
            for (int i = 0; i + 4 < sector; i += 4)
                if (qFromLittleEndian<quint32>(b.constData() + i) != Free)
                    fatSectors << qFromLittleEndian<quint32>(b.constData() + i);
            extra = qFromLittleEndian<quint32>(b.constData() + sector - 4);
        }
        // A list that is short or long against the header's own count would shift or lose part of
        // the table, so the file is refused before any chain is followed.
        if (fatSectors.size() != int(u32(0x2C))) {
            fail(problem, QStringLiteral("%1 allocation sectors listed, %2 declared")
                              .arg(fatSectors.size()).arg(u32(0x2C)));
            return false;
        }
        for (quint32 id : fatSectors) {
            const QByteArray b = sectorBytes(id);
            if (b.isEmpty()) {
                fail(problem, QStringLiteral("allocation sector %1 is past the end").arg(id));
                return false;
            }
            // Each sector adds sector / 4 entries, 128 for 512 bytes, so entry n of the joined
            // table tells which sector follows sector n.
            for (int i = 0; i < sector; i += 4)
                fat << qFromLittleEndian<quint32>(b.constData() + i);
        }
        return true;
    }

    QByteArray chain(quint32 id, QString *problem) const
    {
        QByteArray bytes;
        // A chain can hold no more sectors than the table has entries, so counting the steps
        // catches one that runs in a circle. The range check also catches the Free marker, which
        // is larger than any index. A start id of EndOfChain gives empty bytes and no problem.
        for (int steps = 0; id != EndOfChain; ++steps) {
            if (id >= quint32(fat.size()) || steps > fat.size())
                return fail(problem, QStringLiteral("a chain leaves the allocation table at %1").arg(id));
            const QByteArray b = sectorBytes(id);
            if (b.isEmpty())
                return fail(problem, QStringLiteral("sector %1 is past the end").arg(id));
            bytes += b;
            id = fat.at(int(id));
        }
        return bytes;
    }

    const QByteArray file;
    int sector = 512;
    // Indexed by sector id; the value is the id of the next sector in the same chain, or
    // EndOfChain.
    QList<quint32> fat;
};

// The records of a BIFF8 workbook stream: each a type and a body length,
// then the body. The format holds at most 8224 bytes in a body; a longer
// one (a text split into CONTINUE records at the wrong place) is refused
// by strict readers.
struct RecordWalk {
    // Empty when the walk came to the end of the stream. The counts below are complete only then.
    QString problem;
    int continues = 0;
    int longest = 0;
    // One line for each record over the limit, with its type and offset, so a failing test can
    // show where it is.
    QStringList overlong;
};

// An overlong record is noted and the walk goes on, as its length still leads to the next one. A
// record that runs past the end stops the walk, because nothing after it can be placed.
RecordWalk walkWorkbookRecords(const QString &path)
{
    RecordWalk walk;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        walk.problem = f.errorString();
        return walk;
    }
    const QByteArray stream = CompoundFile(f.readAll()).stream(QStringLiteral("Workbook"), &walk.problem);
    if (!walk.problem.isEmpty())
        return walk;
    int at = 0;
    while (at + 4 <= stream.size()) {
        const quint16 type = qFromLittleEndian<quint16>(stream.constData() + at);
        const int length = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        // 0x003C is CONTINUE, the record that carries on a body too long for one record.
        if (type == 0x003C)
            ++walk.continues;
        walk.longest = qMax(walk.longest, length);
        if (length > 8224)
            walk.overlong << QStringLiteral("record 0x%1 at %2: %3 bytes")
                                 .arg(type, 4, 16, QLatin1Char('0')).arg(at).arg(length);
        if (at + 4 + length > stream.size()) {
            walk.problem = QStringLiteral("record 0x%1 at %2 runs past the stream's end")
                               .arg(type, 4, 16, QLatin1Char('0')).arg(at);
            return walk;
        }
        // The four bytes of type and length are not counted in the length: after a record at 0
        // with a 10-byte body the next starts at 14.
        at += 4 + length;
    }
    return walk;
}
} // namespace

// All tests write into one directory that lives as long as the object, so each test, and each data
// row that writes, uses a file name of its own.
class TestXlsWorkbook : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    bool xlrdInstalled = false;
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    void initTestCase();
    void init();
    void sheetHoldsTheHeaderRowAndChineseCells();
    void emptyCellsAreEmptyTexts();
    void noTickedRowGivesTheColumnNamesOnly();
    void noDataColumnWritesNothing();
    void controlCharactersAreDroppedAndTold();
    void overlongCellsAreCutAtTheCellLimitAndTold();
    void manyAndLongStringsSurviveTheRecordSplits();
    void noRecordIsLongerThanTheFormatHolds_data();
    void noRecordIsLongerThanTheFormatHolds();
    void pairsOutsideTheBasicPlaneStayWholeAcrossRecords_data();
    void pairsOutsideTheBasicPlaneStayWholeAcrossRecords();
    void rowLimitIsTheFormats_data();
    void rowLimitIsTheFormats();
    void largeFileNeedsTheExtraSectorTable();
    void unwritableFileIsToldAndLeavesTheOldOne();
    void fullDiskKeepsTheOldSheetWhole();
    void linkAtTheSheetIsRefused_data();
    void linkAtTheSheetIsRefused();
    void libreOfficeReadsTheSheet();
};

void TestXlsWorkbook::initTestCase()
{
    QVERIFY(dir.isValid());
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import xlrd")});
    probe.waitForFinished();
    xlrdInstalled = probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

// The record lengths are read by the test itself, on every machine; the
// rest needs the independent reader.
void TestXlsWorkbook::init()
{
    // A skip here keeps the test about to run from starting. The large-file test also walks the
    // records, but it is not let through because it compares the rows with xlrd as well. Renaming
    // the excepted test means changing this text too.
    if (!xlrdInstalled && qstrcmp(QTest::currentTestFunction(), "noRecordIsLongerThanTheFormatHolds") != 0)
        QSKIP("python3-xlrd is not installed");
}

void TestXlsWorkbook::sheetHoldsTheHeaderRowAndChineseCells()
{
    // Between them the rows hold an empty cell in the middle, one at the end, accented letters and
    // a character that takes a surrogate pair.
    const QList<QStringList> rows{
        {"2021-06-14 00:00:30", "T1", "王小明", "双耳高频听力下降。"},
        {"2021-06-16 23:59:59", "T2", "李红", ""},
        {"2021-06-15 12:00:00", "T6", "", "复查 Ünïcødé ✓ 𝄞"},
    };
    const QString file = path(QStringLiteral("统计表.xls"));
    QCOMPARE(saveStatisticsSheet(file, kNames, rows), QString());
    const ReadSheet sheet = readWithXlrd(file);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    QCOMPARE(sheet.sheets, QStringList{QStringLiteral("Sheet1")});
    QCOMPARE(sheet.nrows, 4);
    QCOMPARE(sheet.ncols, 4);
    QCOMPARE(sheet.rows.first(), kNames);
    QCOMPARE(sheet.rows.mid(1), rows);
}

void TestXlsWorkbook::emptyCellsAreEmptyTexts()
{
    const QString file = path(QStringLiteral("empty.xls"));
    QCOMPARE(saveStatisticsSheet(file, kNames, {{"", "T1", "", ""}, {"", "", "", ""}}), QString());
    const ReadSheet sheet = readWithXlrd(file);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    QCOMPARE(sheet.rows.mid(1), (QList<QStringList>{{"", "T1", "", ""}, {"", "", "", ""}}));
    const QStringList text{"text", "text", "text", "text"};
    // The types are compared as well as the texts: a cell left out of the sheet would also read as
    // an empty text, but not as type "text". Even a row with nothing in it keeps its four cells.
    QCOMPARE(sheet.types, (QList<QStringList>{text, text, text}));
}

void TestXlsWorkbook::noTickedRowGivesTheColumnNamesOnly()
{
    const QString file = path(QStringLiteral("names.xls"));
    // No rows is not an error: the sheet is still written and nothing is told.
    QCOMPARE(saveStatisticsSheet(file, kNames, {}), QString());
    const ReadSheet sheet = readWithXlrd(file);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    QCOMPARE(sheet.nrows, 1);
    QCOMPARE(sheet.rows.first(), kNames);
}

void TestXlsWorkbook::noDataColumnWritesNothing()
{
    const QString file = path(QStringLiteral("nocolumn.xls"));
    const QString told = saveStatisticsSheet(file, {}, {{}, {}});
    QVERIFY(told.contains(QStringLiteral("没有显示任何数据列")));
    // The refusal has to come before the file is created, or an empty sheet would be left behind.
    QVERIFY(!QFile::exists(file));
}

void TestXlsWorkbook::controlCharactersAreDroppedAndTold()
{
    // The literals are split because a hex escape takes every hex digit after it: "\x01b" would be
    // the single character 0x1B. Of the control characters, only tab and line feed are expected to
    // stay; the carriage return goes with the rest.
    QString dirty = QStringLiteral("a\x01" "b\x1F" "c\td\ne\r\x7F" "f");
    dirty.append(QChar(0x85));
    dirty.append(QChar(0xD800)); // half of a pair
    dirty.append(QLatin1Char('g'));
    // Set to the opposite of what is expected, as is cleaned, so the checks fail if xlsCellText
    // leaves either flag untouched.
    bool cut = true;
    bool cleaned = false;
    QCOMPARE(xlsCellText(dirty, &cut, &cleaned), QStringLiteral("abc\td\nefg"));
    QVERIFY(cleaned);
    QVERIFY(!cut);

    const QString file = path(QStringLiteral("controls.xls"));
    const QString told = saveStatisticsSheet(file, {QStringLiteral("诊断\x02结果")}, {{dirty}, {"ok"}});
    // The column name counts as a cell here: it and the dirty cell make 2, while "ok" is not
    // counted.
    QVERIFY2(told.contains(QStringLiteral("2 个单元格中的控制字符未保存")), qPrintable(told));
    const ReadSheet sheet = readWithXlrd(file);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    QCOMPARE(sheet.rows, (QList<QStringList>{{"诊断结果"}, {"abc\td\nefg"}, {"ok"}}));
}

void TestXlsWorkbook::overlongCellsAreCutAtTheCellLimitAndTold()
{
    const QString longText = QString(kXlsMaxCellChars + 100, QChar(u'听'));
    // A pair that would straddle the limit is left out whole.
    const QString pairAtLimit = QString(kXlsMaxCellChars - 1, QLatin1Char('x'))
                                + QString::fromUtf8("𝄞") + QStringLiteral("tail");
    // Exactly at the limit is not over it, so this text is kept whole and the message counts 2
    // cells, not 3.
    const QString exact = QString(kXlsMaxCellChars, QLatin1Char('y'));
    const QString file = path(QStringLiteral("long.xls"));
    const QString told = saveStatisticsSheet(file, {QStringLiteral("诊断结果")},
                                             {{longText}, {pairAtLimit}, {exact}});
    QVERIFY2(told.contains(QStringLiteral("2 个单元格的文字超过 32767 个字符")), qPrintable(told));
    const ReadSheet sheet = readWithXlrd(file);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    QCOMPARE(sheet.rows.at(1).first(), longText.left(kXlsMaxCellChars));
    // The pair would take the last allowed place and the one after it, so the kept text ends one
    // character short of the limit.
    QCOMPARE(sheet.rows.at(2).first(), pairAtLimit.left(kXlsMaxCellChars - 1));
    QCOMPARE(sheet.rows.at(3).first(), exact);
}

void TestXlsWorkbook::manyAndLongStringsSurviveTheRecordSplits()
{
    // Thousands of distinct texts and texts longer than a record run the
    // string table over many continuation records, some splitting a text.
    QList<QStringList> rows;
    // The numbers make thousands of distinct texts, while "同" comes up in most rows. The six texts
    // of 20,000 characters take two bytes a character, 40,000 bytes each, so each has to cross
    // several records.
    for (int i = 0; i < 3000; ++i)
        rows << QStringList{QStringLiteral("2021-06-%1").arg(i),
                            QStringLiteral("编号%1").arg(i, 6, 10, QLatin1Char('0')),
                            i % 7 == 0 ? QString(4000 + i, QChar(u'a' + i % 26)) : QStringLiteral("同"),
                            i % 500 == 0 ? QString(20000, QChar(u'声')) : QString()};
    const QString file = path(QStringLiteral("many.xls"));
    QCOMPARE(saveStatisticsSheet(file, kNames, rows), QString());
    const ReadSheet sheet = readWithXlrd(file);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    QCOMPARE(sheet.nrows, 3001);
    QCOMPARE(sheet.rows.mid(1), padded(rows, 4));
}

void TestXlsWorkbook::noRecordIsLongerThanTheFormatHolds_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    const QString pair = QString::fromUtf8("😀");
    QList<QStringList> many;
    for (int i = 0; i < 3000; ++i)
        many << QStringList{QStringLiteral("编号%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("同")};
    QTest::newRow("long texts") << QList<QStringList>{{QString(20000, QChar(u'声'))},
                                                      {QString(4111, QLatin1Char('a'))}};
    QTest::newRow("pairs across records") << QList<QStringList>{{QLatin1Char('x') + pair.repeated(6000)}};
    QTest::newRow("many short texts") << many;
    // 32,767 characters at two bytes are 65,534 bytes, which cannot fit in fewer than eight bodies
    // of 8224.
    QTest::newRow("a text at the cell limit") << QList<QStringList>{{QString(32767, QChar(u'听'))}};
}

void TestXlsWorkbook::noRecordIsLongerThanTheFormatHolds()
{
    QFETCH(QList<QStringList>, rows);
    const QString file = path(QStringLiteral("records-%1.xls").arg(QTest::currentDataTag()));
    // An empty result also shows that a text exactly at the cell limit is neither cut nor told of.
    QCOMPARE(saveStatisticsSheet(file, {QStringLiteral("列")}, rows), QString());
    const RecordWalk walk = walkWorkbookRecords(file);
    QVERIFY2(walk.problem.isEmpty(), qPrintable(walk.problem));
    // The texts are long enough to run the string table into continuations.
    QVERIFY(walk.continues > 0);
    // Checked before the longest length, so that a failure lists the records at fault and not just
    // a number.
    QVERIFY2(walk.overlong.isEmpty(), qPrintable(walk.overlong.join(QLatin1Char('\n'))));
    QVERIFY(walk.longest <= 8224);
}

void TestXlsWorkbook::pairsOutsideTheBasicPlaneStayWholeAcrossRecords_data()
{
    QTest::addColumn<QString>("character");
    QTest::newRow("emoji") << QString::fromUtf8("😀");
    QTest::newRow("rare CJK ideograph") << QString::fromUtf8("𠀋");
}

void TestXlsWorkbook::pairsOutsideTheBasicPlaneStayWholeAcrossRecords()
{
    // A text of nothing but surrogate pairs, one plain letter in front: the
    // string table's first record ends inside a pair, and so do the
    // continuation records after it (each holds an odd number of halves).
    QFETCH(QString, character);
    // Makes sure the data row really is a surrogate pair; a character of one unit would let the
    // test pass without splitting anything.
    QCOMPARE(character.size(), 2);
    const QString text = QLatin1Char('x') + character.repeated(6000);
    // Builds the bytes without saveStatisticsSheet, so there is no row of column names and the
    // first text is row 0. The second row holds the same pair as a short text of its own.
    const QByteArray bytes = xlsWorkbookBytes(QStringLiteral("Sheet1"), {{text}, {character}});
    QVERIFY(!bytes.isEmpty());
    const QString file = path(QStringLiteral("pairs-%1.xls").arg(QTest::currentDataTag()));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(bytes), qint64(bytes.size()));
    // Closing writes out what QFile still buffers; the reader is another process and sees only
    // what has reached the file.
    out.close();
    const ReadSheet sheet = readWithXlrd(file);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    QCOMPARE(sheet.rows, (QList<QStringList>{{text}, {character}}));
}

void TestXlsWorkbook::rowLimitIsTheFormats_data()
{
    QTest::addColumn<int>("ticked");
    QTest::addColumn<bool>("written");
    // The column names take one row of the sheet, so the most data rows that fit is kXlsMaxRows -
    // 1.
    QTest::newRow("65,535 rows and the names fill the sheet") << kXlsMaxRows - 1 << true;
    QTest::newRow("65,536 rows are refused") << kXlsMaxRows << false;
}

void TestXlsWorkbook::rowLimitIsTheFormats()
{
    QFETCH(int, ticked);
    QFETCH(bool, written);
    QList<QStringList> rows;
    rows.reserve(ticked);
    for (int i = 0; i < ticked; ++i)
        rows << QStringList{QString::number(i), QStringLiteral("男")};
    const QString file = path(QStringLiteral("limit-%1.xls").arg(ticked));
    {
        // A file is put in place first, so that the refused case can show it untouched and the
        // written case has something to replace.
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    const QString told = saveStatisticsSheet(file, {QStringLiteral("测试编号"), QStringLiteral("性别")}, rows);
    if (!written) {
        QVERIFY2(told.contains(QStringLiteral("65535")), qPrintable(told));
        QFile old(file);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old contents"));
        // xlsWorkbookBytes counts the names' row among the rows it is given, so the kXlsMaxRows
        // rows here would still fit; one more takes them over the limit.
        rows << QStringList{QStringLiteral("测试编号")};
        QVERIFY(xlsWorkbookBytes(QStringLiteral("Sheet1"), rows).isEmpty());
        return;
    }
    QCOMPARE(told, QString());
    const ReadSheet sheet = readWithXlrd(file);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    QCOMPARE(sheet.nrows, kXlsMaxRows);
    // The last row carries its own number, so a sheet with the right row count but lost or shifted
    // rows still fails.
    QCOMPARE(sheet.rows.last(), (QStringList{QString::number(ticked - 1), QStringLiteral("男")}));
}

void TestXlsWorkbook::largeFileNeedsTheExtraSectorTable()
{
    // Over 109 allocation sectors (about 7 MB) the compound document lists
    // the rest in extra sectors; 12 MB of distinct texts need them.
    QList<QStringList> rows;
    // 3000 cells of 2000 two-byte characters make 12,000,000 bytes. The leading character repeats
    // after 2000 cells, and the number at the end keeps the texts distinct; equal texts could be
    // stored once and leave the file too small.
    for (int i = 0; i < 300; ++i) {
        QStringList row;
        for (int c = 0; c < 10; ++c)
            row << QString(2000, QChar(u'一' + (i * 10 + c) % 2000)) + QString::number(i * 10 + c);
        rows << row;
    }
    QStringList names;
    for (int c = 0; c < 10; ++c)
        names << QStringLiteral("列%1").arg(c);
    const QString file = path(QStringLiteral("large.xls"));
    QCOMPARE(saveStatisticsSheet(file, names, rows), QString());
    // With 512-byte sectors, 109 allocation sectors of 128 entries cover 109 * 128 * 512 =
    // 7,143,424 bytes, so a file of this size is sure to need the extra ones.
    QVERIFY(QFileInfo(file).size() > 12 * 1000 * 1000);
    const RecordWalk walk = walkWorkbookRecords(file);
    QVERIFY2(walk.problem.isEmpty(), qPrintable(walk.problem));
    QVERIFY2(walk.overlong.isEmpty(), qPrintable(walk.overlong.join(QLatin1Char('\n'))));
    const ReadSheet sheet = readWithXlrd(file);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    QCOMPARE(sheet.rows.mid(1), rows);
}

void TestXlsWorkbook::unwritableFileIsToldAndLeavesTheOldOne()
{
    // The folder is never created, so the file cannot be opened for writing. The operator must be
    // told the full path in the platform's own form.
    const QString file = path(QStringLiteral("missing-folder/stat.xls"));
    const QString told = saveStatisticsSheet(file, kNames, {{"a", "b", "c", "d"}});
    QVERIFY2(told.contains(QStringLiteral("统计表未能写入")), qPrintable(told));
    QVERIFY(told.contains(QDir::toNativeSeparators(file)));
    QVERIFY(!QFile::exists(file));
}

// 5,632 bytes of an earlier sheet on a disk with 4 KB left: the new sheet
// does not fit, the old one stays byte for byte and the operator is told.
void TestXlsWorkbook::fullDiskKeepsTheOldSheetWhole()
{
    const QString file = path(QStringLiteral("full.xls"));
    QList<QStringList> rows;
    for (int i = 0; i < 40; ++i)
        rows << QStringList{"2021-06-14 00:00:30", QStringLiteral("T%1").arg(i), "王小明", "正常"};
    // Only two rows are saved at first, so this sheet is written before the limit is set; all 40
    // are tried under it.
    QCOMPARE(saveStatisticsSheet(file, kNames, rows.mid(0, 2)), QString());
    QFile before(file);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();
    QString told;
    {
        // Kept in its own block so that the limit covers the second save alone and not the checks
        // after it.
        FileSizeLimit limit(4096);
        told = saveStatisticsSheet(file, kNames, rows);
    }
    QVERIFY2(told.contains(QStringLiteral("统计表未能写入")), qPrintable(told));
    QVERIFY(told.contains(QDir::toNativeSeparators(file)));
    // The same QFile is opened again by its path, so it reads whatever now stands under the
    // sheet's name.
    QVERIFY(before.open(QIODevice::ReadOnly));
    QCOMPARE(before.readAll(), old);
    // Also looks for hidden files and names with something before or after the sheet's, so a
    // partly written file left beside it would be found.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*full.xls*")},
                                        QDir::Files | QDir::Hidden),
             QStringList{"full.xls"});
}

void TestXlsWorkbook::linkAtTheSheetIsRefused_data()
{
    QTest::addColumn<bool>("dangling");
    QTest::newRow("link to a file") << false;
    QTest::newRow("dangling link") << true;
}

void TestXlsWorkbook::linkAtTheSheetIsRefused()
{
    QFETCH(bool, dangling);
    // The target lies outside the sheet's directory, so a save that followed the link would change
    // a file elsewhere.
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    if (!dangling) {
        QFile f(victim);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    const QString file = path(dangling ? QStringLiteral("dangling.xls") : QStringLiteral("linked.xls"));
    // QFile::link takes the target first and the link's name second. The target need not exist,
    // which is how the dangling case is made.
    QVERIFY(QFile::link(victim, file));
    const QString told = saveStatisticsSheet(file, kNames, {{"a", "b", "c", "d"}});
    QVERIFY2(told.contains(WholeFile::linkRefusal(file)), qPrintable(told));
    // The refusal must leave the link itself in place, neither replaced by a sheet nor removed.
    // For a dangling link the target must not come into being either.
    QVERIFY(WholeFile::isLink(file));
    QFile target(victim);
    if (dangling) {
        QVERIFY(!target.exists());
    } else {
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), QByteArray("precious"));
    }
}

void TestXlsWorkbook::libreOfficeReadsTheSheet()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice is not installed (optional: apt-get install libreoffice-calc-nogui)");
    const QList<QStringList> rows{{"2021-06-14 00:00:30", "T1", "王小明", "双耳高频听力下降。"},
                                  {"2021-06-16 23:59:59", "T2", "李红", "正常"}};
    const QString file = path(QStringLiteral("lo.xls"));
    QCOMPARE(saveStatisticsSheet(file, kNames, rows), QString());
    QTemporaryDir profile;
    QProcess convert;
    // A profile directory of its own keeps the run apart from the user's settings and from a
    // LibreOffice already open. The filter options must give comma-separated UTF-8, as the text is
    // decoded and compared that way below.
    convert.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                            QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                            QStringLiteral("--outdir"), dir.path(), file});
    QVERIFY(convert.waitForFinished(180000));
    QFile csv(path(QStringLiteral("lo.csv")));
    // The converter names its output after the input, lo.csv in the output directory. If the
    // conversion failed there is no such file, and its standard error becomes the message.
    QVERIFY2(csv.open(QIODevice::ReadOnly), convert.readAllStandardError().constData());
    const QString text = QString::fromUtf8(csv.readAll());
    // Trimming takes off the last line's end, which would otherwise add an empty fourth entry to
    // the split.
    QCOMPARE(text.trimmed().split(QLatin1Char('\n')),
             (QStringList{"测试时间,测试编号,姓名,诊断结果",
                          "2021-06-14 00:00:30,T1,王小明,双耳高频听力下降。",
                          "2021-06-16 23:59:59,T2,李红,正常"}));
}

// The .moc include has to follow, since the Q_OBJECT class is declared in this source file and not
// in a header; without it the class's meta-object would be missing at link time.
QTEST_MAIN(TestXlsWorkbook)
#include "tst_xlsworkbook.moc"
