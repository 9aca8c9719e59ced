#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;

// Probes one serial port for a device of a category and reports the answering
// serial number. Every probe blocks, so the object lives in a worker thread of
// its own and is reached through queued connections only. A probe ends in
// exactly one signal_connectResult; it stops early when its port goes away or
// when the thread is asked to stop (QThread::requestInterruption).
class NSearchDevice : public QObject {
    Q_OBJECT
public:
    explicit NSearchDevice(QObject *parent = nullptr);

    // The frame that asks a device of the category to answer; with a serial
    // number for an OAE screener, the frame that writes it to the device.
    static QByteArray probeFrame(char category, const QString &writeSerial = QString());
    // Whether the bytes received so far hold a valid reply of the category.
    static bool parseProbeReply(char category, QByteArray buffer, QString &serial);

signals:
    void signal_connectResult(QString comName, bool isSucceed, QString result, QString sn);

public slots:
    void onTryToConnect(char devCategroy, QString comName);
    // Reached by no user action: nothing emits the request that starts it.
    void onWriteSNToDev(char devCategroy, QString comName, QString writeSN);

private:
    enum class ReadOutcome { Replied, Silent, Aborted };

    void probe(char category, const QString &comName, const QString &writeSerial);
    ReadOutcome readReply(QSerialPort &port, char category, QString &serial, bool &dataSeen);
    void finishAudiometerProbe(QSerialPort &port);
};
