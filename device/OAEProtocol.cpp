/*
 * Builds request frames for the screener, takes its reply frames out of a byte buffer and turns
 * their data into records and texts. parseOAEFrame() works on a buffer the caller keeps between
 * calls: an incomplete frame stays there until more bytes come, and a damaged one is skipped. The
 * data of a record list then goes to parseOAETestData(), which cuts it into fixed-size records.
 * Nothing is remembered here from one call to the next.
 */
#include "device/OAEProtocol.h"

#include <QDateTime>

namespace {

constexpr char FrameStart = 0x02;
constexpr char FrameEnd = 0x04;
constexpr int SerialSize = 9;
constexpr int LengthSize = 4;
// A screener frame's LEN counts SN, CMD, TYPE, DATA and CHK; fewer than 15
// bytes cannot hold them, more than 7994 is not a length the screener sends.
constexpr int MinDeviceLength = SerialSize + 4 + 1 + 1;
constexpr int MaxDeviceLength = 7994;
// Start byte, LEN, SN, CMD and TYPE.
constexpr int HeaderSize = 1 + LengthSize + SerialSize + 4 + 1;
const QString ZeroTime = QStringLiteral("000000000000");

// Rounds a field width down to 4, 2 or 1 bytes: 3 gives 2, and 0 or less gives 1.
int widthOf(int n)
{
    return n >= 4 ? 4 : (n >= 2 ? 2 : 1);
}

quint8 byteSum(const QByteArray &bytes, int from, int to)
{
    quint8 sum = 0;
    for (int i = from; i < to; ++i)
        sum += quint8(bytes.at(i));
    return sum;
}

// The LEN of the screener frame at the front of the buffer, 0 until its four
// bytes have come. Unsigned: a LEN of 2^31 or more is too long, never a
// negative number.
quint32 deviceLengthAt(const QByteArray &buffer)
{
    if (buffer.size() < 1 + LengthSize)
        return 0;
    quint32 len = 0;
    for (int i = 1; i <= LengthSize; ++i)
        len = (len << 8) | quint8(buffer.at(i));
    return len;
}

bool lengthIsSound(quint32 len)
{
    return len >= quint32(MinDeviceLength) && len <= quint32(MaxDeviceLength);
}

// Whether a whole screener frame of this LEN sits at the front of the buffer.
bool frameIsSound(const QByteArray &buffer, int len)
{
    // The buffer must hold len + 6 bytes. With LEN 15 the counted bytes are 5 to 19 and the end
    // byte is at 20; the checksum makes the counted bytes add up to 0 modulo 256.
    return buffer.at(len + 5) == FrameEnd && byteSum(buffer, 5, len + 5) == 0;
}

// The SN field of the frame at the front of the buffer, up to its first NUL.
QString serialAt(const QByteArray &buffer)
{
    QByteArray sn = buffer.mid(1 + LengthSize, SerialSize);
    const int zero = sn.indexOf('\0');
    if (zero >= 0)
        sn.truncate(zero);
    return QString::fromLatin1(sn);
}

template <int K> void readSection(const QByteArray &record, int offset, OAESection<K> &section)
{
    section.time = bcdTimeText(record, offset);
    // An all-zero clock is how a record marks a section that was not tested.
    section.notTested = section.time == ZeroTime;
    section.pass = record.at(offset + OAEClockSize) == 1;
    const int bands = offset + OAEClockSize + 1;
    // The record stores three values per band, while the array keeps one row per value kind: band
    // 1, row 2 is read from bands + 5.
    for (int band = 0; band < K; ++band)
        for (int row = 0; row < 3; ++row)
            section.values[row][band] =
                signMagnitudeByte(quint8(record.at(bands + 3 * band + row)));
}

OAEDataInfo readRecord(const QString &deviceSerial, const QByteArray &record)
{
    OAEDataInfo info;
    // The 13 id bytes and 6 clock bytes put the first section at 19. A section takes 7 + 3 * K
    // bytes, 25 for six bands and 19 for four, so the last one ends before byte 107.
    info.recordId = oaeRecordIdText(record.left(13));
    info.recordTime = bcdTimeText(record, 13);
    info.testNumber = oaeTestNumber(deviceSerial, info.recordTime, info.recordId);
    readSection(record, 19, info.teoaeLeft);
    readSection(record, 44, info.teoaeRight);
    readSection(record, 69, info.dpoaeLeft);
    readSection(record, 88, info.dpoaeRight);
    return info;
}

QString twoDigitCode(QChar c)
{
    // Letters count from 1: 'A' gives "01" and 'Z' gives "26".
    return QStringLiteral("%1").arg(int(quint8(c.toLatin1())) - 64, 2, 10, QLatin1Char('0'));
}

} // namespace

QByteArray appendBigEndian(int value, int n)
{
    QByteArray bytes;
    for (int shift = 8 * (widthOf(n) - 1); shift >= 0; shift -= 8)
        bytes.append(char((quint32(value) >> shift) & 0xFF));
    return bytes;
}

int readBigEndian(const QByteArray &data, int pos, int n)
{
    const int width = widthOf(n);
    // A field that does not fit reads as 0, the same as a real zero, so callers check the size
    // first where that matters.
    if (pos < 0 || pos + width > data.size())
        return 0;
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | quint8(data.at(pos + i));
    return int(value);
}

QByteArray buildOAEFrame(int command, int type, const QString &serial, const QByteArray &data)
{
    QString sn = serial;
    while (sn.size() < SerialSize)
        sn += QLatin1Char('0');
    QByteArray frame = sn.left(SerialSize).toUtf8();
    frame += appendBigEndian(command, 4);
    frame += char(type);
    frame += data;
    // The checksum covers SN to DATA, so it is taken before the start byte and LEN are put in
    // front.
    frame += char(-byteSum(frame, 0, frame.size()));
    frame.prepend(FrameStart);
    // The size is read while the start byte is already in the frame, so an outgoing LEN is one
    // more than a reply's for the same content: 16 without data, against 15.
    frame.insert(1, appendBigEndian(frame.size(), LengthSize));
    frame += FrameEnd;
    return frame;
}

bool parseOAEFrame(QByteArray &buffer, QString &serial, int &command, char &type, QByteArray &data,
                   QList<OAEOversizedFrame> *oversized)
{
    int len = 0;
    for (;;) {
        const int start = buffer.indexOf(FrameStart);
        if (start < 0) {
            buffer.clear();
            return false;
        }
        buffer.remove(0, start);
        if (buffer.size() < 1 + LengthSize)
            return false;
        const quint32 claimed = deviceLengthAt(buffer);
        if (lengthIsSound(claimed)) {
            len = int(claimed);
            if (buffer.size() < len + 6)
                return false;
            if (frameIsSound(buffer, len))
                break;
        } else if (claimed > quint32(MaxDeviceLength) && oversized) {
            // The serial number and type must have come before the frame can be reported. Entries
            // may be added even when the call ends with false, so the caller reads the list either
            // way.
            if (buffer.size() < HeaderSize)
                return false;
            oversized->append({serialAt(buffer), buffer.at(HeaderSize - 1)});
        }
        // Only the start byte is dropped, because a good frame may begin inside the bytes the bad
        // one claimed.
        buffer.remove(0, 1);
    }

    serial = serialAt(buffer);
    command = readBigEndian(buffer, 14, 4);
    type = buffer.at(18);
    // Without data in the frame, the caller's data is left as it was. LEN 20 gives five bytes.
    if (len > MinDeviceLength)
        data = buffer.mid(19, len - MinDeviceLength);
    buffer.remove(0, len + 6);
    return true;
}

int claimedOAEFrameSize(const QByteArray &buffer)
{
    if (buffer.isEmpty() || buffer.at(0) != FrameStart)
        return 0;
    // Until LEN has come, the smallest possible frame is assumed, 21 bytes.
    if (buffer.size() < 1 + LengthSize)
        return MinDeviceLength + 6;
    const quint32 len = deviceLengthAt(buffer);
    return lengthIsSound(len) ? int(len) + 6 : 0;
}

char OAEFrameTypeAt(const QByteArray &buffer)
{
    return buffer.size() > 18 && buffer.at(0) == FrameStart ? buffer.at(18) : char(0);
}

bool parseOAETestData(const QString &deviceSerial, const QByteArray &data,
                      QList<OAEDataInfo> &records)
{
    if (data.size() < 2)
        return false;
    const int count = readBigEndian(data, 0, 2);
    // The size must match exactly before a record is appended, so a failure leaves the list
    // unchanged. A count of 0 with no further bytes succeeds.
    if (data.size() != 2 + OAERecordSize * count)
        return false;
    for (int k = 0; k < count; ++k)
        records.append(readRecord(deviceSerial, data.mid(2 + OAERecordSize * k, OAERecordSize)));
    return true;
}

QString oaeClockText(const QByteArray &data, int pos, int len)
{
    return QString::fromLatin1(data.mid(pos, len).toHex());
}

QString bcdTimeText(const QByteArray &data, int pos)
{
    QString text = oaeClockText(data, pos, OAEClockSize);
    if (text == ZeroTime || text.size() < 12)
        return text;
    // Inserting from the right keeps the positions further left valid.
    text.insert(10, QLatin1Char(':'));
    text.insert(8, QLatin1Char(' '));
    text.insert(6, QLatin1Char('-'));
    text.insert(4, QLatin1Char('-'));
    return text;
}

QString oaeRecordIdText(const QByteArray &id)
{
    QString text;
    // Each byte is written as a signed decimal number, not as a character: bytes 1 and 12 give
    // "112".
    for (const char byte : id)
        if (byte != ' ')
            text += QString::number(int(qint8(byte)));
    return text;
}

int signMagnitudeByte(int byte)
{
    // 0x85 gives -5, and 0x80 gives 0.
    const int magnitude = byte & 0x7F;
    return (byte & 0x80) ? -magnitude : magnitude;
}

QString oaeTestNumber(const QString &deviceSerial, const QString &recordTime,
                      const QString &recordId)
{
    // A record without a time gives an invalid date, whose text is empty, so the number is then
    // ten digits shorter.
    const QDateTime time = QDateTime::fromString(recordTime, QStringLiteral("yyyy-MM-dd HH:mm"));
    const QString id = recordId.size() == 1 ? QLatin1Char('0') + recordId : recordId;
    return deviceCodeFromSN(deviceSerial) + time.toString(QStringLiteral("yyMMddHHmm")) +
           id.right(2);
}

QString deviceCodeFromSN(const QString &serial)
{
    if (serial.isEmpty())
        return QStringLiteral("000000000");
    // "AB3X4567" gives "130102456": the fourth and eighth characters are not used.
    if (serial.size() == 8)
        return QStringLiteral("1%1%2%3%4")
            .arg(QString(serial.at(2)), twoDigitCode(serial.at(0)), twoDigitCode(serial.at(1)),
                 serial.mid(4, 3));
    // The first character is replaced by 2: "123456789" gives "223456789".
    return QLatin1Char('2') + serial.mid(1, 8);
}
