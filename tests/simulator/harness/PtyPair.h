#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A pair of connected pseudo-terminals made by socat: the station opens one
// end as its serial port, the device simulator the other. socat ends with
// the object.
//
// The ends are named by links in a folder of the pair's own, never by their
// /dev/pts names: the system hands a freed pseudo-terminal's number to the
// next one made, in this test or in a suite running beside it, so a program
// opening the name of a pair that has ended (a probe under way when its
// device was unplugged) would reach another test's device. The links go
// before the pair ends, and such an open finds nothing.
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
    QTemporaryDir names;
    QProcess socat;
    QString first;
    QString second;
    QString error;
};
