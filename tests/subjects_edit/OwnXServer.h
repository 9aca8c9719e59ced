#pragma once

#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

// An X server (Xvfb) the test program starts for itself before it shows a
// window, so that a test can hold that server up as a loaded station does.
// The server picks a free display itself and accepts only clients that show
// the cookie this program wrote for it; it ends with the program.
class OwnXServer {
public:
    OwnXServer() = default;
    // Stops the server.
    ~OwnXServer();
    OwnXServer(const OwnXServer &) = delete;
    OwnXServer &operator=(const OwnXServer &) = delete;

    // Starts the program xvfb on a display of its choice and points DISPLAY
    // and XAUTHORITY at it; false with the reason in error.
    bool start(const QString &xvfb, QString &error);
    // The server's process, 0 when none runs.
    pid_t pid() const { return serverPid; }

private:
    bool pointClientsAt(const QByteArray &cookie, int display, QString &error);

    QTemporaryDir folder;
    pid_t serverPid = 0;
};
