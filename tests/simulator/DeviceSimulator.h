#pragma once

#include "SimFrames.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QStringList>

#include <random>

// Plays an audiometer or an OAE screener on a serial port. Commands (from a
// script file and, live, from standard input) set the device up or queue how
// the next requests are answered; see README.md.
class DeviceSimulator : public QObject {
    Q_OBJECT

public:
    explicit DeviceSimulator(QObject *parent = nullptr);

    bool open(const QString &portName, QString &error);
    // Runs one command line; false with a reason when it is not understood.
    bool runCommand(const QString &line, QString &error);

signals:
    void quitRequested();

private slots:
    void onReadyRead();

private:
    enum class Kind { Audiometer, Screener };
    enum class Delivery { Normal, Silent, Noise, Garbage, BadSum, Split, Truncate, Merge };

    // How one request is answered.
    struct Step {
        Delivery delivery = Delivery::Normal;
        int arg1 = 0;
        int arg2 = 0;
        bool setsState = false;
        SimFrames::AudiometerState state;
        int onlyType = 0; // screener: applies only to a request of this type
        bool overridesData = false;
        QByteArray data;
        int count = -1;            // screener: record count written in the list
        qint64 claimedLength = -1; // screener: LEN written instead of the true one
    };

    bool parseStep(const QStringList &words, Step &step, int &times, QString &error);
    bool parseDelivery(const QString &word, const QStringList &args, Step &step, QString &error);
    bool parseRecord(const QStringList &words, QString &error);
    bool applyStateField(const QString &key, const QString &value, SimFrames::AudiometerState &s);

    Step nextStep(int requestType);
    void answerPoll(int step);
    void answerHostFrame(const SimFrames::HostFrame &frame);
    void deliver(const Step &step, const QByteArray &goodReply, const QByteArray &badReply);
    void send(const QByteArray &bytes);
    QByteArray randomBytes(int n);
    void log(const QString &line);

    QSerialPort port;
    QByteArray rx;
    QElapsedTimer sinceStart;
    std::mt19937 random{20260101};

    Kind kind = Kind::Audiometer;
    QString serial = QStringLiteral("AB4C1234");
    SimFrames::AudiometerState state;
    QByteArray clock = QByteArray::fromHex("202106151030");
    QVector<SimFrames::Record> records;
    QList<Step> queue;
    QByteArray held; // replies merged into the next write
};
