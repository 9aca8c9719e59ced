#include "transfer/SubjectLookupQueue.h"

#include "common/GlobalHelpers.h"
#include "subjects/RemoteSubjectFields.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace {

QString pageText(const char *text)
{
    return QCoreApplication::translate("NTransmissionMsg", text);
}

} // namespace

SubjectLookupQueue::SubjectLookupQueue(QObject *parent)
    : QObject(parent), deadlineTimer(new QTimer(this))
{
    deadlineTimer->setSingleShot(true);
    connect(deadlineTimer, &QTimer::timeout, this, &SubjectLookupQueue::expireDue);
    setClock(nullptr);
}

void SubjectLookupQueue::setClock(std::function<qint64()> c)
{
    if (c) {
        clock = std::move(c);
        return;
    }
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    clock = [started] { return started->elapsed(); };
}

void SubjectLookupQueue::setReceiver(const QString &objectName, const Receiver &receiver)
{
    receivers.insert(objectName, receiver);
}

void SubjectLookupQueue::ask(const QString &subjectNum, QObject *asker)
{
    // Without a source no reply can ever come: say so now rather than let
    // the operator wait for a look-up that never ends.
    if (subjectSource != HL7Source && subjectSource != DBSource) {
        fail(subjectNum, pageText("未配置受试者信息来源"));
        return;
    }
    for (const Request &r : pending)
        if (r.number == subjectNum)
            return; // asked already; the first asker gets the reply
    pending << Request{subjectNum, asker};
    if (pending.size() == 1)
        sendHead();
}

void SubjectLookupQueue::sendHead()
{
    busy = true;
    deadline = clock() + timeoutMs;
    deadlineTimer->start(timeoutMs);
    if (subjectSource == HL7Source)
        emit signal_requestHL7(pending.first().number);
    else
        emit signal_requestDB(pending.first().number);
}

void SubjectLookupQueue::endHead()
{
    pending.removeFirst();
    busy = false;
    deadlineTimer->stop();
    if (!pending.isEmpty())
        sendHead();
}

void SubjectLookupQueue::subjectReturned(bool ok, const SubjectInfo &subject, const QString &err)
{
    if (!busy || pending.isEmpty())
        return;
    const Request head = pending.first();
    // A reply is the head's only when it names its number; the workers name
    // it in a failure that is surely this look-up's. Any other reply leaves
    // the look-up to its time-out.
    if (subject.subjectNum != head.number)
        return;
    endHead();
    if (!ok) {
        fail(head.number, err);
        return;
    }
    if (!head.asker)
        return; // the page that asked is gone
    const Receiver receiver = receivers.value(head.asker->objectName());
    if (receiver)
        receiver(head.asker, subject);
}

void SubjectLookupQueue::expireDue()
{
    if (!busy || clock() < deadline) {
        if (busy)
            deadlineTimer->start(int(std::max<qint64>(0, deadline - clock())));
        return;
    }
    const QString number = pending.first().number;
    if (subjectSource == HL7Source)
        emit signal_cancelHL7(number);
    endHead();
    fail(number, pageText("等待回复超时"));
}

void SubjectLookupQueue::fail(const QString &number, const QString &reason)
{
    QString text = pageText("受试者信息获取失败");
    if (!number.isEmpty())
        text += QStringLiteral("（%1）").arg(number);
    if (!reason.isEmpty())
        text += pageText("，原因：") + reason;
    emit signal_lookupFailed(text);
}

QStringList SubjectLookupQueue::pendingNumbers() const
{
    QStringList numbers;
    for (const Request &r : pending)
        numbers << r.number;
    return numbers;
}

SubjectInfo SubjectLookupQueue::subjectFromRemoteRow(const QStringList &remote)
{
    QStringList row = remote;
    row.prepend(newUuidText());
    if (!row.isEmpty())
        row.removeLast(); // the remote creation date
    if (row.size() > 4)
        row[4] = remoteSexIsMale(row.at(4)) ? QStringLiteral("1") : QStringLiteral("0");
    if (row.size() > 5)
        row[5] = remoteBirthdayKey(row.at(5));
    return SubjectInfo::fromRow(row);
}
