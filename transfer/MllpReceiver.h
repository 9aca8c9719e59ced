#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Cuts the byte stream of an MLLP connection into frames: each frame starts
// with 0x0B and ends with 0x1C 0x0D. Bytes outside a frame are skipped, a
// frame may arrive over any number of reads and one read may carry several
// frames. Memory stays bounded: a frame that grows past the size limit is
// handed on as too long the moment it does, ended or not, and the rest of it
// is skipped; a frame cut short by a new start byte is dropped. Every byte
// costs the same small work whatever it is: what is thrown away is counted,
// never written one event at a time.
class MllpReceiver {
public:
    static constexpr int defaultMaxFrameSize = 1024 * 1024;

    // Bytes of one kind thrown away since the last takeWarnings(): kind is
    // the same for every warning of that kind, text says how many.
    struct Warning {
        QString kind;
        QString text;
    };

    explicit MllpReceiver(int maxFrameSize = defaultMaxFrameSize);

    // Takes the next bytes of the stream and returns the frames completed by
    // them, without the framing bytes, oldest first.
    QList<QByteArray> feed(const QByteArray &bytes);
    // What was thrown away since the last call, at most one warning a kind.
    QList<Warning> takeWarnings();
    // The head of each frame that grew past the limit since the last call,
    // oldest first: the peer answered, and too long. A head is the first
    // maxFrameSize bytes and the byte that went past the limit, which tells
    // whether the head's last field ends where the limit falls.
    QList<QByteArray> takeOversizedHeads();

    // Forgets a partial frame, e.g. when the connection is lost.
    void reset();

    int bufferedSize() const { return frame.size(); }

private:
    // Oversized: the head of the frame was handed on; the rest is skipped
    // up to its end sequence or the next start byte.
    enum class State { Between, InFrame, Oversized };

    int skipToStart(const char *data, int pos, int size);
    int takeFrameBytes(const char *data, int pos, int size, QList<QByteArray> &frames);
    void append(const char *bytes, int count);

    int maxFrameSize;
    State state = State::Between;
    QByteArray frame;
    bool pendingEndByte = false; // frame (or skipped rest) ended with 0x1C
    qint64 skippedBytes = 0;
    qint64 unendedFrames = 0;
    qint64 oversizedFrames = 0;
    QList<QByteArray> oversizedHeads;
};
