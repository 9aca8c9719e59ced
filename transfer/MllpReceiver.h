#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Cuts the byte stream of an MLLP connection into frames: each frame starts
// with 0x0B and ends with 0x1C 0x0D. Bytes outside a frame are skipped, a
// frame may arrive over any number of reads and one read may carry several
// frames. Memory stays bounded: a frame that grows past the size limit is
// dropped whole but for its head, as is a frame cut short by a new start byte.
class MllpReceiver {
public:
    static constexpr int defaultMaxFrameSize = 1024 * 1024;
    // What is kept of a frame dropped for its size: room for the header
    // segments that tell which request it answers.
    static constexpr int oversizedHeadSize = 64 * 1024;

    explicit MllpReceiver(int maxFrameSize = defaultMaxFrameSize);

    // Takes the next bytes of the stream and returns the frames completed by
    // them, without the framing bytes, oldest first.
    QList<QByteArray> feed(const QByteArray &bytes);
    // Why bytes were thrown away since the last call, one text per event.
    QStringList takeWarnings();
    // The first bytes of each frame dropped for its size since the last
    // call, oldest first: the peer answered, and too long.
    QList<QByteArray> takeOversizedHeads();

    // Forgets a partial frame, e.g. when the connection is lost.
    void reset();

    int bufferedSize() const { return frame.size(); }

private:
    enum class State { Between, InFrame, Oversized };

    void dropFrame(const QString &why);

    int maxFrameSize;
    State state = State::Between;
    QByteArray frame;
    bool pendingEndByte = false; // frame (or skipped run) ended with 0x1C
    qint64 skippedBytes = 0;
    QStringList warnings;
    QList<QByteArray> oversizedHeads;
};
