#pragma once

#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "nControls/threads/NHL7Communicate.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

// Stands in for the transfer page: the same signals, wired to the worker
// before it moves to its thread, so every call reaches it queued.
class Hl7Driver : public QObject {
    Q_OBJECT
signals:
    void signal_threadStart();
    void signal_connectToServer();
    void signal_threadStop();
    void signal_getSubjectInfoFromHL7(QString number);
    void signal_cancelSubjectInfoFromHL7(QString number);
    void signal_uploadReportWithHL7(SubjectInfo sInfo, TestInfo tInfo, QString obr4, QString box5,
                                    QString additionData, NItemUploadTask *item,
                                    QString controlId);
};

// The worker's signals again, in the test's thread: each comes through a
// queued connection, as the page takes them, so the spies on it are only
// ever touched by the thread that reads them, and what the tests connect to
// it goes while the worker runs without racing a signal it sends (Qt 5 can
// lose track of a queued call to a receiver going meanwhile).
class Hl7Signals : public QObject {
    Q_OBJECT
signals:
    void signal_HL7ConnectState(bool isSucceed);
    void signal_subjectInfoReturn(bool isSucceed, SubjectInfo subject, QString errStr);
    void signal_uploadFinish(bool isSucceed, NItemUploadTask *item, QString errStr);
    void signal_uploadUnanswered(NItemUploadTask *item);
};

// Waits until the spy has seen n signals; signals that came while the test
// waited for something else count too.
inline bool waitCount(QSignalSpy &spy, int n, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (spy.size() < n && !deadline.hasExpired())
        QTest::qWait(5);
    return spy.size() >= n;
}

// A task row is only a token for the worker: any distinct pointer will do.
inline NItemUploadTask *taskToken(quintptr n)
{
    return reinterpret_cast<NItemUploadTask *>(n);
}

inline NItemUploadTask *tokenOf(const QVariant &value)
{
    return value.value<NItemUploadTask *>();
}

// One HL7 worker in its own thread, driven like the transfer page drives it.
class Hl7Link {
public:
    explicit Hl7Link(quint16 port, const QString &address = QStringLiteral("127.0.0.1"),
                     bool connectNow = true)
        : worker(new NHL7Communicate(address, port, QStringLiteral("Tonvela"),
                                     QStringLiteral("DataCenter"))),
          states(&received, &Hl7Signals::signal_HL7ConnectState),
          subjects(&received, &Hl7Signals::signal_subjectInfoReturn),
          uploads(&received, &Hl7Signals::signal_uploadFinish),
          unanswered(&received, &Hl7Signals::signal_uploadUnanswered)
    {
        QObject::connect(worker, &NHL7Communicate::signal_HL7ConnectState, &received,
                         &Hl7Signals::signal_HL7ConnectState, Qt::QueuedConnection);
        QObject::connect(worker, &NHL7Communicate::signal_subjectInfoReturn, &received,
                         &Hl7Signals::signal_subjectInfoReturn, Qt::QueuedConnection);
        QObject::connect(worker, &NHL7Communicate::signal_uploadFinish, &received,
                         &Hl7Signals::signal_uploadFinish, Qt::QueuedConnection);
        QObject::connect(worker, &NHL7Communicate::signal_uploadUnanswered, &received,
                         &Hl7Signals::signal_uploadUnanswered, Qt::QueuedConnection);
        QObject::connect(&driver, &Hl7Driver::signal_threadStart, worker,
                         &NHL7Communicate::onThreadStart);
        QObject::connect(&driver, &Hl7Driver::signal_threadStop, worker,
                         &NHL7Communicate::onThreadStop);
        QObject::connect(&driver, &Hl7Driver::signal_connectToServer, worker,
                         &NHL7Communicate::onHL7ConnectToServer);
        QObject::connect(&driver, &Hl7Driver::signal_getSubjectInfoFromHL7, worker,
                         &NHL7Communicate::onGetSubjectInfo);
        QObject::connect(&driver, &Hl7Driver::signal_cancelSubjectInfoFromHL7, worker,
                         &NHL7Communicate::onCancelSubjectInfo);
        QObject::connect(&driver, &Hl7Driver::signal_uploadReportWithHL7, worker,
                         &NHL7Communicate::onUploadReport);
        worker->moveToThread(&thread);
        thread.start();
        emit driver.signal_threadStart();
        if (connectNow)
            emit driver.signal_connectToServer();
    }

    ~Hl7Link()
    {
        stop();
        delete worker;
    }

    // Ends the worker's thread the way the page does at shutdown; returns
    // how long that took in ms. What the worker sent until then has reached
    // the spies when it returns.
    qint64 stop()
    {
        QElapsedTimer timer;
        timer.start();
        thread.quit();
        thread.wait();
        const qint64 took = timer.elapsed();
        QCoreApplication::sendPostedEvents(&received);
        return took;
    }

    void upload(const SubjectInfo &subject, const TestInfo &test, quintptr token,
                const QString &path = QString(), const QString &box5 = QString(),
                const QString &obr4 = QStringLiteral("Audiometer"),
                const QString &controlId = QString())
    {
        emit driver.signal_uploadReportWithHL7(subject, test, obr4, box5, path, taskToken(token),
                                               controlId);
    }

    void lookUp(const QString &number) { emit driver.signal_getSubjectInfoFromHL7(number); }
    void giveUp(const QString &number) { emit driver.signal_cancelSubjectInfoFromHL7(number); }

    QThread thread;
    NHL7Communicate *worker;
    Hl7Driver driver;
    Hl7Signals received;
    QSignalSpy states;
    QSignalSpy subjects;
    QSignalSpy uploads;
    QSignalSpy unanswered;
};
