/*
 * Starts an X server as a child process and makes this process's environment lead to it. start()
 * writes a cookie file for the server, forks and execs it, reads the display number it reports
 * through a pipe, and then pointClientsAt() writes the same cookie under that number for clients.
 * The destructor ends the server and reaps it; the folder with both cookie files is a member and
 * so outlives that step. DISPLAY and XAUTHORITY change only after a display was named, so start()
 * has to succeed before clients connect.
 */
#include "OwnXServer.h"

#include <QDataStream>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One entry of an X authority file: any host, the display, the cookie.
QByteArray cookieEntry(const QByteArray &cookie, int display)
{
    // Big-endian 16-bit lengths precede each field. For display 0 and a 16-byte cookie that is 2 +
    // 2 + (2 + 1) + (2 + 18) + (2 + 16) = 45 bytes. Raw writes are needed because streaming a
    // QByteArray would put a 32-bit length in front.
    QByteArray entry;
    QDataStream out(&entry, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    const QByteArray number = QByteArray::number(display);
    const QByteArray name("MIT-MAGIC-COOKIE-1");
    out << quint16(0xffff) << quint16(0) << quint16(number.size());
    out.writeRawData(number.constData(), number.size());
    out << quint16(name.size());
    out.writeRawData(name.constData(), name.size());
    out << quint16(cookie.size());
    out.writeRawData(cookie.constData(), cookie.size());
    return entry;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // NewOnly refuses an existing file, so each name can be written once per folder.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
           && file.write(bytes) == bytes.size() && file.flush();
}

// The display number the server writes once it takes clients.
int readDisplay(int fd)
{
    QByteArray text;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        // The 60 seconds run anew for each byte, not for the whole number.
        if (poll(&ready, 1, 60000) <= 0)
            return -1;
        char c = 0;
        const ssize_t got = read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // A read of 0 means the server's end of the pipe is closed, as when it exits before naming
        // a display.
        if (got <= 0)
            return -1;
        if (c == '\n')
            break;
        text += c;
    }
    bool ok = false;
    const int display = text.toInt(&ok);
    return ok ? display : -1;
}

} // namespace

OwnXServer::~OwnXServer()
{
    if (serverPid <= 0)
        return;
    // A server a test left stopped would not act on SIGTERM until it is continued.
    kill(serverPid, SIGCONT);
    kill(serverPid, SIGTERM);
    // Up to 500 waits of 10 ms, about 5 seconds, before the server is killed outright.
    for (int i = 0; i < 500; ++i) {
        if (waitpid(serverPid, nullptr, WNOHANG) == serverPid)
            return;
        usleep(10000);
    }
    kill(serverPid, SIGKILL);
    waitpid(serverPid, nullptr, 0);
}

bool OwnXServer::start(const QString &xvfb, QString &error)
{
    if (!folder.isValid()) {
        error = QStringLiteral("no temporary folder: ") + folder.errorString();
        return false;
    }
    QByteArray cookie(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(cookie.data()), 4);
    const QString serverFile = folder.filePath(QStringLiteral("server.auth"));
    // The display is not known yet, so the server's entry says 0; the clients' entry carries the
    // real number.
    if (!writeFile(serverFile, cookieEntry(cookie, 0))) {
        error = QStringLiteral("cannot write ") + serverFile;
        return false;
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    // Only the read end closes on exec: the server must inherit the write end, whose number it
    // gets as text.
    fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
    const QByteArray program = xvfb.toLocal8Bit();
    const QByteArray fdText = QByteArray::number(pipeFds[1]);
    const QByteArray authPath = serverFile.toLocal8Bit();
    const pid_t child = fork();
    if (child == 0) {
        // The server goes with this program, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // It stands for the machine's X server, not a part of this program:
        // a tool that stops the program's process group to make it run as
        // on a slower machine leaves the server alone, which only the tests
        // hold up.
        setsid();
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execl(program.constData(), program.constData(), "-displayfd", fdText.constData(),
              "-auth", authPath.constData(), "-nolisten", "tcp", "-screen", "0",
              "1280x1024x24", static_cast<char *>(nullptr));
        // Reached only when exec fails; _exit skips the exit handlers copied from the parent.
        _exit(127);
    }
    // While this copy of the write end stayed open, readDisplay() would see no end of file from a
    // server that died.
    close(pipeFds[1]);
    if (child < 0) {
        close(pipeFds[0]);
        error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    // Kept before the display is read, so that the destructor also stops a server that named none.
    serverPid = child;
    const int display = readDisplay(pipeFds[0]);
    close(pipeFds[0]);
    if (display < 0) {
        error = xvfb + QStringLiteral(" named no display");
        return false;
    }
    return pointClientsAt(cookie, display, error);
}

bool OwnXServer::pointClientsAt(const QByteArray &cookie, int display, QString &error)
{
    const QString clientFile = folder.filePath(QStringLiteral("client.auth"));
    if (!writeFile(clientFile, cookieEntry(cookie, display))) {
        error = QStringLiteral("cannot write ") + clientFile;
        return false;
    }
    qputenv("XAUTHORITY", clientFile.toLocal8Bit());
    qputenv("DISPLAY", ":" + QByteArray::number(display));
    return true;
}
