/*
 * Opens a serial port, sends a probe frame for the device category and collects bytes until they
 * parse as a reply, the read window runs out, the port is lost or a stop is requested. Both slots
 * lead through the same blocking routine, which emits one result on each of its exits. Along the
 * way each wait and read end is noted in the object's current record. Finished records go to a
 * list shared by the whole process behind a mutex, and only while recording is on.
 */
#include "nControls/threads/NSearchDevice.h"

#include "device/AudiometerProtocol.h"
#include "device/NSerialPort.h"
#include "device/OAEProtocol.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QSerialPort>
#include <QThread>

namespace {

constexpr int waitMs = 500;
// Checked only between waits, so an attempt can overrun it: a wait begun at 2900 ms may last until
// about 3400 ms.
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

// Probers may live in different threads, so both fields are touched only with the mutex held.
struct ProbeRecords {
    QMutex mutex;
    bool on = false;
    QList<NSearchDevice::ProbeRecord> kept;
};

ProbeRecords &probeRecords()
{
    static ProbeRecords records;
    return records;
}

} // namespace

void NSearchDevice::recordProbes(bool on)
{
    ProbeRecords &records = probeRecords();
    QMutexLocker lock(&records.mutex);
    records.on = on;
    // Kept records are dropped when recording is turned off as well, so they must be taken before
    // that.
    records.kept.clear();
}

QList<NSearchDevice::ProbeRecord> NSearchDevice::takeProbeRecords()
{
    ProbeRecords &records = probeRecords();
    QMutexLocker lock(&records.mutex);
    QList<ProbeRecord> taken;
    // Swapping under the lock empties the store, so each record is handed out once.
    taken.swap(records.kept);
    return taken;
}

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
    // A longer serial number is cut to its first nine characters: "1234567890" is sent as
    // "123456789".
    return buildOAEFrame(1, OAEWriteSerial, anySerial, writeSerial.left(9).toUtf8());
}

// The buffer is a copy, so whatever a parser does to it, the caller's collected bytes stay whole
// for the next try.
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
    record = ProbeRecord();
    record.comName = comName;
    // The result signal is emitted inside this call, before the record is stored, so a receiver in
    // another thread may run before the record can be taken.
    runProbe(category, comName, writeSerial);
    ProbeRecords &records = probeRecords();
    QMutexLocker lock(&records.mutex);
    if (records.on)
        records.kept.append(record);
}

void NSearchDevice::runProbe(char category, const QString &comName, const QString &writeSerial)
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
    // Only an audiometer gets a second attempt, and only after a full window without a valid
    // reply. A lost port, a stop request or a failed write ends the probe at once.
    const int attempts = category == 'A' ? 2 : 1;
    QString failure;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        ++record.attempts;
        port.write(frame);
        if (!waitForOutput(port, waitMs)) {
            port.close();
            emit signal_connectResult(comName, false, tr("串口等待超时"), QString());
            return;
        }
        QString serial;
        bool dataSeen = false;
        const ReadEnd end = readReply(port, category, serial, dataSeen);
        record.reads.append(end);
        if (end == ReadEnd::Replied) {
            // Runs while the port is still open and before success is reported, so the signal can
            // come up to about two seconds after the reply: a one-second pause and two waits of
            // 500 ms.
            if (category == 'A')
                finishAudiometerProbe(port);
            port.close();
            emit signal_connectResult(comName, true, tr("通信正常"), serial);
            return;
        }
        if (end != ReadEnd::WindowRanOut || attempt == attempts) {
            // The flag belongs to the last attempt alone: bytes seen in the first attempt but none
            // in the second are reported as a time-out.
            failure = dataSeen ? tr("读取数据失败") : tr("设备响应超时");
            break;
        }
    }
    port.close();
    emit signal_connectResult(comName, false, failure, QString());
}

NSearchDevice::ReadEnd NSearchDevice::readReply(QSerialPort &port, char category, QString &serial,
                                                bool &dataSeen)
{
    // Bytes add up within one attempt, so a frame split over several reads still parses; the next
    // attempt starts empty.
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    do {
        // Bytes may already wait in the port's buffer from the write wait.
        if (port.bytesAvailable() > 0 || waitForInput(port, waitMs)) {
            reply += port.readAll();
            if (parseProbeReply(category, reply, serial))
                return ReadEnd::Replied;
            dataSeen = true;
        } else if (portLost(port)) {
            return ReadEnd::PortLost;
        }
        // Tested after the parse, so a complete reply counts even when a stop is already pending.
        if (stopRequested())
            return ReadEnd::StopRequested;
    } while (clock.elapsed() < readWindowMs);
    return ReadEnd::WindowRanOut;
}

void NSearchDevice::finishAudiometerProbe(QSerialPort &port)
{
    pauseOneSecond();
    if (stopRequested())
        return;
    // The outcome of this second exchange is ignored and its reply stays unread, since the probe
    // has already succeeded.
    port.write(probeFrame('A'));
    if (waitForOutput(port, waitMs))
        waitForInput(port, waitMs);
}

bool NSearchDevice::waitForInput(QSerialPort &port, int deadlineMs)
{
    const Wait wait = beginWait(Wait::Kind::Input, deadlineMs);
    const bool ready = port.waitForReadyRead(deadlineMs);
    noteWait(wait);
    return ready;
}

bool NSearchDevice::waitForOutput(QSerialPort &port, int deadlineMs)
{
    const Wait wait = beginWait(Wait::Kind::Output, deadlineMs);
    const bool written = port.waitForBytesWritten(deadlineMs);
    noteWait(wait);
    return written;
}

// The audiometer's pause after a successful probe, in steps a stop request
// can cut short.
void NSearchDevice::pauseOneSecond()
{
    // Two steps of 500 ms, so a stop request is noticed after at most about one step.
    for (int i = 0; i < 1000 / waitMs && !stopRequested(); ++i) {
        const Wait wait = beginWait(Wait::Kind::Pause, waitMs);
        QThread::msleep(waitMs);
        noteWait(wait);
    }
}

// The witness is taken right around the blocking call, so a wait that
// outlasts its deadline, or time spent between waits, shows as it was.
NSearchDevice::Wait NSearchDevice::beginWait(Wait::Kind kind, int deadlineMs)
{
    Wait wait;
    wait.kind = kind;
    wait.deadlineMs = deadlineMs;
    wait.begunAfterStop = stopRequested();
    wait.beganAtMs = QDeadlineTimer::current().deadline();
    return wait;
}

void NSearchDevice::noteWait(Wait wait)
{
    wait.endedAtMs = QDeadlineTimer::current().deadline();
    record.waits.append(wait);
}
