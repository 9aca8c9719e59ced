#include "device/NSerialPort.h"

#include "device/AudiometerProtocol.h"
#include "device/DeviceMetaTypes.h"
#include "device/OAEProtocol.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimer>

namespace {

constexpr int TickMs = 500;
constexpr int TimeoutPolls = 10;
// Polling pauses while the screener sends its records or sets its clock.
constexpr int RecordRequestPauseTicks = 40;
constexpr int ClockSettingPauseTicks = 20;
constexpr int OAECommand = 1;
// A frame that has not come whole this long after the line could have
// carried the rest of it is cut off (cable pulled, line noise): its bytes
// would otherwise swallow every later reply.
constexpr int StallSlackMs = 1500;
const QString ProbeSerial = QStringLiteral("000000000");

} // namespace

NSerialPort::NSerialPort(QObject *parent)
    : QObject(parent), port(new QSerialPort(this)), timer(new QTimer(this))
{
    registerDeviceMetaTypes();
    rxClock.start();
    // Ticks also count the time-out and the pauses, so they must not drift.
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, &NSerialPort::onTick);
    connect(port, &QSerialPort::readyRead, this, &NSerialPort::onReadyRead);
}

NSerialPort::~NSerialPort()
{
    timer->stop();
    port->close();
}

qint32 NSerialPort::baudRate(char category)
{
    return category == 'C' ? QSerialPort::Baud115200 : QSerialPort::Baud9600;
}

void NSerialPort::configurePort(QSerialPort &port, char category)
{
    port.setBaudRate(baudRate(category));
    port.setParity(QSerialPort::NoParity);
    port.setDataBits(QSerialPort::Data8);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
}

void NSerialPort::startLink(char category, const QString &portName, const QString &sn)
{
    stop();
    this->category = category;
    this->portName = portName;
    expectedSerial = sn;
    // A pause asked of the previous link does not delay this one.
    waitTicks = 0;
    failCount = 0;
    timer->start(TickMs);
}

void NSerialPort::stop()
{
    timer->stop();
    port->close();
    portName.clear();
    rxBuffer.clear();
    frameSeenMs = -1;
}

QString NSerialPort::comName() const
{
    return portName;
}

bool NSerialPort::isOpen() const
{
    return port->isOpen();
}

int NSerialPort::failureCount() const
{
    return failCount;
}

void NSerialPort::onNextFreqColSpanChange(int col)
{
    pendingColumnStep = col;
}

void NSerialPort::onGetOAETestData()
{
    if (!port->isOpen())
        return;
    if (writeFrame(buildOAEFrame(OAECommand, OAERecordList, expectedSerial)))
        waitTicks = RecordRequestPauseTicks;
}

bool NSerialPort::onOAESyncTime(QString dt)
{
    // Six BCD bytes century, year, month, day, hour, minute: anything but
    // twelve decimal digits naming a real minute would set a clock the
    // screener cannot show.
    static const QRegularExpression clockPattern(QStringLiteral("^[0-9]{12}$"));
    if (!clockPattern.match(dt).hasMatch() ||
        !QDateTime::fromString(dt, QStringLiteral("yyyyMMddHHmm")).isValid()) {
        emit signal_oaeSyncTimeFailed(tr("时钟设置无效：%1").arg(dt));
        return false;
    }
    if (!port->isOpen()) {
        emit signal_oaeSyncTimeFailed(tr("设备未连接，时钟未设置"));
        return false;
    }
    const QByteArray clock = QByteArray::fromHex(dt.toLatin1());
    if (!writeFrame(buildOAEFrame(OAECommand, OAESetClock, expectedSerial, clock))) {
        emit signal_oaeSyncTimeFailed(stateText);
        return false;
    }
    waitTicks = ClockSettingPauseTicks;
    return true;
}

void NSerialPort::onTick()
{
    dropStalledFrame();
    if (waitTicks > 0) {
        --waitTicks;
        return;
    }
    if (missCount > TimeoutPolls && port->isOpen())
        port->close();
    if (port->isOpen()) {
        sendPoll();
        // The time-out text has no translation: it reads the same in English.
        if (++missCount == TimeoutPolls)
            setLinkState(false, QStringLiteral("设备连接超时"));
        return;
    }
    const QString text = openPort();
    setLinkState(false, text, port->isOpen());
    missCount = 0;
}

QString NSerialPort::openPort()
{
    if (port->isOpen())
        port->close();
    port->setPortName(portName);
    configurePort(*port, category);
    // Bytes from before the opening (a reply cut off by unplugging) belong
    // to no request of this link.
    rxBuffer.clear();
    frameSeenMs = -1;
    if (port->open(QIODevice::ReadWrite)) {
        port->clear(QSerialPort::Input);
        return tr("等待设备回应");
    }
    return serialErrorText(port->error());
}

void NSerialPort::sendPoll()
{
    if (category == 'A') {
        writeFrame(buildAudiometerFrame(pendingColumnStep));
        pendingColumnStep = 0;
    } else if (category == 'C') {
        // The probe names no serial number, so any screener answers; its reply
        // carries its own number, which is checked on arrival.
        writeFrame(buildOAEFrame(OAECommand, OAEProbe, ProbeSerial));
    }
}

bool NSerialPort::writeFrame(const QByteArray &frame)
{
    if (port->write(frame) != -1)
        return true;
    setLinkState(false, serialErrorText(port->error()));
    return false;
}

void NSerialPort::onReadyRead()
{
    const QByteArray bytes = port->readAll();
    if (bytes.isEmpty())
        return;
    rxBuffer += bytes;
    lastRxMs = rxClock.elapsed();
    if (category != 'A' && category != 'C')
        return;
    takeFrames();
}

// Every whole frame in the buffer is taken now, so a backlog never builds
// up; a parse that consumes nothing waits for more bytes.
void NSerialPort::takeFrames()
{
    const int arrived = rxBuffer.size();
    while (!rxBuffer.isEmpty() && !portName.isEmpty()) {
        const int before = rxBuffer.size();
        if (category == 'A')
            takeAudiometerFrame();
        else
            takeOAEFrame();
        if (rxBuffer.size() == before)
            break;
    }
    // What waits now is a frame that began with these bytes unless it
    // already waited before them.
    if (rxBuffer.isEmpty())
        frameSeenMs = -1;
    else if (frameSeenMs < 0 || rxBuffer.size() < arrived)
        frameSeenMs = lastRxMs;
}

// A partial frame whose rest has not arrived in the time the line needs for
// it (plus slack), counted from its last byte and from its first, is given
// up. A record list given up ends the wait for it: the request failed.
void NSerialPort::dropStalledFrame()
{
    if (rxBuffer.isEmpty() || frameSeenMs < 0)
        return;
    const int claimed = category == 'C' ? claimedOAEFrameSize(rxBuffer) : AudiometerReplySize;
    const int whole = qMax(claimed, rxBuffer.size());
    // Ten bits a byte (8N1).
    const qint32 baud = baudRate(category);
    const auto lineMs = [baud](int bytes) { return qint64(bytes) * 10 * 1000 / baud; };
    const qint64 now = rxClock.elapsed();
    const bool quiet = now - lastRxMs > lineMs(whole - rxBuffer.size()) + StallSlackMs;
    const bool overdue = now - frameSeenMs > lineMs(whole) + StallSlackMs;
    if (!quiet && !overdue)
        return;
    const bool recordList = category == 'C' && OAEFrameTypeAt(rxBuffer) == OAERecordList;
    rxBuffer.clear();
    frameSeenMs = -1;
    if (recordList && waitTicks > 0) {
        waitTicks = 0;
        emit signal_oaeReturnInfo(false, QList<OAEDataInfo>());
    }
}

void NSerialPort::takeAudiometerFrame()
{
    QString serial;
    AudiometerDataInfo info;
    if (!parseAudiometerFrame(rxBuffer, serial, info))
        return;
    missCount = 0;
    if (serial != expectedSerial) {
        setLinkState(false, tr("序列号匹配错误"));
        return;
    }
    setLinkState(true, tr("已连接设备"));
    emit signal_audiometerReturnInfo(info);
}

void NSerialPort::takeOAEFrame()
{
    QString serial;
    int command = 0;
    char type = 0;
    QByteArray data;
    QList<OAEOversizedFrame> oversized;
    const bool parsed = parseOAEFrame(rxBuffer, serial, command, type, data, &oversized);
    for (const OAEOversizedFrame &frame : oversized)
        refuseOversizedFrame(frame);
    if (!parsed)
        return;
    if (serial != expectedSerial) {
        setLinkState(false, tr("序列号匹配错误"));
        missCount = 0;
        return;
    }
    if (type == OAEProbe) {
        // A probe reply too short to hold the clock is not an answer.
        if (data.size() < OAEClockSize)
            return;
        setLinkState(true, tr("已连接设备"));
        missCount = 0;
        emit signal_oaeUpdateTime(oaeClockText(data, 0, OAEClockSize));
    } else if (type == OAERecordList) {
        QList<OAEDataInfo> records;
        const bool ok = parseOAETestData(serial, data, records);
        waitTicks = 0;
        emit signal_oaeReturnInfo(ok, records);
    }
}

// A record list longer than the screener ever sends cannot be taken: the
// request waiting for it fails now, saying why, rather than at its pause's end.
void NSerialPort::refuseOversizedFrame(const OAEOversizedFrame &frame)
{
    if (frame.type != OAERecordList || frame.serial != expectedSerial || waitTicks == 0)
        return;
    waitTicks = 0;
    emit signal_oaeReturnInfo(false, QList<OAEDataInfo>(), tr("设备回复的数据过长"));
}

void NSerialPort::setLinkState(bool ok, const QString &text, bool awaitingAnswer)
{
    if (ok == linkState && text == stateText)
        return;
    linkState = ok;
    stateText = text;
    if (ok)
        failCount = 0;
    else if (!awaitingAnswer)
        ++failCount;
    emit signal_connectStateChanged(ok, text);
}

QString serialErrorText(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
        return NSerialPort::tr("没有发生错误");
    case QSerialPort::DeviceNotFoundError:
        return NSerialPort::tr("无法找到设备");
    case QSerialPort::PermissionError:
        return NSerialPort::tr("设备已被占用");
    case QSerialPort::OpenError:
        return NSerialPort::tr("设备已被打开");
    case QSerialPort::ParityError:
        return NSerialPort::tr("奇偶校验错误");
    case QSerialPort::FramingError:
        return NSerialPort::tr("帧错误");
    case QSerialPort::BreakConditionError:
        return NSerialPort::tr("输入线上的硬件检测到中断条件");
    case QSerialPort::WriteError:
        return NSerialPort::tr("写入数据时发生I/O错误");
    case QSerialPort::ReadError:
        return NSerialPort::tr("读取数据时发生I/O错误");
    case QSerialPort::ResourceError:
        return NSerialPort::tr("设备不可用");
    case QSerialPort::UnsupportedOperationError:
        return NSerialPort::tr("系统不支持或禁止所请求的设备操作");
    case QSerialPort::UnknownError:
        return NSerialPort::tr("未知错误");
    case QSerialPort::TimeoutError:
        return NSerialPort::tr("设备超时错误");
    case QSerialPort::NotOpenError:
        return NSerialPort::tr("设备没有被打开");
    }
    return QString();
}
