/*
 * Holds the screener's protocol code to exact bytes and texts, from single frames up to the text
 * stored for a record. Frames for the device are compared with hex written out by hand; frames
 * from the device are built by SimFrames, laid in a buffer and read by parseOAEFrame(), which
 * takes what it has used off the front, so that a further call goes on with the rest. The data of
 * a record reply goes through parseOAETestData() into OAEDataInfo, which is written as text by
 * toText() and read back by its constructor. The smaller helpers for times, numbers, ids and codes
 * have tables of their own. The tests share nothing but the serial, so they can run in any order.
 */
#include "device/OAEProtocol.h"
#include "simulator/SimFrames.h"

#include <QtTest>

#include <algorithm>

namespace {

// Nine characters, which fill the serial field of a frame exactly; shorter and longer serials are
// tried separately.
const QString ScreenerSN = QStringLiteral("C2ABC1234");

// Gathers what parseOAEFrame() hands back through its reference parameters. The starting values
// matter, because the parser does not write data when a frame has none.
struct ParsedFrame {
    bool ok = false;
    QString serial;
    int command = 0;
    char type = 0;
    QByteArray data;
};

// Makes one call with a fresh result, so nothing from an earlier frame can pass for this one. The
// buffer is taken by reference because the parser shortens it.
ParsedFrame parseOne(QByteArray &buffer)
{
    ParsedFrame f;
    f.ok = parseOAEFrame(buffer, f.serial, f.command, f.type, f.data);
    return f;
}

// Builds one section for a simulated record. The pass value goes in as the raw byte and not as a
// yes or no, so a test can send 2 and see it read as not passed.
SimFrames::Section section(const char *time, int pass,
                           std::initializer_list<std::array<int, 3>> bands)
{
    SimFrames::Section s;
    // The hex digits are the decimal digits of the time: "202106151031" becomes the six bytes 20
    // 21 06 15 10 31.
    s.time = QByteArray::fromHex(time);
    s.passByte = pass;
    for (const auto &band : bands)
        s.bands.append(band);
    return s;
}

} // namespace

class TestOAEProtocol : public QObject {
    Q_OBJECT

private slots:
    // A frame is the start byte 02, a four-byte length, nine bytes of serial, a four-byte command,
    // the type, the data, a checksum and the end byte 04. The length counts what follows it: 9 + 4
    // + 1 + 1 + 1 = 16, or hex 10, without data. The checksum brings the sum of the bytes from the
    // serial on to zero modulo 256. In the probe they add up to 434, which leaves 178, and 256 -
    // 178 = 78, or hex 4e.
    void hostFrames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("frame");
        // The probe goes out before a serial is known, so the field holds nine '0' characters (hex
        // 30), not zero bytes.
        QTest::newRow("probe") << 1 << "000000000" << QByteArray()
                               << QByteArray::fromHex("0200000010"
                                                      "303030303030303030"
                                                      "00000001"
                                                      "01"
                                                      "4e"
                                                      "04");
        QTest::newRow("record request") << 2 << "C2ABC1234" << QByteArray()
                                        << QByteArray::fromHex("0200000010"
                                                               "433241424331323334"
                                                               "00000001"
                                                               "02"
                                                               "f8"
                                                               "04");
        QTest::newRow("short serial is filled with '0'") << 2 << "C2ABC" << QByteArray()
                                                         << QByteArray::fromHex("0200000010"
                                                                                "433241424330303030"
                                                                                "00000001"
                                                                                "02"
                                                                                "02"
                                                                                "04");
        // The cut serial must give the very frame of the plain record request, checksum included.
        QTest::newRow("long serial is cut to nine") << 2 << "C2ABC1234XYZ" << QByteArray()
                                                    << QByteArray::fromHex("0200000010"
                                                                           "433241424331323334"
                                                                           "00000001"
                                                                           "02"
                                                                           "f8"
                                                                           "04");
        // Six bytes of data raise the length from 16 to 22, hex 16, and enter the checksum too.
        QTest::newRow("clock setting") << 3 << "C2ABC1234" << QByteArray::fromHex("202106151030")
                                       << QByteArray::fromHex("0200000016"
                                                              "433241424331323334"
                                                              "00000001"
                                                              "03"
                                                              "202106151030"
                                                              "5b"
                                                              "04");
    }
    void hostFrames()
    {
        QFETCH(int, type);
        QFETCH(QString, serial);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, frame);
        // Both sides are compared as hex, so that a failure prints readable bytes.
        QCOMPARE(buildOAEFrame(1, type, serial, data).toHex(), frame.toHex());
    }

    void deviceFrameFields()
    {
        QByteArray buffer =
            SimFrames::screenerFrame(ScreenerSN, 1, QByteArray::fromHex("202106151030"), false);
        const ParsedFrame f = parseOne(buffer);
        QVERIFY(f.ok);
        QCOMPARE(f.serial, ScreenerSN);
        QCOMPARE(f.command, 1);
        QCOMPARE(int(f.type), 1);
        QCOMPARE(f.data.toHex(), QByteArray("202106151030"));
        // The checksum and the end byte must be gone too, or they would lie in front of the next
        // frame.
        QVERIFY(buffer.isEmpty());
    }

    // A caller that uses one data variable for several frames must clear it itself, for an empty
    // frame does not.
    void frameWithoutDataLeavesDataAlone()
    {
        QByteArray buffer =
            SimFrames::screenerFrame(QStringLiteral("C2AB"), 3, QByteArray(), false);
        // parseOne() would start with empty data and could not show this, so the parser is called
        // directly.
        ParsedFrame f;
        f.data = "untouched";
        QVERIFY(parseOAEFrame(buffer, f.serial, f.command, f.type, f.data));
        QCOMPARE(f.data, QByteArray("untouched"));
        QCOMPARE(f.serial, QStringLiteral("C2AB")); // ends at the first zero byte
    }

    // Read from the stray 02, the length is 00 02 00 00, or 131,072, which no frame may have. The
    // parser gives up that start byte and finds the real frame within the same call.
    void strayStartByteIsSkipped()
    {
        QByteArray buffer =
            QByteArray::fromHex("0200") + SimFrames::screenerFrame(ScreenerSN, 1, "abcdef", false);
        QVERIFY(parseOne(buffer).ok);
        QVERIFY(buffer.isEmpty());
    }

    void frameSplitOverTwoArrivals()
    {
        const QByteArray frame =
            SimFrames::screenerFrame(ScreenerSN, 2, QByteArray(40, 'x'), false);
        // Each cut is tried, from the start byte alone to all but the end byte, so the frame may
        // break inside any field.
        for (int cut = 1; cut < frame.size(); ++cut) {
            QByteArray buffer = frame.left(cut);
            QVERIFY2(!parseOne(buffer).ok, qPrintable(QString::number(cut)));
            // An unfinished frame must stay in the buffer untouched; otherwise the second part
            // would have nothing to join.
            QCOMPARE(buffer, frame.left(cut));
            buffer += frame.mid(cut);
            QVERIFY2(parseOne(buffer).ok, qPrintable(QString::number(cut)));
        }
    }

    // Without a 02 nothing here can become a frame, so the bytes go at once and noise cannot pile
    // up in the buffer.
    void bytesWithoutStartByteAreDropped()
    {
        QByteArray buffer = QByteArray::fromHex("0103040506");
        QVERIFY(!parseOne(buffer).ok);
        QVERIFY(buffer.isEmpty());
    }

    void lengthBeyondTheLimitIsReported_data()
    {
        QTest::addColumn<quint32>("len");
        QTest::addColumn<bool>("reported");
        // 14 is below the 16 that an empty frame needs. It is refused, but the list is kept for
        // lengths that are too large.
        QTest::newRow("LEN 14: too short, not too long") << quint32(14) << false;
        QTest::newRow("LEN 7,995") << quint32(7995) << true;
        QTest::newRow("LEN 2,147,483,647") << quint32(2147483647) << true;
        // The first value with the top bit set; taken as a signed 32-bit number it would be
        // negative and slip under an upper limit.
        QTest::newRow("LEN 2,147,483,648") << quint32(2147483648U) << true;
        QTest::newRow("LEN 4,294,967,295") << quint32(4294967295U) << true;
    }
    // A record reply whose LEN is more than the screener sends is reported
    // with its serial and type once its header is in, whatever the LEN's top
    // bit, and costs only its start byte.
    void lengthBeyondTheLimitIsReported()
    {
        QFETCH(quint32, len);
        QFETCH(bool, reported);
        const QByteArray good = SimFrames::screenerFrame(ScreenerSN, 2, "abcdef", false);
        // These 19 bytes are the whole header: start, length, serial, command and, as the last
        // one, the type.
        QByteArray header = good.left(19);
        // Writes the length with its highest byte first: 7,995 becomes 00 00 1f 3b.
        for (int i = 0; i < 4; ++i)
            header[1 + i] = char(len >> (8 * (3 - i)));
        // One byte short of the header, so that the type is still to come.
        QByteArray buffer = header.left(18);
        ParsedFrame f;
        QList<OAEOversizedFrame> oversized;
        QVERIFY(!parseOAEFrame(buffer, f.serial, f.command, f.type, f.data, &oversized));
        QVERIFY(oversized.isEmpty()); // its type has not come yet
        // The missing type byte arrives together with a sound frame, which the same call must
        // reach although the length before it promised far more bytes.
        buffer +=
            header.mid(18) + SimFrames::screenerFrame(QStringLiteral("C1NEXT"), 1, "123456", false);
        QVERIFY(parseOAEFrame(buffer, f.serial, f.command, f.type, f.data, &oversized));
        QCOMPARE(f.serial, QStringLiteral("C1NEXT"));
        // The type byte, 0x02, is a start byte too: what it begins names
        // no screener of this serial.
        const auto isTheReply = [](const OAEOversizedFrame &frame) {
            // From that second start byte the length is 02 00 00 00, or 33,554,432, which is over
            // the limit as well. Counting by serial and type keeps such an entry out.
            return frame.serial == ScreenerSN && frame.type == 2;
        };
        // One report is right even though the parser was called twice, since the first call could
        // not know the type.
        QCOMPARE(int(std::count_if(oversized.cbegin(), oversized.cend(), isTheReply)),
                 reported ? 1 : 0);
    }

    void unsoundFrames_data()
    {
        QTest::addColumn<QByteArray>("bad");
        const QByteArray good = SimFrames::screenerFrame(ScreenerSN, 1, "abcdef", false);
        QByteArray noEnd = good;
        // Only the end byte differs, so the checksum still holds and the end byte alone must cause
        // the refusal.
        noEnd[noEnd.size() - 1] = 0x05;
        // A length of 14 covers serial, command and type but leaves no room for the checksum and
        // the end byte.
        QByteArray tooShort = QByteArray::fromHex("020000000e") + QByteArray(20, '\0');
        QTest::newRow("bad checksum") << SimFrames::screenerFrame(ScreenerSN, 1, "abcdef", true);
        QTest::newRow("no end byte") << noEnd;
        QTest::newRow("length 9 too short to hold a frame")
            << QByteArray::fromHex("0200000009") + QByteArray(10, '\0');
        QTest::newRow("length 14 too short to hold a frame") << tooShort;
        // Hex 1f3b is 7,995; the rest is a good frame, so only the length is at fault.
        QTest::newRow("oversize length") << QByteArray::fromHex("0200001f3b") + good.mid(5);
        QTest::newRow("length above 31 bits") << QByteArray::fromHex("02ffffffff") + good.mid(5);
    }
    void unsoundFrames()
    {
        // A frame that fails costs only its start byte: the next one is found.
        QFETCH(QByteArray, bad);
        QByteArray buffer =
            bad + SimFrames::screenerFrame(QStringLiteral("C1NEXT"), 1, "123456", false);
        ParsedFrame f;
        // A refusal may leave bytes that are still to be searched, so the parser is called until a
        // frame comes out. An empty buffer before that means the good frame was lost, and the test
        // fails.
        while (!(f = parseOne(buffer)).ok)
            QVERIFY(!buffer.isEmpty());
        QCOMPARE(f.serial, QStringLiteral("C1NEXT"));
        QVERIFY(buffer.isEmpty());
    }

    // One call gives one frame, so a receiver has to call again while the buffer still holds some.
    void twoFramesInOneBuffer()
    {
        QByteArray buffer =
            SimFrames::screenerFrame(ScreenerSN, 1, "abcdef", false) +
            SimFrames::screenerFrame(ScreenerSN, 2, QByteArray::fromHex("0000"), false);
        QCOMPARE(int(parseOne(buffer).type), 1);
        QCOMPARE(int(parseOne(buffer).type), 2);
        QVERIFY(buffer.isEmpty());
    }

    // Follows one record from its bytes to the stored text. Three sections are filled and the
    // fourth is left as SimFrames makes it, which must read as not tested.
    void recordList()
    {
        SimFrames::Record r;
        // Thirteen bytes, each printed as a decimal number: eleven zeros, 1 and 7 give
        // "0000000000017".
        r.id = QByteArray::fromHex("00000000000000000000000107");
        r.time = QByteArray::fromHex("202106151030");
        r.sections[0] =
            section("202106151031", 1,
                    {{12, 3, 9}, {11, 2, 9}, {10, -1, 11}, {9, 0, 9}, {8, 1, 7}, {7, 2, 5}});
        // The pass byte 2 comes out as 0 in the text, and the bands carry the negative values.
        r.sections[1] =
            section("202106151032", 2,
                    {{5, 8, -3}, {6, 8, -2}, {7, 8, -1}, {8, 8, 0}, {9, 8, 1}, {10, 8, 2}});
        r.sections[2] =
            section("202106151033", 1, {{2, -8, 10}, {3, -7, 10}, {4, -6, 10}, {5, -5, 10}});
        QList<OAEDataInfo> records;
        QVERIFY(parseOAETestData(ScreenerSN, SimFrames::recordList({r}, -1), records));
        QCOMPARE(records.size(), 1);
        const OAEDataInfo &info = records.first();
        QCOMPARE(info.recordId, QStringLiteral("0000000000017"));
        QCOMPARE(info.recordTime, QStringLiteral("2021-06-15 10:30"));
        // The number joins the device code 22ABC1234, the time from the year's last two digits on,
        // 2106151030, and the last two characters of the id, 17.
        QCOMPARE(info.testNumber, QStringLiteral("22ABC1234210615103017"));
        QCOMPARE(info.toText(),
                 QStringLiteral("2021-06-15 10:31,1|12,3,9|11,2,9|10,-1,11|9,0,9|8,1,7|7,2,5}{"
                                "2021-06-15 10:32,0|5,8,-3|6,8,-2|7,8,-1|8,8,0|9,8,1|10,8,2}{"
                                "2021-06-15 10:33,1|2,-8,10|3,-7,10|4,-6,10|5,-5,10}{"
                                "000000000000}{0000000000017"));
        QVERIFY(info.dpoaeRight.notTested);
        QCOMPARE(info.dpoaeRight.time, QStringLiteral("000000000000"));
        // The first index picks the number within a band and the second the band: the fourth band
        // is 5, -5, 10, and its second number is -5.
        QCOMPARE(info.dpoaeLeft.values[1][3], -5);
    }

    // The list begins with a two-byte count, which must agree with the bytes that follow; a list
    // that does not fit is refused as a whole.
    void recordListLengths_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("count");
        SimFrames::Record r;
        QTest::newRow("no records") << QByteArray::fromHex("0000") << true << 0;
        QTest::newRow("two records") << SimFrames::recordList({r, r}, -1) << true << 2;
        // The count says zero, yet 106 bytes follow it.
        QTest::newRow("108 bytes") << QByteArray(108, '\0') << false << 0;
        QTest::newRow("count above the records") << SimFrames::recordList({r}, 2) << false << 0;
        QTest::newRow("count below the records") << SimFrames::recordList({r, r}, 1) << false << 0;
        QTest::newRow("one byte") << QByteArray(1, '\0') << false << 0;
        QTest::newRow("empty") << QByteArray() << false << 0;
    }
    void recordListLengths()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, ok);
        QFETCH(int, count);
        // Starts with one record in the list, so that clearing it would show.
        QList<OAEDataInfo> records{OAEDataInfo()};
        QCOMPARE(parseOAETestData(ScreenerSN, data, records), ok);
        QCOMPARE(records.size(), 1 + count); // appended to, never cleared
    }

    void bcdTime_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("text");
        QTest::newRow("time") << QByteArray::fromHex("202106151030") << 0 << "2021-06-15 10:30";
        QTest::newRow("at offset")
            << QByteArray::fromHex("ff202112312359") << 1 << "2021-12-31 23:59";
        // Six zero bytes stay twelve zeros without dashes, the same text that a section not tested
        // has for its time.
        QTest::newRow("no time") << QByteArray(6, '\0') << 0 << "000000000000";
        // The digits are copied as they are, so a caller cannot take a well-formed text for a real
        // date.
        QTest::newRow("not validated")
            << QByteArray::fromHex("2021a6151030") << 0 << "2021-a6-15 10:30";
        QTest::newRow("cut short") << QByteArray::fromHex("2021") << 0 << "2021";
    }
    void bcdTime()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, pos);
        QFETCH(QString, text);
        QCOMPARE(bcdTimeText(bytes, pos), text);
    }

    void clockText()
    {
        QCOMPARE(oaeClockText(QByteArray::fromHex("00202106151030ff"), 1, 6),
                 QStringLiteral("202106151030"));
        // Six bytes are asked for from position 1 but only one is there, and the text ends with
        // it.
        QCOMPARE(oaeClockText(QByteArray::fromHex("abcd"), 1, 6), QStringLiteral("cd"));
    }

    // The top bit is the sign and the lower seven bits are the size: hex 85 is -5, where two's
    // complement would give -123. The range is therefore -127 to 127, with two forms of zero.
    void signMagnitude_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("value");
        QTest::newRow("positive") << 0x05 << 5;
        QTest::newRow("negative") << 0x85 << -5;
        QTest::newRow("negative zero") << 0x80 << 0;
        QTest::newRow("largest") << 0x7F << 127;
        QTest::newRow("smallest") << 0xFF << -127;
    }
    void signMagnitude()
    {
        QFETCH(int, byte);
        QFETCH(int, value);
        QCOMPARE(signMagnitudeByte(byte), value);
    }

    void recordId_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("fillers") << QByteArray::fromHex("0102032020") << "123";
        // The filler 20 is left out, f6 is read as the signed byte -10 and 0c as 12, which
        // together give "-1012".
        QTest::newRow("signed bytes") << QByteArray::fromHex("20f60c") << "-1012";
        QTest::newRow("all fillers") << QByteArray(13, ' ') << "";
    }
    void recordId()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(oaeRecordIdText(bytes), text);
    }

    void deviceCode_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("code");
        QTest::newRow("none") << ""
                              << "000000000";
        // The first two letters become their distance from '@', two digits wide: A is 65 - 64 = 01
        // and B is 02. Of the closing 1234 the code keeps 123.
        QTest::newRow("audiometer") << "AB4C1234"
                                    << "14"
                                       "01"
                                       "02"
                                       "123";
        // Lower case is not folded: 'a' is 97 - 64 = 33, so the same serial in small letters gives
        // another code.
        QTest::newRow("lower case") << "ab4C1234"
                                    << "14"
                                       "33"
                                       "34"
                                       "123";
        QTest::newRow("digit below '@'") << "9B4C1234"
                                         << "14"
                                            "-7"
                                            "02"
                                            "123";
        // A character outside Latin-1 counts as 0, which gives 0 - 64 = -64 and a code one
        // character longer than usual.
        QTest::newRow("outside Latin-1") << QString::fromUtf8("中B4C1234")
                                         << "14"
                                            "-64"
                                            "02"
                                            "123";
        // Here the leading C becomes 2 and the rest of the nine characters is kept; a longer
        // serial is cut, a shorter one is not filled up.
        QTest::newRow("screener") << "C2ABC1234"
                                  << "22ABC1234";
        QTest::newRow("long") << "C2ABC1234567"
                              << "22ABC1234";
        QTest::newRow("short") << "C2AB"
                               << "22AB";
    }
    void deviceCode()
    {
        QFETCH(QString, serial);
        QFETCH(QString, code);
        QCOMPARE(deviceCodeFromSN(serial), code);
    }

    void testNumber_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("number");
        // An id of one character gets a leading zero, while a long one gives only its last two
        // characters.
        QTest::newRow("one-character id") << "AB4C1234"
                                          << "2021-06-15 10:30"
                                          << "7"
                                          << "140102123"
                                             "2106151030"
                                             "07";
        QTest::newRow("long id") << "C2ABC1234"
                                 << "2021-12-31 23:59"
                                 << "0000000000001"
                                 << "22ABC1234"
                                    "2112312359"
                                    "01";
        // The twelve zeros add nothing, so the number is just the code and the id.
        QTest::newRow("no time") << "C2ABC1234"
                                 << "000000000000"
                                 << "12"
                                 << "22ABC1234"
                                    "12";
    }
    void testNumber()
    {
        QFETCH(QString, serial);
        QFETCH(QString, time);
        QFETCH(QString, id);
        QFETCH(QString, number);
        QCOMPARE(oaeTestNumber(serial, time, id), number);
    }

    void bigEndian_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("n");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("4 bytes") << 0x01020304 << 4 << QByteArray::fromHex("01020304");
        // Widths above 4 are treated as 4; likewise 3 falls back to 2, and 0 is raised to 1.
        QTest::newRow("more than 4") << 16 << 7 << QByteArray::fromHex("00000010");
        QTest::newRow("2 bytes") << 0x1234 << 2 << QByteArray::fromHex("1234");
        QTest::newRow("3 means 2") << 0xABCDEF << 3 << QByteArray::fromHex("cdef");
        QTest::newRow("1 byte") << 0x1FF << 1 << QByteArray::fromHex("ff");
        QTest::newRow("0 means 1") << 0x42 << 0 << QByteArray::fromHex("42");
    }
    void bigEndian()
    {
        QFETCH(int, value);
        QFETCH(int, n);
        QFETCH(QByteArray, bytes);
        QCOMPARE(appendBigEndian(value, n).toHex(), bytes.toHex());
        const int width = bytes.size();
        // Keeps the bits that fit the width: for two bytes ABCDEF becomes CDEF. Four bytes need
        // their own case, because shifting a 32-bit int by 32 is undefined.
        const int mask = width == 4 ? -1 : (1 << (8 * width)) - 1;
        QCOMPARE(readBigEndian(QByteArray("x") + bytes, 1, n), value & mask);
        // Without the leading "x" a read from position 1 runs one byte past the end, and the
        // answer is 0 rather than part of a number.
        QCOMPARE(readBigEndian(bytes, 1, n), 0); // not all inside
    }

    void dataDesc_data()
    {
        QTest::addColumn<QString>("sections");
        QTest::addColumn<QString>("desc");
        // One letter per section, TEOAE left, right, DPOAE left, right: t tested.
        QTest::newRow("all") << "tttt"
                             << "耳声发射测试——:TEOAE,DPOAE";
        // A kind of test is named only when both ears have it: the left DPOAE alone is passed
        // over.
        QTest::newRow("TEOAE and left DPOAE") << "ttt-"
                                              << "耳声发射测试——:TEOAE";
        QTest::newRow("DPOAE only") << "-ttt"
                                    << "耳声发射测试——:DPOAE";
        // Both kinds were measured, but neither on both ears, so the description is empty.
        QTest::newRow("one ear each") << "t-t-"
                                      << "";
        QTest::newRow("none") << "----"
                              << "";
    }
    void dataDesc()
    {
        QFETCH(QString, sections);
        QFETCH(QString, desc);
        OAEDataInfo info;
        info.teoaeLeft.notTested = sections[0] != 't';
        info.teoaeRight.notTested = sections[1] != 't';
        info.dpoaeLeft.notTested = sections[2] != 't';
        info.dpoaeRight.notTested = sections[3] != 't';
        QCOMPARE(info.dataDesc(), desc);
    }

    void textRoundTrip()
    {
        OAEDataInfo info;
        info.recordId = QStringLiteral("0000000000001");
        info.recordTime = QStringLiteral("2020-01-02 14:00");
        info.testNumber = QStringLiteral("22ABC12342001021400");
        info.teoaeLeft.notTested = false;
        info.teoaeLeft.time = QStringLiteral("2020-01-02 14:00");
        info.teoaeLeft.pass = true;
        // Gives each band its own negative, zero and positive value: band 0 holds -7, 0, 7 and
        // band 5 holds -42, 0, 42. Bands or rows that change places would show.
        for (int band = 0; band < 6; ++band)
            for (int row = 0; row < 3; ++row)
                info.teoaeLeft.values[row][band] = (band + 1) * (row - 1) * 7;
        info.dpoaeRight.notTested = false;
        info.dpoaeRight.time = QStringLiteral("2020-01-02 14:15");
        info.dpoaeRight.values[2][3] = -12;

        const OAEDataInfo back(info.toText());
        QCOMPARE(back.teoaeLeft, info.teoaeLeft);
        // The sections not tested must come back equal too, not only the two that were filled.
        QCOMPARE(back.teoaeRight, info.teoaeRight);
        QCOMPARE(back.dpoaeLeft, info.dpoaeLeft);
        QCOMPARE(back.dpoaeRight, info.dpoaeRight);
        // Reading the text restores the sections only. The id stands at its end but is not taken
        // back, so the caller must keep these three elsewhere.
        QVERIFY(back.recordId.isEmpty());
        QVERIFY(back.recordTime.isEmpty());
        QVERIFY(back.testNumber.isEmpty());
    }

    void storedSampleText()
    {
        const OAEDataInfo info(QStringLiteral(
            "2020-01-02 14:00,1|12,20,8|11,18,7|10,17,7|14,18,4|16,22,6|17,23,6}{2020-01-02 "
            "14:05,1|10,16,6|15,20,5|12,18,6|13,19,6|17,24,7|19,24,5}{2020-01-02 "
            "14:10,1|2,8,6|2,7,9|0,8,8|1,9,10}{2020-01-02 14:15,1|4,9,5|0,9,9|0,7,7|1,8,9}{"
            "0000000000001"));
        QCOMPARE(info.teoaeRight.time, QStringLiteral("2020-01-02 14:05"));
        QVERIFY(info.teoaeRight.pass);
        // The sixth band of the second section is 19,24,5, and its first number is 19.
        QCOMPARE(info.teoaeRight.values[0][5], 19);
        QCOMPARE(info.dpoaeLeft.values[2][3], 10);
        QCOMPARE(info.dataDesc(), QStringLiteral("耳声发射测试——:TEOAE,DPOAE"));
    }

    void brokenStoredTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("leftTested");
        QTest::addColumn<int>("firstValue");
        QTest::addColumn<bool>("dpoaeRightTested");
        // A section that does not read is not tested: never a failed test
        // with zero values.
        QTest::newRow("empty") << "" << false << 0 << false;
        QTest::newRow("one section")
            << "2020-01-02 14:00,1|1,2,3|4,5,6|7,8,9|1,1,1|2,2,2|3,3,3" << true << 1 << false;
        // Six groups are there, as many as the section needs, but none holds three numbers.
        QTest::newRow("short band groups")
            << "t,1|5|5,6|||,|}{000000000000}{000000000000}{x" << false << 0 << false;
        QTest::newRow("wrong band count")
            << "t,0|9,9,9}{000000000000}{000000000000}{000000000000}{1" << false << 0 << false;
        // One band that is not numeric spoils the whole section, although the other five are
        // sound.
        QTest::newRow("not numbers")
            << "t,1|a,b,c|1,2,3|4,5,6|7,8,9|1,1,1|2,2,2" << false << 0 << false;
        QTest::newRow("no pass flag")
            << "2020-01-02 14:00|1,2,3|4,5,6|7,8,9|1,1,1|2,2,2|3,3,3" << false << 0 << false;
        QTest::newRow("no time")
            << ",1|1,2,3|4,5,6|7,8,9|1,1,1|2,2,2|3,3,3" << false << 0 << false;
        // Sections are found by their place: the empty second and the damaged third do not keep
        // the fourth from being read as the right DPOAE.
        QTest::newRow("damaged text of a record")
            << "2020-01-02 14:00,1|1,2,3|4,5,6|7,8,9|1,1,1|2,2,2|3,3,3}{}{zz}{2020-01-02 "
               "14:15,0|4,9,5|0,9,9|0,7,7|1,8,9}{7" << true << 1 << true;
    }
    void brokenStoredTexts()
    {
        // Never read out of range; what is missing or damaged is not tested.
        QFETCH(QString, text);
        QFETCH(bool, leftTested);
        QFETCH(int, firstValue);
        QFETCH(bool, dpoaeRightTested);
        const OAEDataInfo info(text);
        QCOMPARE(!info.teoaeLeft.notTested, leftTested);
        // A section that is refused must leave its values at zero, with nothing of the sound bands
        // in it.
        QCOMPARE(info.teoaeLeft.values[0][0], firstValue);
        QCOMPARE(!info.dpoaeRight.notTested, dpoaeRightTested);
    }
};

// The tests call plain functions and need no event loop, so no application object is made.
QTEST_APPLESS_MAIN(TestOAEProtocol)
#include "tst_oaeprotocol.moc"
