// Writes the seed inputs of the fuzz targets: sound frames as the devices and
// an HL7 peer send them, built with the simulator's own frame code, so that a
// short fuzzing run starts from inputs that reach the code reading good
// frames. The first byte of every input is the size of the pieces the rest is
// fed in (see the targets).
//   fuzz_make_seeds <folder>   (writes <folder>/<target>/<name>)
#include "simulator/SimFrames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

bool write(const QDir &root, const char *target, const char *name, int piece,
           const QByteArray &bytes)
{
    if (!root.mkpath(QLatin1String(target)))
        return false;
    QFile file(root.filePath(QStringLiteral("%1/%2").arg(QLatin1String(target), QLatin1String(name))));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The targets take 1 + byte % 64 (the screener's: % 256) as the piece size.
    return file.write(QByteArray(1, char(piece - 1)) + bytes) == bytes.size() + 1;
}

QByteArray bcd(const char *digits)
{
    return QByteArray::fromHex(digits);
}

SimFrames::Section section(const char *time, int pass, int bands)
{
    SimFrames::Section s;
    s.time = bcd(time);
    s.passByte = pass;
    for (int b = 0; b < bands; ++b)
        s.bands.append({10 + b, -3 + b, 13 - 2 * b});
    return s;
}

SimFrames::Record record(const char *id, const char *time)
{
    SimFrames::Record r;
    r.id = QByteArray(id).leftJustified(13, ' ');
    r.time = bcd(time);
    r.sections[0] = section("202106151031", 1, 6);
    r.sections[1] = section("202106151032", 0, 6);
    r.sections[2] = section("202106151033", 1, 4);
    r.sections[3] = section("000000000000", 0, 0);
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    bool ok = true;

    // The audiometer: single replies, several in one read, split replies and
    // a reply after noise and after one with a broken checksum.
    using State = SimFrames::AudiometerState;
    const QString sn = QStringLiteral("A2012345");
    State heard;
    heard.rightEar = true;
    heard.response = true;
    heard.freqHz = 4000;
    heard.levelDb = 35;
    heard.maskDb = 40;
    heard.action = 1;
    State bone = heard;
    bone.mode = 1;
    bone.rightEar = false;
    bone.freqHz = 500;
    bone.levelDb = -10;
    bone.maskDb = -20;
    bone.action = 2;
    State idle;
    State loud = heard;
    loud.freqHz = 8000;
    loud.levelDb = 120;
    loud.action = 3;
    const QByteArray a1 = SimFrames::audiometerReply(sn, heard, false);
    const QByteArray a2 = SimFrames::audiometerReply(sn, bone, false);
    const QByteArray a3 = SimFrames::audiometerReply(QStringLiteral("A4"), idle, false);
    const QByteArray a4 = SimFrames::audiometerReply(sn, loud, false);
    ok &= write(root, "audiometerframe", "one-reply", 31, a1);
    ok &= write(root, "audiometerframe", "one-reply-bytewise", 1, a2);
    ok &= write(root, "audiometerframe", "three-replies", 64, a1 + a2 + a4);
    ok &= write(root, "audiometerframe", "split-replies", 7, a3 + a1 + a4);
    ok &= write(root, "audiometerframe", "after-noise", 16,
                QByteArray("\x00\x13\xFF\x01|end|\xFF", 10) + a2);
    ok &= write(root, "audiometerframe", "after-bad-checksum", 31,
                SimFrames::audiometerReply(sn, heard, true) + a4);

    // The OAE screener: a probe reply with its clock, record lists of none,
    // one and two records, and records alone for the record reader.
    const QString screener = QStringLiteral("C2ABC1234");
    const QByteArray clock = SimFrames::screenerFrame(screener, 1, bcd("202106151030"), false);
    const QVector<SimFrames::Record> two{record("7", "202106151030"),
                                         record("0000000000012", "202112312359")};
    const QByteArray list2 = SimFrames::recordList(two, -1);
    const QByteArray list1 = SimFrames::recordList({record("5", "202001021400")}, -1);
    const QByteArray list0 = SimFrames::recordList({}, -1);
    ok &= write(root, "oaeframe", "probe-reply", 64, clock);
    ok &= write(root, "oaeframe", "record-list-two", 256,
                SimFrames::screenerFrame(screener, 2, list2, false));
    ok &= write(root, "oaeframe", "record-list-split", 13,
                SimFrames::screenerFrame(screener, 2, list1, false) + clock);
    ok &= write(root, "oaeframe", "record-list-empty", 5,
                SimFrames::screenerFrame(screener, 2, list0, false));
    ok &= write(root, "oaeframe", "after-bad-checksum", 32,
                SimFrames::screenerFrame(screener, 1, bcd("202106151030"), true) + clock);
    ok &= write(root, "oaeframe", "records-alone", 256, list2);

    // The HL7 peer's replies in MLLP frames: one, two in a row, one split and
    // one after noise.
    const QByteArray ack = "MSH|^~\\&|LIS|LAB|TONVELA|CLINIC|20240101120000||ACK^R01|42|P|2.4\r"
                           "MSA|AA|42\r";
    const QByteArray nak = "MSH|^~\\&|LIS|LAB|TONVELA|CLINIC|20240101120001||ACK^R01|43|P|2.4\r"
                           "MSA|AE|43|unknown subject\r";
    const auto mllp = [](const QByteArray &m) -> QByteArray { return "\x0B" + m + "\x1C\x0D"; };
    ok &= write(root, "mllpreceiver", "one-reply", 64, mllp(ack));
    ok &= write(root, "mllpreceiver", "two-replies", 9, mllp(ack) + mllp(nak));
    ok &= write(root, "mllpreceiver", "after-noise", 3, "garbage\x1C\r" + mllp(nak));

    if (!ok) {
        std::fprintf(stderr, "could not write the seeds under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
