/*
 * Builds XML reports from hand-made subjects and tests and checks the bytes against documents
 * written out by hand, against single fragments and against Qt's own DOM writer. The builders
 * under test hand back a closed QBuffer, which bytesOf() reads and deletes, while reportXml()
 * returns the bytes directly. Many results also go to xmllint, after their element names have been
 * made valid. A fixed station object surrounds each test, because ages and device models depend on
 * state outside the test record. Expected texts and input records share the same values, so
 * changing one of them means changing the other.
 */
#include "ReportStation.h"

#include "oae/NOAETest.h"
#include "reports/ReportXml.h"
#include "reports/ReportXmlElement.h"

#include <QBuffer>
#include <QDomDocument>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextCodec>
#include <QtTest>

namespace {

// The texts are plain ASCII so that the expected documents read the same in any encoding; tests
// that need Chinese text overwrite single fields. The address carries & < and > so that the
// full-document comparisons also cover escaping: it comes out as A &amp; B &lt;C>, with the > left
// as it is.
SubjectInfo asciiSubject()
{
    SubjectInfo s;
    s.subjectNum = QStringLiteral("S1");
    s.lastName = QStringLiteral("Wang");
    s.name = QStringLiteral("Li");
    // Gives "male" in the pure-tone and ONID forms. The OAE form writes sexText instead, so the
    // OAE test sets that field itself.
    s.setSex(true);
    // Stored as eight digits without separators and written as 1980.03.15. With the test on
    // 2023-12-01 the birthday has already passed that year, so the age is 2023 - 1980 = 43.
    s.birthday = QStringLiteral("19800315");
    s.phone = QStringLiteral("123");
    s.addr = QStringLiteral("A & B <C>");
    s.identity = QStringLiteral("ID9");
    s.remark = QStringLiteral("r");
    return s;
}

// The data string is the caller's. It holds points joined by | with left and right ear split by
// }{, and a point is type, frequency index, level, flags. Index 0 is 125 Hz, 2 is 500 Hz, 4 is
// 1000 Hz and 14 is 12500 Hz.
TestInfo pureToneTest(const QString &data)
{
    TestInfo t;
    t.testNumber = QStringLiteral("T1");
    t.testDateTime = QStringLiteral("2023-12-01 09:30:00");
    t.testDevSN = QStringLiteral("ABQ12345");
    t.testDevCategroy = 'A';
    t.testDoctor = QStringLiteral("dr");
    t.testDoctorName = QStringLiteral("Dr");
    t.testData = data;
    // The carriage return must be written as &#xd;, because an XML parser turns a raw CR LF pair
    // into a single LF and the CR would be lost. The line feed stays a plain line break in element
    // text.
    t.diagnosis = QStringLiteral("x\r\ny");
    return t;
}

// Takes ownership of the buffer and deletes it on return, so a caller must not keep the pointer.
QByteArray bytesOf(QBuffer *buffer)
{
    std::unique_ptr<QBuffer> owned(buffer);
    // The builders are expected to return a closed buffer. A null or open one gives a marker text
    // that matches no expected document, so the calling test fails in its comparison instead of
    // crashing here.
    if (!owned || owned->isOpen())
        return QByteArray("<open or null buffer>");
    owned->open(QIODevice::ReadOnly);
    return owned->readAll();
}

// Shared by the pure-tone and ONID documents, with the indentation and the final line break they
// need around it. An empty text still gives an opening and a closing tag, as in Allergy, whereas
// elements without text or children are written in the short form.
const char *const PatientInfoXml = R"(    <PatientInfo>
        <Id>S1</Id>
        <LastName>Wang</LastName>
        <Name>Li</Name>
        <Sex>male</Sex>
        <BirthDay>1980.03.15</BirthDay>
        <Age>43岁</Age>
        <Phone>123</Phone>
        <Addr>A &amp; B &lt;C></Addr>
        <IDNumber>ID9</IDNumber>
        <Allergy></Allergy>
        <Remark>r</Remark>
    </PatientInfo>
)";

// Points stand in the order of the data string, not sorted by frequency: F750 follows F4000. Types
// 0, 1 and 2 become Air, Bone and SPK; 3 and -1 give an empty Type but the point is still written.
QByteArray pointFormXml()
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<Report Id="T1" Type="PureTone">
)") + PatientInfoXml + R"(    <TestData>
        <F500 Type="Air" Side="L" Res="y" NBN="n">25</F500>
        <F1000 Type="Bone" Side="L" Res="n" NBN="y">20</F1000>
        <F2000 Type="SPK" Side="L" Res="y" NBN="y">30</F2000>
        <F4000 Type="" Side="L" Res="n" NBN="n">40</F4000>
        <F750 Type="" Side="L" Res="y" NBN="n">35</F750>
        <F12500 Type="Air" Side="R" Res="y" NBN="n">-5</F12500>
    </TestData>
    <ReportInfo>
        <TestDate>2023-12-01 09:30:00</TestDate>
        <TestSN>ABQ12345</TestSN>
        <TestModel>ZR77Q</TestModel>
        <TestedDoctor>Dr</TestedDoctor>
        <DiagnosticResults>x&#xd;
y</DiagnosticResults>
    </ReportInfo>
</Report>
)";
}

// Every section runs over the frequencies from 125 Hz to 8000 Hz, with State NULL where nothing
// was measured. Only the right air section goes on to 12500 Hz, because it holds a point at index
// 14. The names with blanks and leading digits are not valid XML, so no XML parser can read this
// form unchanged.
QByteArray listFormXml()
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<Report Id="T1" Type="PureTone">
)") + PatientInfoXml + R"(    <TestData>
        <Air L Test>
            <125Hz State="NULL"/>
            <250Hz State="NULL"/>
            <500Hz State="Response,no-Mask">25</500Hz>
            <750Hz State="NULL"/>
            <1000Hz State="no-Response,Mask">30</1000Hz>
            <1500Hz State="NULL"/>
            <2000Hz State="Response,Mask">35</2000Hz>
            <3000Hz State="NULL"/>
            <4000Hz State="NULL"/>
            <6000Hz State="NULL"/>
            <8000Hz State="NULL"/>
        </Air L Test>
        <Bone L Test>
            <125Hz State="NULL"/>
            <250Hz State="NULL"/>
            <500Hz State="NULL"/>
            <750Hz State="NULL"/>
            <1000Hz State="NULL"/>
            <1500Hz State="NULL"/>
            <2000Hz State="NULL"/>
            <3000Hz State="NULL"/>
            <4000Hz State="NULL"/>
            <6000Hz State="NULL"/>
            <8000Hz State="NULL"/>
        </Bone L Test>
        <Air R Test>
            <125Hz State="NULL"/>
            <250Hz State="NULL"/>
            <500Hz State="NULL"/>
            <750Hz State="NULL"/>
            <1000Hz State="NULL"/>
            <1500Hz State="NULL"/>
            <2000Hz State="NULL"/>
            <3000Hz State="NULL"/>
            <4000Hz State="NULL"/>
            <6000Hz State="NULL"/>
            <8000Hz State="NULL"/>
            <9000Hz State="NULL"/>
            <10000Hz State="NULL"/>
            <11200Hz State="NULL"/>
            <12500Hz State="no-Response,no-Mask">-5</12500Hz>
        </Air R Test>
        <Bone R Test>
            <125Hz State="Response,no-Mask">0</125Hz>
            <250Hz State="NULL"/>
            <500Hz State="NULL"/>
            <750Hz State="NULL"/>
            <1000Hz State="NULL"/>
            <1500Hz State="NULL"/>
            <2000Hz State="NULL"/>
            <3000Hz State="NULL"/>
            <4000Hz State="NULL"/>
            <6000Hz State="NULL"/>
            <8000Hz State="NULL"/>
        </Bone R Test>
    </TestData>
    <ReportInfo>
        <TestDate>2023-12-01 09:30:00</TestDate>
        <TestModel>ZR77Q</TestModel>
        <AddendDoctor>Dr</AddendDoctor>
        <TestedDoctor>Dr</TestedDoctor>
        <DiagnosticResults>x&#xd;
y</DiagnosticResults>
    </ReportInfo>
</Report>
)";
}

QByteArray oaeXml()
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<Reports>
    <Report Id="C1">
        <SubjectInfo>
            <Id>S1</Id>
            <LastName>Wang</LastName>
            <Name>Li</Name>
            <Sex>男</Sex>
            <BirthDay>1980.03.15</BirthDay>
            <Age>43</Age>
            <Remarks>r</Remarks>
        </SubjectInfo>
        <TestData>
            <TEOAE R Test TestDateTime="2023-12-01 09:31" Result="0">
                <1500Hz TEOAE="2" NF="1" SNR="1"/>
                <2000Hz TEOAE="3" NF="2" SNR="1"/>
                <2500Hz TEOAE="4" NF="5" SNR="-1"/>
                <3000Hz TEOAE="2" NF="2" SNR="0"/>
                <3500Hz TEOAE="1" NF="0" SNR="1"/>
                <4000Hz TEOAE="0" NF="-3" SNR="3"/>
            </TEOAE R Test>
            <DPOAE L Test TestDateTime="2023-12-01 09:33" Result="1">
                <2000Hz DPOAE="5" NF="-5" SNR="10"/>
                <3000Hz DPOAE="6" NF="-4" SNR="10"/>
                <4000Hz DPOAE="7" NF="-6" SNR="13"/>
                <5000Hz DPOAE="8" NF="-2" SNR="10"/>
            </DPOAE L Test>
        </TestData>
        <TestInfo>
            <TestDate>2023-12-01 09:30</TestDate>
            <TestModel>Screener 7</TestModel>
            <TestedDoctor>dr</TestedDoctor>
        </TestInfo>
    </Report>
</Reports>
)");
}

// The names receiving systems read (blanks, leading digits) made valid, so
// a validating parser can check everything else.
QByteArray withValidNames(QByteArray document)
{
    // The bytes are read as UTF-8, so a document written in GB18030 must not be passed in.
    QString text = QString::fromUtf8(document);
    // Turns <Air L Test> into <Air_L_Test> and </Air L Test> into </Air_L_Test>. Texts cannot
    // match by accident, since a < inside them is written as &lt;.
    text.replace(QRegularExpression(QStringLiteral("<(/?)(Air|Bone|TEOAE|DPOAE) ([LR]) Test")),
                 QStringLiteral("<\\1\\2_\\3_Test"));
    // Puts an underscore before a leading digit, so <500Hz and </500Hz become <_500Hz and
    // </_500Hz. Opening and closing tags must change alike, or the parser would report a mismatch.
    text.replace(QRegularExpression(QStringLiteral("<(/?)(\\d+Hz)")), QStringLiteral("<\\1_\\2"));
    return text.toUtf8();
}

// Expects a UTF-8 document. The Qt Test macros return from this helper only, so the statements
// after a call still run in the test that made it.
void verifyWithXmllint(const QByteArray &document)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        QSKIP("xmllint is not installed");
    QProcess lint;
    // The dash makes xmllint read standard input, and --noout keeps it from printing the parsed
    // tree. Its exit code is 0 only if the document parsed.
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")});
    lint.write(withValidNames(document));
    // Signals the end of the input once the written data has gone out. Without it xmllint would go
    // on waiting for more, and the wait below would run into its ten seconds.
    lint.closeWriteChannel();
    QVERIFY(lint.waitForFinished(10000));
    QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());
}

} // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row. The station is held by pointer so that it
// can be built and destroyed around each run rather than once for the whole class.
class TestReportXml : public QObject {
    Q_OBJECT

    std::unique_ptr<ReportStation> station;

private slots:
    void init();
    void cleanup();
    void pointFormMatchesTheHandWrittenDocument();
    void listFormFillsTheGaps();
    void pointFlagsReadAsResponseAndMasking_data();
    void pointFlagsReadAsResponseAndMasking();
    void gb18030IsDeclaredAndUsed();
    void emptyDataAndSubjectGiveEmptyElements();
    void oaeWritesTheTestedSectionsOnly();
    void oaeConvertsSubjectTextsAndLeavesUnknownSubjectsEmpty();
    void onidWithoutTotalKeepsAnEmptyTotal();
    void onidWithTotalListsTheCombinedThresholds();
    void onidRecordWithoutRightEarHasEmptyRightThresholds();
    void damagedDataGivesTheSoundPart_data();
    void damagedDataGivesTheSoundPart();
    void badTextsStayParseable();
    void charactersXmlCannotCarryAreLeftOut_data();
    void charactersXmlCannotCarryAreLeftOut();
    void escapingMatchesQtDomWriter_data();
    void escapingMatchesQtDomWriter();
    void sameTestGivesTheSameBytes();
    void dispatcherByKind();
    void pageAndXmlTakeTheAgeAtTheSameDate_data();
    void pageAndXmlTakeTheAgeAtTheSameDate();
    void unreadableBirthdayIsMissing_data();
    void unreadableBirthdayIsMissing();
};

// Qt Test calls this before every test function and again before every data row, so no row sees
// the station of the row before.
void TestReportXml::init()
{
    station = std::make_unique<ReportStation>();
}

// Runs after a failed test too, so the station is gone before init() builds the next one.
void TestReportXml::cleanup()
{
    station.reset();
}

void TestReportXml::pointFormMatchesTheHandWrittenDocument()
{
    // Covers the four flag values and the types outside 0 to 2. For example 1,4,20,2 is bone
    // conduction at 1000 Hz with 20 dB and flag 2, which gives Res="n" NBN="y".
    const TestInfo test = pureToneTest(
        QStringLiteral("0,2,25,1|1,4,20,2|2,6,30,3|3,8,40,0|-1,3,35,1}{0,14,-5,1"));
    const QByteArray xml = bytesOf(pureToneReportXml(asciiSubject(), test, false, true));
    QCOMPARE(QString::fromUtf8(xml), QString::fromUtf8(pointFormXml()));
    verifyWithXmllint(xml);
}

void TestReportXml::listFormFillsTheGaps()
{
    // The points of type 2 and -1 must leave no trace, as the list form has air and bone sections
    // only. The last point, 1,0,0,1, has level 0 at index 0 and must appear as a measured 0 at 125
    // Hz, not as a gap.
    const TestInfo test = pureToneTest(
        QStringLiteral("0,2,25,1|0,4,30,2|0,6,35,3|2,6,30,1|-1,8,50,1}{0,14,-5,0|1,0,0,1"));
    const QByteArray xml = bytesOf(pureToneReportXml(asciiSubject(), test, true, true));
    QCOMPARE(QString::fromUtf8(xml), QString::fromUtf8(listFormXml()));
    verifyWithXmllint(xml);
}

// The flag is a pair of bits: bit 0 is the response and bit 1 the masking. Flag 2 is binary 10, so
// there is masking but no response. Both forms must read it the same way.
void TestReportXml::pointFlagsReadAsResponseAndMasking_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("state");
    QTest::newRow("0") << 0 << "Res=\"n\" NBN=\"n\"" << "no-Response,no-Mask";
    QTest::newRow("1") << 1 << "Res=\"y\" NBN=\"n\"" << "Response,no-Mask";
    QTest::newRow("2") << 2 << "Res=\"n\" NBN=\"y\"" << "no-Response,Mask";
    QTest::newRow("3") << 3 << "Res=\"y\" NBN=\"y\"" << "Response,Mask";
}

void TestReportXml::pointFlagsReadAsResponseAndMasking()
{
    QFETCH(int, flag);
    QFETCH(QString, point);
    QFETCH(QString, state);
    // There is no }{ in the data, so the point belongs to the left ear. Index 4 gives F1000 in the
    // point form and 1000Hz in the list form.
    const TestInfo test = pureToneTest(QStringLiteral("0,4,30,%1").arg(flag));
    const QString points =
        QString::fromUtf8(bytesOf(pureToneReportXml(asciiSubject(), test, false, true)));
    QVERIFY(points.contains(QStringLiteral("<F1000 Type=\"Air\" Side=\"L\" ") + point + ">30<"));
    const QString lists =
        QString::fromUtf8(bytesOf(pureToneReportXml(asciiSubject(), test, true, true)));
    QVERIFY(lists.contains(QStringLiteral("<1000Hz State=\"") + state + "\">30</1000Hz>"));
}

void TestReportXml::gb18030IsDeclaredAndUsed()
{
    SubjectInfo subject = asciiSubject();
    subject.lastName = QStringLiteral("王");
    // The last argument chooses the encoding: true gives UTF-8, false gives GB18030.
    const QByteArray xml =
        bytesOf(pureToneReportXml(subject, pureToneTest(QString()), false, false));
    QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"GB18030\"?>\n"));
    QVERIFY(xml.contains(QTextCodec::codecForName("GB18030")->fromUnicode(QStringLiteral("<LastName>王</LastName>"))));
    // Guards against a document that declares one encoding and holds another. The character is CD
    // F5 in GB18030 and E7 8E 8B in UTF-8, so the two cannot be confused.
    QVERIFY(!xml.contains(QStringLiteral("王").toUtf8()));
}

void TestReportXml::emptyDataAndSubjectGiveEmptyElements()
{
    SubjectInfo subject; // no number, birthday "00000000"
    // Asks for the list form on purpose: with no points at all the gaps are not filled and
    // TestData stays empty. An unset sex still reads as male here, while the unreadable birthday
    // leaves both the birth date and the age empty.
    const QString xml =
        QString::fromUtf8(bytesOf(pureToneReportXml(subject, pureToneTest(QString()), true, true)));
    QVERIFY(xml.contains(QLatin1String("    <TestData/>\n")));
    QVERIFY(xml.contains(QLatin1String("<Id></Id>")));
    QVERIFY(xml.contains(QLatin1String("<BirthDay></BirthDay>")));
    QVERIFY(xml.contains(QLatin1String("<Age></Age>")));
    QVERIFY(xml.contains(QLatin1String("<Sex>male</Sex>")));
}

void TestReportXml::oaeWritesTheTestedSectionsOnly()
{
    // The model name is looked up in this global table by the device's serial number, so the entry
    // must exist before the report is built.
    AppGlobals::devices.insert(QStringLiteral("C11912001"), QStringLiteral("Screener 7"));
    SubjectInfo subject = asciiSubject();
    subject.sexText = QStringLiteral("男");
    TestInfo test = sampleOaeTest();
    test.testNumber = QStringLiteral("C1");
    test.testDoctor = QStringLiteral("dr");
    // Left TEOAE and right DPOAE not tested.
    QStringList parts = test.testData.split(QStringLiteral("}{"));
    // The data holds left TEOAE, right TEOAE, left DPOAE and right DPOAE in this order, then a
    // last part. Twelve zeros mark a section as not tested, and it is then left out altogether.
    parts[0] = QStringLiteral("000000000000");
    test.testData = parts.join(QStringLiteral("}{"));
    const QByteArray xml = bytesOf(oaeReportXml(subject, test));
    // The Chinese sex and age texts go through the GB18030 reading.
    QByteArray expected = oaeXml();
    // Applies the same conversion to the expected text as the report does, so the comparison holds
    // whatever that conversion yields for these characters.
    expected.replace(QStringLiteral("<Sex>男</Sex>").toUtf8(),
                     (QStringLiteral("<Sex>") + decodeAsGB18030(QStringLiteral("男"))
                      + QStringLiteral("</Sex>")).toUtf8());
    // The age goes through the conversion together with its Chinese unit, so the whole element is
    // replaced, not just the number.
    expected.replace(QByteArray("<Age>43</Age>"),
                     (QStringLiteral("<Age>") + decodeAsGB18030(QStringLiteral("43岁"))
                      + QStringLiteral("</Age>")).toUtf8());
    QCOMPARE(QString::fromUtf8(xml), QString::fromUtf8(expected));
    verifyWithXmllint(xml);

    // With no entry for the device, the serial number itself takes the place of the model name.
    AppGlobals::devices.clear();
    const QString unknown = QString::fromUtf8(bytesOf(oaeReportXml(subject, test)));
    QVERIFY(unknown.contains(QLatin1String("<TestModel>C11912001</TestModel>")));
}

void TestReportXml::oaeConvertsSubjectTextsAndLeavesUnknownSubjectsEmpty()
{
    SubjectInfo subject = sampleSubject();
    const QString xml = QString::fromUtf8(bytesOf(oaeReportXml(subject, sampleOaeTest())));
    QVERIFY(xml.contains(QStringLiteral("<LastName>") + decodeAsGB18030(QStringLiteral("王"))
                         + QStringLiteral("</LastName>")));
    QVERIFY(!xml.contains(QStringLiteral("<LastName>王</LastName>")));

    // A default subject leaves the sex empty here, unlike the pure-tone form, which writes male.
    // The remark is kept although everything else about the subject is unknown.
    SubjectInfo unknown;
    unknown.remark = QStringLiteral("note");
    const QString empty = QString::fromUtf8(bytesOf(oaeReportXml(unknown, sampleOaeTest())));
    for (const char *tag : {"Id", "LastName", "Name", "Sex", "BirthDay", "Age"})
        QVERIFY2(empty.contains(QStringLiteral("<%1></%1>").arg(QLatin1String(tag))), tag);
    QVERIFY(empty.contains(QLatin1String("<Remarks>note</Remarks>")));

    TestInfo untested = sampleOaeTest();
    // All four sections carry the untested mark, so TestData has no children and is written in the
    // short form.
    untested.testData = QStringLiteral("000000000000}{000000000000}{000000000000}{000000000000}{1");
    QVERIFY(QString::fromUtf8(bytesOf(oaeReportXml(unknown, untested)))
                .contains(QLatin1String("        <TestData/>\n")));
}

void TestReportXml::onidWithoutTotalKeepsAnEmptyTotal()
{
    TestInfo test = pureToneTest(QString());
    // Subtype 1 of category A is the ONID kind. Without records both TestList and Total are still
    // written, as empty elements, so a reader finds them in either case.
    test.subType = 1;
    const QByteArray xml = bytesOf(onidReportXml(asciiSubject(), test, true));
    const QByteArray expected = QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<Report Id="T1" Type="ONID">
)") + PatientInfoXml + R"(    <TestList/>
    <Total/>
    <ReportInfo>
        <TestDate>2023-12-01 09:30:00</TestDate>
        <TestedDoctor>Dr</TestedDoctor>
        <DiagnosticResults>x&#xd;
y</DiagnosticResults>
    </ReportInfo>
</Report>
)";
    QCOMPARE(QString::fromUtf8(xml), QString::fromUtf8(expected));
    verifyWithXmllint(xml);
}

void TestReportXml::onidWithTotalListsTheCombinedThresholds()
{
    const QByteArray xml = bytesOf(onidReportXml(asciiSubject(), sampleOnidTest(), true));
    verifyWithXmllint(xml);
    const QString text = QString::fromUtf8(xml);
    // Both records, each numbered 1, each with 24 thresholds.
    QCOMPARE(text.count(QLatin1String("<Test Seq=\"1\" ")), 2);
    // One threshold for each of 12 frequencies and 2 ears makes 24 per block. Two records and the
    // total give three blocks, 72 in all.
    QCOMPARE(text.count(QRegularExpression(QStringLiteral("<F\\d+ Type="))), 3 * 24);
    QVERIFY(text.contains(QLatin1String(
        "<Test Seq=\"1\" TestNumber=\"A7Q2312010930\" TestDate=\"2023-12-01 09:30\">\n"
        "            <F500 Type=\"Air\" Side=\"L\">")));

    const int total = text.indexOf(QLatin1String("<Total>"));
    QVERIFY(total > 0);
    // Cuts out the text from <Total> up to its closing tag, so the counts and the order below
    // cannot be met by the records before it.
    const QString totals = text.mid(total, text.indexOf(QLatin1String("</Total>")) - total);
    QCOMPARE(totals.count(QRegularExpression(QStringLiteral("<F\\d+ Type="))), 24);
    // The averages must follow each other in exactly this order, and the $ makes them the last
    // thing in the total. Their side attribute is lower case, while the thresholds use Side.
    const QRegularExpression order(QStringLiteral(
        "<BHFTA>[^<]*</BHFTA>\\s*<MTWV side=\"L\">[^<]*</MTWV>\\s*<MTWV side=\"R\">[^<]*</MTWV>"
        "\\s*<HFreqAvg side=\"L\">[^<]*</HFreqAvg>\\s*<HFreqAvg side=\"R\">[^<]*</HFreqAvg>"
        "\\s*<SFreqAvg side=\"L\">[^<]*</SFreqAvg>\\s*<SFreqAvg side=\"R\">[^<]*</SFreqAvg>\\s*$"));
    QVERIFY2(order.match(totals).hasMatch(), qPrintable(totals));
}

void TestReportXml::onidRecordWithoutRightEarHasEmptyRightThresholds()
{
    TestInfo test = sampleOnidTest();
    // A record is a header, the left ear and the right ear, separated by )( signs. The right part
    // is empty, so its 12 thresholds all read -100. The left ear has two points, which leaves 12 -
    // 2 = 10 at -100.
    test.testData = QStringLiteral("T8|2023-11-20 08:00|0|43|0|d)(0,2,30,1|0,4,35,1)(");
    const QString text = QString::fromUtf8(bytesOf(onidReportXml(asciiSubject(), test, true)));
    QCOMPARE(text.count(QRegularExpression(QStringLiteral("Side=\"R\">-100<"))), 12);
    QCOMPARE(text.count(QRegularExpression(QStringLiteral("Side=\"L\">-100<"))), 10);
    QVERIFY(text.contains(QLatin1String("<Total/>")));
}

// The last column is how many elements must survive. A bad point or record is dropped by itself
// and the good ones beside it stay: of 0,2|0,4,30,1 only the complete second point is written.
void TestReportXml::damagedDataGivesTheSoundPart_data()
{
    QTest::addColumn<char>("category");
    QTest::addColumn<int>("subType");
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("elements");
    QTest::newRow("short point") << 'A' << 0 << "0,2|0,4,30,1" << 1;
    QTest::newRow("index out of range") << 'A' << 0 << "0,99,30,1|0,-1,5,1|0,4,30,1" << 1;
    QTest::newRow("no ear separator") << 'A' << 0 << "0,4,30,1" << 1;
    // Records are separated by }{ here. The first has only two header fields and is dropped; the
    // second is complete though both its ears are empty, so it counts.
    QTest::newRow("short record") << 'A' << 1 << "T9|2023-01-01}{T8|t|0|40|1|d)()(" << 1;
    QTest::newRow("record without ears") << 'A' << 1 << "T9|t|0|40|1|d" << 0;
    // An OAE section that cannot be read is untested, as on the printed report.
    QTest::newRow("short OAE text") << 'C' << 0 << "2023-12-01 09:30,1|1,2" << 0;
}

void TestReportXml::damagedDataGivesTheSoundPart()
{
    QFETCH(char, category);
    QFETCH(int, subType);
    QFETCH(QString, data);
    QFETCH(int, elements);
    TestInfo test = pureToneTest(data);
    test.testDevCategroy = category;
    test.subType = subType;
    const QByteArray xml = reportXml(asciiSubject(), test, false);
    verifyWithXmllint(xml);
    const QString text = QString::fromUtf8(xml);
    // The element to count depends on the kind of report: a left TEOAE section, an ONID record or
    // the 1000 Hz point. Category C is decided first, whatever the subtype.
    const QString pattern = category == 'C' ? QStringLiteral("<TEOAE L Test ")
                            : subType == 1  ? QStringLiteral("<Test Seq=")
                                            : QStringLiteral("<F1000 ");
    QCOMPARE(text.count(pattern), elements);
}

void TestReportXml::badTextsStayParseable()
{
    SubjectInfo subject = asciiSubject();
    subject.name = QString(10000, QLatin1Char('N'));
    // XML 1.0 does not allow these control characters even as character references, so they can
    // only be left out. The blanks on both sides of them stay, hence the two blanks before "end"
    // in the expected text.
    subject.remark = QStringLiteral("a]]>b \"q\" 'p' \x01\x02\x1f end");
    TestInfo test = pureToneTest(QStringLiteral("0,4,30,1"));
    // Adds a noncharacter and half of a surrogate pair, neither of which may stand in an XML
    // document.
    test.diagnosis = QStringLiteral("<script>&amp;\n\"x\"") + QChar(0xFFFF) + QChar(0xD800);
    test.testNumber = QStringLiteral("T\"1\"\t<&>\n");
    for (bool listForm : {false, true}) {
        const QByteArray xml = bytesOf(pureToneReportXml(subject, test, listForm, true));
        verifyWithXmllint(xml);
        QVERIFY(xml.contains("a]]&gt;b \"q\" 'p'  end"));
        // In an attribute the quotes are escaped, and so are tab and line feed, because a parser
        // would otherwise turn them into blanks. In element text the quotes stay as they are, as
        // the check above shows.
        QVERIFY(xml.contains("<Report Id=\"T&quot;1&quot;&#x9;&lt;&amp;>&#xa;\""));
    }
    test.testDevCategroy = 'C';
    verifyWithXmllint(bytesOf(oaeReportXml(subject, test)));
    test.subType = 1;
    test.testDevCategroy = 'A';
    verifyWithXmllint(bytesOf(onidReportXml(subject, test, true)));
}

void TestReportXml::charactersXmlCannotCarryAreLeftOut_data()
{
    QTest::addColumn<QString>("left");
    QTest::newRow("U+FFFE") << QString(QChar(0xFFFE));
    QTest::newRow("U+FFFF") << QString(QChar(0xFFFF));
}

// The character is dropped from texts and attribute values alike; the
// letters around it stay, and so does the character just below.
void TestReportXml::charactersXmlCannotCarryAreLeftOut()
{
    QFETCH(QString, left);
    // Chinese letters surround the character and U+FFFD, the highest one XML allows below U+FFFE,
    // follows it. A filter that cuts too much would therefore show up.
    const QString value = QStringLiteral("听") + left + QStringLiteral("力") + QChar(0xFFFD);
    ReportXmlElement element(QStringLiteral("Diagnosis"));
    element.setAttribute(QStringLiteral("v"), value);
    element.setText(value);
    const QByteArray xml = element.toDocument("UTF-8");
    // Skips the XML declaration, which takes up the first line.
    QCOMPARE(QString::fromUtf8(xml.mid(xml.indexOf('\n') + 1)),
             QStringLiteral("<Diagnosis v=\"听力\uFFFD\">听力\uFFFD</Diagnosis>\n"));
    verifyWithXmllint(xml);
}

// A > needs escaping in text only directly after ]], so the rows place it alone, after two and
// three brackets, after a single one, and twice in one value.
void TestReportXml::escapingMatchesQtDomWriter_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain greater-than") << QStringLiteral("a>b");
    QTest::newRow("CDATA end") << QStringLiteral("]]>");
    QTest::newRow("CDATA end inside") << QStringLiteral("x]]>y>z]>");
    QTest::newRow("three brackets") << QStringLiteral("]]]>");
    QTest::newRow("markup characters") << QStringLiteral("<&>\"'");
    QTest::newRow("white space") << QStringLiteral("a\tb\nc\rd");
    QTest::newRow("Chinese") << QStringLiteral("听力>正常");
}

// Receiving systems were written against Qt's DOM writer: an attribute
// value and a text are written with the very bytes it writes.
void TestReportXml::escapingMatchesQtDomWriter()
{
    QFETCH(QString, value);
    ReportXmlElement ours(QStringLiteral("E"));
    // A single attribute is enough here, so the order in which Qt's DOM writes several attributes
    // plays no part in the comparison.
    ours.setAttribute(QStringLiteral("v"), value);
    ours.setText(value);
    const QString document = QString::fromUtf8(ours.toDocument("UTF-8"));
    const QString element = document.mid(document.indexOf(QLatin1Char('\n')) + 1);

    QDomDocument dom;
    QDomElement e = dom.createElement(QStringLiteral("E"));
    e.setAttribute(QStringLiteral("v"), value);
    e.appendChild(dom.createTextNode(value));
    dom.appendChild(e);
    // An indent of -1 makes Qt add no white space at all, so the line feed that ends our document
    // has to be added.
    QCOMPARE(element, dom.toString(-1) + QLatin1Char('\n'));
}

// Repeats the build to catch output that depends on container order or on anything left over from
// the build before.
void TestReportXml::sameTestGivesTheSameBytes()
{
    const TestInfo test = samplePureToneTest();
    const QByteArray first = bytesOf(pureToneReportXml(sampleSubject(), test, false, true));
    for (int i = 0; i < 20; ++i)
        QCOMPARE(bytesOf(pureToneReportXml(sampleSubject(), test, false, true)), first);
    // Attributes keep the order they were set in.
    QVERIFY(first.contains("Type=\"Air\" Side=\"L\" Res=\"y\" NBN=\"n\""));
}

void TestReportXml::dispatcherByKind()
{
    const SubjectInfo subject = asciiSubject();
    TestInfo test = pureToneTest(QStringLiteral("0,4,30,1"));
    QVERIFY(reportXml(subject, test, false).contains("<F1000 "));
    QVERIFY(reportXml(subject, test, true).contains("<Air L Test>"));
    test.subType = 1;
    // The list form exists for pure-tone tests only. For the ONID and OAE kinds the switch must
    // change nothing.
    QCOMPARE(reportXml(subject, test, true), reportXml(subject, test, false));
    QVERIFY(reportXml(subject, test, false).contains("Type=\"ONID\""));
    test = sampleOaeTest();
    QCOMPARE(reportXml(subject, test, true), reportXml(subject, test, false));
    QVERIFY(reportXml(subject, test, false).contains("<Reports>"));
    // A category or subtype without a report gives an empty byte array, which a caller can test
    // for, and not a document without content.
    test.testDevCategroy = 'B';
    QVERIFY(reportXml(subject, test, false).isEmpty());
    test.testDevCategroy = 'A';
    test.subType = 2;
    QVERIFY(reportXml(subject, test, false).isEmpty());
}

// The birthday on 15 March lies before both dates, so the ages are 2023 - 1980 = 43 and 2024 -
// 1980 = 44. The one year between them shows which date was used.
void TestReportXml::pageAndXmlTakeTheAgeAtTheSameDate_data()
{
    QTest::addColumn<QString>("testDateTime");
    QTest::addColumn<QString>("age");
    // Born 1980-03-15; today is 2024-06-01.
    QTest::newRow("stored form") << "2023-12-01 09:30:00" << "43岁";
    QTest::newRow("OAE record") << "2023-12-01 09:30" << "43岁";
    // Imported or damaged times hold no date: today's age, on both.
    QTest::newRow("compact date") << "20231201 09:30" << "44岁";
    QTest::newRow("ISO form") << "2023-12-01T09:30" << "44岁";
}

void TestReportXml::pageAndXmlTakeTheAgeAtTheSameDate()
{
    QFETCH(QString, testDateTime);
    QFETCH(QString, age);
    TestInfo test = pureToneTest(QStringLiteral("0,4,30,1"));
    test.testDateTime = testDateTime;
    const QString xml =
        QString::fromUtf8(bytesOf(pureToneReportXml(asciiSubject(), test, false, true)));
    QVERIFY2(xml.contains(QStringLiteral("<Age>%1</Age>").arg(age)), qPrintable(xml));

    TestInfo oae = sampleOaeTest();
    oae.testDateTime = testDateTime;
    // The age is compared with the page's label in plain text. The XML side uses the pure-tone
    // report, since the OAE report would pass the age through the GB18030 conversion.
    NOAETest page;
    page.setTestData(asciiSubject(), oae);
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("labelTestAge"))->text(), age);
}

// The rows fail in different ways: the signed one has the right length of eight but not eight
// digits, the next is too short, and the last has eight digits but names 30 February.
void TestReportXml::unreadableBirthdayIsMissing_data()
{
    QTest::addColumn<QString>("birthday");
    // Qt's own reading gives 15 March of the year 198 (1826 years old).
    QTest::newRow("signed") << "+1980315";
    QTest::newRow("seven digits") << "1980315";
    QTest::newRow("no such day") << "19800230";
}

void TestReportXml::unreadableBirthdayIsMissing()
{
    QFETCH(QString, birthday);
    SubjectInfo subject = asciiSubject();
    subject.birthday = birthday;
    const QString xml = QString::fromUtf8(
        bytesOf(pureToneReportXml(subject, pureToneTest(QString()), false, true)));
    // A birthday that cannot be read must empty both elements; an age beside a missing birth date
    // would have been worked out from a wrong reading.
    QVERIFY2(xml.contains(QLatin1String("<BirthDay></BirthDay>")), qPrintable(xml));
    QVERIFY2(xml.contains(QLatin1String("<Age></Age>")), qPrintable(xml));
}

// Creates the application object that the OAE page widget needs. The .moc include below is
// required because the test class is declared in a .cpp file.
QTEST_MAIN(TestReportXml)
#include "tst_reportxml.moc"
