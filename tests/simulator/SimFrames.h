#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <array>

// Byte layouts of the two devices, as the devices themselves would build and
// read them. Written apart from the station's code so that each checks the other.
namespace SimFrames {

// What the audiometer's operator has set and done.
struct AudiometerState {
    bool rightEar = false;
    bool response = false;
    int mode = 0;
    int freqHz = 1000;
    int levelDb = 0;
    int maskDb = -20;
    int action = 0;
};

QByteArray audiometerReply(const QString &serial, const AudiometerState &state, bool breakChecksum);

// Finds the next station poll in rx. Returns 1 with the column step for a
// sound poll, -1 for a poll with a bad checksum (dropped), 0 when none is
// complete yet.
int takeAudiometerPoll(QByteArray &rx, int &step);

struct HostFrame {
    QString serial;
    int command = 0;
    int type = 0;
    QByteArray data;
};

// Like takeAudiometerPoll for the screener's host frames.
int takeHostFrame(QByteArray &rx, HostFrame &frame);

QByteArray screenerFrame(const QString &serial, int type, const QByteArray &data,
                         bool breakChecksum);

struct Section {
    QByteArray time = QByteArray(6, '\0'); // all zero: not tested
    int passByte = 0;
    QVector<std::array<int, 3>> bands; // emission, noise floor, SNR
};

struct Record {
    QByteArray id = QByteArray(13, ' ');
    QByteArray time = QByteArray(6, '\0');
    Section sections[4]; // TEOAE left, TEOAE right, DPOAE left, DPOAE right
};

QByteArray recordBytes(const Record &record);
// DATA of a record-list reply; count < 0 gives the true count.
QByteArray recordList(const QVector<Record> &records, int count);

} // namespace SimFrames
