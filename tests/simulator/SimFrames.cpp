/*
 * Builds the replies of two serial protocols and cuts the matching requests out of a receive
 * buffer. The take functions return 1 for a good frame, 0 when more bytes are needed and -1 for a
 * frame with a bad checksum or end; they remove what they have dealt with, so a caller can repeat
 * them until they return 0. The builders keep no state and can spoil the checksum on request.
 */
#include "SimFrames.h"

namespace SimFrames {

namespace {

const uchar PollHead[4] = {0xFF, 0x03, 0x15, 0x34};
constexpr int PollSize = 18;
constexpr uchar HostStart = 0x02;
constexpr uchar HostEnd = 0x04;

// 5 becomes 0x05 and -5 becomes 0x85. Magnitudes above 127 lose their high bits, so the range must
// be checked before.
uchar signMagnitude(int value)
{
    return value < 0 ? uchar(0x80 | (-value & 0x7F)) : uchar(value & 0x7F);
}

void putBigEndian32(QByteArray &out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

quint32 bigEndian32(const QByteArray &in, int at)
{
    // The casts to uchar stop bytes from 0x80 up being sign-extended into the higher ones.
    return (quint32(uchar(in[at])) << 24) | (quint32(uchar(in[at + 1])) << 16) |
           (quint32(uchar(in[at + 2])) << 8) | quint32(uchar(in[at + 3]));
}

// Drops everything before the first occurrence of a byte, or all of rx.
bool alignOn(QByteArray &rx, char byte)
{
    const int at = rx.indexOf(byte);
    if (at < 0) {
        rx.clear();
        return false;
    }
    rx.remove(0, at);
    return true;
}

} // namespace

QByteArray audiometerReply(const QString &serial, const AudiometerState &state, bool breakChecksum)
{
    QByteArray f(31, '\0');
    f[0] = char(0xFF);
    f[1] = 0x02;
    for (int i = 2; i < 9; ++i) // bytes the station does not interpret
        f[i] = char(0x20 + i);
    // A shorter serial number leaves the zero bytes of the initial fill behind it.
    const QByteArray sn = serial.toLatin1().left(8);
    for (int i = 0; i < sn.size(); ++i)
        f[9 + i] = sn[i];
    f[17] = char(state.mode);
    f[18] = char((state.rightEar ? 0x01 : 0) | (state.response ? 0x02 : 0));
    f[19] = char(state.maskDb);
    // High byte first: 1000 is sent as 0x03, 0xE8. The checksum below goes low byte first.
    f[20] = char((state.freqHz >> 8) & 0xFF);
    f[21] = char(state.freqHz & 0xFF);
    f[22] = char(state.levelDb);
    f[23] = char(state.action);
    unsigned sum = 0;
    for (int i = 0; i < 24; ++i)
        sum += uchar(f[i]);
    if (breakChecksum)
        sum ^= 0x5A;
    f[24] = char(sum & 0xFF);
    f[25] = char((sum >> 8) & 0xFF);
    f.replace(26, 5, "|end|");
    return f;
}

int takeAudiometerPoll(QByteArray &rx, int &step)
{
    while (alignOn(rx, char(PollHead[0]))) {
        if (rx.size() < PollSize)
            return 0;
        if (uchar(rx[1]) != PollHead[1] || uchar(rx[2]) != PollHead[2] ||
            uchar(rx[3]) != PollHead[3]) {
            // Drops one byte only, so that a real head starting right after a stray 0xFF is still
            // found.
            rx.remove(0, 1);
            continue;
        }
        unsigned sum = 0;
        for (int i = 0; i < 16; ++i)
            sum += uchar(rx[i]);
        const bool sound = uchar(rx[16]) == (sum & 0xFF) && uchar(rx[17]) == ((sum >> 8) & 0xFF);
        // The step counts only when the byte before it is 1; otherwise the poll reports 0.
        step = uchar(rx[4]) == 0x01 ? uchar(rx[5]) : 0;
        rx.remove(0, PollSize);
        return sound ? 1 : -1;
    }
    return 0;
}

int takeHostFrame(QByteArray &rx, HostFrame &frame)
{
    while (alignOn(rx, char(HostStart))) {
        if (rx.size() < 5)
            return 0;
        // LEN counts the start byte, SN, CMD, TYPE, DATA and CHK.
        const quint32 len = bigEndian32(rx, 1);
        // A stray start byte mostly gives an absurd length. Skipping it here avoids waiting for
        // bytes that never come.
        if (len < 16 || len > 9000) {
            rx.remove(0, 1);
            continue;
        }
        // The start byte is inside LEN, so the four LEN bytes and the end byte are added: LEN 16
        // is a frame of 21 bytes with no data.
        const int total = int(len) + 5;
        if (rx.size() < total)
            return 0;
        // The sum takes in CHK, which makes it 0 modulo 256 for a good frame.
        uchar sum = 0;
        for (int i = 5; i < total - 1; ++i)
            sum += uchar(rx[i]);
        const bool sound = sum == 0 && uchar(rx[total - 1]) == HostEnd;
        if (!sound) {
            // The start byte may have been a false one, so only it is dropped and a real frame
            // further on can still be found.
            rx.remove(0, 1);
            return -1;
        }
        frame.serial = QString::fromUtf8(rx.mid(5, 9));
        frame.command = int(bigEndian32(rx, 14));
        frame.type = uchar(rx[18]);
        frame.data = rx.mid(19, total - 2 - 19);
        rx.remove(0, total);
        return 1;
    }
    return 0;
}

QByteArray screenerFrame(const QString &serial, int type, const QByteArray &data,
                         bool breakChecksum)
{
    QByteArray body = serial.toLatin1().left(9);
    body.append(QByteArray(9 - body.size(), '\0'));
    putBigEndian32(body, 1);
    body.append(char(type));
    body.append(data);
    uchar sum = 0;
    for (const char c : body)
        sum += uchar(c);
    // CHK brings the body's sum to 0 modulo 256: a sum of 0x30 gives 0xD0.
    body.append(char(uchar(0x100 - sum) ^ (breakChecksum ? 0x33 : 0)));

    QByteArray f;
    f.append(char(HostStart));
    putBigEndian32(f, quint32(body.size())); // SN through CHK
    f.append(body);
    f.append(char(HostEnd));
    return f;
}

// Bands that a section lacks are written as zeros, so an untested section keeps its place and the
// sections after it do not shift.
QByteArray recordBytes(const Record &record)
{
    static const int bandCounts[4] = {6, 6, 4, 4};
    QByteArray out = record.id.left(13);
    out.append(record.time.left(6));
    for (int s = 0; s < 4; ++s) {
        const Section &section = record.sections[s];
        out.append(section.time.left(6));
        out.append(char(section.passByte));
        for (int band = 0; band < bandCounts[s]; ++band)
            for (int row = 0; row < 3; ++row)
                out.append(char(
                    band < section.bands.size() ? signMagnitude(section.bands[band][row]) : 0));
    }
    return out;
}

QByteArray recordList(const QVector<Record> &records, int count)
{
    // A given count changes only the number in the header: 5 with two records announces five and
    // sends two.
    const int n = count < 0 ? records.size() : count;
    QByteArray out;
    out.append(char((n >> 8) & 0xFF));
    out.append(char(n & 0xFF));
    for (const Record &record : records)
        out.append(recordBytes(record));
    return out;
}

} // namespace SimFrames
