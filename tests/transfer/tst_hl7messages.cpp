// The HL7 message texts and the readers of replies, without a connection.

#include "Hl7TestData.h"
#include "common/AppGlobals.h"
#include "device/OAEDataInfo.h"
#include "transfer/Hl7Messages.h"
#include "transfer/Hl7ResultObx.h"
#include "transfer/Hl7Text.h"

#include <QTextCodec>
#include <QtTest>

namespace {

// Checks the builders and parsers of HL7 text by comparing their output with literal segments.
// Builder tests turn a stored result string or a TestInfo into bytes, cut them at the carriage
// returns with the helper here, and compare rows, fields and the set id handed back. Reader tests
// go the other way, from literal reply text to field values, defaults and decoded strings. A
// function with the _data suffix fills a table first, and the test it belongs to then runs once
// per row. Timestamps that a test does not supply itself are checked by their shape alone.
QStringList segmentsOf(const QByteArray &bytes)
{
    // A segment ends in a carriage return, so the split leaves one empty entry after the last
    // segment. Just that one is dropped, so a doubled terminator still shows up as an extra
    // segment. Empty input splits into a single empty entry and ends as an empty list, which the
    // rows expecting no segments rely on.
    QStringList segments = QString::fromUtf8(bytes).split(QLatin1Char('\r'));
    if (!segments.isEmpty() && segments.last().isEmpty())
        segments.removeLast();
    return segments;
}

// Left sections pass and right ones do not, so a swap of ears shows in the Pass and Reject texts.
// Time and values are filled for untested sections as well; notTested alone tells them apart.
OAEDataInfo oaeRecord(bool teLeft, bool teRight, bool dpLeft, bool dpRight)
{
    OAEDataInfo record;
    const auto fill = [](auto &section, bool tested, bool pass) {
        section.notTested = !tested;
        section.time = QStringLiteral("2024-03-04 05:06");
        section.pass = pass;
        // Every cell gets a value that names its place. Rows 0, 1 and 2 come out as TE, NF and
        // SNR, so band 0 reads -3, 7 and 17, and SNR in band 5 reads 2 * 10 + 5 - 3 = 22. The
        // first value is negative on purpose of coverage: the sign has to survive the text form.
        for (int band = 0; band < section.bandCount; ++band)
            for (int row = 0; row < 3; ++row)
                section.values[row][band] = row * 10 + band - 3;
    };
    fill(record.teoaeLeft, teLeft, true);
    fill(record.teoaeRight, teRight, false);
    fill(record.dpoaeLeft, dpLeft, true);
    fill(record.dpoaeRight, dpRight, false);
    return record;
}

} // namespace

// Qt Test finds the private slots by name and runs them in the order declared. A test and its
// _data slot are paired by name alone, so both must be renamed together or QFETCH finds no table.
class TestHl7Messages : public QObject {
    Q_OBJECT

private slots:
    void escapeRoundTrip_data();
    void escapeRoundTrip();
    void pureTone_data();
    void pureTone();
    void pureToneCounts_data();
    void pureToneCounts();
    void oaeSegments();
    void unreadableOaeTextSendsNoSection_data();
    void unreadableOaeTextSendsNoSection();
    void oaeSectionsTested_data();
    void oaeSectionsTested();
    void onidCounts_data();
    void onidCounts();
    void onidRows();
    void onidMissingThresholds();
    void queryMessage();
    void resultMessageTail_data();
    void resultMessageTail();
    void obrTime_data();
    void obrTime();
    void readers();
    void readPid_data();
    void readPid();
    void addressText_data();
    void addressText();
    void replyDecoding_data();
    void replyDecoding();
};

void TestHl7Messages::escapeRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "Li Ming 李明" << "Li Ming 李明";
    // The backslash is both the escape character and a character to escape. It has to be handled
    // in the same pass as the others, or before them, or the backslashes just added would be
    // escaped again.
    QTest::newRow("separators") << "a|b^c&d~e\\f" << "a\\F\\b\\S\\c\\T\\d\\R\\e\\E\\f";
    // A raw carriage return would end the segment in the middle of a value, so each line break
    // character becomes its own hex escape. CR LF gives two escapes side by side, hence the double
    // backslash between them.
    QTest::newRow("line breaks") << "one\r\ntwo\nthree" << "one\\X0D\\\\X0A\\two\\X0A\\three";
    // 0B and 1C are the bytes that open and close a message in MLLP framing. The hex escapes in
    // the literal end where they should because y and z are not hex digits; a following letter
    // from a to f would be swallowed.
    QTest::newRow("framing bytes") << QString("x\x0By\x1Cz") << "x\\X0B\\y\\X1C\\z";
    QTest::newRow("empty") << "" << "";
}

void TestHl7Messages::escapeRoundTrip()
{
    QFETCH(QString, value);
    QFETCH(QString, escaped);
    QCOMPARE(hl7Escape(value), escaped);
    QCOMPARE(hl7Unescape(escaped), value);
}

void TestHl7Messages::pureTone_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("segments");
    // A point reads mode, frequency index, level, flag. Here mode 1 is BONE, index 4 is 1K, the
    // level is 35 dB and flag 3 gives both RES and NBN. Each point yields two segments: the level,
    // then the flag in words.
    QTest::newRow("bone at 1K, masked and heard")
        << "1,4,35,3" << QStringList{"OBX|1|NM|LE^BONE^1K|1|35|dB|||||F",
                                     "OBX|2|FT|LE^BONE^1K|2|RES^NBN||||||F"};
    // An unknown mode does not drop the point; its component stays empty, as in LE^^125.
    QTest::newRow("row 7 has no mode")
        << "7,0,10,0" << QStringList{"OBX|1|NM|LE^^125|1|10|dB|||||F",
                                     "OBX|2|FT|LE^^125|2|NO_RES^NO_NBN||||||F"};
    // Flag -1 is expected to read like flag 1. In two's complement -1 has every bit set, so a
    // plain test of the second bit would wrongly add NBN here. Index 17 is the last one with a
    // frequency.
    QTest::newRow("flag -1") << "0,17,-5,-1"
                             << QStringList{"OBX|1|NM|LE^AIR^18K|1|-5|dB|||||F",
                                            "OBX|2|FT|LE^AIR^18K|2|RES^NO_NBN||||||F"};
    // The text before the separator belongs to the left ear and the text after it to the right, so
    // a leading separator means an empty left ear.
    QTest::newRow("right ear only")
        << "}{4,13,90,1" << QStringList{"OBX|1|NM|RE^UCL^11.2K|1|90|dB|||||F",
                                        "OBX|2|FT|RE^UCL^11.2K|2|RES^NO_NBN||||||F"};
    // The first three points are dropped: one has three values, one has index 18, just past the
    // end, and one has an index that is no number. They use up no set id, so the remaining point
    // still starts at 1.
    QTest::newRow("short point and bad index skipped")
        << "0,2,20|0,18,20,1|0,x,1,1|2,3,40,2"
        << QStringList{"OBX|1|NM|LE^SPK^750|1|40|dB|||||F",
                       "OBX|2|FT|LE^SPK^750|2|NO_RES^NBN||||||F"};
}

void TestHl7Messages::pureTone()
{
    QFETCH(QString, data);
    QFETCH(QStringList, segments);
    // The start value is deliberately not 0: the builder must ignore it, number from 1 and leave
    // the number of the last segment behind.
    int setId = 99;
    QCOMPARE(segmentsOf(pureToneHL7OBX(data, setId)), segments);
    QCOMPARE(setId, segments.size());
}

void TestHl7Messages::pureToneCounts_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::newRow("empty") << "" << 0 << 0;
    QTest::newRow("both ears empty") << "}{" << 0 << 0;
    // Two points at two segments each make 4, all for the left ear when no separator is present.
    QTest::newRow("no separator") << "0,2,20,1|0,4,25,1" << 4 << 0;
    QTest::newRow("both ears") << "0,2,20,1|0,4,25,1}{0,2,30,1" << 4 << 2;
    QTest::newRow("third part ignored") << "0,2,20,1}{0,2,30,1}{0,2,40,1" << 2 << 2;
}

void TestHl7Messages::pureToneCounts()
{
    QFETCH(QString, data);
    QFETCH(int, left);
    QFETCH(int, right);
    // Must be overwritten even when there is no data, where 0 is expected instead of 5.
    int setId = 5;
    const QStringList segments = segmentsOf(pureToneHL7OBX(data, setId));
    QCOMPARE(setId, left + right);
    QCOMPARE(segments.filter("|LE^").size(), left);
    QCOMPARE(segments.filter("|RE^").size(), right);
}

void TestHl7Messages::oaeSegments()
{
    int setId = 0;
    const QStringList segments =
        segmentsOf(oaeHL7OBX(oaeRecord(true, true, true, true).toText(), setId));
    // A section is one verdict row plus three rows per band: 1 + 6 * 3 = 19 for TEOAE and 1 + 4 *
    // 3 = 13 for DPOAE. The sections therefore start at indexes 0, 19, 38 and 51, and the
    // numbering runs on across them.
    QCOMPARE(segments.size(), 19 + 19 + 13 + 13);
    QCOMPARE(setId, 64);
    QCOMPARE(segments.at(0), QStringLiteral("OBX|1|ST|LE^TE||Pass||||||F|||20240304050600"));
    QCOMPARE(segments.at(1), QStringLiteral("OBX|2|NM|LE^TE^1500^TE||-3|dB|||||F|||20240304050600"));
    QCOMPARE(segments.at(2), QStringLiteral("OBX|3|NM|LE^TE^1500^NF||7|dB|||||F|||20240304050600"));
    QCOMPARE(segments.at(3), QStringLiteral("OBX|4|NM|LE^TE^1500^SNR||17|dB|||||F|||20240304050600"));
    QCOMPARE(segments.at(18), QStringLiteral("OBX|19|NM|LE^TE^4000^SNR||22|dB|||||F|||20240304050600"));
    QCOMPARE(segments.at(19), QStringLiteral("OBX|20|ST|RE^TE||Reject||||||F|||20240304050600"));
    QCOMPARE(segments.at(20), QStringLiteral("OBX|21|NM|RE^TEOAE^1500^TE||-3|dB|||||F|||20240304050600"));
    QCOMPARE(segments.at(38), QStringLiteral("OBX|39|ST|LE^DP||Pass||||||F|||20240304050600"));
    QCOMPARE(segments.at(39), QStringLiteral("OBX|40|NM|LE^DPOAE^2000^TE||-3|dB|||||F|||20240304050600"));
    QCOMPARE(segments.at(51), QStringLiteral("OBX|52|ST|RE^DP||Reject||||||F|||20240304050600"));
    QCOMPARE(segments.at(63), QStringLiteral("OBX|64|NM|RE^DPOAE^5000^SNR||20|dB|||||F|||20240304050600"));
}

// A stored OAE text that cannot be read holds no result: nothing of it is
// sent as tested.
void TestHl7Messages::unreadableOaeTextSendsNoSection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("damaged") << "2024-03-04 05:06,x|1,2}{zz}{}{" << 0;
    // The second of the parts is the readable one: a time, a pass flag and six bands of three
    // values, which gives the 19 rows. It is the right TEOAE section, so the test body can demand
    // that no left-ear row appears.
    QTest::newRow("one section damaged")
        << "}{2024-03-04 05:06,1|1,2,3|4,5,6|7,8,9|1,1,1|2,2,2|3,3,3}{}{}{7" << 19;
}

void TestHl7Messages::unreadableOaeTextSendsNoSection()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    int setId = 0;
    const QStringList segments = segmentsOf(oaeHL7OBX(text, setId));
    QCOMPARE(segments.size(), count);
    QCOMPARE(setId, count);
    QCOMPARE(segments.filter(QStringLiteral("|LE^")), QStringList());
}

void TestHl7Messages::oaeSectionsTested_data()
{
    QTest::addColumn<OAEDataInfo>("record");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::newRow("none") << oaeRecord(false, false, false, false) << 0 << QString();
    // Sections left out take no numbers: the first DPOAE row is OBX 1 here, while it is OBX 39 in
    // the full record.
    QTest::newRow("DPOAE only") << oaeRecord(false, false, true, true) << 26
                                << "OBX|1|ST|LE^DP||Pass||||||F|||20240304050600";
    QTest::newRow("right TEOAE only") << oaeRecord(false, true, false, false) << 19
                                      << "OBX|1|ST|RE^TE||Reject||||||F|||20240304050600";
}

void TestHl7Messages::oaeSectionsTested()
{
    QFETCH(OAEDataInfo, record);
    QFETCH(int, count);
    QFETCH(QString, first);
    int setId = 3;
    const QStringList segments = segmentsOf(oaeHL7OBX(record.toText(), setId));
    QCOMPARE(segments.size(), count);
    QCOMPARE(setId, count);
    // value() returns an empty string when the list is empty, which matches the row without
    // sections; at() would assert there.
    QCOMPARE(segments.value(0), first);
}

void TestHl7Messages::onidCounts_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << QString() << 0;
    // A record makes 25 rows: its heading and six frequencies for each of air and bone on both
    // ears, 1 + 4 * 6. Three records give 75.
    QTest::newRow("three records without a combined result") << onidText(false) << 75;
    // The combined result adds 24 threshold rows and 7 summary rows, 31 in all.
    QTest::newRow("three records with a combined result") << onidText(true) << 75 + 31;
    // A record whose remaining content cannot be split into its parts still yields its full set of
    // 25 rows.
    QTest::newRow("record without separators")
        << QStringLiteral("T1|2024-01-01 10:00|0|40|1|x") << 25;
}

void TestHl7Messages::onidCounts()
{
    QFETCH(QString, data);
    QFETCH(int, count);
    int setId = 7;
    const QStringList segments = segmentsOf(onidHL7OBX(data, setId));
    QCOMPARE(segments.size(), count);
    QCOMPARE(setId, count);
    for (int i = 0; i < segments.size(); ++i)
        QVERIFY(segments.at(i).startsWith(QStringLiteral("OBX|%1|").arg(i + 1)));
}

void TestHl7Messages::onidRows()
{
    int setId = 0;
    const QStringList segments = segmentsOf(onidHL7OBX(onidText(true), setId));
    QCOMPARE(segments.size(), 106);
    QCOMPARE(segments.at(0), QStringLiteral("OBX|1|ST|subTestNumber|1|T1||||||F|||20240322093000"));
    // The fourth field holds the number of the record, 1 to 3, while the set id keeps counting
    // through all of them. The time at the end is that of the record the row belongs to.
    QCOMPARE(segments.at(1), QStringLiteral("OBX|2|NM|LE^AIR^500|1|30|dB|||||F|||20240322093000"));
    QCOMPARE(segments.at(6), QStringLiteral("OBX|7|NM|LE^AIR^6K|1|60|dB|||||F|||20240322093000"));
    QCOMPARE(segments.at(7), QStringLiteral("OBX|8|NM|LE^BONE^500|1|25|dB|||||F|||20240322093000"));
    QCOMPARE(segments.at(13), QStringLiteral("OBX|14|NM|RE^AIR^500|1|30|dB|||||F|||20240322093000"));
    QCOMPARE(segments.at(25), QStringLiteral("OBX|26|ST|subTestNumber|2|T2||||||F|||20240315093000"));
    QCOMPARE(segments.at(50), QStringLiteral("OBX|51|ST|subTestNumber|3|T3||||||F|||20240308093000"));
    // The combined block starts after 3 * 25 rows and keeps the order left air, left bone, right
    // air, right bone. Its rows leave the record number empty and stop at the F, without a time.
    QVERIFY(segments.at(75).startsWith(QStringLiteral("OBX|76|NM|TOTAL^LE^AIR^500||")));
    QCOMPARE(segments.at(86), QStringLiteral("OBX|87|NM|TOTAL^LE^BONE^6K||55|dB|||||F"));
    QVERIFY(segments.at(98).startsWith(QStringLiteral("OBX|99|NM|TOTAL^RE^BONE^6K||")));
    const QStringList totals{"BHFTA", "LE^HFreqAVG", "RE^HFreqAVG", "LE^SFreqAVG",
                             "RE^SFreqAVG", "LE^MTWV", "RE^MTWV"};
    // The summary rows follow the 24 combined thresholds, from index 99 to 105. Their order is
    // fixed by this list; the values themselves are only required to be present.
    for (int i = 0; i < totals.size(); ++i) {
        const QStringList fields = segments.at(99 + i).split(QLatin1Char('|'));
        QCOMPARE(fields.at(3), QStringLiteral("TOTAL^") + totals.at(i));
        QCOMPARE(fields.at(4), QString());
        QVERIFY2(!fields.at(5).isEmpty(), qPrintable(segments.at(99 + i)));
        QCOMPARE(fields.at(6), QStringLiteral("dB"));
        QCOMPARE(fields.size(), 12);
    }
    // The first summary value is a whole number, while the next one, an average, carries exactly
    // two decimals.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+$")).match(segments.at(99).split('|').at(5)).hasMatch());
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d$"))
                .match(segments.at(100).split('|').at(5))
                .hasMatch());
}

void TestHl7Messages::onidMissingThresholds()
{
    int setId = 0;
    const QStringList segments = segmentsOf(onidHL7OBX(onidText(true, true), setId));
    // A missing threshold keeps its row and is sent as -100, so the count and all later set ids
    // stay the same as with complete data.
    QCOMPARE(segments.size(), 106);
    QCOMPARE(segments.at(7), QStringLiteral("OBX|8|NM|LE^BONE^500|1|-100|dB|||||F|||20240322093000"));
    QCOMPARE(segments.at(75), QStringLiteral("OBX|76|NM|TOTAL^LE^AIR^500||10|dB|||||F"));
    QCOMPARE(segments.at(81), QStringLiteral("OBX|82|NM|TOTAL^LE^BONE^500||-100|dB|||||F"));
    QCOMPARE(segments.at(98), QStringLiteral("OBX|99|NM|TOTAL^RE^BONE^6K||-100|dB|||||F"));
}

void TestHl7Messages::queryMessage()
{
    const Hl7Messages messages(QString(), QStringLiteral("DataCenter"));
    const QStringList segments =
        segmentsOf(messages.queryMessage(QStringLiteral("S|1"), QStringLiteral("C1"),
                                         QStringLiteral("T1")));
    QCOMPARE(segments.size(), 3);
    // The 14 digits are the message time, which differs on each run, so the header is matched by
    // pattern. The anchors at both ends still catch an extra or missing field.
    QVERIFY(QRegularExpression(QStringLiteral("^MSH\\|\\^~\\\\&\\|\\|\\|DataCenter\\|\\|\\d{14}\\|"
                                              "\\|QBP\\^Q21\\^QBP_Q21\\|C1\\|P\\|2\\.4$"))
                .match(segments.at(0))
                .hasMatch());
    // The separator inside the subject number must arrive escaped, or it would open a new field in
    // the query.
    QCOMPARE(segments.at(1), QStringLiteral("QPD|Q21^Get Persen Demographics^HL7nnn|T1|S\\F\\1|"));
    QCOMPARE(segments.at(2), QStringLiteral("RCP|I"));
}

void TestHl7Messages::resultMessageTail_data()
{
    QTest::addColumn<char>("category");
    QTest::addColumn<int>("subType");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("tail");
    // The diagnosis row comes before the path row, and both sub-types of category A get it. The
    // suffix of the path selects the type components, TEXT^PDF in this case.
    QTest::newRow("audiometer, no data, pdf")
        << 'A' << 0 << "a/b.pdf"
        << QStringList{"OBX|1|ST|Diagnosis||正常||||||F", "OBX|2|RP|Path||a/b.pdf^N&1&ISO^TEXT^PDF||||||F"};
    QTest::newRow("noise evaluation, jpg") << 'A' << 1 << "c.jpg"
                                           << QStringList{"OBX|1|ST|Diagnosis||正常||||||F",
                                                          "OBX|2|RP|Path||c.jpg^N&1&ISO^IM^JPEG||||||F"};
    QTest::newRow("oae, xml") << 'C' << 0 << "d.xml"
                              << QStringList{"OBX|1|RP|Path||d.xml^N&1&ISO^TEXT^XML||||||F"};
    // The suffix is compared with case, so PDF in capitals counts as unknown and leaves both type
    // components empty, just as a path without a suffix does. The path row is still sent.
    QTest::newRow("upper-case suffix") << 'C' << 0 << "d.PDF"
                                       << QStringList{"OBX|1|RP|Path||d.PDF^N&1&ISO^^||||||F"};
    QTest::newRow("no suffix") << 'C' << 0 << "report"
                               << QStringList{"OBX|1|RP|Path||report^N&1&ISO^^||||||F"};
    QTest::newRow("oae without path") << 'C' << 0 << "" << QStringList();
    QTest::newRow("other category") << 'Z' << 0 << "" << QStringList();
}

void TestHl7Messages::resultMessageTail()
{
    QFETCH(char, category);
    QFETCH(int, subType);
    QFETCH(QString, path);
    QFETCH(QStringList, tail);
    const Hl7Messages messages(QStringLiteral("Tonvela"), QStringLiteral("DC"));
    TestInfo test;
    test.testDevCategroy = category;
    test.subType = subType;
    // Set for every category, so its absence from the C and Z rows shows that the category decides
    // whether a diagnosis row is written.
    test.diagnosis = QStringLiteral("正常");
    // A record with no tested section adds no result rows, which leaves the path as the only
    // possible row for category C.
    if (category == 'C')
        test.testData = oaeRecord(false, false, false, false).toText();
    QCOMPARE(segmentsOf(messages.buildOBX(test, QStringLiteral("N&1&ISO"), path)), tail);
}

void TestHl7Messages::obrTime_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("obr7");
    QTest::newRow("minutes") << "2024-01-02 13:45" << "20240102134500";
    // The stored time is accepted only to the minute, and the seconds are then sent as 00. Any
    // other form leaves the field empty instead of sending a partly read time.
    QTest::newRow("with seconds") << "2024-01-02 13:45:10" << "";
    QTest::newRow("empty") << "" << "";
}

void TestHl7Messages::obrTime()
{
    QFETCH(QString, stored);
    QFETCH(QString, obr7);
    const Hl7Messages messages{QString(), QString()};
    TestInfo test;
    test.testDateTime = stored;
    test.testDoctor = QStringLiteral("doc");
    test.testNumber = QStringLiteral("7");
    // The segment name takes index 0 after the split, so an index here equals the HL7 field
    // number: index 7 is OBR-7.
    const QStringList fields =
        segmentsOf(messages.buildOBR(test, QStringLiteral("Audiometer"))).at(0).split('|');
    QCOMPARE(fields.size(), 26);
    QCOMPARE(fields.at(4), QStringLiteral("Audiometer"));
    QCOMPARE(fields.at(7), obr7);
    QCOMPARE(fields.at(20), QStringLiteral("doc"));
    QCOMPARE(fields.at(21), QStringLiteral("7"));
    QCOMPARE(fields.at(22).size(), 14);
    QCOMPARE(fields.at(24), QStringLiteral("AU"));
    QCOMPARE(fields.at(25), QStringLiteral("P"));
}

void TestHl7Messages::readers()
{
    QCOMPARE(Hl7Messages::messageType("MSH|^~\\&|a||b||t||ACK^R01|1|P|2.4"),
             QStringLiteral("ACK^R01"));
    // The version field is missing, which makes the header too short, and the type is withheld
    // although its own field is there.
    QCOMPARE(Hl7Messages::messageType("MSH|^~\\&|a||b||t||ACK^R01|1|P"), QString());
    for (const char *ack : {"ACK", "ACK^R01", "ACK^R01^ACK"})
        QVERIFY2(Hl7Messages::isAcknowledgement(QLatin1String(ack)), ack);
    // The first component has to be exactly ACK: a longer word with the same start and lower case
    // are both refused.
    for (const char *other : {"", "ACKX^R01", "RSP^K21^RSP_K21", "ack^R01"})
        QVERIFY2(!Hl7Messages::isAcknowledgement(QLatin1String(other)), other);
    QCOMPARE(Hl7Messages::ackCode("MSA|AE|X1"), QStringLiteral("AE"));
    QCOMPARE(Hl7Messages::ackControlId("MSA|AE|X\\F\\1"), QStringLiteral("X|1"));
    // The segment name is checked before any field is read, so a code in the right position of
    // another segment is not taken for an answer.
    QCOMPARE(Hl7Messages::ackCode("ERR|AA|X1"), QString());
    QCOMPARE(Hl7Messages::ackCode("MSA"), QString());
    QCOMPARE(Hl7Messages::queryStatus("QAK|T|NF|Q21"), QStringLiteral("NF"));
    // Empty trailing fields may be left out.
    QCOMPARE(Hl7Messages::queryStatus("QAK|T|NF"), QStringLiteral("NF"));
    QCOMPARE(Hl7Messages::queryStatus("QAK|T"), QString());
    QCOMPARE(Hl7Messages::queryTag("QAK|T1|OK|Q21"), QStringLiteral("T1"));
    // Replies may end segments with CR LF; the line feed must not stick to the next name, or MSA
    // would not be found below.
    const QStringList segments = Hl7Messages::segmentsOf("MSH|x\r\nMSA|AA\rQAK|1|OK|q\r");
    QCOMPARE(Hl7Messages::findSegment(segments, "MSA"), QStringLiteral("MSA|AA"));
    // The name must match up to the separator; a mere prefix of QAK finds nothing.
    QCOMPARE(Hl7Messages::findSegment(segments, "QA"), QString());
    QCOMPARE(Hl7Messages::findSegment(segments, "PID"), QString());
}

void TestHl7Messages::readPid_data()
{
    QTest::addColumn<QString>("pid");
    QTest::addColumn<QStringList>("expected"); // number, last, given, birthday, sex, phone
    QTest::newRow("full") << "PID|||12||Li^Ming||19800101|M|||||555"
                          << QStringList{"12", "Li", "Ming", "19800101", "M", "555"};
    // Without a component separator the whole text serves as both last and given name.
    QTest::newRow("no component separator")
        << "PID|||12||Li Ming||19800101|F"
        << QStringList{"12", "Li Ming", "Li Ming", "19800101", "F", ""};
    QTest::newRow("lower-case m is female") << "PID|||12||A^B||19800101|m"
                                            << QStringList{"12", "A", "B", "19800101", "F", ""};
    QTest::newRow("eight fields keep the default sex")
        << "PID|||12||A^B||19800101" << QStringList{"12", "A", "B", "19800101", "M", ""};
    // Below the needed number of fields nothing is taken over, not even the subject number that is
    // present. The result keeps its defaults, a birthday of eight zeros and male.
    QTest::newRow("five fields give nothing")
        << "PID|||12|" << QStringList{"", "", "", "00000000", "M", ""};
    // Fields and components are split first and unescaped afterwards. In the other order the
    // restored ^ and | would be taken for separators. The birthday x shows that the text is passed
    // on unchecked.
    QTest::newRow("escaped values") << "PID|||1\\S\\2||O\\T\\B^C\\F\\D||x|M"
                                    << QStringList{"1^2", "O&B", "C|D", "x", "M", ""};
}

void TestHl7Messages::readPid()
{
    QFETCH(QString, pid);
    QFETCH(QStringList, expected);
    const SubjectInfo s = Hl7Messages::readPID(pid);
    // The extra parentheses are needed because the preprocessor would otherwise split the macro
    // arguments at the commas inside the braces.
    QCOMPARE((QStringList{s.subjectNum, s.lastName, s.name, s.birthday,
                          s.isMale() ? "M" : "F", s.phone}),
             expected);
}

void TestHl7Messages::addressText_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("pid11");
    QTest::addColumn<QString>("text");
    // Chinese order runs from the largest unit to the smallest, so the components are joined in
    // reverse. Empty components are skipped and leave no double spaces.
    QTest::newRow("zh") << "zh" << "Street 1^^City^^200000^CN" << "CN 200000 City Street 1";
    QTest::newRow("en") << "en" << "Street 1^^City^^200000^CN" << "Street 1 City 200000 CN";
    QTest::newRow("subcomponents") << "en" << "A&B^C" << "AB C";
    // A bare ampersand separates subcomponents and is removed, while an escaped one is part of the
    // text. The removal therefore has to come before the unescaping.
    QTest::newRow("escaped ampersand kept") << "en" << "A\\T\\B" << "A&B";
}

void TestHl7Messages::addressText()
{
    QFETCH(QString, language);
    QFETCH(QString, pid11);
    QFETCH(QString, text);
    const QString before = AppGlobals::language;
    // The order of the parts follows this global and is not passed as an argument, so it must be
    // set before the call.
    AppGlobals::language = language;
    QCOMPARE(Hl7Messages::addressText(pid11), text);
    AppGlobals::language = before;
}

void TestHl7Messages::replyDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString name = QStringLiteral("张三");
    const QByteArray msh = "MSH|^~\\&|a||b||t||RSP^K21^RSP_K21|1|P|2.4";
    QTest::newRow("utf-8 by default") << msh + "\r" + name.toUtf8()
                                      << QString::fromUtf8(msh) + "\r" + name;
    // Six separators after the version, MSH-12, lead to MSH-18, the character set. The reader has
    // to find it in the raw bytes before the rest can be decoded.
    QTest::newRow("gb18030 named")
        << msh + "||||||GB 18030-2000\r" + QTextCodec::codecForName("GB18030")->fromUnicode(name)
        << QString::fromUtf8(msh) + "||||||GB 18030-2000\r" + name;
    // MSH-18 may repeat, with ~ between the names; the first one governs the decoding.
    QTest::newRow("first of several named")
        << msh + "||||||GB 18030-2000~UNICODE UTF-8\r" +
               QTextCodec::codecForName("GB18030")->fromUnicode(name)
        << QString::fromUtf8(msh) + "||||||GB 18030-2000~UNICODE UTF-8\r" + name;
    QTest::newRow("latin-1 named") << msh + "||||||8859/1\r\xE9"
                                   << QString::fromUtf8(msh) + "||||||8859/1\r" + QChar(0xE9);
    // The length is given because the constructor would otherwise stop at the NUL itself: six
    // bytes, the NUL and four of tail make 11.
    QTest::newRow("cut at NUL") << QByteArray("MSH|x\r\0tail", 11) << "MSH|x\r";
}

void TestHl7Messages::replyDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(hl7DecodeReply(bytes), text);
}

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestHl7Messages)
#include "tst_hl7messages.moc"
