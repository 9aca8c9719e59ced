/*
 * Turns command lines into planned answers and plays them to whatever sends requests over the
 * serial port. Settings such as the serial number, clock and records change at once, while
 * delivery and state lines become steps in a queue. Each request that arrives intact takes at most
 * one step from the front, or gets a normal reply when none applies. The receive loop cuts
 * requests out of a buffer, a good and a bad-checksum reply are built from the current settings,
 * and the step decides which bytes go out and when. Requests are logged to standard output with
 * the milliseconds since construction.
 */
#include "DeviceSimulator.h"

#include <QTimer>

#include <cstdio>

using SimFrames::AudiometerState;

namespace {

// On failure value becomes 0 and does not keep its old content, so callers must go by the result.
bool toInt(const QString &text, int &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

bool isDigits(const QString &text, int count)
{
    if (text.size() != count)
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

// "0" means six zero bytes (no time), otherwise twelve BCD digits.
bool parseBcdTime(const QString &text, QByteArray &out)
{
    // Six zero bytes cannot be written as plain "0" digits by mistake: a time of any other length
    // than twelve is refused below.
    if (text == QLatin1String("0")) {
        out = QByteArray(6, '\0');
        return true;
    }
    if (!isDigits(text, 12))
        return false;
    // Reading decimal digits as hex gives BCD: "202106151030" becomes the bytes 20 21 06 15 10 30
    // in hex. Only digits and length are checked, so month 13 passes.
    out = QByteArray::fromHex(text.toLatin1());
    return true;
}

// Record id: "x:" and 26 hex digits, or up to 13 characters where a digit is
// a byte of that value and '_' a space filler, filled up with spaces on the left.
bool parseRecordId(const QString &text, QByteArray &out)
{
    if (text.startsWith(QLatin1String("x:"))) {
        // fromHex skips characters that are not hex digits, so the size check is what catches a
        // mistyped id.
        out = QByteArray::fromHex(text.mid(2).toLatin1());
        return out.size() == 13;
    }
    // Must come before the padding below, whose length would otherwise be negative.
    if (text.size() > 13)
        return false;
    // "12" gives eleven spaces followed by the bytes 1 and 2, not the characters '1' and '2'.
    out = QByteArray(13 - text.size(), ' ');
    for (const QChar c : text) {
        if (c == QLatin1Char('_'))
            out.append(' ');
        else if (c.isDigit())
            out.append(char(c.digitValue()));
        else
            return false;
    }
    return true;
}

// "-" for a section not tested, else time/pass/e,n,s;e,n,s;...
bool parseSection(const QString &text, int bandCount, SimFrames::Section &section)
{
    // Starts from a default section, so "-" leaves nothing behind from an earlier use of the
    // object.
    section = SimFrames::Section();
    if (text == QLatin1String("-"))
        return true;
    const QStringList parts = text.split(QLatin1Char('/'));
    // The count is tested first because the parts are indexed in the same condition.
    if (parts.size() != 3 || !parseBcdTime(parts[0], section.time) ||
        !toInt(parts[1], section.passByte))
        return false;
    const QStringList bands = parts[2].split(QLatin1Char(';'));
    // The band count is fixed by the section's place in the record; a different number would not
    // fit the layout that recordBytes writes.
    if (bands.size() != bandCount)
        return false;
    for (const QString &band : bands) {
        const QStringList v = band.split(QLatin1Char(','));
        std::array<int, 3> values{};
        if (v.size() != 3)
            return false;
        // A value is sent as a sign bit and seven bits of magnitude, hence -127 to 127.
        for (int row = 0; row < 3; ++row)
            if (!toInt(v[row], values[row]) || values[row] < -127 || values[row] > 127)
                return false;
        section.bands.append(values);
    }
    return true;
}

} // namespace

DeviceSimulator::DeviceSimulator(QObject *parent) : QObject(parent)
{
    sinceStart.start();
    connect(&port, &QSerialPort::readyRead, this, &DeviceSimulator::onReadyRead);
}

bool DeviceSimulator::open(const QString &portName, QString &error)
{
    port.setPortName(portName);
    // The rate is chosen once, when the port opens. The kind command therefore has to run before
    // open; a later change switches the protocol but not the rate.
    port.setBaudRate(kind == Kind::Screener ? 115200 : 9600);
    if (!port.open(QIODevice::ReadWrite)) {
        error = port.errorString();
        return false;
    }
    return true;
}

// Settings are tried first and anything left over is parsed as a step. A setting with the wrong
// number of words also falls through, so "kind" alone is reported as an unknown command.
bool DeviceSimulator::runCommand(const QString &line, QString &error)
{
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty() || words[0].startsWith(QLatin1Char('#')))
        return true;
    const QString &cmd = words[0];
    if (cmd == QLatin1String("kind") && words.size() == 2) {
        if (words[1] != QLatin1String("audiometer") && words[1] != QLatin1String("oae")) {
            error = QStringLiteral("kind is audiometer or oae");
            return false;
        }
        kind = words[1] == QLatin1String("oae") ? Kind::Screener : Kind::Audiometer;
        return true;
    }
    if (cmd == QLatin1String("serial") && words.size() == 2) {
        // A lone "-" stands for an empty serial number, which could not be written as a word.
        serial = words[1] == QLatin1String("-") ? QString() : words[1];
        return true;
    }
    if (cmd == QLatin1String("clock") && words.size() == 2) {
        if (!isDigits(words[1], 12)) {
            error = QStringLiteral("clock takes twelve digits");
            return false;
        }
        clock = QByteArray::fromHex(words[1].toLatin1());
        return true;
    }
    if (cmd == QLatin1String("seed") && words.size() == 2) {
        int seed = 0;
        if (!toInt(words[1], seed)) {
            error = QStringLiteral("seed takes a number");
            return false;
        }
        // Reseeding makes the noise and garbage bytes repeat from run to run.
        random.seed(unsigned(seed));
        return true;
    }
    if (cmd == QLatin1String("record"))
        return parseRecord(words, error);
    if (cmd == QLatin1String("clearrecords")) {
        records.clear();
        return true;
    }
    if (cmd == QLatin1String("clear")) {
        // Drops the planned answers and the replies held for merging. The current state, records,
        // clock and serial number stay.
        queue.clear();
        held.clear();
        return true;
    }
    if (cmd == QLatin1String("echo")) {
        log(line.simplified());
        return true;
    }
    if (cmd == QLatin1String("quit")) {
        emit quitRequested();
        return true;
    }
    Step step;
    int times = 1;
    if (!parseStep(words, step, times, error))
        return false;
    // Each request uses up one step, so "times=3" is queued as three copies. Nothing is queued
    // when the line fails to parse.
    for (int i = 0; i < times; ++i)
        queue.append(step);
    return true;
}

bool DeviceSimulator::parseStep(const QStringList &words, Step &step, int &times, QString &error)
{
    QStringList positional;
    // Fields a state line leaves out carry over from the last queued state.
    AudiometerState s = state;
    // Searches from the back, so that with "state freq=1000" still waiting, "state level=40" gives
    // a step with both values. The live state is the base only when no state step is queued.
    for (auto it = queue.crbegin(); it != queue.crend(); ++it)
        if (it->setsState) {
            s = it->state;
            break;
        }
    for (int i = 1; i < words.size(); ++i) {
        const QString &word = words[i];
        const int eq = word.indexOf(QLatin1Char('='));
        if (eq < 0) {
            positional << word;
            continue;
        }
        const QString key = word.left(eq);
        const QString value = word.mid(eq + 1);
        bool ok = true;
        // A repeat count below 1 is refused, since it would queue nothing without a word.
        if (key == QLatin1String("times"))
            ok = toInt(value, times) && times >= 1;
        else if (key == QLatin1String("type"))
            ok = toInt(value, step.onlyType);
        else if (key == QLatin1String("count"))
            ok = toInt(value, step.count);
        else if (key == QLatin1String("len"))
            step.claimedLength = value.toUInt(&ok);
        else if (key == QLatin1String("data")) {
            // The flag is separate from the bytes so that "data=" with nothing after it can ask
            // for an empty DATA part.
            step.overridesData = true;
            step.data = QByteArray::fromHex(value.toLatin1());
        } else if (key == QLatin1String("via")) {
            // "via=split:10:50" is handled like the command "split 10 50". It is meant for state
            // lines: on other lines the delivery parsed at the end replaces it.
            QStringList via = value.split(QLatin1Char(':'));
            const QString mode = via.takeFirst();
            ok = parseDelivery(mode, via, step, error);
        } else if (words[0] == QLatin1String("state"))
            ok = applyStateField(key, value, s);
        else
            ok = false;
        if (!ok) {
            // Keeps the more exact reason when parseDelivery has given one. This needs the caller
            // to pass in an empty error string.
            if (error.isEmpty())
                error = QStringLiteral("bad option ") + word;
            return false;
        }
    }
    if (words[0] == QLatin1String("state")) {
        step.setsState = true;
        step.state = s;
        if (!positional.isEmpty()) {
            error = QStringLiteral("state takes key=value");
            return false;
        }
        return true;
    }
    if (words[0] == QLatin1String("silent") && !positional.isEmpty()) {
        // "silent n" is n silent answers.
        if (!toInt(positional.takeFirst(), times) || times < 1) {
            error = QStringLiteral("silent takes a count");
            return false;
        }
    }
    return parseDelivery(words[0], positional, step, error);
}

bool DeviceSimulator::parseDelivery(const QString &word, const QStringList &args, Step &step,
                                    QString &error)
{
    static const struct {
        const char *name;
        Delivery delivery;
        int argsNeeded;
    } deliveries[] = {
        {"reply", Delivery::Normal, 0},      {"silent", Delivery::Silent, 0},
        {"noise", Delivery::Noise, 1},       {"garbage", Delivery::Garbage, 1},
        {"badsum", Delivery::BadSum, 0},     {"split", Delivery::Split, 1},
        {"truncate", Delivery::Truncate, 1}, {"merge", Delivery::Merge, 0},
    };
    for (const auto &d : deliveries) {
        if (word != QLatin1String(d.name))
            continue;
        // The second argument of split is the pause in milliseconds, 100 when left out.
        int values[2] = {0, d.delivery == Delivery::Split ? 100 : 0};
        // Values has two places, so longer lists must be turned away before the loop fills it.
        if (args.size() < d.argsNeeded || args.size() > 2) {
            error = QStringLiteral("wrong arguments for ") + word;
            return false;
        }
        for (int i = 0; i < args.size(); ++i)
            if (!toInt(args[i], values[i]) || values[i] < 0) {
                error = QStringLiteral("wrong arguments for ") + word;
                return false;
            }
        step.delivery = d.delivery;
        step.arg1 = values[0];
        step.arg2 = values[1];
        return true;
    }
    error = QStringLiteral("unknown command ") + word;
    return false;
}

// The ear is a letter and is handled before the number check. The numbers are not range checked
// here; audiometerReply cuts them to the width of their bytes.
bool DeviceSimulator::applyStateField(const QString &key, const QString &value, AudiometerState &s)
{
    if (key == QLatin1String("ear")) {
        if (value != QLatin1String("L") && value != QLatin1String("R"))
            return false;
        s.rightEar = value == QLatin1String("R");
        return true;
    }
    int n = 0;
    if (!toInt(value, n))
        return false;
    if (key == QLatin1String("resp"))
        s.response = n != 0;
    else if (key == QLatin1String("mode"))
        s.mode = n;
    else if (key == QLatin1String("freq"))
        s.freqHz = n;
    else if (key == QLatin1String("level"))
        s.levelDb = n;
    else if (key == QLatin1String("mask"))
        s.maskDb = n;
    else if (key == QLatin1String("action"))
        s.action = n;
    else
        return false;
    return true;
}

bool DeviceSimulator::parseRecord(const QStringList &words, QString &error)
{
    // Has to agree with the table in SimFrames::recordBytes, which lays out the same four
    // sections.
    static const int bandCounts[4] = {6, 6, 4, 4};
    SimFrames::Record record;
    // Seven words are the command, id, time and four sections. The count comes first in the
    // condition, so the indexing here and in the loop stays inside the list.
    bool ok = words.size() == 7 && parseRecordId(words[1], record.id) &&
              parseBcdTime(words[2], record.time);
    for (int s = 0; ok && s < 4; ++s)
        ok = parseSection(words[3 + s], bandCounts[s], record.sections[s]);
    if (!ok) {
        error = QStringLiteral("record <id> <time> <teL> <teR> <dpL> <dpR>");
        return false;
    }
    records.append(record);
    return true;
}

// One read may bring part of a request or several, so bytes collect in rx and the loop runs until
// no whole request is left. A negative result has already removed bytes, so the loop goes on after
// logging it; such a frame gets no reply and uses up no step.
void DeviceSimulator::onReadyRead()
{
    rx += port.readAll();
    for (;;) {
        int result = 0;
        if (kind == Kind::Audiometer) {
            int step = 0;
            result = SimFrames::takeAudiometerPoll(rx, step);
            if (result > 0)
                answerPoll(step);
        } else {
            SimFrames::HostFrame frame;
            result = SimFrames::takeHostFrame(rx, frame);
            if (result > 0)
                answerHostFrame(frame);
        }
        if (result < 0)
            log(QStringLiteral("badframe %1").arg(sinceStart.elapsed()));
        if (result == 0)
            break;
    }
}

DeviceSimulator::Step DeviceSimulator::nextStep(int requestType)
{
    // Only the front step is looked at. With "reply type=2" in front, a request of type 1 gets a
    // normal reply and the step stays, holding back those behind it. Polls pass 0, which no typed
    // step matches.
    if (queue.isEmpty() || (queue.first().onlyType && queue.first().onlyType != requestType))
        return Step();
    const Step step = queue.takeFirst();
    // The new state stays in force for later requests, until another state step is taken.
    if (step.setsState)
        state = step.state;
    return step;
}

void DeviceSimulator::answerPoll(int columnStep)
{
    log(QStringLiteral("poll %1 %2").arg(sinceStart.elapsed()).arg(columnStep));
    // Taken before the replies are built, because the step may change the state they report.
    const Step step = nextStep(0);
    deliver(step, SimFrames::audiometerReply(serial, state, false),
            SimFrames::audiometerReply(serial, state, true));
}

void DeviceSimulator::answerHostFrame(const SimFrames::HostFrame &frame)
{
    // The serial number and data go in through one arg call, so a percent sign in the received
    // serial number is not taken for a placeholder.
    log(QStringLiteral("request %1 %2 %3 %4")
            .arg(sinceStart.elapsed())
            .arg(frame.type)
            .arg(frame.serial,
                 frame.data.isEmpty() ? QStringLiteral("-") : QString(frame.data.toHex())));
    const Step step = nextStep(frame.type);
    // Settings from the host apply whatever the step's delivery, even a silent one. The reply is
    // built afterwards, so after type 4 it already carries the new serial number.
    if (frame.type == 3 && frame.data.size() == 6)
        clock = frame.data;
    if (frame.type == 4 && !frame.data.isEmpty())
        serial = QString::fromUtf8(frame.data);

    // Request types other than 1 and 2 are answered with empty data unless the step brings its
    // own.
    QByteArray data;
    if (frame.type == 1)
        data = clock;
    else if (frame.type == 2)
        data = SimFrames::recordList(records, step.count);
    if (step.overridesData)
        data = step.data;
    QByteArray good = SimFrames::screenerFrame(serial, frame.type, data, false);
    QByteArray bad = SimFrames::screenerFrame(serial, frame.type, data, true);
    // Overwrites the four LEN bytes after the start byte, high byte first: 300 becomes 0, 0, 1,
    // 44. The body is left as it was, and its checksum still fits because LEN is not part of the
    // sum.
    if (step.claimedLength >= 0) {
        for (QByteArray *reply : {&good, &bad})
            for (int i = 0; i < 4; ++i)
                (*reply)[1 + i] = char(quint32(step.claimedLength) >> (8 * (3 - i)));
    }
    deliver(step, good, bad);
}

void DeviceSimulator::deliver(const Step &step, const QByteArray &goodReply,
                              const QByteArray &badReply)
{
    switch (step.delivery) {
    case Delivery::Normal:
        send(goodReply);
        break;
    case Delivery::Silent:
        // Nothing is written, so replies held by an earlier merge keep waiting too.
        break;
    case Delivery::Noise:
        send(randomBytes(step.arg1) + goodReply);
        break;
    case Delivery::Garbage:
        send(randomBytes(step.arg1));
        break;
    case Delivery::BadSum:
        send(badReply);
        break;
    case Delivery::Split: {
        // A cut beyond the end sends the whole reply at once and leaves an empty rest for the
        // timer.
        const int at = qBound(0, step.arg1, goodReply.size());
        send(goodReply.left(at));
        const QByteArray rest = goodReply.mid(at);
        // The rest is captured by value because the reply is gone when the timer fires. With this
        // object as context, the timer does not fire after its destruction.
        QTimer::singleShot(step.arg2, this, [this, rest] { send(rest); });
        break;
    }
    case Delivery::Truncate:
        send(goodReply.left(step.arg1));
        break;
    case Delivery::Merge:
        // Goes out in front of the next write: "merge" and then "reply" puts two replies into one
        // write.
        held += goodReply;
        break;
    }
}

void DeviceSimulator::send(const QByteArray &bytes)
{
    port.write(held + bytes);
    held.clear();
}

QByteArray DeviceSimulator::randomBytes(int n)
{
    // The distribution is over int because the standard does not allow character types there.
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out.append(char(byte(random)));
    return out;
}

void DeviceSimulator::log(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    // Output to a pipe is buffered in blocks, so without the flush a program reading the log would
    // get lines late.
    std::fflush(stdout);
}
