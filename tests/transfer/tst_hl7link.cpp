// The HL7 link against a real receiver: hl7peer.py, an MLLP server on
// python3-hl7 whose parser reads every message the station sends.

#include "Hl7LinkHarness.h"
#include "Hl7TestData.h"
#include "Hl7Peer.h"
#include "QueueOnLink.h"
#include "device/OAEDataInfo.h"
#include "transfer/Hl7Text.h"
#include "transfer/SubjectLookupQueue.h"
#include "transfer/UploadQueue.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTranslator>
#include <QtTest>

#include <tuple>

namespace {

using Message = Hl7Peer::Message;

// Nothing in the link blocks, so its thread ends at once. A link that waited
// for its connection attempt would take the attempt's 10 s; half of that is
// room enough for a slow machine.
bool stopsFast(qint64 stopMs)
{
    if (stopMs < 5000)
        return true;
    qWarning("the link took %lld ms to stop", stopMs);
    return false;
}

// A line whose message went out and got no answer.
const QString NoAnswer = QStringLiteral("HL7消息已发送，未收到回复，医院可能已收到");

TestInfo oaeTest()
{
    OAEDataInfo record;
    record.teoaeLeft.notTested = false;
    record.teoaeLeft.time = QStringLiteral("2024-02-03 10:11");
    record.teoaeLeft.pass = true;
    for (int band = 0; band < 6; ++band)
        for (int row = 0; row < 3; ++row)
            record.teoaeLeft.values[row][band] = 10 * row + band;
    record.dpoaeRight.notTested = false;
    record.dpoaeRight.time = QStringLiteral("2024-02-03 10:15");
    record.dpoaeRight.pass = false;
    TestInfo t;
    t.testNumber = QStringLiteral("C7");
    t.testDateTime = QStringLiteral("2024-02-03 10:20");
    t.testDevCategroy = 'C';
    t.testData = record.toText();
    return t;
}

// The link's log lines, written from its worker thread.
QMutex hl7LogMutex;
QStringList hl7LogLines;
QtMessageHandler previousHandler = nullptr;

QStringList hl7Lines()
{
    const QMutexLocker lock(&hl7LogMutex);
    return hl7LogLines;
}

void keepHl7Lines(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (context.category && QByteArray(context.category) == "tonvela.hl7") {
        const QMutexLocker lock(&hl7LogMutex);
        hl7LogLines.append(text);
    }
    else if (previousHandler)
        previousHandler(type, context, text);
}

// A look-up reply as a peer writes it, MLLP framed: the QAK tag (none when
// empty), the QPD number (no QPD segment when empty) and the PID's number
// (no PID segment when null).
QByteArray rspFrame(const QString &status, const QString &tag, const QString &qpdNumber,
                    const QString &pidNumber = QString())
{
    QString text = QStringLiteral("MSH|^~\\&|DC||Tonvela||20240101||RSP^K21^RSP_K21|1|P|2.4\r"
                                  "MSA|AA|1\rQAK|%1|%2|Q21\r")
                       .arg(tag, status);
    if (!qpdNumber.isEmpty())
        text += QStringLiteral("QPD|Q21|%1|%2\r").arg(tag, qpdNumber);
    if (!pidNumber.isNull())
        text += pid(pidNumber, QStringLiteral("X^Y")) + QLatin1Char('\r');
    return '\x0B' + text.toUtf8() + "\x1C\x0D";
}

// The acknowledgement of the result message with that control id, padded
// with NTE segments to size bytes. Its MSA begins at byte msaAt, right
// after the MSH for 0; for -1 the MSA's last field ends at byte 1,048,576.
QByteArray paddedAck(const QString &type, const QString &controlId, int msaAt, int size)
{
    const QByteArray msh =
        "MSH|^~\\&|DataCenter||Tonvela||20240101120000||" + type.toLatin1() + "|A1|P|2.4\r";
    const QByteArray msa = "MSA|AA|" + controlId.toLatin1() + "|\r";
    const auto nte = [](int bytes) -> QByteArray {
        return "NTE|1||" + QByteArray(bytes - 8, 't') + '\r';
    };
    if (msaAt < 0)
        msaAt = 1048576 - msa.size() + 1;
    QByteArray payload = msh;
    if (msaAt > msh.size())
        payload += nte(msaAt - msh.size());
    payload += msa;
    return payload + nte(size - payload.size());
}

QJsonObject sendCmd(const QByteArray &bytes)
{
    return QJsonObject{{"cmd", "send"}, {"data", QString::fromLatin1(bytes.toBase64())}};
}

} // namespace

class TestHl7Link : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void resultMessagesParse_data();
    void resultMessagesParse();
    void escapedValuesDecodeToOriginals();
    void controlIdsAreUnique();
    void subjectLookUp_data();
    void subjectLookUp();
    void queryStatuses_data();
    void queryStatuses();
    void acknowledgementCodes_data();
    void acknowledgementCodes();
    void acknowledgementTypes_data();
    void acknowledgementTypes();
    void shortQakIsRead_data();
    void shortQakIsRead();
    void lookUpAnsweredAboutAnotherSubjectIsIgnored_data();
    void lookUpAnsweredAboutAnotherSubjectIsIgnored();
    void floodOfIgnoredAnswersIsNotPassedOn();
    void floodTheReceiverDropsIsCounted_data();
    void floodTheReceiverDropsIsCounted();
    void tooLongAnswerEndsItsRequest_data();
    void tooLongAnswerEndsItsRequest();
    void lookUpsThroughTheQueue_data();
    void lookUpsThroughTheQueue();
    void lookUpsBeforeTheLinkFailAtOnce();
    void abandonedLookUpIgnoresItsLateReply_data();
    void abandonedLookUpIgnoresItsLateReply();
    void englishTexts();
    void repliesInPieces_data();
    void repliesInPieces();
    void twoRepliesInOneWrite();
    void lateAcknowledgementIsIgnored();
    void floodOfUnmatchedRepliesIsCounted();
    void foreignQueryReplyIsIgnored();
    void requestsBeforeTheLinkFailAtOnce();
    void answersSentJustBeforeTheStopComeWithIt();
    void linesWhileTheLinkIsDown_data();
    void linesWhileTheLinkIsDown();
    void peerClosingAfterEachAnswerGetsEachTestOnce_data();
    void peerClosingAfterEachAnswerGetsEachTestOnce();
    void lookUpWaitsForTheLinkBeingReopened();
    void unansweredMessageIsToldAndGoesAgainAsItself_data();
    void unansweredMessageIsToldAndGoesAgainAsItself();
    void unnamedAnswersAreTakenAgainAfterALostOne_data();
    void unnamedAnswersAreTakenAgainAfterALostOne();
    void unansweredListIsClearedWhenTheLinkComesBack();
    void answerAtTheSizeLimit_data();
    void answerAtTheSizeLimit();
    void peerRefusing();
    void peerUnreachable();
    void hostNameIsNotLookedUp();
    void peerSilent();
    void peerClosesMidFrame();
    void batchGoesWholeWheneverTheEngineCloses_data();
    void batchGoesWholeWheneverTheEngineCloses();
    void engineClosingAfterEachAnswerIsReopenedAtOnce();
    void engineAcceptingAndClosingAtOnceIsTriedAfterAPause();
    void oneIdleCloseKeepsLaterResultsOnOneLink_data();
    void oneIdleCloseKeepsLaterResultsOnOneLink();
    void resultWaitsForALookUpOnAnEngineClosingAfterAnswers();
    void lookUpWhileTheEngineIsDownIsAnsweredOnceBack_data();
    void lookUpWhileTheEngineIsDownIsAnsweredOnceBack();
    void lineFailedWhileTheWorkerHoldsItNeverGoes();
    void retryAfterARefusalIsANewMessage_data();
    void retryAfterARefusalIsANewMessage();
    void unansweredMessageIsKeptAmongTheLast64_data();
    void unansweredMessageIsKeptAmongTheLast64();

private:
    // Connects a link to the peer and waits until both sides see it.
    Hl7Link *connectedLink();
    // Connects a link, makes the peer silent and looks up that number: the
    // QPD-2 tag the peer received, empty when a step failed.
    QString silentLookUp(const QString &number);
    // Waits until the link has handled all the peer sent before now: the
    // answer to a look-up (or a result) the peer answers at once comes
    // after it on the one connection. Its own signal is taken off the spy.
    // A look-up replaces one outstanding; a result may not follow one
    // unanswered, which would reopen the link, nor a look-up unanswered,
    // which it waits for.
    bool caughtUpByLookUp();
    bool caughtUpByResult();
    Hl7Peer *peer = nullptr;
    Hl7Link *link = nullptr;
};

void TestHl7Link::init()
{
    peer = new Hl7Peer;
    QVERIFY2(peer->start(), "hl7peer.py did not start (python3-hl7 installed?)");
}

void TestHl7Link::cleanup()
{
    delete link;
    link = nullptr;
    delete peer;
    peer = nullptr;
}

Hl7Link *TestHl7Link::connectedLink()
{
    link = new Hl7Link(peer->port());
    if (!waitCount(link->states, 1) || !peer->waitEvent(QStringLiteral("connected")))
        return nullptr;
    return link;
}

bool TestHl7Link::caughtUpByLookUp()
{
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "auto"}}));
    peer->command(cmd(QStringLiteral("rsp"), {{"status", "NF"}, {"echo", true}, {"pid", ""}}));
    const QString barrier = QStringLiteral("BARRIER");
    link->lookUp(barrier);
    const auto index = [&] {
        for (int i = 0; i < link->subjects.size(); ++i)
            if (link->subjects.at(i).at(1).value<SubjectInfo>().subjectNum == barrier)
                return i;
        return -1;
    };
    if (!QTest::qWaitFor([&] { return index() >= 0; }, 30000))
        return false;
    link->subjects.removeAt(index());
    return true;
}

bool TestHl7Link::caughtUpByResult()
{
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "auto"}}));
    peer->command(cmd(QStringLiteral("ack"), {{"code", "AA"}, {"echo", true}}));
    NItemUploadTask *const barrier = taskToken(999);
    link->upload(subject(), pureToneTest(), 999);
    const auto index = [&] {
        for (int i = 0; i < link->uploads.size(); ++i)
            if (tokenOf(link->uploads.at(i).at(1)) == barrier)
                return i;
        return -1;
    };
    if (!QTest::qWaitFor([&] { return index() >= 0; }, 30000))
        return false;
    link->uploads.removeAt(index());
    return true;
}

QString TestHl7Link::silentLookUp(const QString &number)
{
    if (!connectedLink())
        return QString();
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "silent"}}));
    link->lookUp(number);
    Message query;
    if (!peer->waitMessage(query))
        return QString();
    return Message::value(query.segment(QStringLiteral("QPD")), 2);
}

void TestHl7Link::resultMessagesParse_data()
{
    QTest::addColumn<TestInfo>("test");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("dataObx");
    QTest::addColumn<QStringList>("tailObx"); // OBX-3 of the segments after the data

    QTest::newRow("pure tone with report")
        << pureToneTest() << QStringLiteral("/reports/r1.pdf") << 10
        << QStringList{"Diagnosis", "Path"};
    QTest::newRow("pure tone without report") << pureToneTest() << QString() << 10
                                              << QStringList{"Diagnosis"};
    TestInfo onid = pureToneTest();
    onid.subType = 1;
    onid.testData = onidText(true);
    QTest::newRow("noise deafness with combined result")
        << onid << QStringLiteral("r3.pdf") << 75 + 31 << QStringList{"Diagnosis", "Path"};
    onid.testData = onidText(false);
    QTest::newRow("noise deafness without combined result")
        << onid << QString() << 75 << QStringList{"Diagnosis"};
    QTest::newRow("oae with report") << oaeTest() << QStringLiteral("r2.jpg") << 19 + 13
                                     << QStringList{"Path"};
    QTest::newRow("oae alone") << oaeTest() << QString() << 19 + 13 << QStringList();
}

void TestHl7Link::resultMessagesParse()
{
    QFETCH(TestInfo, test);
    QFETCH(QString, path);
    QFETCH(int, dataObx);
    QFETCH(QStringList, tailObx);
    QVERIFY(connectedLink());

    link->upload(subject(), test, 11, path, QStringLiteral("PACS&1.2.3&ISO"));
    Message message;
    QVERIFY(peer->waitMessage(message));
    const int obxCount = dataObx + tailObx.size();
    QCOMPARE(message.segmentNames().mid(0, 3), (QStringList{"MSH", "PID", "OBR"}));
    QCOMPARE(message.count(QStringLiteral("OBX")), obxCount);
    QCOMPARE(message.segments().size(), 3 + obxCount);

    const QJsonObject msh = message.segment(QStringLiteral("MSH"));
    QCOMPARE(Message::field(msh, 3), QStringLiteral("Tonvela"));
    QCOMPARE(Message::field(msh, 5), QStringLiteral("DataCenter"));
    QCOMPARE(Message::field(msh, 9), QStringLiteral("ORU^R01"));
    QCOMPARE(Message::field(msh, 11), QStringLiteral("P"));
    QCOMPARE(Message::field(msh, 12), QStringLiteral("2.4"));
    QCOMPARE(Message::field(msh, 7).size(), 14);

    const QJsonObject pidSegment = message.segment(QStringLiteral("PID"));
    QCOMPARE(Message::value(pidSegment, 3), QStringLiteral("S0001"));
    QCOMPARE(Message::value(pidSegment, 5, 0), QStringLiteral("李"));
    QCOMPARE(Message::value(pidSegment, 5, 1), QStringLiteral("明"));
    QCOMPARE(Message::value(pidSegment, 7), QStringLiteral("19800102"));
    QCOMPARE(Message::value(pidSegment, 8), QStringLiteral("F"));

    const QJsonObject obr = message.segment(QStringLiteral("OBR"));
    QCOMPARE(Message::value(obr, 4), QStringLiteral("Audiometer"));
    QCOMPARE(Message::value(obr, 7), hl7TimeText(test.testDateTime));
    QCOMPARE(Message::value(obr, 20), test.testDoctor);
    QCOMPARE(Message::value(obr, 21), test.testNumber);
    QCOMPARE(Message::value(obr, 24), QStringLiteral("AU"));
    QCOMPARE(Message::value(obr, 25), QStringLiteral("P"));

    for (int i = 0; i < obxCount; ++i)
        QCOMPARE(Message::value(message.segment(QStringLiteral("OBX"), i), 1),
                 QString::number(i + 1));
    for (int i = 0; i < tailObx.size(); ++i)
        QCOMPARE(Message::value(message.segment(QStringLiteral("OBX"), dataObx + i), 3),
                 tailObx.at(i));
    if (!path.isEmpty()) {
        const QJsonObject pathObx = message.segment(QStringLiteral("OBX"), obxCount - 1);
        QCOMPARE(Message::value(pathObx, 5, 0), path);
        QCOMPARE(Message::value(pathObx, 5, 1, 0), QStringLiteral("PACS"));
        QCOMPARE(Message::value(pathObx, 5, 1, 2), QStringLiteral("ISO"));
    }

    QVERIFY(waitCount(link->uploads, 1, 30000));
    QCOMPARE(link->uploads.at(0).at(0).toBool(), true);
    QCOMPARE(tokenOf(link->uploads.at(0).at(1)), taskToken(11));
}

void TestHl7Link::escapedValuesDecodeToOriginals()
{
    QVERIFY(connectedLink());
    const QString family = QStringLiteral("O'Brien|^~\\&");
    const QString given = QStringLiteral("A&B^C");
    TestInfo test = pureToneTest();
    test.diagnosis = QStringLiteral("第一行\r\nsecond|line^with&marks~\\end\nMSH|fake");
    test.testNumber = QStringLiteral("N|1");
    const QString path = QStringLiteral("/data/a^b|c&d~e\\f.pdf");

    link->upload(subject(family, given), test, 1, path, QStringLiteral("x|y&z^w&v~"),
                 QStringLiteral("Audio^metry"));
    Message message;
    QVERIFY(peer->waitMessage(message));
    QCOMPARE(message.count(QStringLiteral("OBX")), 12);
    QCOMPARE(message.segments().size(), 15);

    const QJsonObject pidSegment = message.segment(QStringLiteral("PID"));
    QCOMPARE(Message::value(pidSegment, 5, 0), family);
    QCOMPARE(Message::value(pidSegment, 5, 1), given);
    QCOMPARE(Message::repeats(pidSegment, 5), 1);
    const QJsonObject obr = message.segment(QStringLiteral("OBR"));
    QCOMPARE(Message::value(obr, 4), QStringLiteral("Audio^metry"));
    QCOMPARE(Message::value(obr, 21), QStringLiteral("N|1"));
    QCOMPARE(Message::value(obr, 24), QStringLiteral("AU"));
    const QJsonObject diagnosis = message.segment(QStringLiteral("OBX"), 10);
    QCOMPARE(Message::value(diagnosis, 3), QStringLiteral("Diagnosis"));
    QCOMPARE(Message::value(diagnosis, 5), test.diagnosis);
    QCOMPARE(Message::value(diagnosis, 11), QStringLiteral("F"));
    const QJsonObject pathObx = message.segment(QStringLiteral("OBX"), 11);
    QCOMPARE(Message::value(pathObx, 5, 0), path);
    QCOMPARE(Message::value(pathObx, 5, 1, 0), QStringLiteral("x|y"));
    QCOMPARE(Message::value(pathObx, 5, 1, 1), QStringLiteral("z^w"));
    QCOMPARE(Message::value(pathObx, 5, 1, 2), QStringLiteral("v~"));
    QCOMPARE(Message::value(pathObx, 5, 2), QStringLiteral("TEXT"));
    QCOMPARE(Message::value(pathObx, 5, 3), QStringLiteral("PDF"));
}

void TestHl7Link::controlIdsAreUnique()
{
    QVERIFY(connectedLink());
    QSet<QString> ids;
    QSet<QString> tags;
    // One result and one look-up at a time, as the queues send them.
    for (int i = 0; i < 5; ++i) {
        link->upload(subject(), pureToneTest(), 1);
        link->lookUp(QStringLiteral("N%1").arg(i));
        for (int sent = 0; sent < 2; ++sent) {
            Message message;
            QVERIFY(peer->waitMessage(message));
            ids << Message::value(message.segment(QStringLiteral("MSH")), 10);
            const QJsonObject qpd = message.segment(QStringLiteral("QPD"));
            if (!qpd.isEmpty())
                tags << Message::value(qpd, 2);
        }
        QVERIFY(waitCount(link->uploads, i + 1));
    }
    QCOMPARE(ids.size(), 10);
    QCOMPARE(tags.size(), 5);
    QVERIFY(!ids.contains(QString()) && !tags.contains(QString()));
}

void TestHl7Link::subjectLookUp_data()
{
    QTest::addColumn<QString>("msh18");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<bool>("echoTag");

    QTest::newRow("utf-8, no character set named") << QString() << "utf-8" << true;
    QTest::newRow("utf-8 named") << "UNICODE UTF-8" << "utf-8" << true;
    QTest::newRow("gb18030 named") << "GB 18030-2000" << "gb18030" << true;
    QTest::newRow("peer echoes no tag") << QString() << "utf-8" << false;
}

void TestHl7Link::subjectLookUp()
{
    QFETCH(QString, msh18);
    QFETCH(QString, encoding);
    QFETCH(bool, echoTag);
    QVERIFY(connectedLink());
    peer->command(cmd(QStringLiteral("rsp"),
                      {{"status", "OK"},
                       {"pid", pid(QStringLiteral("S0042"), QStringLiteral("欧阳^娜娜"))},
                       {"msh18", msh18},
                       {"encoding", encoding},
                       {"echo", echoTag}}));

    link->lookUp(QStringLiteral("S0042"));
    Message query;
    QVERIFY(peer->waitMessage(query));
    QCOMPARE(query.segmentNames(), (QStringList{"MSH", "QPD", "RCP"}));
    QCOMPARE(Message::field(query.segment(QStringLiteral("MSH")), 9),
             QStringLiteral("QBP^Q21^QBP_Q21"));
    const QJsonObject qpd = query.segment(QStringLiteral("QPD"));
    QCOMPARE(Message::field(qpd, 1), QStringLiteral("Q21^Get Persen Demographics^HL7nnn"));
    QCOMPARE(Message::value(qpd, 3), QStringLiteral("S0042"));
    QCOMPARE(Message::value(query.segment(QStringLiteral("RCP")), 1), QStringLiteral("I"));

    QVERIFY(waitCount(link->subjects, 1, 30000));
    const QList<QVariant> reply = link->subjects.takeFirst();
    QCOMPARE(reply.at(0).toBool(), true);
    const SubjectInfo found = reply.at(1).value<SubjectInfo>();
    QCOMPARE(found.subjectNum, QStringLiteral("S0042"));
    QCOMPARE(found.lastName, QStringLiteral("欧阳"));
    QCOMPARE(found.name, QStringLiteral("娜娜"));
    QCOMPARE(found.birthday, QStringLiteral("19791231"));
    QVERIFY(found.isMale());
    QCOMPARE(found.phone, QStringLiteral("13800000000"));
    QCOMPARE(reply.at(2).toString(), QString());
}

void TestHl7Link::queryStatuses_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("pidSegment");
    QTest::addColumn<bool>("signalled");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("number");

    // The peer echoes the query's tag: a failure names the look-up asked. An
    // answer that names no subject answers nothing; the look-up ends at its
    // time-out.
    QTest::newRow("OK") << "OK" << pid("S1", "A^B") << true << true << QString() << "S1";
    QTest::newRow("OK without number") << "OK" << pid("", "A^B") << false << false << QString()
                                       << QString();
    QTest::newRow("OK without PID") << "OK" << QString() << false << false << QString()
                                    << QString();
    QTest::newRow("NF") << "NF" << QString() << true << false << QStringLiteral("未找到数据")
                        << "S1";
    QTest::newRow("AE") << "AE" << QString() << true << false
                        << QStringLiteral("服务器提示应用错误") << "S1";
    QTest::newRow("AR") << "AR" << QString() << true << false
                        << QStringLiteral("服务器提示应用拒绝") << "S1";
    QTest::newRow("lower-case ok") << "ok" << pid("S1", "A^B") << false << false << QString()
                                   << QString();
    QTest::newRow("lower-case nf") << "nf" << QString() << false << false << QString()
                                   << QString();
}

void TestHl7Link::queryStatuses()
{
    QFETCH(QString, status);
    QFETCH(QString, pidSegment);
    QFETCH(bool, signalled);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QString, number);
    QVERIFY(connectedLink());
    peer->command(cmd(QStringLiteral("rsp"), {{"status", status}, {"pid", pidSegment}}));

    link->lookUp(QStringLiteral("S1"));
    Message query;
    QVERIFY(peer->waitMessage(query));
    if (!signalled) {
        QVERIFY(caughtUpByResult());
        QCOMPARE(link->subjects.size(), 0);
        return;
    }
    QVERIFY(waitCount(link->subjects, 1, 30000));
    const QList<QVariant> reply = link->subjects.takeFirst();
    QCOMPARE(reply.at(0).toBool(), ok);
    QCOMPARE(reply.at(2).toString(), error);
    QCOMPARE(reply.at(1).value<SubjectInfo>().subjectNum, number);
}

void TestHl7Link::acknowledgementCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("withMsa");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");

    QTest::newRow("AA") << "AA" << true << true << QString();
    QTest::newRow("AE") << "AE" << true << false << QStringLiteral("数据中心提示错误");
    QTest::newRow("AR") << "AR" << true << false << QStringLiteral("数据中心提示拒绝");
    QTest::newRow("CA") << "CA" << true << false << QStringLiteral("未知错误");
    QTest::newRow("lower-case aa") << "aa" << true << false << QStringLiteral("未知错误");
    QTest::newRow("no MSA segment") << "AA" << false << false << QStringLiteral("未知错误");
}

void TestHl7Link::acknowledgementCodes()
{
    QFETCH(QString, code);
    QFETCH(bool, withMsa);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QVERIFY(connectedLink());
    peer->command(cmd(QStringLiteral("ack"), {{"code", code}, {"msa", withMsa}}));

    link->upload(subject(), pureToneTest(), 77);
    QVERIFY(waitCount(link->uploads, 1, 30000));
    const QList<QVariant> reply = link->uploads.takeFirst();
    QCOMPARE(reply.at(0).toBool(), ok);
    QCOMPARE(tokenOf(reply.at(1)), taskToken(77));
    QCOMPARE(reply.at(2).toString(), error);
    QVERIFY(caughtUpByLookUp());
    QCOMPARE(link->uploads.size(), 0);
}

void TestHl7Link::acknowledgementTypes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<bool>("answered");

    QTest::newRow("v2.3 ACK^R01") << "ACK^R01" << true << true;
    QTest::newRow("v2.4 ACK^R01^ACK") << "ACK^R01^ACK" << true << true;
    QTest::newRow("plain ACK") << "ACK" << true << true;
    QTest::newRow("ACK^R01^ACK without MSA-2") << "ACK^R01^ACK" << false << true;
    QTest::newRow("ACK^Q21 without MSA-2 is no result's") << "ACK^Q21^ACK" << false << false;
    QTest::newRow("not an acknowledgement") << "ADT^A01" << true << false;
}

// Whatever the HL7 version of the receiver, an acknowledgement naming the
// message sent is its answer: the result is taken once, never sent again.
void TestHl7Link::acknowledgementTypes()
{
    QFETCH(QString, type);
    QFETCH(bool, echo);
    QFETCH(bool, answered);
    QVERIFY(connectedLink());
    peer->command(cmd(QStringLiteral("ack"), {{"type", type}, {"echo", echo}}));

    link->upload(subject(), pureToneTest(), 21);
    Message sent;
    QVERIFY(peer->waitMessage(sent));
    if (!answered) {
        QVERIFY(caughtUpByLookUp());
        QCOMPARE(link->uploads.size(), 0);
        return;
    }
    QVERIFY(waitCount(link->uploads, 1, 30000));
    QCOMPARE(link->uploads.at(0).at(0).toBool(), true);
    QCOMPARE(tokenOf(link->uploads.at(0).at(1)), taskToken(21));
    QVERIFY(caughtUpByLookUp());
    QCOMPARE(link->uploads.size(), 1);
    // The next message the peer got is that look-up: the result went once.
    QVERIFY(peer->waitMessage(sent));
    QCOMPARE(Message::field(sent.segment(QStringLiteral("MSH")), 9),
             QStringLiteral("QBP^Q21^QBP_Q21"));
}

void TestHl7Link::shortQakIsRead_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::newRow("OK") << "OK" << true << QString();
    QTest::newRow("NF") << "NF" << false << QStringLiteral("未找到数据");
}

// QAK|tag|OK: HL7 lets a sender leave out the empty trailing fields.
void TestHl7Link::shortQakIsRead()
{
    QFETCH(QString, status);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QVERIFY(connectedLink());
    peer->command(cmd(QStringLiteral("rsp"),
                      {{"status", status}, {"qak", "short"},
                       {"pid", status == QLatin1String("OK") ? pid("S3", "A^B") : QString()}}));
    link->lookUp(QStringLiteral("S3"));
    Message query;
    QVERIFY(peer->waitMessage(query));
    QVERIFY(waitCount(link->subjects, 1, 30000));
    QCOMPARE(link->subjects.at(0).at(0).toBool(), ok);
    QCOMPARE(link->subjects.at(0).at(1).value<SubjectInfo>().subjectNum, QStringLiteral("S3"));
    QCOMPARE(link->subjects.at(0).at(2).toString(), error);
}

void TestHl7Link::lookUpAnsweredAboutAnotherSubjectIsIgnored_data()
{
    QTest::addColumn<bool>("echoTag");
    QTest::newRow("tag echoed") << true;
    QTest::newRow("no tag") << false;
}

// An answer about another number is no answer to the look-up: it is not
// passed on, and the look-up's own answer after it is.
void TestHl7Link::lookUpAnsweredAboutAnotherSubjectIsIgnored()
{
    QFETCH(bool, echoTag);
    const QString sentTag = silentLookUp(QStringLiteral("S0042"));
    QVERIFY(!sentTag.isEmpty());
    const QString tag = echoTag ? sentTag : QString();
    peer->command(sendCmd(rspFrame(QStringLiteral("OK"), tag, QStringLiteral("S0042"),
                                   QStringLiteral("S0043"))));
    peer->command(sendCmd(rspFrame(QStringLiteral("OK"), tag, QStringLiteral("S0042"),
                                   QStringLiteral("S0042"))));
    QVERIFY(waitCount(link->subjects, 1, 30000));
    const QList<QVariant> reply = link->subjects.at(0);
    QCOMPARE(reply.at(0).toBool(), true);
    QCOMPARE(reply.at(1).value<SubjectInfo>().subjectNum, QStringLiteral("S0042"));
    QCOMPARE(reply.at(2).toString(), QString());
}

// A peer floods the link with answers that end no look-up before the
// look-up's own: none of them is passed on, and the first thing the asker
// hears is its answer.
void TestHl7Link::floodOfIgnoredAnswersIsNotPassedOn()
{
    const QString tag = silentLookUp(QStringLiteral("S7"));
    QVERIFY(!tag.isEmpty());
    const QString other = QStringLiteral("S8");
    const QByteArray ignored[] = {
        rspFrame(QStringLiteral("NF"), QString(), QString()),
        rspFrame(QStringLiteral("AE"), QString(), other),
        rspFrame(QStringLiteral("AR"), QStringLiteral("OTHER"), QStringLiteral("S7")),
        rspFrame(QStringLiteral("OK"), QString(), other, other),
        rspFrame(QStringLiteral("OK"), QString(), QStringLiteral("S7"), QStringLiteral("")),
        rspFrame(QStringLiteral("OK"), tag, QStringLiteral("S7"), other),
        rspFrame(QStringLiteral("OK"), tag, QStringLiteral("S7")),
    };
    QByteArray flood;
    for (int i = 0; i < 1000; ++i)
        for (const QByteArray &frame : ignored)
            flood += frame;
    peer->command(sendCmd(flood));
    peer->command(sendCmd(rspFrame(QStringLiteral("OK"), tag, QStringLiteral("S7"),
                                   QStringLiteral("S7"))));
    QVERIFY(waitCount(link->subjects, 1, 60000));
    QCOMPARE(link->subjects.size(), 1);
    QCOMPARE(link->subjects.at(0).at(0).toBool(), true);
    QCOMPARE(link->subjects.at(0).at(1).value<SubjectInfo>().subjectNum, QStringLiteral("S7"));
}

void TestHl7Link::floodTheReceiverDropsIsCounted_data()
{
    QTest::addColumn<QByteArray>("flood");
    // The first log line about it; a count it captures is more than one.
    QTest::addColumn<QString>("firstLine");

    QTest::newRow("1 MiB of start bytes")
        << QByteArray(1024 * 1024, '\x0B')
        << QStringLiteral("^receiver: dropped (\\d+) frames without an end sequence$");
    QByteArray empty;
    for (int i = 0; i < 349525; ++i)
        empty += "\x0B\x1C\x0D";
    QTest::newRow("1 MiB of empty frames")
        << empty << QStringLiteral("^ignored a reply that is no HL7 message$");
}

// A peer sends a megabyte of bytes the receiver throws away before the
// look-up's answer: the answer is still taken, and the log counts the
// flood in a handful of lines, each read's drops in one.
void TestHl7Link::floodTheReceiverDropsIsCounted()
{
    QFETCH(QByteArray, flood);
    QFETCH(QString, firstLine);
    const QString tag = silentLookUp(QStringLiteral("S9"));
    QVERIFY(!tag.isEmpty());
    hl7LogLines.clear();
    previousHandler = qInstallMessageHandler(keepHl7Lines);
    peer->command(sendCmd(
        flood + rspFrame(QStringLiteral("OK"), tag, QStringLiteral("S9"), QStringLiteral("S9"))));
    const bool answered = waitCount(link->subjects, 1, 60000);
    qInstallMessageHandler(previousHandler);
    QVERIFY(answered);
    QCOMPARE(link->subjects.size(), 1);
    QCOMPARE(link->subjects.at(0).at(1).value<SubjectInfo>().subjectNum, QStringLiteral("S9"));
    const QStringList lines = hl7Lines();
    QVERIFY2(!lines.isEmpty() && lines.size() <= 10, qPrintable(lines.join(QLatin1Char('\n'))));
    const QRegularExpressionMatch first = QRegularExpression(firstLine).match(lines.first());
    QVERIFY2(first.hasMatch(), qPrintable(lines.first()));
    QVERIFY2(first.captured(1).isEmpty() || first.captured(1).toLongLong() > 1,
             qPrintable(lines.first()));
}

void TestHl7Link::tooLongAnswerEndsItsRequest_data()
{
    QTest::addColumn<bool>("lookUp"); // a look-up's reply, else a result's acknowledgement
    QTest::addColumn<int>("size");    // the frame's bytes after its start byte
    QTest::addColumn<bool>("ended");  // whether its end sequence follows
    QTest::addColumn<QString>("ackType");
    QTest::addColumn<int>("msaAt"); // where an acknowledgement's MSA begins
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");

    const QString ack = QStringLiteral("ACK^R01");
    const QString tooLong = QStringLiteral("数据中心回复过长");
    QTest::newRow("acknowledgement of 1,048,576 bytes")
        << false << 1048576 << true << ack << 0 << true << QString();
    QTest::newRow("acknowledgement of 1,048,577 bytes")
        << false << 1048577 << true << ack << 0 << false << tooLong;
    QTest::newRow("acknowledgement of 3,000,000 bytes")
        << false << 3000000 << true << ack << 0 << false << tooLong;
    QTest::newRow("acknowledgement of 1,048,577 bytes that never ends")
        << false << 1048577 << false << ack << 0 << false << tooLong;
    // Without a trigger event only its MSA-2 tells which message it answers.
    QTest::newRow("ACK of 1,048,577 bytes, its MSA after 65,536 bytes")
        << false << 1048577 << true << QStringLiteral("ACK") << 65536 << false << tooLong;
    QTest::newRow("ACK of 3,000,000 bytes, its MSA ending at byte 1,048,576")
        << false << 3000000 << true << QStringLiteral("ACK") << -1 << false << tooLong;
    QTest::newRow("ACK of 1,048,577 bytes that never ends, its MSA after 65,536 bytes")
        << false << 1048577 << false << QStringLiteral("ACK") << 65536 << false << tooLong;
    QTest::newRow("look-up reply of 1,048,576 bytes")
        << true << 1048576 << true << QString() << 0 << true << QString();
    QTest::newRow("look-up reply of 1,048,577 bytes")
        << true << 1048577 << true << QString() << 0 << false << QStringLiteral("服务器回复过长");
    QTest::newRow("look-up reply of 1,048,577 bytes that never ends")
        << true << 1048577 << false << QString() << 0 << false << QStringLiteral("服务器回复过长");
}

// The receiver takes no frame over 1 MiB, but the peer has answered: the
// request it answers fails at once and says why, instead of waiting out its
// time-out.
void TestHl7Link::tooLongAnswerEndsItsRequest()
{
    QFETCH(bool, lookUp);
    QFETCH(int, size);
    QFETCH(bool, ended);
    QFETCH(QString, ackType);
    QFETCH(int, msaAt);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QVERIFY(connectedLink());
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "silent"}}));
    if (lookUp)
        link->lookUp(QStringLiteral("S6"));
    else
        link->upload(subject(), pureToneTest(), 9);
    Message sent;
    QVERIFY(peer->waitMessage(sent));
    QByteArray payload;
    if (lookUp) {
        const QString tag = Message::value(sent.segment(QStringLiteral("QPD")), 2);
        payload = rspFrame(QStringLiteral("OK"), tag, QStringLiteral("S6"), QStringLiteral("S6"))
                      .chopped(2)
                      .mid(1) +
                  "NTE|1||";
        payload += QByteArray(size - payload.size() - 1, 't') + '\r';
    } else {
        const QString controlId = Message::field(sent.segment(QStringLiteral("MSH")), 10);
        payload = paddedAck(ackType, controlId, msaAt, size);
        if (msaAt > 0)
            QCOMPARE(payload.indexOf("MSA|"), msaAt);
        if (msaAt < 0) // the MSA's last field, up to its "|", fills the first 1 MiB
            QCOMPARE(payload.indexOf("|\rNTE", payload.indexOf("MSA|")), 1048575);
    }
    QCOMPARE(payload.size(), size);
    peer->command(sendCmd('\x0B' + payload + (ended ? QByteArray("\x1C\x0D") : QByteArray())));

    QSignalSpy &answers = lookUp ? link->subjects : link->uploads;
    QVERIFY(waitCount(answers, 1, 30000));
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.at(0).at(0).toBool(), ok);
    QCOMPARE(answers.at(0).at(2).toString(), error);
    if (lookUp)
        QCOMPARE(answers.at(0).at(1).value<SubjectInfo>().subjectNum, QStringLiteral("S6"));
    else
        QCOMPARE(tokenOf(answers.at(0).at(1)), taskToken(9));
}

void TestHl7Link::lookUpsThroughTheQueue_data()
{
    QTest::addColumn<QJsonObject>("earlier"); // A1's answer, held until B2 waits; none: no A1
    QTest::addColumn<QJsonObject>("answer");  // B2's answer
    QTest::addColumn<QStringList>("delivered");
    QTest::addColumn<QStringList>("notices");

    const auto rsp = [](const char *status, const QString &pidSegment, bool tag, bool qpd) {
        return QJsonObject{{"status", status}, {"pid", pidSegment}, {"echo", tag}, {"qpd", qpd}};
    };
    const QString givenUpA1 = QStringLiteral("受试者信息获取失败（A1），原因：等待回复超时");
    const QString givenUpB2 = QStringLiteral("受试者信息获取失败（B2），原因：等待回复超时");
    const QJsonObject foundB2 = rsp("OK", pid("B2", "C^D"), false, true);

    // A1 timed out; while B2 waits, A1's answer comes late, then B2's own.
    QTest::newRow("late untagged NF naming A1, then B2's OK")
        << rsp("NF", QString(), false, true) << foundB2 << QStringList{"B2"}
        << QStringList{givenUpA1};
    QTest::newRow("late untagged NF naming no look-up, then B2's OK")
        << rsp("NF", QString(), false, false) << foundB2 << QStringList{"B2"}
        << QStringList{givenUpA1};
    QTest::newRow("late untagged AE naming no look-up, then B2's OK")
        << rsp("AE", QString(), false, false) << foundB2 << QStringList{"B2"}
        << QStringList{givenUpA1};
    QTest::newRow("late NF with A1's tag, then B2's tagged OK")
        << rsp("NF", QString(), true, true) << rsp("OK", pid("B2", "C^D"), true, true)
        << QStringList{"B2"} << QStringList{givenUpA1};
    QTest::newRow("late untagged answer about A1, then B2's OK")
        << rsp("OK", pid("A1", "A^B"), false, true) << foundB2 << QStringList{"B2"}
        << QStringList{givenUpA1};

    // B2 alone.
    QTest::newRow("found") << QJsonObject() << foundB2 << QStringList{"B2"} << QStringList{};
    QTest::newRow("NF with its tag ends it at once")
        << QJsonObject() << rsp("NF", QString(), true, true) << QStringList{}
        << QStringList{QStringLiteral("受试者信息获取失败（B2），原因：未找到数据")};
    QTest::newRow("AR with its tag and no QPD ends it at once")
        << QJsonObject() << rsp("AR", QString(), true, false) << QStringList{}
        << QStringList{QStringLiteral("受试者信息获取失败（B2），原因：服务器提示应用拒绝")};
    QTest::newRow("untagged NF naming B2 in its QPD ends it at once")
        << QJsonObject() << rsp("NF", QString(), false, true) << QStringList{}
        << QStringList{QStringLiteral("受试者信息获取失败（B2），原因：未找到数据")};
    QTest::newRow("untagged NF naming no look-up ends at its time-out")
        << QJsonObject() << rsp("NF", QString(), false, false) << QStringList{}
        << QStringList{givenUpB2};
    QTest::newRow("tagged answer about another number ends at its time-out")
        << QJsonObject() << rsp("OK", pid("S9", "X^Y"), true, true) << QStringList{}
        << QStringList{givenUpB2};
    QTest::newRow("untagged answer about another number ends at its time-out")
        << QJsonObject() << rsp("OK", pid("S9", "X^Y"), false, true) << QStringList{}
        << QStringList{givenUpB2};
    QTest::newRow("answer without a number ends at its time-out")
        << QJsonObject() << rsp("OK", pid("", "X^Y"), true, true) << QStringList{}
        << QStringList{givenUpB2};
}

// The link and the page's look-up queue together, as the station runs
// them: a reply ends the look-up waiting only when it is its answer.
void TestHl7Link::lookUpsThroughTheQueue()
{
    QFETCH(QJsonObject, earlier);
    QFETCH(QJsonObject, answer);
    QFETCH(QStringList, delivered);
    QFETCH(QStringList, notices);
    QVERIFY(connectedLink());
    constexpr int timeoutMs = 2000;
    SubjectLookupQueue queue;
    queue.setSource(SubjectLookupQueue::HL7Source);
    queue.setTimeoutMs(timeoutMs);
    QStringList got, shown;
    QObject page;
    wireLookUps(link, queue, page, got, shown);
    // Each answer is made when its query arrives, from the settings the
    // peer has taken by then (a command returns once it is taken).
    const auto answerWith = [this](const QJsonObject &settings) {
        peer->command(cmd(QStringLiteral("rsp"), settings));
    };

    if (!earlier.isEmpty()) {
        peer->command(cmd(QStringLiteral("mode"), {{"mode", "hold"}}));
        answerWith(earlier);
        queue.ask(QStringLiteral("A1"), &page);
        QVERIFY(peer->waitEvent(QStringLiteral("held")));
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, timeoutMs + 5000);
        answerWith(answer);
        queue.ask(QStringLiteral("B2"), &page);
        QVERIFY(peer->waitEvent(QStringLiteral("held")));
        // A1's late answer first, then B2's own on the same connection: B2
        // ends as its own answer says only if A1's ended nothing.
        peer->command(cmd(QStringLiteral("release"), {{"order", QJsonArray{0, 1}}}));
    } else {
        answerWith(answer);
        queue.ask(QStringLiteral("B2"), &page);
    }
    QTRY_COMPARE_WITH_TIMEOUT(got.size() + shown.size(), delivered.size() + notices.size(),
                              timeoutMs + 5000);
    QCOMPARE(got, delivered);
    QCOMPARE(shown, notices);
    QVERIFY(!queue.isBusy());
}

// Look-ups asked before the link is up fail at once, each naming its
// number, and none is sent once the link comes up; the one asked then is.
void TestHl7Link::lookUpsBeforeTheLinkFailAtOnce()
{
    peer->command(cmd(QStringLiteral("rsp"), {{"pid", pid("S2", "C^D")}}));
    link = new Hl7Link(peer->port(), QStringLiteral("127.0.0.1"), false);
    link->lookUp(QStringLiteral("S1"));
    link->giveUp(QStringLiteral("S1"));
    link->lookUp(QStringLiteral("S3"));
    QVERIFY(waitCount(link->subjects, 2, 30000));
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(link->subjects.at(i).at(0).toBool(), false);
        QCOMPARE(link->subjects.at(i).at(2).toString(), QStringLiteral("HL7连接失败"));
    }
    QCOMPARE(link->subjects.at(0).at(1).value<SubjectInfo>().subjectNum, QStringLiteral("S1"));
    QCOMPARE(link->subjects.at(1).at(1).value<SubjectInfo>().subjectNum, QStringLiteral("S3"));
    link->subjects.clear();
    emit link->driver.signal_connectToServer();
    QVERIFY(waitCount(link->states, 1, 30000));

    link->lookUp(QStringLiteral("S2"));
    Message query;
    QVERIFY(peer->waitMessage(query));
    QCOMPARE(Message::value(query.segment(QStringLiteral("QPD")), 3), QStringLiteral("S2"));
    QVERIFY(waitCount(link->subjects, 1, 30000));
    QCOMPARE(link->subjects.at(0).at(1).value<SubjectInfo>().subjectNum, QStringLiteral("S2"));
    QCOMPARE(peer->pending(QStringLiteral("message")), 0);
}

void TestHl7Link::abandonedLookUpIgnoresItsLateReply_data()
{
    QTest::addColumn<bool>("nextAsked");
    QTest::newRow("nothing asked after it") << false;
    QTest::newRow("while the next look-up waits") << true;
}

// The receiver echoes no tag; its late answer names the number given up.
// With nothing waiting it is for no one; while the next look-up waits it is
// no answer to that one either, and the next look-up still gets its own.
void TestHl7Link::abandonedLookUpIgnoresItsLateReply()
{
    QFETCH(bool, nextAsked);
    QVERIFY(connectedLink());
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "hold"}}));
    peer->command(cmd(QStringLiteral("rsp"), {{"echo", false}, {"pid", pid("S1", "A^B")}}));
    link->lookUp(QStringLiteral("S1"));
    QVERIFY(peer->waitEvent(QStringLiteral("held")));
    link->giveUp(QStringLiteral("S1"));
    if (nextAsked) {
        peer->command(cmd(QStringLiteral("rsp"), {{"echo", false}, {"pid", pid("S2", "C^D")}}));
        link->lookUp(QStringLiteral("S2"));
        QVERIFY(peer->waitEvent(QStringLiteral("held")));
    }
    peer->command(cmd(QStringLiteral("release"), {{"order", QJsonArray{0}}}));
    if (!nextAsked) {
        QVERIFY(caughtUpByResult());
        QCOMPARE(link->subjects.size(), 0);
        return;
    }
    peer->command(cmd(QStringLiteral("release")));
    QVERIFY(waitCount(link->subjects, 1, 30000));
    QCOMPARE(link->subjects.size(), 1);
    QCOMPARE(link->subjects.at(0).at(0).toBool(), true);
    QCOMPARE(link->subjects.at(0).at(1).value<SubjectInfo>().subjectNum, QStringLiteral("S2"));
}

void TestHl7Link::englishTexts()
{
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/tonvela_en.qm")));
    QCoreApplication::installTranslator(&english);
    QVERIFY(connectedLink());
    peer->command(cmd(QStringLiteral("ack"), {{"code", "AR"}}));
    peer->command(cmd(QStringLiteral("rsp"), {{"status", "NF"}}));
    link->upload(subject(), pureToneTest(), 1);
    link->lookUp(QStringLiteral("S1"));
    QVERIFY(waitCount(link->uploads, 1));
    QVERIFY(waitCount(link->subjects, 1));
    const QString noAnswer =
        QCoreApplication::translate("NTransmissionMsg", NoAnswer.toUtf8().constData());
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(noAnswer, QStringLiteral("HL7 message sent, no reply came: the hospital may "
                                      "already have it"));
    QCOMPARE(link->uploads.at(0).at(2).toString(), QStringLiteral("Data Center:reject"));
    QCOMPARE(link->subjects.at(0).at(2).toString(),
             QStringLiteral("Server prompt that data not found"));
}

void TestHl7Link::repliesInPieces_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("seed");
    QTest::newRow("one byte at a time") << "bytes" << 0;
    QTest::newRow("random chunks, seed 1") << "random" << 1;
    QTest::newRow("random chunks, seed 2") << "random" << 2;
    QTest::newRow("random chunks, seed 3") << "random" << 3;
}

void TestHl7Link::repliesInPieces()
{
    QFETCH(QString, how);
    QFETCH(int, seed);
    QVERIFY(connectedLink());
    peer->command(cmd(QStringLiteral("chunks"), {{"how", how}, {"seed", seed}}));
    peer->command(cmd(QStringLiteral("rsp"),
                      {{"pid", pid(QStringLiteral("S9"), QStringLiteral("张^三"))}}));

    link->upload(subject(), pureToneTest(), 5);
    QVERIFY(waitCount(link->uploads, 1, 10000));
    link->lookUp(QStringLiteral("S9"));
    QVERIFY(waitCount(link->subjects, 1, 10000));
    QCOMPARE(link->subjects.at(0).at(1).value<SubjectInfo>().lastName, QStringLiteral("张"));
    QCOMPARE(link->uploads.size(), 1);
    QCOMPARE(link->subjects.size(), 1);
}

void TestHl7Link::twoRepliesInOneWrite()
{
    QVERIFY(connectedLink());
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "hold"}}));
    peer->command(cmd(QStringLiteral("rsp"),
                      {{"pid", pid(QStringLiteral("S2"), QStringLiteral("王^五"))}}));
    link->upload(subject(), pureToneTest(), 3);
    QVERIFY(peer->waitEvent(QStringLiteral("held")));
    link->lookUp(QStringLiteral("S2"));
    QVERIFY(peer->waitEvent(QStringLiteral("held")));

    peer->command(cmd(QStringLiteral("release"), {{"together", true}}));
    QTRY_COMPARE_WITH_TIMEOUT(link->uploads.size(), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(link->subjects.size(), 1, 30000);
    QCOMPARE(tokenOf(link->uploads.at(0).at(1)), taskToken(3));
    QCOMPARE(link->subjects.at(0).at(1).value<SubjectInfo>().subjectNum, QStringLiteral("S2"));
}

// A hostile peer answers thousands of times with acknowledgements nobody
// asked for: the log counts them in a handful of lines.
void TestHl7Link::floodOfUnmatchedRepliesIsCounted()
{
    QVERIFY(connectedLink());
    QByteArray flood;
    for (int i = 1; i <= 3000; ++i)
        flood += "\x0bMSH|^~\\&|DataCenter||Tonvela||20240101120000||ACK^R01|F" +
                 QByteArray::number(i) + "|P|2.4\rMSA|AA|nobody" + QByteArray::number(i) +
                 "\r\x1c\x0d";
    hl7LogLines.clear();
    previousHandler = qInstallMessageHandler(keepHl7Lines);
    peer->command(cmd(QStringLiteral("send"), {{"data", QString::fromLatin1(flood.toBase64())}}));
    const bool counted = QTest::qWaitFor(
        [] { return !hl7Lines().filter(QStringLiteral("(1000 so far)")).isEmpty(); }, 20000);
    const bool caughtUp = caughtUpByLookUp();
    qInstallMessageHandler(previousHandler);
    QVERIFY(caughtUp);
    QVERIFY2(counted, qPrintable(hl7Lines().join(QLatin1Char('\n'))));
    const QStringList ignored = hl7Lines().filter(QStringLiteral("ignored an acknowledgement"));
    QCOMPARE(ignored.size(), 4); // the 1st, 10th, 100th and 1000th
    QVERIFY(ignored.at(0).contains(QStringLiteral("nobody1")));
    QVERIFY(ignored.at(1).endsWith(QStringLiteral("(10 so far)")));
    QVERIFY(link->uploads.isEmpty());
}

void TestHl7Link::lateAcknowledgementIsIgnored()
{
    QVERIFY(connectedLink());
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "hold"}}));
    link->upload(subject(), pureToneTest(), 1);
    QVERIFY(peer->waitEvent(QStringLiteral("held")));
    // The queue gave up on the first and sent the next one.
    link->upload(subject(), pureToneTest(), 2);
    QVERIFY(peer->waitEvent(QStringLiteral("held")));

    peer->command(cmd(QStringLiteral("release"), {{"order", QJsonArray{0, 1}}}));
    QVERIFY(waitCount(link->uploads, 1, 30000));
    QVERIFY(caughtUpByLookUp());
    QCOMPARE(link->uploads.size(), 1);
    QCOMPARE(tokenOf(link->uploads.at(0).at(1)), taskToken(2));
}

void TestHl7Link::foreignQueryReplyIsIgnored()
{
    const QString tag = silentLookUp(QStringLiteral("S5"));
    QVERIFY(!tag.isEmpty());

    const auto reply = [](const QString &replyTag, const QString &number) {
        return rspFrame(QStringLiteral("OK"), replyTag, number, number);
    };
    // The link's word that it passed the reply over marks it handled: a
    // result cannot serve, as it waits for the look-up outstanding.
    hl7LogLines.clear();
    previousHandler = qInstallMessageHandler(keepHl7Lines);
    peer->command(sendCmd(reply(QStringLiteral("OTHER"), QStringLiteral("S4"))));
    const bool passedOver = QTest::qWaitFor(
        [] { return !hl7Lines().filter(QStringLiteral("OTHER")).isEmpty(); }, 30000);
    qInstallMessageHandler(previousHandler);
    QVERIFY(passedOver);
    QCOMPARE(link->subjects.size(), 0);
    peer->command(sendCmd(reply(tag, QStringLiteral("S5"))));
    QVERIFY(waitCount(link->subjects, 1, 30000));
    QCOMPARE(link->subjects.at(0).at(1).value<SubjectInfo>().subjectNum, QStringLiteral("S5"));
    // The look-up is answered: the same reply again is credited to nothing.
    peer->command(sendCmd(reply(tag, QStringLiteral("S5"))));
    QVERIFY(caughtUpByResult());
    QCOMPARE(link->subjects.size(), 1);
}

// A request that finds the link down fails at once: kept for a link that
// may come back, it could reach the peer after its line was failed.
void TestHl7Link::requestsBeforeTheLinkFailAtOnce()
{
    link = new Hl7Link(peer->port(), QStringLiteral("127.0.0.1"), false);
    link->upload(subject(), pureToneTest(), 8);
    link->lookUp(QStringLiteral("S8"));
    QVERIFY(waitCount(link->uploads, 1, 30000));
    QVERIFY(waitCount(link->subjects, 1, 30000));
    QCOMPARE(link->uploads.at(0).at(0).toBool(), false);
    QCOMPARE(tokenOf(link->uploads.at(0).at(1)), taskToken(8));
    QCOMPARE(link->uploads.at(0).at(2).toString(), QStringLiteral("连接失败"));
    QCOMPARE(link->subjects.at(0).at(1).value<SubjectInfo>().subjectNum, QStringLiteral("S8"));

    emit link->driver.signal_connectToServer();
    QVERIFY(waitCount(link->states, 1, 30000));
    TestInfo marker = pureToneTest();
    marker.testNumber = QStringLiteral("MARK");
    link->upload(subject(), marker, 9);
    Message first;
    QVERIFY(peer->waitMessage(first));
    QCOMPARE(Message::field(first.segment(QStringLiteral("OBR")), 21), QStringLiteral("MARK"));
    QVERIFY(waitCount(link->uploads, 2, 30000));
    QCOMPARE(link->uploads.at(1).at(0).toBool(), true);
}


// The harness's stop hands over what the worker sent until its thread
// ended, so rows may count the answers right after a stop: each request
// answered at once before the link came is there, once, with no event
// loop run in between.
void TestHl7Link::answersSentJustBeforeTheStopComeWithIt()
{
    link = new Hl7Link(peer->port(), QStringLiteral("127.0.0.1"), false);
    for (quintptr token = 1; token <= 3; ++token)
        link->upload(subject(), pureToneTest(), token);
    link->lookUp(QStringLiteral("S1"));
    link->lookUp(QStringLiteral("S2"));
    // Every request has been answered in the worker's thread when this
    // returns; the answers wait in this thread's queue.
    QVERIFY(QMetaObject::invokeMethod(link->worker, [] {}, Qt::BlockingQueuedConnection));
    QCOMPARE(link->uploads.size() + link->subjects.size(), 0);
    link->stop();
    QCOMPARE(link->uploads.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(tokenOf(link->uploads.at(i).at(1)), taskToken(quintptr(i + 1)));
    QCOMPARE(link->subjects.size(), 2);
    QCOMPARE(link->subjects.at(1).at(1).value<SubjectInfo>().subjectNum, QStringLiteral("S2"));
    QCoreApplication::processEvents();
    QCOMPARE(link->uploads.size() + link->subjects.size(), 5);
}


void TestHl7Link::linesWhileTheLinkIsDown_data()
{
    QTest::addColumn<int>("refuseMs");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("back within the queue's time-out: the lines go once")
        << 1000 << 10000 << true;
    QTest::newRow("down past the queue's time-out: the lines fail and never go")
        << 4000 << 1000 << false;
}

// The receiver drops the link and refuses connections for a while. Lines
// queued meanwhile wait for the link within the queue's time-out and go
// once when it is back; past the time-out they fail as never sent, and
// none of them arrives later. A look-up asked meanwhile waits for the link
// as well and is answered once it is back.
void TestHl7Link::linesWhileTheLinkIsDown()
{
    QFETCH(int, refuseMs);
    QFETCH(int, timeoutMs);
    QFETCH(bool, delivered);
    QVERIFY(connectedLink());
    QueueOnLink station(link);
    station.queue.setConnected(UploadQueue::HL7Channel, true);
    station.queue.setTimeoutMs(timeoutMs);
    peer->command(cmd(QStringLiteral("refuse"), {{"ms", refuseMs}}));
    QTRY_VERIFY_WITH_TIMEOUT(!station.queue.isConnected(UploadQueue::HL7Channel), 30000);
    QList<int> ids;
    for (const char *number : {"T1", "T2", "T3"})
        ids << station.add(number);
    // A look-up waits for the link as the lines do; nothing gives it up
    // here, so it is answered once the link is back.
    peer->command(cmd(QStringLiteral("rsp"), {{"pid", pid("S1", "A^B")}}));
    link->lookUp(QStringLiteral("S1"));

    QVERIFY(QTest::qWaitFor([&] { return station.settled(ids); }, 60000));
    for (int id : ids) {
        QCOMPARE(station.state(id), delivered ? UploadQueue::Done : UploadQueue::Failed);
        if (!delivered)
            QCOMPARE(station.queue.lineError(id, UploadQueue::HL7Line),
                     QStringLiteral("HL7连接失败"));
    }
    QVERIFY(peer->waitEvent(QStringLiteral("listening"), 30000));
    QTRY_VERIFY_WITH_TIMEOUT(station.queue.isConnected(UploadQueue::HL7Channel), 30000);
    QVERIFY(waitCount(link->subjects, 1, 30000));
    QCOMPARE(link->subjects.size(), 1);
    QCOMPARE(link->subjects.at(0).at(0).toBool(), true);
    QCOMPARE(link->subjects.at(0).at(1).value<SubjectInfo>().subjectNum, QStringLiteral("S1"));
    const int mark = station.add(QStringLiteral("MARK"));
    QVERIFY(QTest::qWaitFor([&] { return station.settled({mark}); }, 30000));
    const QMap<QString, int> received = receivedUpTo(peer, QStringLiteral("MARK"));
    for (const char *number : {"T1", "T2", "T3"})
        QCOMPARE(received.value(number), delivered ? 1 : 0);
    QCOMPARE(received.value(QStringLiteral("MARK")), 1);
}

void TestHl7Link::peerClosingAfterEachAnswerGetsEachTestOnce_data()
{
    QTest::addColumn<int>("busyMs");
    QTest::newRow("station's thread free") << 0;
    QTest::newRow("station's thread busy 1.5 s after each of the first sends") << 1500;
    QTest::newRow("station's thread busy 5 s after each of the first sends") << 5000;
}

// A receiver that closes the connection after each answer: the worker opens
// the next link at once and the queue's lines wait for it, so the whole
// batch goes in one go and each test arrives once, also while the queue's
// thread is held up as the link changes under it.
void TestHl7Link::peerClosingAfterEachAnswerGetsEachTestOnce()
{
    QFETCH(int, busyMs);
    QVERIFY(connectedLink());
    QueueOnLink station(link);
    station.queue.setConnected(UploadQueue::HL7Channel, true);
    station.busyMs = busyMs;
    station.busySends = busyMs ? 2 : 0;
    peer->command(cmd(QStringLiteral("closeafter"), {{"on", true}}));
    const QStringList numbers = {"T1X", "T2X", "T3X", "T4X"};
    QList<int> ids;
    for (const QString &number : numbers)
        ids << station.add(number);
    QVERIFY(QTest::qWaitFor([&] { return station.settled(ids); }, 120000));
    for (int id : ids)
        QVERIFY2(station.state(id) == UploadQueue::Done,
                 qPrintable(station.changes.join(QLatin1Char('\n'))));
    const int mark = station.add(QStringLiteral("MARK"));
    QVERIFY(QTest::qWaitFor([&] { return station.settled({mark}); }, 30000));
    const QMap<QString, int> received = receivedUpTo(peer, QStringLiteral("MARK"));
    for (const QString &number : numbers)
        QCOMPARE(received.value(number), 1);
    QCOMPARE(received.value(QStringLiteral("MARK")), 1);
}

// The receiver closes on a result without answering it, with a look-up
// written behind it that it never reads: the look-up is asked again on the
// next link and answered; the result is told unanswered.
void TestHl7Link::lookUpWaitsForTheLinkBeingReopened()
{
    QVERIFY(connectedLink());
    peer->command(cmd(QStringLiteral("rsp"), {{"status", "OK"}, {"pid", pid("S5", "A^B")}}));
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "drop"}}));
    link->upload(subject(), pureToneTest(), 3);
    link->lookUp(QStringLiteral("S5"));
    QVERIFY(waitCount(link->subjects, 1, 30000));
    QCOMPARE(link->subjects.at(0).at(0).toBool(), true);
    QCOMPARE(link->subjects.at(0).at(1).value<SubjectInfo>().subjectNum, QStringLiteral("S5"));
    QVERIFY(waitCount(link->unanswered, 1, 30000));
    QCOMPARE(tokenOf(link->unanswered.at(0).at(0)), taskToken(3));
    QCOMPARE(link->uploads.size(), 0);
}

void TestHl7Link::unansweredMessageIsToldAndGoesAgainAsItself_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("half an answer and a close") << "half";
    QTest::newRow("a close without an answer") << "drop";
    QTest::newRow("an answer after the line's time-out") << "hold";
}

// A result that went out and got no answer says so, since the hospital may
// have it; its retry sends the same message again, control id and all, so
// that the receiver can tell it for a retransmission.
void TestHl7Link::unansweredMessageIsToldAndGoesAgainAsItself()
{
    QFETCH(QString, mode);
    QVERIFY(connectedLink());
    QueueOnLink station(link);
    station.queue.setConnected(UploadQueue::HL7Channel, true);
    station.queue.setTimeoutMs(2000);
    peer->command(cmd(QStringLiteral("mode"), {{"mode", mode}}));
    const int id = station.add(QStringLiteral("T1"));
    Message first;
    QVERIFY(peer->waitMessage(first));
    QTRY_COMPARE_WITH_TIMEOUT(station.state(id), UploadQueue::Failed, 30000);
    QCOMPARE(station.queue.lineError(id, UploadQueue::HL7Line), NoAnswer);
    if (mode == QLatin1String("hold"))
        peer->command(cmd(QStringLiteral("release"))); // late: changes nothing
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "auto"}}));
    QTRY_VERIFY_WITH_TIMEOUT(station.queue.isConnected(UploadQueue::HL7Channel), 30000);
    QCOMPARE(station.state(id), UploadQueue::Failed);
    station.queue.retryHL7(id);
    Message again;
    QVERIFY(peer->waitMessage(again));
    QCOMPARE(Message::field(again.segment(QStringLiteral("MSH")), 10),
             Message::field(first.segment(QStringLiteral("MSH")), 10));
    QCOMPARE(again.raw(), first.raw());
    QTRY_COMPARE_WITH_TIMEOUT(station.state(id), UploadQueue::Done, 30000);
}

void TestHl7Link::unnamedAnswersAreTakenAgainAfterALostOne_data()
{
    QTest::addColumn<QString>("mode"); // how the first result goes unanswered
    QTest::newRow("its answer never comes") << "silent";
    QTest::newRow("its answer comes after its time-out") << "hold";
}

// A receiver that leaves MSA-2 empty: after one result timed out, the later
// ones are each answered and done, not refused as answers that might be
// the lost one's.
void TestHl7Link::unnamedAnswersAreTakenAgainAfterALostOne()
{
    QFETCH(QString, mode);
    QVERIFY(connectedLink());
    QueueOnLink station(link);
    station.queue.setConnected(UploadQueue::HL7Channel, true);
    station.queue.setTimeoutMs(2000);
    peer->command(cmd(QStringLiteral("ack"), {{"echo", false}}));
    peer->command(cmd(QStringLiteral("mode"), {{"mode", mode}}));
    const int first = station.add(QStringLiteral("T1"));
    QTRY_COMPARE_WITH_TIMEOUT(station.state(first), UploadQueue::Failed, 30000);
    QCOMPARE(station.queue.lineError(first, UploadQueue::HL7Line), NoAnswer);
    if (mode == QLatin1String("hold"))
        peer->command(cmd(QStringLiteral("release")));
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "auto"}}));
    const QList<int> later = {station.add(QStringLiteral("T2")), station.add(QStringLiteral("T3"))};
    QVERIFY(QTest::qWaitFor([&] { return station.settled(later); }, 30000));
    for (int id : later)
        QVERIFY2(station.state(id) == UploadQueue::Done,
                 qPrintable(station.changes.join(QLatin1Char('\n'))));
    const QMap<QString, int> received = receivedUpTo(peer, QStringLiteral("T3"));
    for (const char *number : {"T1", "T2", "T3"})
        QCOMPARE(received.value(number), 1);
}

// Answers on a new link are to messages sent on it: after a link that left
// a result unanswered dropped, the next result's unnamed answer is taken
// on the link that came back, without reopening it.
void TestHl7Link::unansweredListIsClearedWhenTheLinkComesBack()
{
    QVERIFY(connectedLink());
    QueueOnLink station(link);
    station.queue.setConnected(UploadQueue::HL7Channel, true);
    station.queue.setTimeoutMs(3000);
    peer->command(cmd(QStringLiteral("ack"), {{"echo", false}}));
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "silent"}}));
    const int first = station.add(QStringLiteral("T1"));
    Message sent;
    QVERIFY(peer->waitMessage(sent));
    peer->command(cmd(QStringLiteral("close")));
    QTRY_COMPARE_WITH_TIMEOUT(station.state(first), UploadQueue::Failed, 30000);
    QCOMPARE(station.queue.lineError(first, UploadQueue::HL7Line), NoAnswer);
    QVERIFY(waitCount(link->states, 3, 30000));
    QVERIFY(peer->waitEvent(QStringLiteral("connected")));
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "auto"}}));
    const int second = station.add(QStringLiteral("T2"));
    QVERIFY(QTest::qWaitFor([&] { return station.settled({second}); }, 30000));
    QCOMPARE(station.state(second), UploadQueue::Done);
    QCOMPARE(link->states.size(), 3);
    QCOMPARE(peer->pending(QStringLiteral("connected")), 0);
}

void TestHl7Link::answerAtTheSizeLimit_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("msaEnd"); // the byte of the frame where its MSA segment ends
    QTest::addColumn<int>("size");   // the frame's bytes after its start byte
    QTest::addColumn<bool>("ok");

    for (const char *type : {"ACK", "ACK^R01"}) {
        const QByteArray t(type);
        const auto row = [&t](const char *what) -> QTestData & {
            return QTest::newRow(QByteArray(t + what).constData());
        };
        row(", MSA ending at byte 1,048,575, 1,048,576 bytes")
            << QString(t) << 1048575 << 1048576 << true;
        row(", MSA ending at byte 1,048,576, 1,048,577 bytes")
            << QString(t) << 1048576 << 1048577 << false;
        row(", MSA ending at byte 1,048,577, 1,048,578 bytes")
            << QString(t) << 1048577 << 1048578 << false;
        row(", MSA ending at byte 1,048,576, 3,000,000 bytes")
            << QString(t) << 1048576 << 3000000 << false;
        row(", MSA ending at byte 1,048,577, 3,000,000 bytes")
            << QString(t) << 1048577 << 3000000 << false;
    }
}

// An answer whose MSA ends right at the receiver's 1 MiB limit, or one byte
// either side, is taken or refused as too long at once: a look-up answered
// after it finds its result already answered.
void TestHl7Link::answerAtTheSizeLimit()
{
    QFETCH(QString, type);
    QFETCH(int, msaEnd);
    QFETCH(int, size);
    QFETCH(bool, ok);
    QVERIFY(connectedLink());
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "silent"}}));
    link->upload(subject(), pureToneTest(), 9);
    Message sent;
    QVERIFY(peer->waitMessage(sent));
    const QByteArray controlId =
        Message::field(sent.segment(QStringLiteral("MSH")), 10).toLatin1();
    const QByteArray msh =
        "MSH|^~\\&|DataCenter||Tonvela||20240101120000||" + type.toLatin1() + "|A1|P|2.4\r";
    const QByteArray msa = "MSA|AA|" + controlId;
    QByteArray payload = msh + "NTE|1||";
    payload += QByteArray(msaEnd - msa.size() - payload.size() - 1, 't') + '\r' + msa + '\r';
    QCOMPARE(payload.indexOf(msa) + msa.size(), msaEnd);
    if (payload.size() < size)
        payload += "NTE|2||" + QByteArray(size - payload.size() - 8, 'u') + '\r';
    QCOMPARE(payload.size(), size);
    peer->command(sendCmd('\x0B' + payload + "\x1C\x0D"));
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "auto"}}));
    peer->command(cmd(QStringLiteral("rsp"), {{"pid", pid("S7", "A^B")}}));
    link->lookUp(QStringLiteral("S7"));

    QVERIFY(waitCount(link->subjects, 1, 30000));
    QCOMPARE(link->uploads.size(), 1);
    QCOMPARE(link->uploads.at(0).at(0).toBool(), ok);
    QCOMPARE(tokenOf(link->uploads.at(0).at(1)), taskToken(9));
    QCOMPARE(link->uploads.at(0).at(2).toString(),
             ok ? QString() : QStringLiteral("数据中心回复过长"));
}

void TestHl7Link::peerRefusing()
{
    // A port that was free a moment ago: nothing listens there.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();

    // Two attempts refused, as the link's debug lines tell, and no state.
    QLoggingCategory::setFilterRules(QStringLiteral("tonvela.hl7.debug=true"));
    hl7LogLines.clear();
    previousHandler = qInstallMessageHandler(keepHl7Lines);
    link = new Hl7Link(closedPort);
    const bool refused = QTest::qWaitFor(
        [] { return hl7Lines().filter(QStringLiteral("connection attempt failed")).size() >= 2; },
        30000);
    qInstallMessageHandler(previousHandler);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(refused);
    QCOMPARE(link->states.size(), 0);
    link->upload(subject(), pureToneTest(), 1);
    QVERIFY(waitCount(link->uploads, 1, 30000));
    QCOMPARE(link->uploads.at(0).at(0).toBool(), false);
    QVERIFY(stopsFast(link->stop()));
}

void TestHl7Link::peerUnreachable()
{
    // TEST-NET-1: routed nowhere, the attempt hangs or fails at once.
    link = new Hl7Link(9, QStringLiteral("192.0.2.1"));
    QTest::qWait(1500); // inside its attempt, or between two
    QVERIFY(stopsFast(link->stop()));
    QCOMPARE(link->states.size(), 0);
}

void TestHl7Link::hostNameIsNotLookedUp()
{
    link = new Hl7Link(peer->port(), QStringLiteral("localhost"));
    QTest::qWait(1500); // the link tries, or would
    QVERIFY(stopsFast(link->stop()));
    QCOMPARE(link->states.size(), 0);
    // A connection of the test's own after the link ended is the first the
    // peer saw.
    QTcpSocket own;
    own.connectToHost(QHostAddress::LocalHost, peer->port());
    QVERIFY(peer->waitEvent(QStringLiteral("connected")));
    QCOMPARE(peer->pending(QStringLiteral("connected")), 0);
}

void TestHl7Link::peerSilent()
{
    QVERIFY(connectedLink());
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "silent"}}));
    link->upload(subject(), pureToneTest(), 1);
    Message message;
    QVERIFY(peer->waitMessage(message));
    QVERIFY(caughtUpByLookUp());
    QCOMPARE(link->uploads.size(), 0);
    QCOMPARE(link->states.size(), 1);
    QVERIFY(stopsFast(link->stop()));
}

void TestHl7Link::peerClosesMidFrame()
{
    QVERIFY(connectedLink());
    const QByteArray half = QByteArray("\x0BMSH|^~\\&|DC||Tonvela||20240101||ACK^R01|1|P|2.4\rMSA|AA");
    peer->command(cmd(QStringLiteral("send"), {{"data", QString::fromLatin1(half.toBase64())}}));
    peer->command(cmd(QStringLiteral("close")));
    // The link comes back by itself (after the pause: it carried no
    // answer), and the half frame is forgotten.
    QVERIFY(waitCount(link->states, 3, 30000));
    QCOMPARE(link->states.at(1).at(0).toBool(), false);
    QCOMPARE(link->states.at(2).at(0).toBool(), true);
    QVERIFY(peer->waitEvent(QStringLiteral("connected")));
    link->upload(subject(), pureToneTest(), 4);
    QVERIFY(waitCount(link->uploads, 1, 30000));
    QCOMPARE(link->uploads.at(0).at(0).toBool(), true);
    QVERIFY(stopsFast(link->stop()));
}

void TestHl7Link::batchGoesWholeWheneverTheEngineCloses_data()
{
    QTest::addColumn<int>("batch");
    QTest::addColumn<int>("closeMs"); // the engine's close after each answer
    QTest::addColumn<bool>("reading"); // the engine reads and answers meanwhile
    QTest::addColumn<int>("busyMs");   // the station's thread held after its first sends

    // Every delay for a batch of 7; a batch of 50 at a few in a normal run
    // and at all of them with TONVELA_HL7_ALL_DELAYS set (minutes).
    const bool all = qEnvironmentVariableIsSet("TONVELA_HL7_ALL_DELAYS");
    const QList<int> delays = {0, 1, 5, 10, 30, 50, 200};
    const QList<std::tuple<int, bool, int>> fifty = {
        {0, false, 0}, {30, true, 1500}, {200, false, 0}, {200, true, 1500}};
    for (int batch : {7, 50})
        for (int closeMs : delays)
            for (bool reading : {false, true})
                for (int busyMs : {0, 1500}) {
                    if (batch == 50 && !all
                        && !fifty.contains(std::make_tuple(closeMs, reading, busyMs)))
                        continue;
                    QTest::addRow("%d, close %d ms after, %s, thread %s", batch, closeMs,
                                  reading ? "reading meanwhile" : "not reading",
                                  busyMs ? "busy 1.5 s" : "free")
                        << batch << closeMs << reading << busyMs;
                }
}

// An engine that closes its link a moment after each answer, reading what
// comes meanwhile or not: nothing is written into a link it is closing, so
// a batch goes whole in one go and each test arrives once, also while the
// station's thread is held up as the link changes under it.
void TestHl7Link::batchGoesWholeWheneverTheEngineCloses()
{
    QFETCH(int, batch);
    QFETCH(int, closeMs);
    QFETCH(bool, reading);
    QFETCH(int, busyMs);
    QVERIFY(connectedLink());
    QueueOnLink station(link);
    station.queue.setConnected(UploadQueue::HL7Channel, true);
    station.busyMs = busyMs;
    station.busySends = busyMs ? 2 : 0;
    peer->command(cmd(QStringLiteral("closeafter"), {{"ms", closeMs}, {"reading", reading}}));
    QStringList numbers;
    QList<int> ids;
    for (int n = 1; n <= batch; ++n) {
        numbers << QStringLiteral("T%1X").arg(n);
        ids << station.add(numbers.last());
    }
    QVERIFY(QTest::qWaitFor([&] { return station.settled(ids); }, 300000));
    for (int id : ids)
        QVERIFY2(station.state(id) == UploadQueue::Done,
                 qPrintable(station.changes.join(QLatin1Char('\n'))));
    const QMap<QString, int> received = receivedUpTo(peer, numbers.last());
    for (const QString &number : numbers)
        QCOMPARE(received.value(number), 1);
}

// An engine that closes after each answer gets the next message on a new
// link opened at once: a line waits for it well inside a time-out of 900 ms,
// which a pause of a second between the links would overrun.
void TestHl7Link::engineClosingAfterEachAnswerIsReopenedAtOnce()
{
    QVERIFY(connectedLink());
    QueueOnLink station(link);
    station.queue.setConnected(UploadQueue::HL7Channel, true);
    station.queue.setTimeoutMs(900);
    peer->command(cmd(QStringLiteral("closeafter")));
    QList<int> ids;
    for (const char *number : {"T1", "T2", "T3"})
        ids << station.add(QString::fromLatin1(number));
    QVERIFY(QTest::qWaitFor([&] { return station.settled(ids); }, 30000));
    for (int id : ids)
        QVERIFY2(station.state(id) == UploadQueue::Done,
                 qPrintable(station.changes.join(QLatin1Char('\n'))));
    QVERIFY(peer->pending(QStringLiteral("connected")) >= 2);
}

// A proxy whose engine is down accepts each connection and closes it at
// once. Such a link carried no answer: the next attempt waits the pause, so
// 3 s see at most 10 connections, and none of them is reported as a link.
// A look-up asked meanwhile waits for a link within its own time-out and
// ends there; no look-up goes on every link.
void TestHl7Link::engineAcceptingAndClosingAtOnceIsTriedAfterAPause()
{
    QVERIFY(connectedLink());
    SubjectLookupQueue queue;
    queue.setSource(SubjectLookupQueue::HL7Source);
    queue.setTimeoutMs(2000);
    QStringList got, shown;
    QObject page;
    wireLookUps(link, queue, page, got, shown);
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "shut"}}));
    peer->command(cmd(QStringLiteral("close")));
    QVERIFY(waitCount(link->states, 2, 30000));
    QVERIFY(peer->waitEvent(QStringLiteral("disconnected")));
    queue.ask(QStringLiteral("S1"), &page);
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 30000);
    QVERIFY2(shown.first().endsWith(QStringLiteral("等待回复超时")), qPrintable(shown.first()));
    QCOMPARE(link->subjects.size(), 0);

    // Counted over 3 s of the test's clock: a slower machine tries less.
    while (peer->waitEvent(QStringLiteral("connected"), 0)) {
    }
    const int states = link->states.size();
    QTest::qWait(3000);
    const int connections = peer->pending(QStringLiteral("connected"));
    QVERIFY2(connections <= 10, qPrintable(QString::number(connections)));
    QVERIFY(connections >= 1);
    QCOMPARE(link->states.size(), states);
    QVERIFY2(states <= 4, qPrintable(QString::number(states)));
    QCOMPARE(link->subjects.size(), 0);
    QVERIFY(stopsFast(link->stop()));
}

void TestHl7Link::oneIdleCloseKeepsLaterResultsOnOneLink_data()
{
    QTest::addColumn<int>("idleMs"); // from the first answer to the engine's close
    QTest::newRow("closed 0.5 s after the first answer") << 500;
    QTest::newRow("closed 3 s after the first answer") << 3000;
}

// An engine that keeps its link closes it once (an idle time-out, a
// restart): the results after it share the next link again, not a link
// each (at most 3 links for 5), and each arrives once.
void TestHl7Link::oneIdleCloseKeepsLaterResultsOnOneLink()
{
    QFETCH(int, idleMs);
    QVERIFY(connectedLink());
    QueueOnLink station(link);
    station.queue.setConnected(UploadQueue::HL7Channel, true);
    const int first = station.add(QStringLiteral("T0"));
    QVERIFY(QTest::qWaitFor([&] { return station.settled({first}); }, 30000));
    QCOMPARE(station.state(first), UploadQueue::Done);
    QTest::qWait(idleMs);
    peer->command(cmd(QStringLiteral("close")));
    QVERIFY(waitCount(link->states, 3, 30000));
    QVERIFY(peer->waitEvent(QStringLiteral("connected")));
    QCOMPARE(peer->pending(QStringLiteral("connected")), 0);
    const int downsBefore = link->states.size();

    QStringList numbers;
    QList<int> ids;
    for (int n = 1; n <= 5; ++n) {
        numbers << QStringLiteral("T%1").arg(n);
        ids << station.add(numbers.last());
    }
    QVERIFY(QTest::qWaitFor([&] { return station.settled(ids); }, 60000));
    for (int id : ids)
        QVERIFY2(station.state(id) == UploadQueue::Done,
                 qPrintable(station.changes.join(QLatin1Char('\n'))));
    const QMap<QString, int> received = receivedUpTo(peer, numbers.last());
    for (const QString &number : numbers)
        QCOMPARE(received.value(number), 1);
    // The link the close left and at most two more.
    const int links = 1 + peer->pending(QStringLiteral("connected"));
    QVERIFY2(links <= 3, qPrintable(QString::number(links)));
    QVERIFY(link->states.size() - downsBefore <= 4);
}

// An engine that closes after each answer, a look-up's too: a result that
// comes while a look-up is outstanding waits for the next link instead of
// going behind it into a link the engine closes with the look-up's answer.
void TestHl7Link::resultWaitsForALookUpOnAnEngineClosingAfterAnswers()
{
    QVERIFY(connectedLink());
    QueueOnLink station(link);
    station.queue.setConnected(UploadQueue::HL7Channel, true);
    peer->command(cmd(QStringLiteral("closeafter"), {{"all", true}}));
    const int first = station.add(QStringLiteral("T0"));
    QVERIFY(QTest::qWaitFor([&] { return station.settled({first}); }, 30000));
    QCOMPARE(station.state(first), UploadQueue::Done);
    QVERIFY(peer->waitEvent(QStringLiteral("disconnected")));
    Message sent;
    QVERIFY(peer->waitMessage(sent));
    QCOMPARE(Message::field(sent.segment(QStringLiteral("OBR")), 21), QStringLiteral("T0"));

    // The look-up's answer comes a second after it, and the engine reads
    // nothing meanwhile: a result written behind the look-up would never
    // be read.
    peer->command(cmd(QStringLiteral("rsp"), {{"pid", pid("S1", "A^B")}, {"delay", 1000}}));
    link->lookUp(QStringLiteral("S1"));
    Message query;
    QVERIFY(peer->waitMessage(query));
    QCOMPARE(query.segmentNames().value(0), QStringLiteral("MSH"));
    QCOMPARE(query.count(QStringLiteral("QPD")), 1);
    const int second = station.add(QStringLiteral("T1"));
    QVERIFY(waitCount(link->subjects, 1, 30000));
    QCOMPARE(link->subjects.at(0).at(0).toBool(), true);
    QVERIFY(QTest::qWaitFor([&] { return station.settled({second}); }, 30000));
    QVERIFY2(station.state(second) == UploadQueue::Done,
             qPrintable(station.changes.join(QLatin1Char('\n'))));
    const QMap<QString, int> received = receivedUpTo(peer, QStringLiteral("T1"));
    QCOMPARE(received.value(QStringLiteral("T1")), 1);
}

void TestHl7Link::lookUpWhileTheEngineIsDownIsAnsweredOnceBack_data()
{
    QTest::addColumn<int>("downMs");
    QTest::addColumn<bool>("afterAnswer"); // dropped right after an answer
    QTest::newRow("asked while the link is being reopened after an answer") << 1000 << true;
    QTest::newRow("asked while the engine is down for 3 s") << 3000 << false;
}

// A look-up asked while the link is down waits for it within its own
// 10 s time-out, as a result does, and is answered once the engine is back.
void TestHl7Link::lookUpWhileTheEngineIsDownIsAnsweredOnceBack()
{
    QFETCH(int, downMs);
    QFETCH(bool, afterAnswer);
    QVERIFY(connectedLink());
    SubjectLookupQueue queue;
    queue.setSource(SubjectLookupQueue::HL7Source);
    QStringList got, shown;
    QObject page;
    wireLookUps(link, queue, page, got, shown);
    peer->command(cmd(QStringLiteral("rsp"), {{"pid", pid("S1", "A^B")}}));
    if (afterAnswer) {
        peer->command(cmd(QStringLiteral("closeafter"), {{"refuse", downMs}}));
        link->upload(subject(), pureToneTest(), 1);
        QVERIFY(waitCount(link->uploads, 1, 30000));
    } else {
        peer->command(cmd(QStringLiteral("refuse"), {{"ms", downMs}}));
    }
    QVERIFY(waitCount(link->states, 2, 30000));
    QCOMPARE(link->states.at(1).at(0).toBool(), false);
    peer->command(cmd(QStringLiteral("closeafter"), {{"on", false}}));
    queue.ask(QStringLiteral("S1"), &page);
    QVERIFY(peer->waitEvent(QStringLiteral("listening"), 30000));
    QTRY_COMPARE_WITH_TIMEOUT(got.size() + shown.size(), 1, 30000);
    QCOMPARE(got, QStringList{"S1"});
    QCOMPARE(shown, QStringList());
}

// The engine closes after an answer and stays down a while; the station's
// thread is held from the next line's send until past the drop. The page
// then takes that line back, unbegun, and sends it again once the link is
// back; the copy the worker held is refused by the gate, so the engine gets
// the test once.
void TestHl7Link::lineFailedWhileTheWorkerHoldsItNeverGoes()
{
    QVERIFY(connectedLink());
    QueueOnLink station(link);
    station.queue.setConnected(UploadQueue::HL7Channel, true);
    station.busyMs = 1500;
    station.busyFrom = 2;
    station.busySends = 1;
    peer->command(cmd(QStringLiteral("closeafter"), {{"refuse", 3000}}));
    const QList<int> ids = {station.add(QStringLiteral("T1")), station.add(QStringLiteral("T2"))};
    QVERIFY(QTest::qWaitFor([&] { return station.settled(ids); }, 60000));
    for (int id : ids)
        QVERIFY2(station.state(id) == UploadQueue::Done,
                 qPrintable(station.changes.join(QLatin1Char('\n'))));
    peer->command(cmd(QStringLiteral("closeafter"), {{"on", false}}));
    const int mark = station.add(QStringLiteral("MARK"));
    QVERIFY(QTest::qWaitFor([&] { return station.settled({mark}); }, 30000));
    const QMap<QString, int> received = receivedUpTo(peer, QStringLiteral("MARK"));
    QCOMPARE(received.value(QStringLiteral("T1")), 1);
    QCOMPARE(received.value(QStringLiteral("T2")), 1);
    // T2 was taken back once, while the worker held it: sent twice.
    const QStringList sentT2 = station.changes.filter(QRegularExpression(
        QStringLiteral("^%1:%2:").arg(ids.at(1)).arg(int(UploadQueue::Uploading))));
    QVERIFY2(sentT2.size() == 2, qPrintable(station.changes.join(QLatin1Char('\n'))));
}

void TestHl7Link::retryAfterARefusalIsANewMessage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("error");
    QTest::newRow("AE") << "AE" << "HL7数据中心提示错误";
    QTest::newRow("AR") << "AR" << "HL7数据中心提示拒绝";
}

// A result the engine refused was answered: its retry, corrected or not,
// is a new message under a new control id, which an engine that drops
// repeated ids still takes.
void TestHl7Link::retryAfterARefusalIsANewMessage()
{
    QFETCH(QString, code);
    QFETCH(QString, error);
    QVERIFY(connectedLink());
    QueueOnLink station(link);
    station.queue.setConnected(UploadQueue::HL7Channel, true);
    peer->command(cmd(QStringLiteral("ack"), {{"code", code}}));
    const int id = station.add(QStringLiteral("T1"));
    Message first;
    QVERIFY(peer->waitMessage(first));
    QTRY_COMPARE_WITH_TIMEOUT(station.state(id), UploadQueue::Failed, 30000);
    QCOMPARE(station.queue.lineError(id, UploadQueue::HL7Line), error);
    peer->command(cmd(QStringLiteral("ack"), {{"code", "AA"}}));
    station.queue.retryHL7(id);
    Message again;
    QVERIFY(peer->waitMessage(again));
    QVERIFY(Message::field(again.segment(QStringLiteral("MSH")), 10)
            != Message::field(first.segment(QStringLiteral("MSH")), 10));
    QTRY_COMPARE_WITH_TIMEOUT(station.state(id), UploadQueue::Done, 30000);
}

void TestHl7Link::unansweredMessageIsKeptAmongTheLast64_data()
{
    QTest::addColumn<int>("others"); // results written after it
    QTest::addColumn<bool>("kept");
    QTest::newRow("63 after it: among the last 64, sent again byte for byte") << 63 << true;
    QTest::newRow("64 after it: rebuilt under the same control id") << 64 << false;
}

// The retry of a message that went unanswered sends the very bytes while
// they are among the last 64 written; after that the message is built
// again (new send times) under the same control id.
void TestHl7Link::unansweredMessageIsKeptAmongTheLast64()
{
    QFETCH(int, others);
    QFETCH(bool, kept);
    QVERIFY(connectedLink());
    QueueOnLink station(link);
    station.queue.setConnected(UploadQueue::HL7Channel, true);
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "drop"}}));
    const int id = station.add(QStringLiteral("T0"));
    Message first;
    QVERIFY(peer->waitMessage(first));
    QTRY_COMPARE_WITH_TIMEOUT(station.state(id), UploadQueue::Failed, 30000);
    QCOMPARE(station.queue.lineError(id, UploadQueue::HL7Line), NoAnswer);
    peer->command(cmd(QStringLiteral("mode"), {{"mode", "auto"}}));
    QTRY_VERIFY_WITH_TIMEOUT(station.queue.isConnected(UploadQueue::HL7Channel), 30000);
    QList<int> ids;
    for (int n = 1; n <= others; ++n)
        ids << station.add(QStringLiteral("T%1").arg(n));
    QVERIFY(QTest::qWaitFor([&] { return station.settled(ids); }, 120000));
    for (int other : ids)
        QCOMPARE(station.state(other), UploadQueue::Done);
    Message later;
    while (peer->waitMessage(later, 0)) {
    }
    // A message built again now differs from the first in its send time.
    const QString sentAt = Message::field(first.segment(QStringLiteral("MSH")), 7);
    QVERIFY(QTest::qWaitFor(
        [&] {
            return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) > sentAt;
        },
        5000));
    station.queue.retryHL7(id);
    Message again;
    QVERIFY(peer->waitMessage(again));
    QTRY_COMPARE_WITH_TIMEOUT(station.state(id), UploadQueue::Done, 30000);
    QCOMPARE(Message::field(again.segment(QStringLiteral("MSH")), 10),
             Message::field(first.segment(QStringLiteral("MSH")), 10));
    QCOMPARE(again.raw() == first.raw(), kept);
}

QTEST_GUILESS_MAIN(TestHl7Link)
#include "tst_hl7link.moc"
