#include "nControls/threads/NSearchDevice.h"

#include "device/AudiometerProtocol.h"
#include "device/NSerialPort.h"
#include "device/OAEProtocol.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QThread>

namespace {

constexpr int waitMs = 500;
constexpr int readWindowMs = 3000;

bool stopRequested()
{
    return QThread::currentThread()->isInterruptionRequested();
}

// A port that went away (device unplugged, pseudo-terminal closed) keeps
// reporting itself readable with a resource error.
bool portLost(const QSerialPort &port)
{
    const QSerialPort::SerialPortError error = port.error();
    return !port.isOpen() || error == QSerialPort::ResourceError ||
           error == QSerialPort::DeviceNotFoundError || error == QSerialPort::ReadError;
}

// The audiometer's pause after a successful probe, in steps a stop request
// can cut short.
void pauseOneSecond()
{
    for (int i = 0; i < 1000 / waitMs && !stopRequested(); ++i)
        QThread::msleep(waitMs);
}

} // namespace

NSearchDevice::NSearchDevice(QObject *parent) : QObject(parent)
{
}

QByteArray NSearchDevice::probeFrame(char category, const QString &writeSerial)
{
    if (category == 'A')
        return buildAudiometerFrame(0);
    if (category != 'C')
        return QByteArray();
    // The probe names no serial number, so any screener answers.
    const QString anySerial = QStringLiteral("000000000");
    if (writeSerial.isEmpty())
        return buildOAEFrame(1, OAEProbe, anySerial);
    return buildOAEFrame(1, OAEWriteSerial, anySerial, writeSerial.left(9).toUtf8());
}

bool NSearchDevice::parseProbeReply(char category, QByteArray buffer, QString &serial)
{
    if (category == 'A') {
        AudiometerDataInfo unused;
        return parseAudiometerFrame(buffer, serial, unused);
    }
    if (category == 'C') {
        int command = 0;
        char type = 0;
        QByteArray data;
        return parseOAEFrame(buffer, serial, command, type, data);
    }
    return false;
}

void NSearchDevice::onTryToConnect(char devCategroy, QString comName)
{
    probe(devCategroy, comName, QString());
}

void NSearchDevice::onWriteSNToDev(char devCategroy, QString comName, QString writeSN)
{
    probe(devCategroy, comName, writeSN);
}

void NSearchDevice::probe(char category, const QString &comName, const QString &writeSerial)
{
    if (category != 'A' && category != 'C') {
        emit signal_connectResult(comName, false, tr("无法识别该串口"), QString());
        return;
    }

    QSerialPort port;
    port.setPortName(comName);
    NSerialPort::configurePort(port, category);
    if (!port.open(QIODevice::ReadWrite)) {
        port.close();
        emit signal_connectResult(comName, false, tr("无法打开该串口"), QString());
        return;
    }

    const QByteArray frame = probeFrame(category, writeSerial);
    const int attempts = category == 'A' ? 2 : 1;
    QString failure;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        port.write(frame);
        if (!port.waitForBytesWritten(waitMs)) {
            port.close();
            emit signal_connectResult(comName, false, tr("串口等待超时"), QString());
            return;
        }
        QString serial;
        bool dataSeen = false;
        const ReadOutcome outcome = readReply(port, category, serial, dataSeen);
        if (outcome == ReadOutcome::Replied) {
            if (category == 'A')
                finishAudiometerProbe(port);
            port.close();
            emit signal_connectResult(comName, true, tr("通信正常"), serial);
            return;
        }
        if (outcome == ReadOutcome::Aborted || attempt == attempts) {
            failure = dataSeen ? tr("读取数据失败") : tr("设备响应超时");
            break;
        }
    }
    port.close();
    emit signal_connectResult(comName, false, failure, QString());
}

NSearchDevice::ReadOutcome NSearchDevice::readReply(QSerialPort &port, char category,
                                                    QString &serial, bool &dataSeen)
{
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    do {
        // Bytes may already wait in the port's buffer from the write wait.
        if (port.bytesAvailable() > 0 || port.waitForReadyRead(waitMs)) {
            reply += port.readAll();
            if (parseProbeReply(category, reply, serial))
                return ReadOutcome::Replied;
            dataSeen = true;
        } else if (portLost(port)) {
            return ReadOutcome::Aborted;
        }
        if (stopRequested())
            return ReadOutcome::Aborted;
    } while (clock.elapsed() < readWindowMs);
    return ReadOutcome::Silent;
}

void NSearchDevice::finishAudiometerProbe(QSerialPort &port)
{
    pauseOneSecond();
    if (stopRequested())
        return;
    port.write(probeFrame('A'));
    if (port.waitForBytesWritten(waitMs))
        port.waitForReadyRead(waitMs);
}
