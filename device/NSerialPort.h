#pragma once

#include "device/AudiometerDataInfo.h"
#include "device/OAEDataInfo.h"
#include "device/OAEProtocol.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QString>

class QTimer;

// The live link to the device in use: opens its port, polls it every 500 ms,
// checks the answering serial number, reports the link state and passes the
// device's data on. Runs in the GUI thread on the asynchronous serial port.
class NSerialPort : public QObject {
    Q_OBJECT

public:
    explicit NSerialPort(QObject *parent = nullptr);
    ~NSerialPort() override;

    // 115200 baud for the screener, 9600 for the audiometer.
    static qint32 baudRate(char category);
    // Line settings of a device category: its baud rate, 8N1 without flow
    // control.
    static void configurePort(QSerialPort &port, char category);

    void startLink(char category, const QString &portName, const QString &sn);
    void stop();
    QString comName() const;
    bool isOpen() const;
    // Failure states reported in a row on the current link. Waiting for the
    // device's first answer after an opening is not one, and a new link
    // starts from 0, so a device stopped once can be linked again. The owner
    // stops the link when this exceeds 5.
    int failureCount() const;

signals:
    void signal_connectStateChanged(bool isSucceed, QString str);
    void signal_audiometerReturnInfo(AudiometerDataInfo task);
    // errStr: why a failed reply failed, when the link knows more than that.
    void signal_oaeReturnInfo(bool isSucceed, QList<OAEDataInfo> dataInfoList,
                              QString errStr = QString());
    void signal_oaeUpdateTime(QString dt);
    // A clock setting that was not sent: malformed, not a real date and time,
    // no open port or a failed write. The text says which.
    void signal_oaeSyncTimeFailed(QString reason);

public slots:
    void onNextFreqColSpanChange(int col);
    void onGetOAETestData();
    // Sets the screener clock from twelve digits "yyyyMMddhhmm". True when
    // the setting was sent; otherwise signal_oaeSyncTimeFailed says why.
    bool onOAESyncTime(QString dt);

private slots:
    void onTick();
    void onReadyRead();

private:
    QString openPort();
    void sendPoll();
    bool writeFrame(const QByteArray &frame);
    void takeFrames();
    void takeAudiometerFrame();
    void takeOAEFrame();
    void refuseOversizedFrame(const OAEOversizedFrame &frame);
    void dropStalledFrame();
    void setLinkState(bool ok, const QString &text, bool awaitingAnswer = false);

    QSerialPort *port;
    QTimer *timer;
    char category = 0;
    QString portName;
    QString expectedSerial;
    bool linkState = false;
    QString stateText;
    QByteArray rxBuffer;
    // When bytes last arrived and when the frame at the front of rxBuffer
    // began to (-1: none waiting), on rxClock.
    QElapsedTimer rxClock;
    qint64 lastRxMs = 0;
    qint64 frameSeenMs = -1;
    int missCount = 0;
    int waitTicks = 0;
    int pendingColumnStep = 0;
    int failCount = 0;
};

QString serialErrorText(QSerialPort::SerialPortError error);
