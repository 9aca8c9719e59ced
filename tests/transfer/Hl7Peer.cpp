/*
 * Runs the Python HL7 receiver as a child process and talks to it in JSON lines: commands go to
 * its standard input, events come back on its standard output. Output is split into events as the
 * event loop delivers it, and the waits take events by name from that list, so start() must
 * succeed before a command or a wait can work. The Message helpers read the JSON of one received
 * message.
 */
#include "Hl7Peer.h"

#include "TestPaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QtTest>

QStringList Hl7Peer::Message::segmentNames() const
{
    QStringList names;
    for (const QJsonValue &segment : segments())
        names << segment.toObject().value(QStringLiteral("name")).toString();
    return names;
}

int Hl7Peer::Message::count(const QString &name) const
{
    return segmentNames().count(name);
}

QJsonObject Hl7Peer::Message::segment(const QString &name, int n) const
{
    for (const QJsonValue &value : segments()) {
        const QJsonObject segment = value.toObject();
        // n drops only on a segment whose name matches: with n = 1 the first match lowers it to 0
        // and the second is returned.
        if (segment.value(QStringLiteral("name")).toString() == name && n-- == 0)
            return segment;
    }
    return QJsonObject();
}

QString Hl7Peer::Message::field(const QJsonObject &segment, int field)
{
    return segment.value(QStringLiteral("fields")).toArray().at(field).toString();
}

QString Hl7Peer::Message::value(const QJsonObject &segment, int field, int component,
                                int subcomponent)
{
    // An index past the end gives an undefined value, which reads as an empty array and at last an
    // empty string, so a missing part needs no check.
    return segment.value(QStringLiteral("parsed"))
        .toArray()
        .at(field)
        .toArray()
        .at(component)
        .toArray()
        .at(subcomponent)
        .toString();
}

int Hl7Peer::Message::repeats(const QJsonObject &segment, int field)
{
    return segment.value(QStringLiteral("repeats")).toArray().at(field).toInt();
}

Hl7Peer::Hl7Peer(QObject *parent) : QObject(parent)
{
    connect(&process, &QProcess::readyReadStandardOutput, this, &Hl7Peer::readOutput);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

Hl7Peer::~Hl7Peer()
{
    if (process.state() != QProcess::NotRunning) {
        // End of input lets the script finish by itself; it is killed only if it still runs after
        // 2 s.
        process.closeWriteChannel();
        if (!process.waitForFinished(2000)) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
}

bool Hl7Peer::start()
{
    const QString script = testSourceFile(QStringLiteral("tests/transfer/hl7peer.py"));
    process.start(QStringLiteral("/usr/bin/python3"), {script});
    if (!process.waitForStarted(5000))
        return false;
    QJsonObject event;
    // Python's start on a busy machine.
    if (!waitEvent(QStringLiteral("port"), 60000, &event))
        return false;
    listenPort = quint16(event.value(QStringLiteral("port")).toInt());
    return listenPort != 0;
}

void Hl7Peer::command(const QJsonObject &cmd)
{
    // Compact JSON holds no line break, so the newline marks the end of the command.
    process.write(QJsonDocument(cmd).toJson(QJsonDocument::Compact) + '\n');
    waitEvent(QStringLiteral("done"), 5000);
}

void Hl7Peer::sync()
{
    command(QJsonObject{{QStringLiteral("cmd"), QStringLiteral("sync")}});
}

bool Hl7Peer::waitEvent(const QString &name, int timeoutMs, QJsonObject *event)
{
    QDeadlineTimer deadline(timeoutMs);
    // Looked up before the deadline is checked, so a timeout of 0 still takes an event already
    // received.
    while (!takeEvent(name, event)) {
        if (deadline.hasExpired())
            return false;
        // Runs the event loop, which is what calls readOutput(); a plain sleep would let no event
        // in.
        QTest::qWait(5);
    }
    return true;
}

bool Hl7Peer::waitMessage(Message &message, int timeoutMs)
{
    return waitEvent(QStringLiteral("message"), timeoutMs, &message.json);
}

int Hl7Peer::pending(const QString &name) const
{
    int n = 0;
    for (const QJsonObject &event : events)
        if (event.value(QStringLiteral("event")).toString() == name)
            ++n;
    return n;
}

void Hl7Peer::readOutput()
{
    // A read may end in the middle of a line; the rest stays here until its newline comes.
    partial += process.readAllStandardOutput();
    int end;
    while ((end = partial.indexOf('\n')) >= 0) {
        const QJsonObject event = QJsonDocument::fromJson(partial.left(end)).object();
        partial.remove(0, end + 1);
        if (event.value(QStringLiteral("event")).toString() == QLatin1String("error"))
            qWarning("hl7 peer: %s", qPrintable(event.value(QStringLiteral("text")).toString()));
        events << event;
        everyEvent << event;
    }
}

bool Hl7Peer::takeEvent(const QString &name, QJsonObject *event)
{
    for (int i = 0; i < events.size(); ++i) {
        if (events.at(i).value(QStringLiteral("event")).toString() == name) {
            const QJsonObject found = events.takeAt(i);
            if (event)
                *event = found;
            return true;
        }
    }
    return false;
}
