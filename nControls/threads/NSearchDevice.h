#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

class QSerialPort;

// Probes one serial port for a device of a category and reports the answering
// serial number. Every probe blocks, so the object lives in a worker thread of
// its own and is reached through queued connections only. A probe ends in
// exactly one signal_connectResult; it stops early when its port goes away or
// when the thread is asked to stop (QThread::requestInterruption).
class NSearchDevice : public QObject {
    Q_OBJECT
public:
    // Why the reading of one attempt ended.
    enum class ReadEnd { Replied, WindowRanOut, StopRequested, PortLost };
    // One blocking wait or pause of a probe as it happened: which call blocked,
    // the deadline it was given, when the call really began and returned (in
    // ms of the monotonic clock, QDeadlineTimer::current().deadline()), and
    // whether the stop had been requested when it began.
    struct Wait {
        enum class Kind { Output, Input, Pause };
        Kind kind = Kind::Input;
        int deadlineMs = 0;
        qint64 beganAtMs = 0;
        qint64 endedAtMs = 0;
        bool begunAfterStop = false;
    };
    // What one probe did, in order.
    struct ProbeRecord {
        QString comName;
        int attempts = 0;
        QVector<ReadEnd> reads;
        QVector<Wait> waits;
    };

    explicit NSearchDevice(QObject *parent = nullptr);

    // The frame that asks a device of the category to answer; with a serial
    // number for an OAE screener, the frame that writes it to the device.
    static QByteArray probeFrame(char category, const QString &writeSerial = QString());
    // Whether the bytes received so far hold a valid reply of the category.
    static bool parseProbeReply(char category, QByteArray buffer, QString &serial);

    // Test seam: while on, every probe of the process, in any prober, leaves
    // its record as it ends; turning it on forgets what was kept.
    static void recordProbes(bool on);
    static QList<ProbeRecord> takeProbeRecords();

signals:
    void signal_connectResult(QString comName, bool isSucceed, QString result, QString sn);

public slots:
    void onTryToConnect(char devCategroy, QString comName);
    // Reached by no user action: nothing emits the request that starts it.
    void onWriteSNToDev(char devCategroy, QString comName, QString writeSN);

private:
    void probe(char category, const QString &comName, const QString &writeSerial);
    void runProbe(char category, const QString &comName, const QString &writeSerial);
    ReadEnd readReply(QSerialPort &port, char category, QString &serial, bool &dataSeen);
    void finishAudiometerProbe(QSerialPort &port);
    bool waitForInput(QSerialPort &port, int deadlineMs);
    bool waitForOutput(QSerialPort &port, int deadlineMs);
    void pauseOneSecond();
    static Wait beginWait(Wait::Kind kind, int deadlineMs);
    void noteWait(Wait wait);

    ProbeRecord record;
};
