#pragma once

#include <QProcess>
#include <QString>

// A pair of connected pseudo-terminals made by socat: the station opens one
// end as its serial port, the device simulator the other. socat ends with
// the object.
class PtyPair {
public:
    PtyPair() = default;
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool start(int timeoutMs = 10000);
    QString stationEnd() const { return first; }
    QString deviceEnd() const { return second; }
    QString errorText() const { return error; }

private:
    QProcess socat;
    QString first;
    QString second;
    QString error;
};
