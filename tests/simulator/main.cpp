// A device simulator for tests: plays an audiometer or an OAE screener on one
// end of a pseudo-terminal pair. See README.md for its commands.

#include "DeviceSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace {

// Stops at the first refused line and names it by file and line number, counted from 1, so that
// main can end before the port is opened.
bool runScript(DeviceSimulator &sim, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    QTextStream in(&file);
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNumber;
        QString error;
        if (!sim.runCommand(line, error)) {
            std::fprintf(stderr, "%s:%d: %s\n", qPrintable(path), lineNumber, qPrintable(error));
            return false;
        }
    }
    return true;
}

} // namespace

// Sets the device up in full before it opens the port, so a station finds it configured from its
// first poll. Returns 2 for bad arguments or refused setup and 1 when the port cannot be opened.
// The ready line comes after the open, since the test harness takes it as leave to go on.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("tonvela device simulator"));
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("port"), QStringLiteral("Serial port to serve."), QStringLiteral("name")});
    parser.addOption({QStringLiteral("kind"), QStringLiteral("audiometer or oae."),
                      QStringLiteral("kind"), QStringLiteral("audiometer")});
    parser.addOption(
        {QStringLiteral("serial"), QStringLiteral("Device serial number."), QStringLiteral("sn")});
    parser.addOption({QStringLiteral("script"), QStringLiteral("Command file run at start."),
                      QStringLiteral("file")});
    // Ends the program itself on --help or an unknown option.
    parser.process(app);
    if (!parser.isSet(QStringLiteral("port"))) {
        std::fprintf(stderr, "--port is required\n");
        return 2;
    }

    DeviceSimulator sim;
    QString error;
    // Kind and serial go through runCommand, the same path as script lines and live commands, so a
    // bad value is refused in the same way.
    QStringList setup{QStringLiteral("kind ") + parser.value(QStringLiteral("kind"))};
    if (parser.isSet(QStringLiteral("serial")))
        setup << QStringLiteral("serial ") + parser.value(QStringLiteral("serial"));
    for (const QString &line : setup)
        if (!sim.runCommand(line, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
    if (parser.isSet(QStringLiteral("script")) &&
        !runScript(sim, parser.value(QStringLiteral("script"))))
        return 2;
    if (!sim.open(parser.value(QStringLiteral("port")), error)) {
        std::fprintf(stderr, "cannot open %s: %s\n",
                     qPrintable(parser.value(QStringLiteral("port"))), qPrintable(error));
        return 1;
    }
    QObject::connect(&sim, &DeviceSimulator::quitRequested, &app, &QCoreApplication::quit);

    // Live commands, one a line, on standard input; end of input leaves the
    // device running.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // At end of input the descriptor stays readable, so the notifier would fire without pause
        // if it were left on.
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(chunk, int(n));
        int newline;
        // One read may hold several commands or part of one: "a\nb" runs a and keeps b for the
        // next read.
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(newline));
            pending.remove(0, newline + 1);
            QString lineError;
            if (!sim.runCommand(line, lineError))
                std::printf("error %s\n", qPrintable(lineError));
            // Standard output to a pipe is buffered in blocks; without the flush a waiting test
            // would not see the answer.
            std::fflush(stdout);
        }
    });

    std::printf("ready %s\n", qPrintable(parser.value(QStringLiteral("port"))));
    std::fflush(stdout);
    return app.exec();
}
