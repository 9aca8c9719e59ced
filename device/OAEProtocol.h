#pragma once

#include "device/OAEDataInfo.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The OAE screener's framed protocol (115200 baud): the station's frames, the
// screener's frames, the record list and the texts built from their fields.

// Frame types of the station's requests.
enum OAEFrameType {
    OAEProbe = 1,       // the reply carries the screener clock
    OAERecordList = 2,  // the reply carries the stored records
    OAESetClock = 3,    // DATA: six BCD bytes
    OAEWriteSerial = 4, // DATA: the new serial number
};

constexpr int OAERecordSize = 107;
constexpr int OAEClockSize = 6;

// A station frame. The serial is filled up with '0' to nine characters.
QByteArray buildOAEFrame(int command, int type, const QString &serial,
                         const QByteArray &data = QByteArray());

// The header of a screener frame whose LEN is more than the screener ever
// sends (7994): whose it is and of what type.
struct OAEOversizedFrame {
    QString serial;
    char type = 0;
};

// Takes at most one screener frame from the front of the buffer. A start byte
// that does not begin a sound frame costs only itself; an incomplete frame
// stays in the buffer. data is written only when the frame has DATA. With
// oversized given, a start byte whose LEN is too long is skipped only once
// its header has come, and the header is appended there.
bool parseOAEFrame(QByteArray &buffer, QString &serial, int &command, char &type, QByteArray &data,
                   QList<OAEOversizedFrame> *oversized = nullptr);

// The whole size (start to end byte) that the screener frame at the front
// of the buffer claims, 0 when the buffer does not begin with one.
int claimedOAEFrameSize(const QByteArray &buffer);
// The frame type of the screener frame at the front of the buffer, 0 when
// not yet received.
char OAEFrameTypeAt(const QByteArray &buffer);

// Parses the DATA of a record-list reply; appends to records only on success.
bool parseOAETestData(const QString &deviceSerial, const QByteArray &data,
                      QList<OAEDataInfo> &records);

QString oaeClockText(const QByteArray &data, int pos, int len);
QString bcdTimeText(const QByteArray &data, int pos);
QString oaeRecordIdText(const QByteArray &id);
int signMagnitudeByte(int byte);
QString oaeTestNumber(const QString &deviceSerial, const QString &recordTime,
                      const QString &recordId);
// The nine-character device code that begins every test number.
QString deviceCodeFromSN(const QString &serial);

QByteArray appendBigEndian(int value, int n);
// Reads n bytes (4, 2 or 1 as for appendBigEndian) from pos; 0 when they are
// not all inside data.
int readBigEndian(const QByteArray &data, int pos, int n);
