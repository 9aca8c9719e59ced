#include "nControls/threads/NHL7Communicate.h"

#include "transfer/Hl7Text.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

// Failed connection attempts are debug messages: a server that is down would
// otherwise fill the log once a second.
Q_LOGGING_CATEGORY(lcHl7, "tonvela.hl7", QtInfoMsg)

namespace {

const QString QueryReplyType = QStringLiteral("RSP^K21^RSP_K21");
const QString ResultTrigger = QStringLiteral("R01");

QByteArray mllpFrame(const QByteArray &message)
{
    return '\x0B' + message + "\x1C\x0D";
}

} // namespace

NHL7Communicate::NHL7Communicate(const QString &serverIP, int serverPort, const QString &sendApp,
                                 const QString &recvApp, QObject *parent)
    : QObject(parent), Hl7Messages(sendApp, recvApp), serverIP(serverIP), serverPort(serverPort)
{
    qRegisterMetaType<SubjectInfo>("SubjectInfo");
    qRegisterMetaType<TestInfo>("TestInfo");
    qRegisterMetaType<NItemUploadTask *>("NItemUploadTask*");
}

NHL7Communicate::~NHL7Communicate()
{
    releaseSocket();
}

void NHL7Communicate::onThreadStart()
{
    running = true;
    // The socket and timers belong to this thread: end them with it, so
    // nothing is left for another thread to tear down.
    connect(QThread::currentThread(), &QThread::finished, this, &NHL7Communicate::releaseSocket,
            Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
}

void NHL7Communicate::onThreadStop()
{
    running = false;
    if (retryTimer)
        retryTimer->stop();
    if (socket && !connected) {
        connectTimer->stop();
        socket->abort();
    }
}

void NHL7Communicate::onHL7ConnectToServer()
{
    if (socket)
        return;
    socket = new QTcpSocket;
    retryTimer = new QTimer(socket);
    retryTimer->setSingleShot(true);
    connectTimer = new QTimer(socket);
    connectTimer->setSingleShot(true);
    connect(retryTimer, &QTimer::timeout, this, &NHL7Communicate::connectLoop);
    connect(connectTimer, &QTimer::timeout, this, &NHL7Communicate::onConnectTimeout);
    connect(socket, &QTcpSocket::connected, this, &NHL7Communicate::onConnected);
    connect(socket, &QTcpSocket::disconnected, this, &NHL7Communicate::onDisconnected);
    connect(socket, &QTcpSocket::errorOccurred, this, &NHL7Communicate::onSocketError);
    connect(socket, &QTcpSocket::readyRead, this, &NHL7Communicate::onDataRead);
    if (QHostAddress(serverIP).isNull())
        qCWarning(lcHl7) << "not a numeric address, never connected:" << serverIP;
    connectLoop();
}

// One connection attempt; a failed one schedules the next after a pause.
void NHL7Communicate::connectLoop()
{
    if (!running || !socket || connected)
        return;
    socket->abort();
    // The address is never looked up as a host name.
    const QHostAddress address(serverIP);
    if (address.isNull()) {
        scheduleRetry();
        return;
    }
    socket->connectToHost(address, quint16(serverPort));
    connectTimer->start(connectTimeoutMs);
}

void NHL7Communicate::scheduleRetry()
{
    if (running && retryTimer && !retryTimer->isActive())
        retryTimer->start(retryPauseMs);
}

void NHL7Communicate::onConnected()
{
    connectTimer->stop();
    connected = true;
    rxBuffer.reset();
    emit signal_HL7ConnectState(true);
    // Requests that arrived while the link was down go out in their order.
    const QList<WaitingMessage> waiting = waitingMessages;
    waitingMessages.clear();
    for (const WaitingMessage &message : waiting)
        socket->write(message.frame);
}

void NHL7Communicate::onDisconnected()
{
    if (!connected)
        return;
    connected = false;
    rxBuffer.reset();
    // The queue fails what was outstanding on a lost link; a reply can no
    // longer come for it.
    resultOutstanding = false;
    queryOutstanding = false;
    emit signal_HL7ConnectState(false);
    scheduleRetry();
}

void NHL7Communicate::onSocketError(QAbstractSocket::SocketError error)
{
    if (connected) {
        // A lost connection reports itself through disconnected as well.
        if (socket->state() == QAbstractSocket::UnconnectedState)
            onDisconnected();
        return;
    }
    qCDebug(lcHl7) << "connection attempt failed:" << error << socket->errorString();
    connectTimer->stop();
    scheduleRetry();
}

void NHL7Communicate::onConnectTimeout()
{
    qCDebug(lcHl7) << "connection attempt timed out";
    socket->abort();
    scheduleRetry();
}

void NHL7Communicate::onGetSubjectInfo(QString subjectNumber)
{
    queryTagSent = hl7NewId();
    queryNumberSent = subjectNumber;
    queryOutstanding = true;
    send({mllpFrame(queryMessage(subjectNumber, hl7NewId(), queryTagSent)), true, subjectNumber});
}

void NHL7Communicate::onCancelSubjectInfo(QString subjectNumber)
{
    for (int i = 0; i < waitingMessages.size(); ++i) {
        if (waitingMessages.at(i).isQuery && waitingMessages.at(i).queryNumber == subjectNumber) {
            waitingMessages.removeAt(i);
            break;
        }
    }
    if (queryOutstanding && queryNumberSent == subjectNumber)
        queryOutstanding = false;
}

void NHL7Communicate::onUploadReport(SubjectInfo sInfo, TestInfo tInfo, QString obr4, QString box5,
                                     QString additionData, NItemUploadTask *item)
{
    currentTask = item;
    resultControlId = hl7NewId();
    resultOutstanding = true;
    send({mllpFrame(resultMessage(sInfo, tInfo, obr4, box5, additionData, resultControlId)), false,
          QString()});
}

void NHL7Communicate::send(const WaitingMessage &message)
{
    if (connected) {
        socket->write(message.frame);
        return;
    }
    if (waitingMessages.size() >= maxWaitingMessages) {
        qCWarning(lcHl7) << "link down: dropped the oldest waiting message";
        waitingMessages.removeFirst();
    }
    waitingMessages << message;
}

void NHL7Communicate::onDataRead()
{
    const QList<QByteArray> frames = rxBuffer.feed(socket->readAll());
    for (const MllpReceiver::Warning &warning : rxBuffer.takeWarnings())
        if (const qint64 n = ignoredLines.note(warning.kind))
            qCWarning(lcHl7).noquote() << "receiver:" << warning.text << RepeatedLogLines::Count{n};
    for (const QByteArray &frame : frames)
        parseReply(frame, false);
    for (const QByteArray &head : rxBuffer.takeOversizedHeads())
        parseReply(head, true);
}

// A cut reply (the head of one too long to take) is read only as far as its
// last whole field: enough to tell which request it answers, which then
// fails at once instead of waiting for its time-out.
void NHL7Communicate::parseReply(const QByteArray &frame, bool cut)
{
    // Only a message begins with its MSH segment: anything else (a flood of
    // empty frames) is passed over without being decoded.
    if (!frame.startsWith("MSH") && !frame.startsWith("\nMSH")) {
        if (const qint64 n = ignoredLines.note(QStringLiteral("no message")))
            qCInfo(lcHl7) << "ignored a reply that is no HL7 message" << RepeatedLogLines::Count{n};
        return;
    }
    QString text = hl7DecodeReply(frame);
    if (cut)
        text.truncate(
            qMax(text.lastIndexOf(QLatin1Char('|')), text.lastIndexOf(QLatin1Char('\r'))));
    const QStringList segments = segmentsOf(text);
    const QString msh = findSegment(segments, QStringLiteral("MSH"));
    const QString type = segments.first() == msh ? messageType(msh) : QString();
    if (type == QueryReplyType)
        dispatchQueryReply(segments, cut);
    else if (isAcknowledgement(type))
        dispatchAckReply(segments, type, cut);
    else if (const qint64 n = ignoredLines.note(QStringLiteral("type")))
        qCInfo(lcHl7) << "ignored a reply of type" << type << RepeatedLogLines::Count{n};
}

void NHL7Communicate::dispatchQueryReply(const QStringList &segments, bool cut)
{
    const QString qak = findSegment(segments, QStringLiteral("QAK"));
    if (qak.isEmpty()) {
        if (const qint64 n = ignoredLines.note(QStringLiteral("no QAK")))
            qCInfo(lcHl7) << "ignored a query reply without a QAK segment"
                          << RepeatedLogLines::Count{n};
        return;
    }
    const QString tag = queryTag(qak);
    if (!queryOutstanding || (!tag.isEmpty() && tag != queryTagSent)) {
        if (const qint64 n = ignoredLines.note(QStringLiteral("query")))
            qCInfo(lcHl7) << "ignored a query reply for no look-up outstanding, tag" << tag
                          << RepeatedLogLines::Count{n};
        return;
    }
    const QString status = queryStatus(qak);
    if (!cut && status == QLatin1String("OK")) {
        dispatchFoundSubject(readPID(findSegment(segments, QStringLiteral("PID"))));
        return;
    }
    QString reason;
    if (cut)
        reason = tr("服务器回复过长");
    else if (status == QLatin1String("NF"))
        reason = tr("未找到数据");
    else if (status == QLatin1String("AE"))
        reason = tr("服务器提示应用错误");
    else if (status == QLatin1String("AR"))
        reason = tr("服务器提示应用拒绝");
    if (reason.isEmpty()) {
        if (const qint64 n = ignoredLines.note(QStringLiteral("status")))
            qCInfo(lcHl7) << "ignored a query reply with status" << status
                          << RepeatedLogLines::Count{n};
        return;
    }
    // A failure carries no subject: it ends the look-up waiting only when it
    // names it, by its tag or by the number of its QPD segment. One naming
    // no look-up may be a late answer to one given up; it fails no one and
    // is not passed on, so a flood of them cannot hold up the real answer.
    const QString number = queryNumber(findSegment(segments, QStringLiteral("QPD")));
    if (tag.isEmpty() && (number.isEmpty() || number != queryNumberSent)) {
        if (const qint64 n = ignoredLines.note(QStringLiteral("failure")))
            qCInfo(lcHl7) << "ignored a query failure naming no look-up, number" << number
                          << RepeatedLogLines::Count{n};
        return;
    }
    queryOutstanding = false;
    SubjectInfo asked;
    asked.subjectNum = queryNumberSent;
    emit signal_subjectInfoReturn(false, asked, reason);
}

// The look-up's number in the answer is what makes it the answer. An answer
// about another number, or none, is no answer: it is not passed on and the
// look-up ends at its time-out.
void NHL7Communicate::dispatchFoundSubject(const SubjectInfo &subject)
{
    if (subject.subjectNum != queryNumberSent) {
        if (const qint64 n = ignoredLines.note(QStringLiteral("subject")))
            qCInfo(lcHl7) << "ignored a query reply about subject" << subject.subjectNum
                          << "while" << queryNumberSent << "was asked"
                          << RepeatedLogLines::Count{n};
        return;
    }
    queryOutstanding = false;
    emit signal_subjectInfoReturn(true, subject, QString());
}

// Any acknowledgement whose MSA-2 names the result message sent answers it;
// one that names no message answers it only when it is about a result.
void NHL7Communicate::dispatchAckReply(const QStringList &segments, const QString &type,
                                       bool cut)
{
    const QString msa = findSegment(segments, QStringLiteral("MSA"));
    const QString controlId = ackControlId(msa);
    const bool forResult = controlId.isEmpty()
                               ? type.section(QLatin1Char('^'), 1, 1) == ResultTrigger
                               : controlId == resultControlId;
    if (!resultOutstanding || !forResult) {
        if (const qint64 n = ignoredLines.note(QStringLiteral("ack")))
            qCInfo(lcHl7) << "ignored an acknowledgement for no message outstanding, id"
                          << controlId << RepeatedLogLines::Count{n};
        return;
    }
    const QString code = ackCode(msa);
    QString error;
    if (cut)
        error = tr("数据中心回复过长");
    else if (code == QLatin1String("AE"))
        error = tr("数据中心提示错误");
    else if (code == QLatin1String("AR"))
        error = tr("数据中心提示拒绝");
    else if (code != QLatin1String("AA"))
        error = tr("未知错误");
    resultOutstanding = false;
    emit signal_uploadFinish(error.isEmpty(), currentTask, error);
}

void NHL7Communicate::releaseSocket()
{
    if (!socket)
        return;
    socket->disconnect(this);
    socket->abort();
    if (socket->thread() == QThread::currentThread())
        delete socket;
    else
        socket->deleteLater();
    socket = nullptr;
    retryTimer = nullptr;
    connectTimer = nullptr;
    connected = false;
}
