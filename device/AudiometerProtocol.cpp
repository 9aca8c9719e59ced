#include "device/AudiometerProtocol.h"

namespace {

constexpr char ReplyStart = '\xFF';
constexpr char ReplyType = 0x02;
constexpr int ChecksumOffset = 24; // bytes 0..23 are summed
constexpr int MarkerOffset = 26;
const QByteArray EndMarker = QByteArrayLiteral("|end|");

quint16 byteSum(const QByteArray &bytes, int count)
{
    quint16 sum = 0;
    for (int i = 0; i < count; ++i)
        sum += quint8(bytes.at(i));
    return sum;
}

bool replyIsSound(const QByteArray &frame)
{
    const quint16 sum = byteSum(frame, ChecksumOffset);
    return quint8(frame.at(ChecksumOffset)) == (sum & 0xFF) &&
           quint8(frame.at(ChecksumOffset + 1)) == (sum >> 8) && frame.at(1) == ReplyType;
}

// The frame ends with its marker; when the marker was cut short, the bytes
// after what is left of it may begin the next frame and are kept.
int markerEnd(const QByteArray &frame)
{
    int end = MarkerOffset;
    while (end < AudiometerReplySize && frame.at(end) == EndMarker.at(end - MarkerOffset))
        ++end;
    return end == AudiometerReplySize || frame.at(end) != ReplyStart ? AudiometerReplySize : end;
}

int signedByte(const QByteArray &frame, int offset)
{
    return qint8(frame.at(offset));
}

void readStatus(const QByteArray &frame, QString &serial, AudiometerDataInfo &info)
{
    QByteArray sn = frame.mid(9, 8);
    const int zero = sn.indexOf('\0');
    if (zero >= 0)
        sn.truncate(zero);
    serial = QString::fromLatin1(sn);

    const quint8 flags = quint8(frame.at(18));
    info.mode = signedByte(frame, 17);
    info.isLeft = (flags & 0x01) == 0;
    info.response = (flags & 0x02) != 0;
    info.maskDb = signedByte(frame, 19);
    info.freqHz = (quint8(frame.at(20)) << 8) | quint8(frame.at(21));
    info.levelDb = signedByte(frame, 22);
    info.action = signedByte(frame, 23);
}

} // namespace

QByteArray buildAudiometerFrame(int step)
{
    QByteArray frame(AudiometerPollSize, '\0');
    frame[0] = '\xFF';
    frame[1] = 0x03;
    frame[2] = 0x15;
    frame[3] = 0x34;
    if (step != 0) {
        frame[4] = 0x01;
        frame[5] = char(step & 0xFF);
    }
    const quint16 sum = byteSum(frame, 16);
    frame[16] = char(sum & 0xFF);
    frame[17] = char(sum >> 8);
    return frame;
}

bool parseAudiometerFrame(QByteArray &buffer, QString &serial, AudiometerDataInfo &info)
{
    if (buffer.isEmpty())
        return false;
    const int start = buffer.indexOf(ReplyStart);
    if (start < 0) {
        buffer.clear();
        return false;
    }
    buffer.remove(0, start);

    // The end marker says a frame may be complete; a short frame waits for
    // more bytes rather than being read past its end.
    if (buffer.size() < AudiometerReplySize)
        return false;
    // A frame's marker lies within its own bytes, or within the next frame's
    // when its own was cut short. Bytes too far before the first marker (or
    // before the last bytes, when there is none) can start no frame and are
    // dropped, so a flood without markers neither grows the buffer nor makes
    // the parsing slower than linear.
    const int reach = 2 * AudiometerReplySize;
    const int marker = buffer.indexOf(EndMarker);
    const int keepFrom = marker < 0 ? buffer.size() - (reach - 1) : marker - (reach - 1);
    if (keepFrom > 0) {
        buffer.remove(0, keepFrom);
        return false;
    }
    if (marker < 0)
        return false;

    const QByteArray frame = buffer.left(AudiometerReplySize);
    if (!replyIsSound(frame)) {
        // A truncated reply followed by a whole one: resume at the next start
        // byte inside the rejected bytes so the whole one is not lost.
        const int next = frame.indexOf(ReplyStart, 1);
        buffer.remove(0, next > 0 ? next : AudiometerReplySize);
        return false;
    }
    buffer.remove(0, markerEnd(frame));
    readStatus(frame, serial, info);
    return true;
}
