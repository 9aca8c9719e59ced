#include "transfer/MllpReceiver.h"

#include <QStringList>

#include <cstring>

namespace {

constexpr char StartByte = 0x0B;
constexpr char EndByte = 0x1C;
constexpr char CarriageReturn = 0x0D;

} // namespace

MllpReceiver::MllpReceiver(int maxFrameSize) : maxFrameSize(maxFrameSize) {}

QList<QByteArray> MllpReceiver::feed(const QByteArray &bytes)
{
    QList<QByteArray> frames;
    const char *data = bytes.constData();
    const int size = bytes.size();
    int pos = 0;
    while (pos < size) {
        switch (state) {
        case State::Between: {
            const char *start = static_cast<const char *>(memchr(data + pos, StartByte, size - pos));
            const int next = start ? int(start - data) : size;
            skippedBytes += next - pos;
            pos = next;
            if (start) {
                if (skippedBytes > 0) {
                    warnings << QStringLiteral("skipped %1 bytes outside a frame").arg(skippedBytes);
                    skippedBytes = 0;
                }
                state = State::InFrame;
                ++pos;
            }
            break;
        }
        case State::InFrame:
        case State::Oversized: {
            // A frame ends at 0x1C 0x0D; the pair may be split between reads.
            if (pendingEndByte) {
                pendingEndByte = false;
                if (data[pos] == CarriageReturn) {
                    ++pos;
                    if (state == State::InFrame)
                        frames << frame;
                    else
                        oversizedHeads << frame;
                    frame.clear();
                    frame.squeeze();
                    state = State::Between;
                    break;
                }
                if (state == State::InFrame)
                    frame.append(EndByte);
            }
            int end = pos;
            while (end < size && data[end] != EndByte && data[end] != StartByte)
                ++end;
            if (state == State::InFrame)
                frame.append(data + pos, qMin(end - pos, maxFrameSize + 1 - frame.size()));
            pos = end;
            if (state == State::InFrame && frame.size() > maxFrameSize) {
                warnings << QStringLiteral("dropped a frame longer than %1 bytes").arg(maxFrameSize);
                frame.truncate(qMin(oversizedHeadSize, maxFrameSize));
                frame.squeeze();
                state = State::Oversized;
            }
            if (pos == size)
                break;
            if (data[pos] == StartByte) {
                // Message text never holds 0x0B: the frame before it lost its end.
                if (state == State::InFrame)
                    dropFrame(QStringLiteral("dropped a frame without an end sequence"));
                else
                    oversizedHeads << frame;
                frame.clear();
                state = State::InFrame;
                ++pos;
            } else {
                pendingEndByte = true;
                ++pos;
            }
            break;
        }
        }
    }
    return frames;
}

QStringList MllpReceiver::takeWarnings()
{
    if (skippedBytes > 0) {
        warnings << QStringLiteral("skipped %1 bytes outside a frame").arg(skippedBytes);
        skippedBytes = 0;
    }
    QStringList out;
    out.swap(warnings);
    return out;
}

QList<QByteArray> MllpReceiver::takeOversizedHeads()
{
    QList<QByteArray> out;
    out.swap(oversizedHeads);
    return out;
}

void MllpReceiver::reset()
{
    oversizedHeads.clear();
    frame.clear();
    frame.squeeze();
    state = State::Between;
    pendingEndByte = false;
    skippedBytes = 0;
}

void MllpReceiver::dropFrame(const QString &why)
{
    warnings << why;
    frame.clear();
    frame.squeeze();
}
