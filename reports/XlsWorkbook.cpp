#include "reports/XlsWorkbook.h"

#include <QHash>
#include <QtEndian>

namespace {

// Record types of the workbook stream.
enum Record : quint16 {
    RecEof = 0x000A,
    RecContinue = 0x003C,
    RecWindow1 = 0x003D,
    RecCodePage = 0x0042,
    RecFont = 0x0031,
    RecBoundSheet = 0x0085,
    RecXf = 0x00E0,
    RecSst = 0x00FC,
    RecLabelSst = 0x00FD,
    RecExtSst = 0x00FF,
    RecDimensions = 0x0200,
    RecWindow2 = 0x023E,
    RecStyle = 0x0293,
    RecBof = 0x0809,
};

constexpr int kMaxRecordData = 8224;
constexpr quint16 kCellXf = 15; // the first cell format after the 15 style formats

// Compound document sector marks.
constexpr quint32 kFreeSect = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kDifSect = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kSector = 512;
constexpr int kIdsPerSector = kSector / 4;
constexpr int kHeaderDifat = 109;
constexpr int kMinStreamSize = 4096; // smaller streams would go to the mini stream

void put8(QByteArray &b, quint8 v)
{
    b.append(char(v));
}

void put16(QByteArray &b, quint16 v)
{
    char bytes[2];
    qToLittleEndian(v, bytes);
    b.append(bytes, 2);
}

void put32(QByteArray &b, quint32 v)
{
    char bytes[4];
    qToLittleEndian(v, bytes);
    b.append(bytes, 4);
}

void set32(QByteArray &b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

void putUtf16(QByteArray &b, const QString &text)
{
    for (QChar c : text)
        put16(b, c.unicode());
}

void record(QByteArray &stream, quint16 type, const QByteArray &data)
{
    put16(stream, type);
    put16(stream, quint16(data.size()));
    stream.append(data);
}

// Font and sheet names: a one-byte length, then UTF-16.
QByteArray shortString(const QString &text)
{
    QByteArray b;
    put8(b, quint8(text.size()));
    put8(b, 0x01);
    putUtf16(b, text);
    return b;
}

QByteArray bof(quint16 kind)
{
    QByteArray d;
    put16(d, 0x0600); // BIFF8
    put16(d, kind);
    put16(d, 0x0DBB); // build and year of the first program writing BIFF8
    put16(d, 0x07CC);
    put32(d, 0);
    put32(d, 0x06);
    return d;
}

QByteArray font()
{
    QByteArray d;
    put16(d, 200); // 10 pt in twips
    put16(d, 0);
    put16(d, 0x7FFF); // window text colour
    put16(d, 400);    // normal weight
    put16(d, 0);
    put8(d, 0);
    put8(d, 0);
    put8(d, 0x86); // GB2312 character set: Chinese texts pick a Chinese font
    put8(d, 0);
    d.append(shortString(QStringLiteral("宋体")));
    return d;
}

QByteArray xf(bool style, quint8 usedAttributes)
{
    QByteArray d;
    put16(d, 0); // font
    put16(d, 0); // General number format
    put16(d, style ? 0xFFF5 : 0x0001); // locked; a style has no parent
    put8(d, 0x20);                      // bottom aligned
    put8(d, 0);
    put8(d, 0);
    put8(d, usedAttributes);
    put32(d, 0);
    put32(d, 0);
    put16(d, 0x20C0); // automatic pattern colours
    return d;
}

QByteArray window1()
{
    QByteArray d;
    put16(d, 0);
    put16(d, 0);
    put16(d, 0x4000);
    put16(d, 0x2000);
    put16(d, 0x0038); // horizontal and vertical scroll bars, sheet tabs
    put16(d, 0);
    put16(d, 0);
    put16(d, 1);
    put16(d, 0x0258);
    return d;
}

QByteArray window2()
{
    QByteArray d;
    put16(d, 0x06B6); // grid, headers, zeros, default grid colour, outline, selected, paged
    put16(d, 0);
    put16(d, 0);
    put16(d, 0x40);
    put16(d, 0);
    put16(d, 0);
    put16(d, 0);
    put32(d, 0);
    return d;
}

// The shared string table: each distinct text once, in order of first use.
struct StringTable {
    QList<QString> texts;
    QHash<QString, quint32> index;
    quint32 uses = 0;

    quint32 add(const QString &text)
    {
        ++uses;
        auto it = index.constFind(text);
        if (it != index.constEnd())
            return it.value();
        const quint32 i = quint32(texts.size());
        texts.append(text);
        index.insert(text, i);
        return i;
    }
};

// Appends SST and its CONTINUE records to the stream, then EXTSST. A string
// may run on into a CONTINUE record, which then starts with its own option
// byte; a string's header is never split.
void writeStringTable(QByteArray &stream, const StringTable &table)
{
    const int perBucket = qMax(8, (table.texts.size() + 127) / 128);
    QByteArray buckets;

    QByteArray data;
    put32(data, table.uses);
    put32(data, quint32(table.texts.size()));
    quint16 type = RecSst;
    auto flush = [&]() {
        record(stream, type, data);
        type = RecContinue;
        data.clear();
    };

    for (int i = 0; i < table.texts.size(); ++i) {
        const QString &text = table.texts.at(i);
        if (data.size() + 5 > kMaxRecordData)
            flush();
        if (i % perBucket == 0) {
            put32(buckets, quint32(stream.size() + 4 + data.size()));
            put16(buckets, quint16(4 + data.size()));
            put16(buckets, 0);
        }
        put16(data, quint16(text.size()));
        put8(data, 0x01); // UTF-16, no rich text, no phonetics
        int done = 0;
        while (done < text.size()) {
            int room = (kMaxRecordData - data.size()) / 2;
            // A surrogate pair stays in one record.
            if (room > 0 && done + room < text.size() && text.at(done + room - 1).isHighSurrogate())
                --room;
            if (room <= 0) {
                flush();
                put8(data, 0x01);
                continue;
            }
            const int take = qMin(room, text.size() - done);
            putUtf16(data, text.mid(done, take));
            done += take;
        }
    }
    flush();

    QByteArray ext;
    put16(ext, quint16(perBucket));
    ext.append(buckets);
    record(stream, RecExtSst, ext);
}

QByteArray workbookStream(const QString &sheetName, const QList<QStringList> &rows, int columns)
{
    StringTable table;
    QByteArray cells;
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        // Empty texts are text cells too: a reader sees an empty text, not a
        // blank cell, and a row of empty texts is still a row.
        for (int c = 0; c < row.size(); ++c) {
            QByteArray d;
            put16(d, quint16(r));
            put16(d, quint16(c));
            put16(d, kCellXf);
            put32(d, table.add(row.at(c)));
            record(cells, RecLabelSst, d);
        }
    }

    QByteArray s;
    record(s, RecBof, bof(0x0005));
    QByteArray codePage;
    put16(codePage, 1200); // UTF-16
    record(s, RecCodePage, codePage);
    record(s, RecWindow1, window1());
    for (int i = 0; i < 4; ++i)
        record(s, RecFont, font());
    record(s, RecXf, xf(true, 0x00));
    for (int i = 1; i < 15; ++i)
        record(s, RecXf, xf(true, 0xF4));
    record(s, RecXf, xf(false, 0x00));
    QByteArray style;
    put16(style, 0x8000); // built-in style of format 0: Normal
    put8(style, 0);
    put8(style, 0xFF);
    record(s, RecStyle, style);

    QByteArray sheet;
    put32(sheet, 0); // where the sheet starts, set below
    put8(sheet, 0);
    put8(sheet, 0);
    sheet.append(shortString(sheetName));
    const int sheetPositionAt = s.size() + 4;
    record(s, RecBoundSheet, sheet);
    writeStringTable(s, table);
    record(s, RecEof, {});

    set32(s, sheetPositionAt, quint32(s.size()));
    record(s, RecBof, bof(0x0010));
    QByteArray dimensions;
    put32(dimensions, 0);
    put32(dimensions, quint32(rows.size()));
    put16(dimensions, 0);
    put16(dimensions, quint16(columns));
    put16(dimensions, 0);
    record(s, RecDimensions, dimensions);
    s.append(cells);
    record(s, RecWindow2, window2());
    record(s, RecEof, {});
    return s;
}

QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start,
                          quint32 size)
{
    QByteArray e;
    putUtf16(e, name);
    e.append(64 - e.size(), '\0');
    put16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
    put8(e, type);
    put8(e, type == 0 ? 0 : 1); // black
    put32(e, kNoStream);
    put32(e, kNoStream);
    put32(e, child);
    e.append(16 + 4 + 8 + 8, '\0'); // class id, state, times
    put32(e, start);
    put32(e, size);
    put32(e, 0);
    return e;
}

// A compound document (version 3, 512-byte sectors) holding one stream,
// "Workbook". Sectors: the stream, one directory sector, the allocation
// table, then the extra table of allocation sectors that a large file needs.
QByteArray compoundDocument(QByteArray stream)
{
    if (stream.size() < kMinStreamSize)
        stream.append(kMinStreamSize - stream.size(), '\0');
    const quint32 streamSize = quint32(stream.size());
    const int streamSectors = (stream.size() + kSector - 1) / kSector;
    stream.append(streamSectors * kSector - stream.size(), '\0');

    int fatSectors = 0;
    int difatSectors = 0;
    for (;;) {
        const int total = streamSectors + 1 + fatSectors + difatSectors;
        const int needFat = (total + kIdsPerSector - 1) / kIdsPerSector;
        const int needDifat = needFat > kHeaderDifat
                                  ? (needFat - kHeaderDifat + kIdsPerSector - 2) / (kIdsPerSector - 1)
                                  : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const quint32 dirSector = quint32(streamSectors);
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + quint32(fatSectors);

    QVector<quint32> fat(fatSectors * kIdsPerSector, kFreeSect);
    for (int i = 0; i < streamSectors; ++i)
        fat[i] = i + 1 < streamSectors ? quint32(i + 1) : kEndOfChain;
    fat[int(dirSector)] = kEndOfChain;
    for (int i = 0; i < fatSectors; ++i)
        fat[int(firstFat) + i] = kFatSect;
    for (int i = 0; i < difatSectors; ++i)
        fat[int(firstDifat) + i] = kDifSect;

    QByteArray out;
    out.reserve((1 + streamSectors + 1 + fatSectors + difatSectors) * kSector);
    out.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.append(16, '\0');
    put16(out, 0x003E);
    put16(out, 0x0003);
    put16(out, 0xFFFE);
    put16(out, 9);
    put16(out, 6);
    out.append(6, '\0');
    put32(out, 0);
    put32(out, quint32(fatSectors));
    put32(out, dirSector);
    put32(out, 0);
    put32(out, kMinStreamSize);
    put32(out, kEndOfChain);
    put32(out, 0);
    put32(out, difatSectors ? firstDifat : kEndOfChain);
    put32(out, quint32(difatSectors));
    for (int i = 0; i < kHeaderDifat; ++i)
        put32(out, i < fatSectors ? firstFat + quint32(i) : kFreeSect);

    out.append(stream);
    out.append(directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0));
    out.append(directoryEntry(QStringLiteral("Workbook"), 2, kNoStream, 0, streamSize));
    out.append(directoryEntry(QString(), 0, kNoStream, 0, 0));
    out.append(directoryEntry(QString(), 0, kNoStream, 0, 0));
    for (quint32 id : fat)
        put32(out, id);
    int listed = kHeaderDifat;
    for (int d = 0; d < difatSectors; ++d) {
        for (int i = 0; i < kIdsPerSector - 1; ++i, ++listed)
            put32(out, listed < fatSectors ? firstFat + quint32(listed) : kFreeSect);
        put32(out, d + 1 < difatSectors ? firstDifat + quint32(d + 1) : kEndOfChain);
    }
    return out;
}

} // namespace

QString xlsCellText(const QString &text, bool *shortened, bool *cleaned)
{
    QString cell;
    cell.reserve(qMin(text.size(), kXlsMaxCellChars));
    bool removed = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        const bool control = (u < 0x20 && u != '\t' && u != '\n') || (u >= 0x7F && u < 0xA0);
        // A lone half of a surrogate pair is no character at all.
        const bool loneHalf =
            (c.isHighSurrogate() && !(i + 1 < text.size() && text.at(i + 1).isLowSurrogate()))
            || (c.isLowSurrogate() && !(i > 0 && text.at(i - 1).isHighSurrogate()));
        if (control || loneHalf) {
            removed = true;
            continue;
        }
        cell.append(c);
    }
    const bool cut = cell.size() > kXlsMaxCellChars;
    if (cut) {
        int length = kXlsMaxCellChars;
        if (cell.at(length - 1).isHighSurrogate())
            --length;
        cell.truncate(length);
    }
    if (shortened)
        *shortened = cut;
    if (cleaned)
        *cleaned = removed;
    return cell;
}

QByteArray xlsWorkbookBytes(const QString &sheetName, const QList<QStringList> &rows)
{
    int columns = 0;
    for (const QStringList &row : rows) {
        columns = qMax(columns, row.size());
        for (const QString &text : row)
            if (text.size() > kXlsMaxCellChars)
                return QByteArray();
    }
    if (rows.size() > kXlsMaxRows || columns > kXlsMaxColumns || sheetName.isEmpty()
        || sheetName.size() > 31)
        return QByteArray();
    return compoundDocument(workbookStream(sheetName, rows, columns));
}
