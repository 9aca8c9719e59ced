// Long randomized runs of both frame parsers with fixed seeds: random bytes,
// truncated frames, frames split anywhere, several frames in one read, wrong
// checksums and impossible length fields. The parsers must never crash, never
// report a frame whose checksum is wrong, and always find the next sound frame.

#include "DeviceTestSupport.h"
#include "device/AudiometerProtocol.h"
#include "device/OAEProtocol.h"
#include "simulator/SimFrames.h"

#include <QtTest>

#include <functional>
#include <random>

namespace {

struct AudiometerFrame {
    QString serial;
    AudiometerDataInfo info;
    bool operator==(const AudiometerFrame &o) const { return serial == o.serial && info == o.info; }
};

struct ScreenerFrame {
    QString serial;
    int type = 0;
    QByteArray data;
    bool operator==(const ScreenerFrame &o) const
    {
        return serial == o.serial && type == o.type && data == o.data;
    }
};

class Random {
public:
    explicit Random(unsigned seed) : engine(seed) {}
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine); }
    bool chance(int percent) { return between(1, 100) <= percent; }
    QByteArray bytes(int n)
    {
        QByteArray out;
        for (int i = 0; i < n; ++i)
            out.append(char(between(0, 255)));
        return out;
    }
    QString serial(int maxLength)
    {
        static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        QString s;
        for (int i = between(1, maxLength); i > 0; --i)
            s += QLatin1Char(chars[between(0, 35)]);
        return s;
    }
    std::mt19937 engine;
};

// Parses until a call consumes nothing; a failed call must leave its outputs alone.
bool takeAudiometer(QByteArray &buffer, AudiometerFrame &frame)
{
    const QString sentinel = QStringLiteral("sentinel");
    AudiometerDataInfo mark;
    mark.levelDb = 12345;
    frame.serial = sentinel;
    frame.info = mark;
    const bool ok = parseAudiometerFrame(buffer, frame.serial, frame.info);
    if (!ok && (frame.serial != sentinel || frame.info != mark))
        qFatal("a failed audiometer parse wrote its outputs");
    return ok;
}

bool takeScreener(QByteArray &buffer, ScreenerFrame &frame)
{
    const QString sentinel = QStringLiteral("sentinel");
    frame = ScreenerFrame();
    frame.serial = sentinel;
    int command = -7;
    char type = 0x5A;
    const bool ok = parseOAEFrame(buffer, frame.serial, command, type, frame.data);
    if (!ok && (frame.serial != sentinel || command != -7 || type != 0x5A || !frame.data.isEmpty()))
        qFatal("a failed screener parse wrote its outputs");
    frame.type = quint8(type);
    return ok;
}

template <typename Frame>
void drain(QByteArray &buffer, bool (*take)(QByteArray &, Frame &), QList<Frame> &found)
{
    for (;;) {
        const int before = buffer.size();
        Frame frame;
        const bool ok = take(buffer, frame);
        if (ok && buffer.size() >= before)
            qFatal("a parse reported a frame without consuming it");
        if (ok)
            found << frame;
        else if (buffer.size() == before)
            return;
    }
}

// The test's own reading of the bytes of a frame: whether they are sound,
// and what they say.
bool audiometerBytesSound(const QByteArray &s, int p)
{
    if (p < 0 || p + AudiometerReplySize > s.size() || quint8(s[p]) != 0xFF || s[p + 1] != 0x02)
        return false;
    int sum = 0;
    for (int i = 0; i < 24; ++i)
        sum += quint8(s[p + i]);
    return quint8(s[p + 24]) == (sum & 0xFF) && quint8(s[p + 25]) == ((sum >> 8) & 0xFF);
}

AudiometerFrame audiometerBytes(const QByteArray &s, int p)
{
    AudiometerFrame f;
    f.serial = QString::fromLatin1(s.mid(p + 9, 8).split('\0').first());
    f.info.mode = qint8(s[p + 17]);
    f.info.isLeft = !(s[p + 18] & 1);
    f.info.response = s[p + 18] & 2;
    f.info.maskDb = qint8(s[p + 19]);
    f.info.freqHz = quint8(s[p + 20]) * 256 + quint8(s[p + 21]);
    f.info.levelDb = qint8(s[p + 22]);
    f.info.action = qint8(s[p + 23]);
    return f;
}

int screenerLength(const QByteArray &s, int p)
{
    if (p + 5 > s.size())
        return -1;
    const quint32 len = (quint32(quint8(s[p + 1])) << 24) | (quint32(quint8(s[p + 2])) << 16) |
                        (quint32(quint8(s[p + 3])) << 8) | quint8(s[p + 4]);
    return len >= 15 && len <= 7994 ? int(len) : -1;
}

bool screenerBytesSound(const QByteArray &s, int p)
{
    const int len = screenerLength(s, p);
    if (s[p] != 0x02 || len < 0 || p + len + 6 > s.size() || s[p + len + 5] != 0x04)
        return false;
    quint8 sum = 0;
    for (int i = p + 5; i < p + len + 5; ++i)
        sum += quint8(s[i]);
    return sum == 0;
}

ScreenerFrame screenerBytes(const QByteArray &s, int p)
{
    const int len = screenerLength(s, p);
    ScreenerFrame f;
    f.serial = QString::fromLatin1(s.mid(p + 5, 9).split('\0').first());
    f.type = quint8(s[p + 18]);
    f.data = s.mid(p + 19, len - 15);
    return f;
}

// Where in the stream the frame just taken began: the audiometer parser takes
// the frame at the first start byte it keeps; the screener frame ends exactly
// where the buffer now begins.
int audiometerStart(const QByteArray &stream, int oldOffset, int)
{
    return stream.indexOf('\xFF', oldOffset);
}

int screenerStart(const QByteArray &stream, int oldOffset, int newOffset)
{
    // A stray start byte whose length happens to reach the same end is passed
    // over unless its bytes are sound.
    int start = -1;
    for (int p = oldOffset; p < newOffset; ++p) {
        const int len = screenerLength(stream, p);
        if (stream[p] == 0x02 && len >= 0 && len + 6 == newOffset - p) {
            if (screenerBytesSound(stream, p))
                return p;
            if (start < 0)
                start = p;
        }
    }
    return start;
}

template <typename Frame> struct Placed {
    Frame frame;
    int pos = 0;
};

// Feeds the stream in random chunks and notes where each frame taken began.
template <typename Frame>
QList<Placed<Frame>> feedAndPlace(const QByteArray &stream, Random &random,
                                  bool (*take)(QByteArray &, Frame &),
                                  int (*startOf)(const QByteArray &, int, int), int maxChunk)
{
    QByteArray buffer;
    QList<Placed<Frame>> found;
    for (int fed = 0; fed < stream.size();) {
        const int n = qMin(random.between(1, maxChunk), stream.size() - fed);
        buffer += stream.mid(fed, n);
        fed += n;
        for (;;) {
            const int oldOffset = fed - buffer.size();
            const int before = buffer.size();
            Frame frame;
            if (take(buffer, frame)) {
                if (buffer.size() >= before)
                    qFatal("a parse reported a frame without consuming it");
                found << Placed<Frame>{frame, startOf(stream, oldOffset, fed - buffer.size())};
            } else if (buffer.size() == before) {
                break;
            }
        }
    }
    return found;
}

// Every frame taken must be sound in the stream's own bytes and read as they
// say. Every sound frame put into the stream must be taken, unless a frame
// whose checksum happened to fit random bytes covered it; such chance frames
// must stay rare.
template <typename Frame>
bool checkStream(const QByteArray &stream, const QList<Placed<Frame>> &expected,
                 const QList<Placed<Frame>> &found, bool (*sound)(const QByteArray &, int),
                 Frame (*read)(const QByteArray &, int), int span, int &chanceFrames,
                 QString &failure)
{
    QSet<int> takenAt;
    QList<int> chanceStarts;
    QSet<int> expectedAt;
    for (const auto &e : expected)
        expectedAt.insert(e.pos);
    for (const auto &f : found) {
        if (f.pos < 0 || !sound(stream, f.pos) || !(read(stream, f.pos) == f.frame)) {
            failure = QStringLiteral("a frame taken at %1 is not what the stream holds").arg(f.pos);
            return false;
        }
        takenAt.insert(f.pos);
        if (!expectedAt.contains(f.pos))
            chanceStarts << f.pos;
    }
    chanceFrames += chanceStarts.size();
    for (const auto &e : expected) {
        if (takenAt.contains(e.pos))
            continue;
        const bool hidden = std::any_of(chanceStarts.cbegin(), chanceStarts.cend(), [&](int c) {
            return c < e.pos + span && e.pos < c + span;
        });
        if (!hidden) {
            failure = QStringLiteral("the sound frame at %1 was not found").arg(e.pos);
            return false;
        }
    }
    return true;
}

AudiometerFrame randomAudiometerFrame(Random &random, QByteArray &bytes)
{
    SimFrames::AudiometerState s;
    s.rightEar = random.chance(50);
    s.response = random.chance(50);
    s.mode = random.between(-128, 127);
    s.freqHz = random.between(0, 65535);
    s.levelDb = random.between(-128, 127);
    s.maskDb = random.between(-128, 127);
    s.action = random.between(-128, 127);
    AudiometerFrame frame;
    frame.serial = random.serial(8);
    frame.info.isLeft = !s.rightEar;
    frame.info.response = s.response;
    frame.info.mode = s.mode;
    frame.info.freqHz = s.freqHz;
    frame.info.levelDb = s.levelDb;
    frame.info.maskDb = s.maskDb;
    frame.info.action = s.action;
    bytes = SimFrames::audiometerReply(frame.serial, s, false);
    return frame;
}

ScreenerFrame randomScreenerFrame(Random &random, QByteArray &bytes)
{
    ScreenerFrame frame;
    frame.serial = random.serial(9);
    frame.type = random.between(0, 255);
    frame.data =
        random.bytes(random.chance(10) ? random.between(300, 2000) : random.between(0, 60));
    bytes = SimFrames::screenerFrame(frame.serial, frame.type, frame.data, false);
    return frame;
}

// A reply of another type, with its checksum made right again.
QByteArray withReplyType(QByteArray frame, int type)
{
    frame[1] = char(type);
    int sum = 0;
    for (int i = 0; i < 24; ++i)
        sum += quint8(frame[i]);
    frame[24] = char(sum & 0xFF);
    frame[25] = char(sum >> 8);
    return frame;
}

// A stream of sound frames mixed with every kind of bad input; the sound
// frames are returned in order, with their places.
template <typename Frame>
QList<Placed<Frame>> buildStream(Random &random, int pieces, QByteArray &stream,
                                 const std::function<Frame(QByteArray &)> &soundFrame,
                                 const std::function<QByteArray()> &badFrame,
                                 const std::function<QByteArray()> &impossibleHeader)
{
    QList<Placed<Frame>> expected;
    for (int i = 0; i < pieces; ++i) {
        QByteArray bytes;
        switch (random.between(0, 6)) {
        case 0:
        case 1:
        case 2:
            expected << Placed<Frame>{soundFrame(bytes), stream.size()};
            break;
        case 3: // bytes lost at the end of a frame, its checksum among them
            soundFrame(bytes);
            bytes.truncate(random.between(1, bytes.size() - 6));
            break;
        case 4:
            bytes = badFrame();
            break;
        case 5:
            bytes = random.bytes(random.between(1, 40));
            break;
        case 6:
            bytes = impossibleHeader();
            break;
        }
        stream += bytes;
    }
    return expected;
}

// One parser under test: how it is called, and how the test reads frames itself.
template <typename Frame> struct ParserUnderTest {
    bool (*take)(QByteArray &, Frame &);
    int (*startOf)(const QByteArray &, int, int);
    bool (*sound)(const QByteArray &, int);
    Frame (*read)(const QByteArray &, int);
    int span;     // bytes one frame may cover
    int maxChunk; // the largest piece the line delivers at once
};

const ParserUnderTest<AudiometerFrame> Audiometer{takeAudiometer,       audiometerStart,
                                                  audiometerBytesSound, audiometerBytes,
                                                  AudiometerReplySize,  64};
const ParserUnderTest<ScreenerFrame> Screener{takeScreener,  screenerStart, screenerBytesSound,
                                              screenerBytes, 8000,          300};

template <typename Frame>
bool parseAndCheck(const ParserUnderTest<Frame> &parser, const QByteArray &stream,
                   const QList<Placed<Frame>> &expected, Random &random, int &chanceFrames,
                   QString &failure)
{
    return checkStream(stream, expected,
                       feedAndPlace(stream, random, parser.take, parser.startOf, parser.maxChunk),
                       parser.sound, parser.read, parser.span, chanceFrames, failure);
}

// The bad input a stream mixes with sound frames, for one protocol.
template <typename Frame> struct StreamPieces {
    std::function<Frame(QByteArray &)> soundFrame;
    std::function<QByteArray()> badFrame;
    std::function<QByteArray()> impossibleHeader;
    QByteArray tail; // ends any wait for more bytes
};

constexpr int Rounds = 25000;

// Random bytes fit a checksum now and then and then read as a frame, which
// may cover a sound frame; that must stay as rare as the checksum makes it.
template <typename Frame>
void fuzzStreams(const ParserUnderTest<Frame> &parser, Random &random,
                 const StreamPieces<Frame> &pieces)
{
    int chanceFrames = 0;
    int soundFrames = 0;
    for (int round = 0; round < Rounds; ++round) {
        QByteArray stream;
        const auto expected = buildStream<Frame>(random, 40, stream, pieces.soundFrame,
                                                 pieces.badFrame, pieces.impossibleHeader);
        stream += pieces.tail;
        QString failure;
        QVERIFY2(parseAndCheck(parser, stream, expected, random, chanceFrames, failure),
                 qPrintable(QStringLiteral("round %1: %2").arg(round).arg(failure)));
        soundFrames += expected.size();
    }
    qInfo("%d frames by chance among %d sound frames", chanceFrames, soundFrames);
    QVERIFY(chanceFrames * 1000 <= soundFrames);
}

} // namespace

class TestProtocolFuzz : public QObject {
    Q_OBJECT

private slots:
    void audiometerStreams()
    {
        Random random(0x7A11);
        fuzzStreams<AudiometerFrame>(
            Audiometer, random,
            {[&](QByteArray &bytes) { return randomAudiometerFrame(random, bytes); },
             [&] {
                 QByteArray bytes;
                 randomAudiometerFrame(random, bytes);
                 if (random.chance(50))
                     bytes[24] = char(bytes[24] ^ (1 << random.between(0, 7)));
                 else
                     bytes = withReplyType(bytes, random.between(3, 255));
                 return bytes;
             },
             [&]() -> QByteArray {
                 return QByteArray("\xFF|end|") + random.bytes(random.between(0, 20));
             },
             QByteArray()});
    }

    void screenerStreams()
    {
        Random random(0x0AE5);
        fuzzStreams<ScreenerFrame>(
            Screener, random,
            {[&](QByteArray &bytes) { return randomScreenerFrame(random, bytes); },
             [&] {
                 QByteArray bytes;
                 randomScreenerFrame(random, bytes);
                 const int at =
                     random.chance(50) ? bytes.size() - 2 : random.between(5, bytes.size() - 2);
                 bytes[at] = char(bytes[at] ^ (1 << random.between(0, 7)));
                 if (random.chance(20))
                     bytes[bytes.size() - 1] = 0x03; // wrong end byte
                 return bytes;
             },
             [&]() -> QByteArray {
                 // A length the screener cannot send: too short or oversize.
                 const int len =
                     random.chance(50) ? random.between(0, 14) : random.between(7995, 0x7FFFFFFF);
                 return QByteArray(1, 0x02) + appendBigEndian(len, 4) +
                        random.bytes(random.between(0, 30));
             },
             QByteArray(8100, '\0')});
    }

    void splitAtEveryPosition()
    {
        Random random(99);
        QByteArray a, b;
        const QList<AudiometerFrame> audiometer{randomAudiometerFrame(random, a),
                                                randomAudiometerFrame(random, b)};
        const QByteArray audiometerBytes = a + b;
        QByteArray c, d;
        const QList<ScreenerFrame> screener{randomScreenerFrame(random, c),
                                            randomScreenerFrame(random, d)};
        const QByteArray screenerBytes = c + d;

        for (int cut = 0; cut <= audiometerBytes.size(); ++cut) {
            QByteArray buffer = audiometerBytes.left(cut);
            QList<AudiometerFrame> found;
            drain(buffer, takeAudiometer, found);
            buffer += audiometerBytes.mid(cut);
            drain(buffer, takeAudiometer, found);
            QVERIFY2(found == audiometer, qPrintable(QString::number(cut)));
        }
        for (int cut = 0; cut <= screenerBytes.size(); ++cut) {
            QByteArray buffer = screenerBytes.left(cut);
            QList<ScreenerFrame> found;
            drain(buffer, takeScreener, found);
            buffer += screenerBytes.mid(cut);
            drain(buffer, takeScreener, found);
            QVERIFY2(found == screener, qPrintable(QString::number(cut)));
        }
    }

    void randomBytesOnly()
    {
        // Bytes drawn mostly from those that mean something to the parsers.
        Random random(4242);
        static const char meaningful[] = {'\xFF', 0x02, 0x04, 0x00, '|', 'e', 'n', 'd'};
        for (int round = 0; round < 20000; ++round) {
            QByteArray stream;
            for (int i = random.between(0, 400); i > 0; --i)
                stream += random.chance(60) ? meaningful[random.between(0, 7)]
                                            : char(random.between(0, 255));
            int chanceFrames = 0;
            QString failure;
            QVERIFY2(parseAndCheck(Audiometer, stream, {}, random, chanceFrames, failure),
                     qPrintable(failure));
            QVERIFY2(parseAndCheck(Screener, stream, {}, random, chanceFrames, failure),
                     qPrintable(failure));
        }
    }

    void recordListsFromRandomData()
    {
        Random random(777);
        for (int round = 0; round < 20000; ++round) {
            QByteArray data = random.bytes(random.between(0, 400));
            if (random.chance(50) && data.size() >= 2) {
                // Make the count fit the length now and then.
                const int count = (data.size() - 2) / OAERecordSize;
                data.truncate(2 + OAERecordSize * count);
                data[0] = char(count >> 8);
                data[1] = char(count & 0xFF);
            }
            QList<OAEDataInfo> records;
            const bool ok = parseOAETestData(QStringLiteral("C2ABC1234"), data, records);
            QCOMPARE(ok, data.size() >= 2 &&
                             data.size() == 2 + OAERecordSize * readBigEndian(data, 0, 2));
            if (ok)
                for (const OAEDataInfo &record : records)
                    QCOMPARE(
                        OAEDataInfo(record.toText()).toText().section(QStringLiteral("}{"), 0, 3),
                        record.toText().section(QStringLiteral("}{"), 0, 3));
        }
    }
};

QTEST_APPLESS_MAIN(TestProtocolFuzz)
#include "tst_protocolfuzz.moc"
