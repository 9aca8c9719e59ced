// The MLLP stream parser: frames over many reads, several frames in one
// read, junk between frames, oversized frames (ended or still open), frames
// that lose their end and floods of them, plus a few seconds of random input
// with good frames mixed in.

#include "transfer/MllpReceiver.h"

#include <QtTest>

#include <ctime>
#include <random>

namespace {

// The payload goes in untouched, so it may hold an end byte or be empty: an empty one gives the
// three bytes 0B 1C 0D.
QByteArray framed(const QByteArray &payload)
{
    return '\x0B' + payload + "\x1C\x0D";
}

// The cuts are offsets from the start of the stream in rising order, not piece lengths: {4096,
// 700000} makes reads of 4096 and 695904 bytes, then the rest. The rest is fed even when it is
// empty, and a cut at 0 makes the first read empty.
QList<QByteArray> feedInPieces(MllpReceiver &receiver, const QByteArray &stream,
                               const QList<int> &cuts)
{
    QList<QByteArray> frames;
    int pos = 0;
    for (int cut : cuts) {
        frames += receiver.feed(stream.mid(pos, cut - pos));
        pos = cut;
    }
    frames += receiver.feed(stream.mid(pos));
    return frames;
}

// Taking the warnings empties the receiver's list, so a test that checks several texts has to keep
// the string from one call.
QString warningTexts(MllpReceiver &receiver)
{
    QStringList texts;
    for (const MllpReceiver::Warning &warning : receiver.takeWarnings())
        texts << warning.text;
    return texts.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot with a partner ending in
// _data runs once for each row the partner adds, so column names and types must match on both
// sides.
class TestMllpReceiver : public QObject {
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
    void everySplitPoint();
    void oneByteAtATime();
    void oversizedFrameIsDroppedAndNextReadStill();
    void frameAtTheSizeLimit_data();
    void frameAtTheSizeLimit();
    void frameStillOpenAtTheSizeLimit_data();
    void frameStillOpenAtTheSizeLimit();
    void frameWithoutEndIsDroppedAtNextStart();
    void floodIsCountedInOneWarningAKind_data();
    void floodIsCountedInOneWarningAKind();
    void tenMegabytesWithoutStartByte();
    void resetForgetsPartialFrame();
    void randomInput();
};

void TestMllpReceiver::frames_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<QByteArray>>("expected");

    const QByteArray a = "MSH|a\rMSA|AA|1\r";
    const QByteArray b = "MSH|b\r";
    QTest::newRow("one frame") << framed(a) << QList<QByteArray>{a};
    QTest::newRow("two frames in one read") << framed(a) + framed(b) << QList<QByteArray>{a, b};
    QTest::newRow("junk before and between")
        << QByteArray("noise\r\n") + framed(a) + "xx" + framed(b) << QList<QByteArray>{a, b};
    // The literal is split because B is a hex digit and would be read as part of the escape. The
    // 1C is followed by B, not by 0D, so it does not end the frame.
    QTest::newRow("lone end byte is data")
        << framed("A\x1C" "B") << QList<QByteArray>{QByteArray("A\x1C" "B")};
    // After the A the stream reads 1C 1C 0D. The first 1C is not followed by 0D and stays in the
    // payload; the second one begins the end sequence.
    QTest::newRow("end byte twice") << framed("A\x1C") << QList<QByteArray>{QByteArray("A\x1C")};
    // One empty payload is expected, not an empty list: a frame with nothing in it still counts as
    // a frame.
    QTest::newRow("empty frame") << framed(QByteArray()) << QList<QByteArray>{QByteArray()};
    QTest::newRow("open frame waits") << QByteArray("\x0BMSH|") << QList<QByteArray>{};
    QTest::newRow("end without start") << QByteArray("MSH|\x1C\x0D") << QList<QByteArray>{};
}

void TestMllpReceiver::frames()
{
    QFETCH(QByteArray, stream);
    QFETCH(QList<QByteArray>, expected);
    MllpReceiver receiver;
    QCOMPARE(receiver.feed(stream), expected);
}

void TestMllpReceiver::everySplitPoint()
{
    const QByteArray a = "MSH|^~\\&|x\rMSA|AA|123\r";
    const QByteArray b = "MSH|2\r";
    const QByteArray stream = "junk" + framed(a) + framed(b);
    // The stream is 38 bytes long and the cuts run from 0 to 38, so an empty first or last read is
    // tried too. Cut 28 falls inside an end sequence: 1C ends one read and 0D begins the next.
    for (int cut = 0; cut <= stream.size(); ++cut) {
        MllpReceiver receiver;
        // The parentheses keep the macro from taking the comma between a and b as the end of its
        // argument.
        QCOMPARE(feedInPieces(receiver, stream, {cut}), (QList<QByteArray>{a, b}));
        QCOMPARE(receiver.bufferedSize(), 0);
    }
}

void TestMllpReceiver::oneByteAtATime()
{
    const QByteArray a = "MSH|a\r";
    const QByteArray stream = framed(a) + framed(a);
    MllpReceiver receiver;
    QList<QByteArray> frames;
    // These are 18 reads of one byte, so whatever the parser knows about an open frame or a
    // half-seen end has to last from one call to the next.
    for (char c : stream)
        frames += receiver.feed(QByteArray(1, c));
    QCOMPARE(frames, (QList<QByteArray>{a, a}));
}

void TestMllpReceiver::oversizedFrameIsDroppedAndNextReadStill()
{
    MllpReceiver receiver(1000);
    const QByteArray good = "MSH|ok\r";
    // The first 600 bytes fit the limit of 1000; the next 600 pass it in the middle of a read.
    QList<QByteArray> frames = receiver.feed('\x0B' + QByteArray(600, 'x'));
    frames += receiver.feed(QByteArray(600, 'y'));
    // The bound is one above the limit because byte 1001 is what proves the frame too long, and it
    // belongs to the head: 600 x and 401 y.
    QVERIFY(receiver.bufferedSize() <= 1001);
    // The z bytes still belong to the dropped frame. The receiver has to go on looking for its
    // end, or the good frame behind it would be lost as well.
    frames += receiver.feed(QByteArray(50000, 'z') + "\x1C\x0D" + framed(good));
    QCOMPARE(frames, QList<QByteArray>{good});
    QVERIFY(warningTexts(receiver).contains(QStringLiteral("longer than 1000")));
    QCOMPARE(receiver.bufferedSize(), 0);
    // Its head is kept to tell what the peer answered.
    QCOMPARE(receiver.takeOversizedHeads(),
             QList<QByteArray>{QByteArray(600, 'x') + QByteArray(401, 'y')});
    QVERIFY(receiver.takeOversizedHeads().isEmpty());
}

void TestMllpReceiver::frameAtTheSizeLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("taken");
    QTest::newRow("1,048,576 bytes") << 1048576 << true;
    QTest::newRow("1,048,577 bytes") << 1048577 << false;
    // The minus sign marks a frame sent without its end sequence; the payload length is the
    // absolute value.
    QTest::newRow("1,048,577 bytes, cut off by the next frame") << -1048577 << false;
}

// The default limit, 1 MiB: a longer frame is dropped, its first 1 MiB and
// the byte past it handed on, so that whatever tells the request it answers
// is found.
void TestMllpReceiver::frameAtTheSizeLimit()
{
    QFETCH(int, size);
    QFETCH(bool, taken);
    MllpReceiver receiver;
    QByteArray payload = "MSH|^~\\&|DC\rMSA|AA|1|";
    // The text so far is 21 bytes, so 1048555 fill bytes bring the payload to 1048576. The fill
    // holds no start or end byte.
    payload += QByteArray(qAbs(size) - payload.size(), 't');
    const QByteArray next = "MSH|next\r";
    const QByteArray stream =
        (size > 0 ? framed(payload) : '\x0B' + payload) + framed(next);
    // Both cuts lie below the limit, so it is passed in the third read, which also holds the next
    // frame. Dropping the long frame must not throw away the rest of that read.
    const QList<QByteArray> frames = feedInPieces(receiver, stream, {4096, 700000});
    QCOMPARE(frames, taken ? (QList<QByteArray>{payload, next}) : QList<QByteArray>{next});
    const QList<QByteArray> heads = receiver.takeOversizedHeads();
    QCOMPARE(heads.size(), taken ? 0 : 1);
    if (!taken)
        QCOMPARE(heads.first(), payload.left(1048577));
}

void TestMllpReceiver::frameStillOpenAtTheSizeLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("handedOn");
    QTest::newRow("1,048,576 bytes: may still end") << 1048576 << false;
    QTest::newRow("1,048,577 bytes: too long already") << 1048577 << true;
}

// A frame whose end never comes is too long as soon as it passes the limit:
// its head is handed on then, not when (or if) it ends.
void TestMllpReceiver::frameStillOpenAtTheSizeLimit()
{
    QFETCH(int, size);
    QFETCH(bool, handedOn);
    MllpReceiver receiver;
    QByteArray payload = "MSH|^~\\&|DC\rMSA|AA|1|";
    payload += QByteArray(size - payload.size(), 't');
    QVERIFY(feedInPieces(receiver, '\x0B' + payload, {4096, 700000}).isEmpty());
    const QList<QByteArray> heads = receiver.takeOversizedHeads();
    QCOMPARE(heads.size(), handedOn ? 1 : 0);
    // The start byte is not counted: a payload of exactly the limit shows as 1048576. One byte
    // more and the buffer is let go, though the frame is still open.
    QCOMPARE(receiver.bufferedSize(), handedOn ? 0 : size);
    if (handedOn)
        QCOMPARE(heads.first(), payload.left(1048577));
    // Its end, whenever it comes, hands on nothing more.
    const QByteArray next = "MSH|next\r";
    // In the smaller row the first u is the byte past the limit, so this read produces the head
    // and one is left to take. In the larger row the head was already taken above, so none is
    // left.
    QCOMPARE(receiver.feed(QByteArray(3000000, 'u') + "\x1C\x0D" + framed(next)),
             QList<QByteArray>{next});
    QVERIFY(receiver.takeOversizedHeads().size() == (handedOn ? 0 : 1));
}

void TestMllpReceiver::frameWithoutEndIsDroppedAtNextStart()
{
    MllpReceiver receiver;
    const QByteArray good = "MSH|ok\r";
    // A start byte inside an open frame begins a new frame, so the cut-off text is not joined to
    // the good payload.
    QCOMPARE(receiver.feed("\x0BMSH|cut off" + framed(good)), QList<QByteArray>{good});
    QVERIFY(warningTexts(receiver).contains(QStringLiteral("without an end")));
}

void TestMllpReceiver::floodIsCountedInOneWarningAKind_data()
{
    QTest::addColumn<QByteArray>("flood");
    QTest::addColumn<int>("readSize");
    QTest::addColumn<int>("emptyFrames");
    QTest::addColumn<QString>("warnings");

    // A start byte drops the frame opened by the one before it, and the start byte of the answer
    // drops the last. That makes 1048576 dropped frames for 1048576 start bytes.
    const QByteArray startBytes(1024 * 1024, '\x0B');
    const QString dropped = QStringLiteral("dropped 1048576 frames without an end sequence");
    QTest::newRow("1 MiB of start bytes in one read") << startBytes << 1048576 << 0 << dropped;
    QTest::newRow("1 MiB of start bytes, 1 byte a read") << startBytes << 1 << 0 << dropped;
    QTest::newRow("1 MiB of start bytes, 64 KiB a read") << startBytes << 65536 << 0 << dropped;
    QByteArray empty;
    // 349525 frames of 3 bytes are 1048575 bytes, one short of 1 MiB. They are complete frames, so
    // the row expects payloads and no warning.
    for (int i = 0; i < 349525; ++i)
        empty += framed(QByteArray());
    QTest::newRow("1 MiB of empty frames") << empty << 65536 << 349525 << QString();
    QTest::newRow("1 MiB of end bytes and line ends")
        << QByteArray(1024 * 1024, '\x1C') + QByteArray(1024 * 1024, '\x0D') << 65536 << 0
        << QStringLiteral("skipped 2097152 bytes outside a frame");
}

// A flood of bytes the receiver throws away leaves one warning of each
// kind, however the flood is cut into reads, and the answer after it is
// read.
void TestMllpReceiver::floodIsCountedInOneWarningAKind()
{
    QFETCH(QByteArray, flood);
    QFETCH(int, readSize);
    QFETCH(int, emptyFrames);
    QFETCH(QString, warnings);
    MllpReceiver receiver;
    const QByteArray answer = "MSH|^~\\&|DC\rMSA|AA|1\r";
    const QByteArray stream = flood + framed(answer);
    QList<QByteArray> frames;
    QList<MllpReceiver::Warning> seen;
    // A read of 65536 bytes is not a multiple of 3, so the empty frames are also cut at changing
    // places. mid() shortens the last piece by itself.
    for (int pos = 0; pos < stream.size(); pos += readSize)
        frames += receiver.feed(stream.mid(pos, readSize));
    // The warnings are taken once, after the last read, because the count has to add up over many
    // calls of feed().
    seen = receiver.takeWarnings();
    QCOMPARE(frames.size(), emptyFrames + 1);
    QCOMPARE(frames.last(), answer);
    QCOMPARE(seen.size(), warnings.isEmpty() ? 0 : 1);
    if (!warnings.isEmpty())
        QCOMPARE(seen.first().text, warnings);
    QVERIFY(receiver.takeWarnings().isEmpty());
}

void TestMllpReceiver::tenMegabytesWithoutStartByte()
{
    MllpReceiver receiver;
    const QByteArray junk(1024 * 1024, 'J');
    for (int i = 0; i < 10; ++i) {
        QVERIFY(receiver.feed(junk).isEmpty());
        // Bytes outside a frame are counted but not kept, so the buffer stays empty however much
        // junk arrives.
        QCOMPARE(receiver.bufferedSize(), 0);
    }
    QCOMPARE(receiver.feed(framed("MSH|x\r")), QList<QByteArray>{"MSH|x\r"});
    QVERIFY(warningTexts(receiver).contains(QStringLiteral("skipped 10485760 bytes")));
}

void TestMllpReceiver::resetForgetsPartialFrame()
{
    MllpReceiver receiver;
    // The partial frame stops after 1C, the first half of an end sequence. If reset() left that
    // state behind, the 0D that opens the next read would complete the frame and return it.
    QVERIFY(receiver.feed("\x0BMSH|half\x1C").isEmpty());
    receiver.reset();
    QCOMPARE(receiver.bufferedSize(), 0);
    QVERIFY(receiver.feed("\x0DMSH|after\x1C\x0D").isEmpty());
    QCOMPARE(receiver.feed(framed("MSH|y\r")), QList<QByteArray>{"MSH|y\r"});
}

// Random bytes (start and end bytes made frequent) with good frames mixed
// in, fed in random pieces: no crash, memory within the limit, and every
// good frame that follows a clean boundary is read.
void TestMllpReceiver::randomInput()
{
    const int limit = 4096;
    // The fixed seed makes runs start with the same rounds, so a failure can be repeated; the
    // processor time decides how many rounds follow.
    std::mt19937 random(20240101);
    const auto between = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // Two seconds of this thread's work, as many rounds on a busy machine
    // as on an idle one.
    const auto cpuMs = [] {
        timespec used {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
        return qint64(used.tv_sec) * 1000 + used.tv_nsec / 1000000;
    };
    const qint64 start = cpuMs();
    int goodFrames = 0;
    while (cpuMs() - start < 2000) {
        MllpReceiver receiver(limit);
        QByteArray stream;
        QList<QByteArray> expected;
        for (int part = 0; part < 20; ++part) {
            QByteArray junk;
            // The inner draw picks the upper bound, 64 or 12288 bytes. The long one is three times
            // the limit, so junk can also open a frame that grows too long.
            for (int i = between(0, between(0, 1) ? 64 : 3 * limit); i > 0; --i) {
                const int pick = between(0, 20);
                junk.append(pick == 0 ? '\x0B' : pick == 1 ? '\x1C' : pick == 2 ? '\x0D'
                                                                    : char(between(0, 255)));
            }
            stream += junk;
            // A clean boundary: whatever the junk left open ends here.
            const QByteArray payload = "MSH|" + QByteArray::number(part) + "\r";
            stream += QByteArray("\x1C\x0D") + framed(payload);
            expected << payload;
        }
        QList<QByteArray> frames;
        int pos = 0;
        while (pos < stream.size()) {
            const int n = between(1, 700);
            frames += receiver.feed(stream.mid(pos, n));
            QVERIFY(receiver.bufferedSize() <= limit + 1);
            pos += n;
        }
        receiver.takeWarnings();
        // The junk can form frames of its own, so the lists cannot be compared whole. The part
        // number makes each payload unique within a round, so one good frame cannot stand in for
        // another.
        for (const QByteArray &payload : expected)
            QVERIFY2(frames.contains(payload), payload.constData());
        goodFrames += expected.size();
    }
    QVERIFY(goodFrames > 0);
}

// The tests need no GUI, so a core application is enough. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMllpReceiver)
#include "tst_mllpreceiver.moc"
