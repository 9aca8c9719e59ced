/*
 * Checks the poll frames sent to the audiometer and the parsing of its replies, which the
 * simulator's frame code builds and the tests then patch, cut or join. A call of the parser takes
 * at most one reply and removes used or refused bytes from the caller's buffer, so many tests
 * check both the result and what is left, then call again on the same buffer. Offsets used here:
 * start byte 0xFF at 0, reply type at 1, flags at 18, masking at 19, frequency at 20 and 21, level
 * at 22, checksum at 24 and 25, end marker from 26.
 */
#include "DeviceTestSupport.h"
#include "device/AudiometerProtocol.h"
#include "simulator/SimFrames.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

// Every field is set away from zero or false, so a field the parser left at its default would
// show. Tests with two frames change one value in the second to tell which frame was read.
SimFrames::AudiometerState sampleState()
{
    SimFrames::AudiometerState s;
    s.rightEar = true;
    s.response = true;
    s.mode = 1;
    s.freqHz = 4000;
    s.levelDb = 45;
    s.maskDb = 30;
    s.action = 1;
    return s;
}

// The last argument, false, asks the simulator for a correct checksum. Tests that need a broken
// one spoil the bytes themselves.
QByteArray reply(const QString &serial = QStringLiteral("AB4C1234"),
                 const SimFrames::AudiometerState &s = sampleState())
{
    return SimFrames::audiometerReply(serial, s, false);
}

// After a byte was changed by hand.
void fixChecksum(QByteArray &frame)
{
    // The sum covers bytes 0 to 23, everything before the checksum itself. Each byte must count as
    // unsigned: as a signed char the start byte 0xFF would add -1 instead of 255. The largest sum,
    // 24 * 255 = 6120, fits the two bytes, stored low byte first.
    int sum = 0;
    for (int i = 0; i < 24; ++i)
        sum += quint8(frame[i]);
    frame[24] = char(sum & 0xFF);
    frame[25] = char(sum >> 8);
}

} // namespace

class TestAudiometerProtocol : public QObject {
    Q_OBJECT

private slots:
    void poll_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QByteArray>("frame");
        // The checksum adds all bytes before it: ff + 03 + 15 + 34 is 0x14B, written low byte
        // first as 4b 01. Byte 4 is 0 for step 0 and 1 in the other rows, so step 1 adds two and
        // gives 0x14D.
        QTest::newRow("plain") << 0
                               << QByteArray::fromHex("ff0315340000"
                                                      "00000000000000000000"
                                                      "4b01");
        QTest::newRow("step 1") << 1
                                << QByteArray::fromHex("ff0315340101"
                                                       "00000000000000000000"
                                                       "4d01");
        QTest::newRow("step 3") << 3
                                << QByteArray::fromHex("ff0315340103"
                                                       "00000000000000000000"
                                                       "4f01");
        // Only the low byte of the step is sent: 0x102 goes out as 02, with the sum 0x14E.
        QTest::newRow("low 8 bits") << 0x102
                                    << QByteArray::fromHex("ff0315340102"
                                                           "00000000000000000000"
                                                           "4e01");
        // The step -1 becomes the byte ff. The sum is then 0x14B + 1 + 0xFF = 0x24B, so this row
        // also shows the high checksum byte changing.
        QTest::newRow("negative") << -1
                                  << QByteArray::fromHex("ff03153401ff"
                                                         "00000000000000000000"
                                                         "4b02");
    }
    void poll()
    {
        QFETCH(int, step);
        QFETCH(QByteArray, frame);
        QCOMPARE(buildAudiometerFrame(step).toHex(), frame.toHex());
    }

    void fields_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("freq");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("isLeft");
        QTest::addColumn<bool>("response");
        QTest::newRow("right ear, no response")
            << 0x01 << 0 << -20 << 1000 << -10 << 0 << false << false;
        QTest::newRow("left ear, response") << 0x02 << 1 << 40 << 250 << 120 << 1 << true << true;
        QTest::newRow("right ear, response") << 0x03 << 2 << 0 << 8000 << 0 << 3 << false << true;
        // In 0xFE bit 0 is clear, which means the left ear, and bit 1 is set, which means a
        // response. The six higher bits must change nothing.
        QTest::newRow("other bits ignored") << 0xFE << 3 << -1 << 18000 << 5 << 5 << true << true;
        // Masking 127 and level -128 are the ends of a signed byte. Mode and action must keep
        // their sign too.
        QTest::newRow("negative mode") << 0x00 << -2 << 127 << 125 << -128 << -1 << true << false;
    }
    void fields()
    {
        QFETCH(int, flags);
        QFETCH(int, mode);
        QFETCH(int, mask);
        QFETCH(int, freq);
        QFETCH(int, level);
        QFETCH(int, action);
        QFETCH(bool, isLeft);
        QFETCH(bool, response);
        SimFrames::AudiometerState s;
        s.mode = mode;
        s.maskDb = mask;
        s.freqHz = freq;
        s.levelDb = level;
        s.action = action;
        QByteArray buffer = reply(QStringLiteral("AB4C1234"), s);
        // The flag byte is patched in because the simulator's state offers only the two booleans
        // and could not set the other bits. The checksum has to be made again afterwards, or the
        // frame would be refused.
        buffer[18] = char(flags);
        fixChecksum(buffer);

        QString serial;
        AudiometerDataInfo info;
        QVERIFY(parseAudiometerFrame(buffer, serial, info));
        // The expected status takes masking after the level, while the data columns list it before
        // the frequency.
        QCOMPARE(info, status(isLeft, response, mode, freq, level, mask, action));
        QCOMPARE(serial, QStringLiteral("AB4C1234"));
        QVERIFY(buffer.isEmpty());
    }

    void rawBytes()
    {
        // Byte 19 0xEC is "no masking", 03 E8 is 1000 Hz, 0xF6 is -10 dB.
        QByteArray buffer = reply();
        buffer[19] = char(0xEC);
        // The frequency is sent high byte first, 3 * 256 + 232 = 1000, the reverse of the
        // checksum's order.
        buffer[20] = char(0x03);
        buffer[21] = char(0xE8);
        buffer[22] = char(0xF6);
        fixChecksum(buffer);
        QString serial;
        AudiometerDataInfo info;
        QVERIFY(parseAudiometerFrame(buffer, serial, info));
        QCOMPARE(info.maskDb, -20);
        QCOMPARE(info.freqHz, 1000);
        QCOMPARE(info.levelDb, -10);
    }

    // The serial field has a fixed width, and a shorter serial is filled up with zero bytes. They
    // must not end up in the string, where they would make it unequal to the plain serial.
    void shortSerialLosesItsZeroBytes()
    {
        QByteArray buffer = reply(QStringLiteral("AB4"));
        QString serial = QStringLiteral("old");
        AudiometerDataInfo info;
        QVERIFY(parseAudiometerFrame(buffer, serial, info));
        QCOMPARE(serial, QStringLiteral("AB4"));
    }

    void bufferWithoutStartByteIsEmptied()
    {
        // The bytes hold a complete "|end|" but no 0xFF, so no frame can begin in them and nothing
        // is worth keeping. The second call covers an empty buffer.
        QByteArray buffer = QByteArray::fromHex("0102037c656e647c00");
        QString serial;
        AudiometerDataInfo info;
        QVERIFY(!parseAudiometerFrame(buffer, serial, info));
        QVERIFY(buffer.isEmpty());
        QVERIFY(!parseAudiometerFrame(buffer, serial, info));
    }

    void garbageBeforeFrameIsDropped()
    {
        // The noise carries its own end marker, which must not be taken for the end of the frame
        // that starts after it.
        QByteArray buffer = QByteArray("noise|end|") + reply();
        QString serial;
        AudiometerDataInfo info;
        QVERIFY(parseAudiometerFrame(buffer, serial, info));
        QCOMPARE(serial, QStringLiteral("AB4C1234"));
        QVERIFY(buffer.isEmpty());
    }

    void frameWaitsForItsEndMarker()
    {
        const QByteArray frame = reply();
        // The first 26 bytes reach through the checksum and lack only the marker. The refusal must
        // leave them untouched, because the rest may come with the next read.
        QByteArray buffer = frame.left(26);
        QString serial;
        AudiometerDataInfo info;
        QVERIFY(!parseAudiometerFrame(buffer, serial, info));
        QCOMPARE(buffer, frame.left(26));
        buffer += frame.mid(26);
        QVERIFY(parseAudiometerFrame(buffer, serial, info));
        QCOMPARE(info.freqHz, 4000);
    }

    void shortFrameWithEndMarkerIsNotReadPastItsEnd()
    {
        // A frame cut short whose "|end|" is there already: it waits for
        // more bytes, and a whole frame behind it is still found.
        QByteArray buffer = QByteArray::fromHex("ff02") + QByteArray("AB|end|");
        QString serial = QStringLiteral("kept");
        AudiometerDataInfo info;
        QVERIFY(!parseAudiometerFrame(buffer, serial, info));
        // All nine bytes are still there: two from the hex, "AB" and the five of the marker.
        QCOMPARE(buffer.size(), 9);
        buffer += reply();
        // Getting past the cut frame may take several calls. A refusal is fine while bytes remain,
        // but an emptied buffer would mean the good reply was lost.
        while (!parseAudiometerFrame(buffer, serial, info))
            QVERIFY(!buffer.isEmpty());
        QCOMPARE(serial, QStringLiteral("AB4C1234"));
        QVERIFY(buffer.isEmpty());
    }

    // The checksum is two bytes, low first; either one wrong spoils the frame.
    void badChecksumCostsOneFrame_data()
    {
        QTest::addColumn<int>("wrongByte");
        QTest::newRow("low byte") << 24;
        QTest::newRow("high byte") << 25;
    }
    void badChecksumCostsOneFrame()
    {
        QFETCH(int, wrongByte);
        auto second = sampleState();
        second.levelDb = 70;
        QByteArray spoilt = reply();
        // Flipping the lowest bit guarantees a different byte whatever the checksum was.
        spoilt[wrongByte] = char(quint8(spoilt[wrongByte]) ^ 0x01);
        QByteArray buffer = spoilt + reply(QStringLiteral("AB4C1234"), second);
        QString serial = QStringLiteral("kept");
        AudiometerDataInfo info;
        // The values set beforehand show that a refused frame writes neither the serial nor the
        // status.
        info.levelDb = -99;
        QVERIFY(!parseAudiometerFrame(buffer, serial, info));
        // Exactly the spoilt frame is gone and the one behind it is whole, so the next call can
        // read it.
        QCOMPARE(buffer.size(), AudiometerReplySize);
        QCOMPARE(serial, QStringLiteral("kept"));
        QCOMPARE(info.levelDb, -99);
        QVERIFY(parseAudiometerFrame(buffer, serial, info));
        QCOMPARE(info.levelDb, 70);
    }

    // A device that sends start bytes and never an end marker: the buffer
    // stays bounded (at most one read and two replies), so the parsing time
    // grows with the bytes, not their square, whether the line delivers them
    // in small or large pieces.
    void floodOfStartBytesKeepsTheBufferBounded_data()
    {
        QTest::addColumn<int>("chunk");
        QTest::newRow("4 KiB reads") << 4096;
        QTest::newRow("1 MiB reads") << (1 << 20);
    }
    void floodOfStartBytesKeepsTheBufferBounded()
    {
        QFETCH(int, chunk);
        const QByteArray piece(chunk, '\xFF');
        QByteArray buffer;
        QString serial;
        AudiometerDataInfo info;
        int largest = 0;
        // Each round adds one read and parses once, 16 MiB in all: 4096 rounds for the small
        // pieces, 16 for the large.
        for (qint64 fed = 0; fed < (16 << 20); fed += chunk) {
            buffer += piece;
            QVERIFY(!parseAudiometerFrame(buffer, serial, info));
            largest = qMax(largest, buffer.size());
        }
        QVERIFY2(largest <= chunk + 2 * AudiometerReplySize, qPrintable(QString::number(largest)));
        // A whole frame after the flood is still read.
        buffer = QByteArray(100000, '\xFF') + reply();
        bool taken = false;
        // Refusals are repeated as long as they shorten the buffer. Starting from -1, which no
        // size equals, lets the first call run.
        for (int before = -1; !taken && buffer.size() != before;) {
            before = buffer.size();
            taken = parseAudiometerFrame(buffer, serial, info);
        }
        QVERIFY(taken);
    }

    void otherReplyTypeIsRefused()
    {
        QByteArray buffer = reply();
        buffer[1] = 0x05;
        // With the checksum correct again, the type byte alone is the reason for the refusal. The
        // refused frame is still removed.
        fixChecksum(buffer);
        QString serial;
        AudiometerDataInfo info;
        QVERIFY(!parseAudiometerFrame(buffer, serial, info));
        QVERIFY(buffer.isEmpty());
    }

    void truncatedFrameDoesNotHideTheNextOne()
    {
        auto second = sampleState();
        second.freqHz = 500;
        // The cut at 17 comes before the flags, so the first reply has no usable status. The first
        // call may drop its remains but must not take bytes of the second reply.
        QByteArray buffer = reply().left(17) + reply(QStringLiteral("AB4C1234"), second);
        QString serial;
        AudiometerDataInfo info;
        QVERIFY(!parseAudiometerFrame(buffer, serial, info));
        QVERIFY(parseAudiometerFrame(buffer, serial, info));
        QCOMPARE(info.freqHz, 500);
    }

    void frameWithCutMarkerKeepsTheNextOne()
    {
        // Only the end marker was lost: the status is whole and taken, and
        // the frame right behind it is not cut into.
        auto second = sampleState();
        second.levelDb = -5;
        // The cuts from 26 to 30 leave none to four bytes of the marker. Removing a full reply's
        // length regardless would, at 26, take five bytes from the next frame.
        for (int cut = 26; cut < AudiometerReplySize; ++cut) {
            QByteArray buffer = reply().left(cut) + reply(QStringLiteral("AB4C1234"), second);
            QString serial;
            AudiometerDataInfo info;
            QVERIFY(parseAudiometerFrame(buffer, serial, info));
            QCOMPARE(info.levelDb, 45);
            QVERIFY(parseAudiometerFrame(buffer, serial, info));
            QCOMPARE(info.levelDb, -5);
            QVERIFY(buffer.isEmpty());
        }
    }

    void twoFramesOneAfterTheOther()
    {
        auto second = sampleState();
        second.action = 4;
        // Both replies arrive in one read, yet the first call must stop after action 1 and leave
        // action 4 for the second.
        QByteArray buffer = reply() + reply(QStringLiteral("AB4C1234"), second);
        QString serial;
        AudiometerDataInfo info;
        QVERIFY(parseAudiometerFrame(buffer, serial, info));
        QCOMPARE(info.action, 1);
        QVERIFY(parseAudiometerFrame(buffer, serial, info));
        QCOMPARE(info.action, 4);
        QVERIFY(buffer.isEmpty());
    }

    void defaultStatus()
    {
        const AudiometerDataInfo info;
        QVERIFY(info.isLeft);
        QVERIFY(!info.response);
        QCOMPARE(info.mode + info.freqHz + info.levelDb + info.maskDb + info.action, 0);
    }
};

// No application object is created, which is enough while the tests only call functions on byte
// arrays. A test needing an event loop would need another main macro.
QTEST_APPLESS_MAIN(TestAudiometerProtocol)
#include "tst_audiometerprotocol.moc"
