#include "transfer/MllpReceiver.h"

#include <cstring>

namespace {

constexpr char StartByte = 0x0B;
constexpr char EndByte = 0x1C;
constexpr char CarriageReturn = 0x0D;

// "a frame" for one, "12 frames" for more.
QString frameCount(qint64 count)
{
    return count == 1 ? QStringLiteral("a frame") : QStringLiteral("%1 frames").arg(count);
}

} // namespace

MllpReceiver::MllpReceiver(int maxFrameSize) : maxFrameSize(maxFrameSize)
{
}

QList<QByteArray> MllpReceiver::feed(const QByteArray &bytes)
{
    QList<QByteArray> frames;
    const char *data = bytes.constData();
    const int size = bytes.size();
    int pos = 0;
    while (pos < size)
        pos = state == State::Between ? skipToStart(data, pos, size)
                                      : takeFrameBytes(data, pos, size, frames);
    return frames;
}

// Between frames: everything up to the next start byte is skipped.
int MllpReceiver::skipToStart(const char *data, int pos, int size)
{
    const auto *start = static_cast<const char *>(memchr(data + pos, StartByte, size - pos));
    const int next = start ? int(start - data) : size;
    skippedBytes += next - pos;
    if (!start)
        return size;
    state = State::InFrame;
    return next + 1;
}

// Inside a frame (or the skipped rest of one too long): its bytes up to the
// next 0x1C or 0x0B, then what that byte means. Returns where to go on.
int MllpReceiver::takeFrameBytes(const char *data, int pos, int size, QList<QByteArray> &frames)
{
    // A frame ends at 0x1C 0x0D; the pair may be split between reads.
    if (pendingEndByte) {
        pendingEndByte = false;
        if (data[pos] == CarriageReturn) {
            if (state == State::InFrame)
                frames << frame;
            frame.clear();
            state = State::Between;
            return pos + 1;
        }
        append(&EndByte, 1);
    }
    int end = pos;
    while (end < size && data[end] != EndByte && data[end] != StartByte)
        ++end;
    append(data + pos, end - pos);
    if (end == size)
        return size;
    if (data[end] == StartByte) {
        // Message text never holds 0x0B: the frame before it lost its end.
        if (state == State::InFrame)
            ++unendedFrames;
        frame.clear();
        state = State::InFrame;
    } else {
        pendingEndByte = true;
    }
    return end + 1;
}

// Adds to the open frame; one that grows past the limit is handed on now,
// whether its end ever comes or not.
void MllpReceiver::append(const char *bytes, int count)
{
    if (state != State::InFrame || count == 0)
        return;
    frame.append(bytes, qMin(count, maxFrameSize + 1 - frame.size()));
    if (frame.size() <= maxFrameSize)
        return;
    ++oversizedFrames;
    oversizedHeads << frame;
    frame.clear();
    state = State::Oversized;
}

QList<MllpReceiver::Warning> MllpReceiver::takeWarnings()
{
    QList<Warning> out;
    if (skippedBytes > 0)
        out.append({QStringLiteral("skipped bytes"),
                    QStringLiteral("skipped %1 bytes outside a frame").arg(skippedBytes)});
    if (unendedFrames > 0) {
        const QString text = QStringLiteral("dropped %1 without an end sequence");
        out.append({QStringLiteral("unended frames"), text.arg(frameCount(unendedFrames))});
    }
    if (oversizedFrames > 0) {
        const QString text = QStringLiteral("dropped %1 longer than %2 bytes");
        out.append({QStringLiteral("oversized frames"),
                    text.arg(frameCount(oversizedFrames)).arg(maxFrameSize)});
    }
    skippedBytes = 0;
    unendedFrames = 0;
    oversizedFrames = 0;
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
    state = State::Between;
    pendingEndByte = false;
}
