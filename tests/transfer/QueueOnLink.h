#pragma once

// The station's side of the HL7 link tests: the page's upload queue driving
// a real link, and what the tests send and count.

#include "Hl7LinkHarness.h"
#include "Hl7Peer.h"
#include "transfer/SubjectLookupQueue.h"
#include "transfer/UploadQueue.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QMap>
#include <QThread>

const QString PureToneData = QStringLiteral("0,2,25,1|0,4,30,3|1,4,35,3}{0,2,20,1|0,4,15,0");

inline SubjectInfo subject(const QString &lastName = QStringLiteral("李"),
                    const QString &name = QStringLiteral("明"))
{
    SubjectInfo s;
    s.subjectNum = QStringLiteral("S0001");
    s.lastName = lastName;
    s.name = name;
    s.birthday = QStringLiteral("19800102");
    s.setSex(false);
    return s;
}

inline TestInfo pureToneTest()
{
    TestInfo t;
    t.testNumber = QStringLiteral("A20240101001");
    t.testDateTime = QStringLiteral("2024-01-01 09:30");
    t.testDevCategroy = 'A';
    t.subType = 0;
    t.testDoctor = QStringLiteral("doctor1");
    t.testData = PureToneData;
    t.diagnosis = QStringLiteral("双耳听力正常");
    return t;
}

// A command to the peer.
inline QJsonObject cmd(const QString &name, QJsonObject args = QJsonObject())
{
    args.insert(QStringLiteral("cmd"), name);
    return args;
}

inline QString pid(const QString &number, const QString &name)
{
    return QStringLiteral("PID|||%1||%2||19791231|M|||Street 1^^City^^200000^CN||13800000000")
        .arg(number, name);
}

// The page's upload queue with the HL7 channel only, driving a real link
// as the page does.
struct QueueOnLink {
    explicit QueueOnLink(Hl7Link *link) : queue(UploadServices())
    {
        cfg.HL7Upload = true;
        cfg.OBR4 = QStringLiteral("Audiometer");
        // Handed over before any request, which the queued signals then
        // carry across.
        link->worker->setUploadGate(queue.uploadGate(UploadQueue::HL7Channel));
        QObject::connect(&queue, &UploadQueue::signal_sendHL7, &queue,
                         [this, link](const SubjectInfo &s, const TestInfo &t,
                                      const QString &obr4,
                                const QString &obx5, const QString &path, NItemUploadTask *token,
                                const QString &controlId) {
                             controlIds[t.testNumber] << controlId;
                             emit link->driver.signal_uploadReportWithHL7(s, t, obr4, obx5, path,
                                                                          token, controlId);
                             // The station's thread held up (a report rendered, a
                             // picture decoded) while the link changes under it.
                             if (++sends >= busyFrom && busySends > 0) {
                                 --busySends;
                                 QThread::msleep(busyMs);
                             }
                         });
        QObject::connect(&link->received, &Hl7Signals::signal_uploadUnanswered, &queue,
                         [this](NItemUploadTask *token) {
                             queue.uploadUnanswered(UploadQueue::HL7Channel, token);
                         });
        QObject::connect(&link->received, &Hl7Signals::signal_uploadFinish, &queue,
                         [this](bool ok, NItemUploadTask *token, const QString &err) {
                             queue.uploadFinished(UploadQueue::HL7Channel, token, ok, err);
                         });
        QObject::connect(&link->received, &Hl7Signals::signal_HL7ConnectState, &queue,
                         [this](bool ok) { queue.setConnected(UploadQueue::HL7Channel, ok); });
        QObject::connect(&queue, &UploadQueue::signal_lineChanged, &queue,
                         [this](int id, int line, int state, const QString &error) {
                             if (line == UploadQueue::HL7Line)
                                 changes << QStringLiteral("%1:%2:%3").arg(id).arg(state).arg(
                                     error);
                         });
    }

    int add(const QString &testNumber)
    {
        TestInfo test = pureToneTest();
        test.testNumber = testNumber;
        return queue.addTask(subject(), test, cfg);
    }

    UploadQueue::State state(int id) const { return queue.lineState(id, UploadQueue::HL7Line); }
    bool settled(const QList<int> &ids) const
    {
        for (int id : ids)
            if (state(id) == UploadQueue::Waiting || state(id) == UploadQueue::Uploading)
                return false;
        return true;
    }

    UploadQueue queue;
    ReportUploadCfg cfg;
    QStringList changes;
    // MSH-10 of each message handed to the worker, by test number.
    QMap<QString, QStringList> controlIds;
    int sends = 0;
    int busyFrom = 1; // the first send after which the thread is held, from 1
    int busySends = 0;
    unsigned long busyMs = 0;
};

// The tests the peer has received, by OBR-21, up to and with the one named
// last: messages on one connection arrive in order, so every copy sent
// before it has arrived by then.
inline QMap<QString, int> receivedUpTo(Hl7Peer *peer, const QString &last)
{
    QMap<QString, int> received;
    QDeadlineTimer deadline(30000);
    while (!received.contains(last) && !deadline.hasExpired()) {
        Hl7Peer::Message message;
        if (peer->waitMessage(message, 100))
            ++received[Hl7Peer::Message::field(message.segment(QStringLiteral("OBR")), 21)];
    }
    return received;
}

// Wires the station's look-up queue to the link, as the subject page asks
// through it: numbers found go to got, failure texts to shown.
inline void wireLookUps(Hl7Link *link, SubjectLookupQueue &queue, QObject &page, QStringList &got,
                        QStringList &shown)
{
    QObject::connect(&queue, &SubjectLookupQueue::signal_requestHL7, &queue,
                     [link](const QString &number) { link->lookUp(number); });
    QObject::connect(&queue, &SubjectLookupQueue::signal_cancelHL7, &queue,
                     [link](const QString &number) { link->giveUp(number); });
    QObject::connect(&link->received, &Hl7Signals::signal_subjectInfoReturn, &queue,
                     [&queue](bool ok, const SubjectInfo &subject, const QString &err) {
                         queue.subjectReturned(ok, subject, err);
                     });
    QObject::connect(&queue, &SubjectLookupQueue::signal_lookupFailed, &queue,
                     [&shown](const QString &text) { shown << text; });
    queue.setReceiver(QStringLiteral("NSubjectMsg"),
                      [&got](QObject *, const SubjectInfo &subject) { got << subject.subjectNum; });
    page.setObjectName(QStringLiteral("NSubjectMsg"));
}
