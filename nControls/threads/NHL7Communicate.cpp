#include "nControls/threads/NHL7Communicate.h"

#include "transfer/Hl7Text.h"
#include "transfer/UploadGate.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>

#include <utility>

// Failed connection attempts are debug messages: a server that is down would
// otherwise fill the log once a second.
Q_LOGGING_CATEGORY(lcHl7, "tonvela.hl7", QtInfoMsg)

namespace {

const QString QueryReplyType = QStringLiteral("RSP^K21^RSP_K21");
const QString ResultTrigger = QStringLiteral("R01");

// The link's moments are kept to the millisecond: a default timer may fire
// 5% early, which for the settle time is 25 ms into an engine's idle close.
QTimer *preciseTimer(QObject *parent)
{
    auto *timer = new QTimer(parent);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    return timer;
}

// A rule's time is counted on the clock from the event it follows, never
// taken from a timer's firing alone. Restarts the timer for what is left of
// ms since then and returns true; false once they have passed.
bool waitOut(QTimer *timer, const QElapsedTimer &since, int ms)
{
    const qint64 left = ms - since.elapsed();
    if (left <= 0)
        return false;
    timer->start(int(left));
    return true;
}

QByteArray mllpFrame(const QByteArray &message)
{
    return '\x0B' + message + "\x1C\x0D";
}

// The message leaves in the write, not at the event loop's next turn: what
// was checked before it (the link still open, the settle time passed) holds
// for this moment, and a station held up in between would send it into a
// link the engine has closed since.
void writeNow(QTcpSocket *socket, const QByteArray &message)
{
    socket->write(mllpFrame(message));
    socket->flush();
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('|') || c == QLatin1Char('\r');
}

// Cuts the head of a reply too long to take back to its whole fields.
// pastLimit: its last character is the byte that went past the size limit,
// which tells whether the field before it ended there. Returns the field
// the limit cut when it is an MSA-2: its beginning still tells which
// message the reply answers.
QString keepWholeFields(QString &text, bool pastLimit)
{
    if (pastLimit && !text.isEmpty()) {
        const QChar past = text.at(text.size() - 1);
        text.chop(1);
        if (isSeparator(past))
            return QString();
    }
    const int cutAt = qMax(text.lastIndexOf(QLatin1Char('|')), text.lastIndexOf(QLatin1Char('\r')));
    const QString tail = text.mid(cutAt + 1);
    const bool fieldCut = cutAt >= 0 && text.at(cutAt) == QLatin1Char('|');
    text.truncate(qMax(cutAt, 0));
    const QString lastSegment = text.mid(text.lastIndexOf(QLatin1Char('\r')) + 1);
    const bool msa2 =
        lastSegment.startsWith(QLatin1String("MSA|")) && lastSegment.count(QLatin1Char('|')) == 1;
    return fieldCut && msa2 ? hl7Unescape(tail) : QString();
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
    retryTimer = preciseTimer(socket);
    connectTimer = preciseTimer(socket);
    settleTimer = preciseTimer(socket);
    showTimer = preciseTimer(socket);
    besideTimer = preciseTimer(socket);
    connect(besideTimer, &QTimer::timeout, this, &NHL7Communicate::writeHeld);
    connect(settleTimer, &QTimer::timeout, this, &NHL7Communicate::onSettled);
    connect(showTimer, &QTimer::timeout, this, &NHL7Communicate::onShowTimeout);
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
    everConnected = true;
    linkShown = false;
    linkWrites = 0;
    linkAnswers = 0;
    linkHeard = false;
    linkSpoke = false;
    linkSettled = false;
    linkOpened.start();
    rxBuffer.reset();
    forgetSent();
    if (lastLinkFailed)
        showTimer->start(closedAtOnceMs);
    else
        showLink();
}

// The link counts: the page hears of it and what waits goes.
void NHL7Communicate::showLink()
{
    linkShown = true;
    emit signal_HL7ConnectState(true);
    writeHeld();
}

// A link opened after a failed attempt that has stayed open a moment is a
// link.
void NHL7Communicate::onShowTimeout()
{
    if (!connected || linkShown || waitOut(showTimer, linkOpened, closedAtOnceMs))
        return;
    if (peerHasClosed()) {
        reopen(true);
        return;
    }
    showLink();
}

// A link that carried an answer is opened again at once: an engine may
// close after each answer. Any other is opened again once the pause has
// passed since it opened. One closed silently with nothing written, a
// while after it was accepted, is an idle close and teaches nothing. One
// the engine closed without an answer at once after accepting it, or soon
// after a message was written, is a failed attempt: the next link counts
// only once it has stayed open a moment. A message written on a lost link
// can no longer be answered; a look-up is asked again on the next link,
// once.
void NHL7Communicate::onDisconnected()
{
    if (!connected)
        return;
    // An answer may have come with the close.
    if (socket->bytesAvailable() > 0)
        onDataRead();
    connected = false;
    settleTimer->stop();
    showTimer->stop();
    besideTimer->stop();
    rxBuffer.reset();
    const qint64 lived = linkOpened.elapsed();
    const bool written = linkWrites > 0;
    // A link still waiting to count was closed before it could.
    const bool atOnce = !linkShown || lived < closedAtOnceMs;
    const bool answerless = !closingOurselves && !linkHeard;
    // An engine speaks only when asked: bytes on a link that carried
    // nothing came from something else (a greeting, a proxy's error page).
    const bool failedAttempt = answerless && (written ? lived < settleMs : atOnce || linkSpoke);
    const bool idleClose = answerless && !written && !atOnce && !linkSpoke;
    learnFromClose(failedAttempt);
    if (!idleClose)
        lastLinkFailed = failedAttempt;
    const bool answered = linkAnswers > 0;
    const bool shown = linkShown;
    linkShown = false;
    if (shown)
        emit signal_HL7ConnectState(false);
    const bool unanswered = std::exchange(resultOutstanding, false);
    endQueryOnLostLink();
    if (unanswered)
        emit signal_uploadUnanswered(currentTask);
    if (running && retryTimer)
        retryTimer->start(answered || closingOurselves ? 0
                                                       : int(qMax<qint64>(0, retryPauseMs - lived)));
}

// The engine closed a link that had answered while a message written
// after that answer was outstanding: it takes one message a link. Guessed
// until the next link shows the engine was not merely down.
void NHL7Communicate::learnFromClose(bool failedAttempt)
{
    if (failedAttempt && habitGuessed) {
        habit = habitBeforeGuess;
        habitGuessed = false;
    }
    const bool outstanding = awaitingAnswer();
    if (closingOurselves || linkAnswers == 0 || !outstanding || habit == Habit::OneALink)
        return;
    habitBeforeGuess = habit;
    habitGuessed = true;
    habit = Habit::OneALink;
}

// A look-up the engine replied to, answering the asker nothing, is not
// asked again: the asker ends it at its time-out.
void NHL7Communicate::endQueryOnLostLink()
{
    if (!std::exchange(queryOutstanding, false) || queryReplied)
        return;
    if (queryWrites >= maxWrites)
        failQuery(queryNumberSent);
    else if (heldQuery.isEmpty()) {
        heldQuery = queryNumberSent;
        heldQueryWrites = queryWrites;
    }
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
    attemptFailed();
}

void NHL7Communicate::onConnectTimeout()
{
    qCDebug(lcHl7) << "connection attempt timed out";
    socket->abort();
    attemptFailed();
}

// Requests wait for the link: the queue withdraws results at its time-out
// and the look-up's asker gives it up at its own.
void NHL7Communicate::attemptFailed()
{
    // Down right after a close: that close was an outage, not a habit.
    if (habitGuessed) {
        habit = habitBeforeGuess;
        habitGuessed = false;
    }
    scheduleRetry();
}

void NHL7Communicate::failQuery(const QString &subjectNumber)
{
    SubjectInfo asked;
    asked.subjectNum = subjectNumber;
    emit signal_subjectInfoReturn(false, asked, tr("HL7连接失败"));
}

// Before the first link a look-up fails at once; later one that finds the
// link down waits for it.
void NHL7Communicate::onGetSubjectInfo(QString subjectNumber)
{
    if (!everConnected) {
        failQuery(subjectNumber);
        return;
    }
    heldQuery = subjectNumber;
    heldQueryWrites = 0;
    writeHeld();
}

// writes: the times this look-up went before, on links lost.
void NHL7Communicate::sendQuery(const QString &subjectNumber, int writes)
{
    queryTagSent = hl7NewId();
    queryNumberSent = subjectNumber;
    queryWrites = writes + 1;
    queryOutstanding = true;
    queryReplied = false;
    ++linkWrites;
    lastWrite.start();
    writeNow(socket, queryMessage(subjectNumber, hl7NewId(), queryTagSent));
}

void NHL7Communicate::onCancelSubjectInfo(QString subjectNumber)
{
    if (heldQuery == subjectNumber)
        heldQuery.clear();
    if (queryOutstanding && queryNumberSent == subjectNumber)
        queryOutstanding = false;
    writeHeld();
}

// Before the first link a result fails at once. Later, one that cannot be
// written now waits; the gate decides at the write whether it still goes.
void NHL7Communicate::onUploadReport(SubjectInfo sInfo, TestInfo tInfo, QString obr4, QString box5,
                                     QString additionData, NItemUploadTask *item,
                                     QString controlId)
{
    if (!everConnected) {
        emit signal_uploadFinish(false, item, tr("连接失败"));
        return;
    }
    heldResults << ResultRequest{sInfo, tInfo, obr4, box5, additionData, item, controlId};
    writeHeld();
}

// Results first, in the order they came, then the look-up; each as soon as
// the link takes it.
void NHL7Communicate::writeHeld()
{
    while (connected && linkShown && (!heldResults.isEmpty() || !heldQuery.isEmpty())) {
        // An answer naming no message could be the late answer to one
        // unanswered here: reopen, and on the new link every answer is to a
        // message written on it.
        const bool resultNext = !heldResults.isEmpty();
        if ((resultNext && !unansweredResults.isEmpty()) || needsNewLink()) {
            reopen(false);
            return;
        }
        if (!writable(resultNext))
            return;
        if (resultNext)
            sendResult(heldResults.takeFirst());
        else
            sendQuery(std::exchange(heldQuery, QString()), heldQueryWrites);
    }
}

// After a reply is handled, not inside it: a new link must not take the
// rest of the old one's bytes.
void NHL7Communicate::writeHeldLater()
{
    QMetaObject::invokeMethod(this, &NHL7Communicate::writeHeld, Qt::QueuedConnection);
}

void NHL7Communicate::sendResult(const ResultRequest &request)
{
    if (gate && !gate->begin(request.item))
        return; // the page has failed its line
    currentTask = request.item;
    resultControlId = request.controlId.isEmpty() ? hl7NewId() : request.controlId;
    resultOutstanding = true;
    unansweredResults << resultControlId;
    ++linkWrites;
    lastWrite.start();
    writeNow(socket, messageFor(request, resultControlId));
    if (gate)
        gate->end(request.item);
}

// A message that went is sent again byte for byte, as a retransmission.
QByteArray NHL7Communicate::messageFor(const ResultRequest &request, const QString &controlId)
{
    for (const auto &sent : qAsConst(resendable))
        if (sent.first == controlId)
            return sent.second;
    const QByteArray message = resultMessage(request.subject, request.test, request.obr4,
                                             request.box5, request.additionData, controlId);
    if (resendable.size() >= maxResendable)
        resendable.removeFirst();
    resendable.append({controlId, message});
    return message;
}

// An engine may close right after its answer: its close can be waiting
// unread when the next message is due, which would then go into a closed
// connection.
bool NHL7Communicate::peerHasClosed() const
{
    char byte;
    const qintptr fd = socket->socketDescriptor();
    return fd >= 0 && ::recv(int(fd), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// Until a link has shown the engine's habit, one message at a time, and a
// second only once the link has stayed open for the settle time after its
// first answer: written while the engine closes, it would never be answered.
// A look-up goes beside a message whose answer is late, since its asker
// waits; a result waits for the link however late the answer.
bool NHL7Communicate::writable(bool result)
{
    if (!connected || !linkShown)
        return false;
    if (peerHasClosed()) {
        reopen(true);
        return false;
    }
    if (habit == Habit::KeepsLinks)
        return true;
    if (awaitingAnswer())
        return !result && !waitOut(besideTimer, lastWrite, answerWaitMs);
    if (habit == Habit::OneALink || linkWrites == 0)
        return linkWrites == 0;
    return linkSettled;
}

// Nothing is outstanding and the link has had its message: an engine that
// takes one message a link, or a link whose only message was given up
// unanswered, which may still be answered.
bool NHL7Communicate::needsNewLink() const
{
    if (awaitingAnswer() || linkWrites == 0)
        return false;
    return habit == Habit::OneALink || (habit == Habit::Unknown && linkAnswers == 0);
}

void NHL7Communicate::reopen(bool engineClosed)
{
    closingOurselves = !engineClosed;
    socket->abort();
    onDisconnected(); // in case abort() said nothing of the link it ended
    closingOurselves = false;
}

// An answer on a second message shows an engine that keeps its links; the
// first answer on a link whose habit is unknown begins the settle time.
void NHL7Communicate::noteAnswer()
{
    ++linkAnswers;
    habitGuessed = false;
    if (linkAnswers >= 2) {
        habit = Habit::KeepsLinks;
    } else if (habit == Habit::Unknown) {
        firstAnswer.start();
        settleTimer->start(settleMs);
    }
    writeHeldLater();
}

void NHL7Communicate::noteQueryReply()
{
    if (std::exchange(queryReplied, true))
        return;
    noteAnswer();
}

bool NHL7Communicate::awaitingAnswer() const
{
    return resultOutstanding || (queryOutstanding && !queryReplied);
}

// The link stayed open after its answer: a second message may go.
void NHL7Communicate::onSettled()
{
    if (!connected || waitOut(settleTimer, firstAnswer, settleMs))
        return;
    if (peerHasClosed()) {
        reopen(true);
        return;
    }
    linkSettled = true;
    writeHeld();
}

// Answers on a new link are to messages sent on it.
void NHL7Communicate::forgetSent()
{
    unansweredResults.clear();
}

void NHL7Communicate::onDataRead()
{
    const QByteArray bytes = socket->readAll();
    linkSpoke = linkSpoke || !bytes.isEmpty();
    const QList<QByteArray> frames = rxBuffer.feed(bytes);
    for (const MllpReceiver::Warning &warning : rxBuffer.takeWarnings())
        if (const qint64 n = ignoredLines.note(warning.kind))
            qCWarning(lcHl7).noquote() << "receiver:" << warning.text << RepeatedLogLines::Count{n};
    const QList<QByteArray> heads = rxBuffer.takeOversizedHeads();
    // Only a whole frame shows an engine alive: a banner or a proxy's error
    // text before a close does not.
    linkHeard = linkHeard || !frames.isEmpty() || !heads.isEmpty();
    for (const QByteArray &frame : frames)
        parseReply(frame, false);
    for (const QByteArray &head : heads)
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
    // Decoding stops at a NUL byte; only a whole head still ends with the
    // byte past the limit.
    const QString cutControlId =
        cut ? keepWholeFields(text, text.size() == frame.size()) : QString();
    const QStringList segments = segmentsOf(text);
    const QString msh = findSegment(segments, QStringLiteral("MSH"));
    const QString type = segments.first() == msh ? messageType(msh) : QString();
    if (type == QueryReplyType)
        dispatchQueryReply(segments, cut);
    else if (isAcknowledgement(type))
        dispatchAckReply(segments, type, cut, cutControlId);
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
    // A reply naming the look-up by its tag is the engine's answer to it,
    // even one that answers the asker nothing.
    if (!tag.isEmpty())
        noteQueryReply();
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
    noteQueryReply();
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
            qCInfo(lcHl7) << "ignored a query reply about subject" << subject.subjectNum << "while"
                          << queryNumberSent << "was asked" << RepeatedLogLines::Count{n};
        return;
    }
    queryOutstanding = false;
    noteQueryReply();
    emit signal_subjectInfoReturn(true, subject, QString());
}

void NHL7Communicate::dispatchAckReply(const QStringList &segments, const QString &type, bool cut,
                                       const QString &cutControlId)
{
    const QString msa = findSegment(segments, QStringLiteral("MSA"));
    const QString controlId = cutControlId.isEmpty() ? ackControlId(msa) : cutControlId;
    if (!answersResultSent(controlId, !cutControlId.isEmpty(), type))
        return;
    unansweredResults.removeOne(resultControlId);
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
    noteAnswer();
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
    settleTimer = nullptr;
    showTimer = nullptr;
    besideTimer = nullptr;
    connected = false;
}

// An acknowledgement whose MSA-2 names the result message awaited answers
// it; one naming another message answers none. One naming no message is
// about a result only with its trigger event, and answers the one awaited
// only while every result sent before it on this link had its answer: after
// a time-out it may be the late answer to the message given up.
// idCut: controlId is only the beginning of an MSA-2 that the limit cut.
bool NHL7Communicate::answersResultSent(const QString &controlId, bool idCut, const QString &type)
{
    if (!controlId.isEmpty() && !idCut)
        unansweredResults.removeOne(controlId);
    const bool named = controlId.isEmpty() ? false
                       : idCut             ? resultControlId.startsWith(controlId)
                                           : controlId == resultControlId;
    const bool unnamed =
        controlId.isEmpty() && type.section(QLatin1Char('^'), 1, 1) == ResultTrigger;
    if (!resultOutstanding || (!named && !unnamed)) {
        if (const qint64 n = ignoredLines.note(QStringLiteral("ack")))
            qCInfo(lcHl7) << "ignored an acknowledgement for no message outstanding, id"
                          << controlId << RepeatedLogLines::Count{n};
        return false;
    }
    if (unnamed && unansweredResults != QStringList{resultControlId}) {
        if (const qint64 n = ignoredLines.note(QStringLiteral("unnamed ack")))
            qCInfo(lcHl7) << "ignored an acknowledgement naming no message: a result sent"
                             " before on the link went unanswered"
                          << RepeatedLogLines::Count{n};
        return false;
    }
    return true;
}
