// libFuzzer target: the screener frame parser over arbitrary bytes fed in
// pieces, and the record list parser and stored text of what it takes.

#include "device/OAEProtocol.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Text made from a parsed record must survive being read back and written again. Only the first
// four fields between "}{" marks are compared, so a difference further back does not abort. Data
// the list parser refuses ends the check.
void checkRecords(const QByteArray &data)
{
    QList<OAEDataInfo> records;
    if (!parseOAETestData(QStringLiteral("C2ABC1234"), data, records))
        return;
    for (const OAEDataInfo &record : records) {
        const QString text = record.toText();
        const OAEDataInfo back(text);
        if (back.toText().section(QStringLiteral("}{"), 0, 3) !=
            text.section(QStringLiteral("}{"), 0, 3))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int piece = 1 + data[0] % 256;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), int(size - 1));
    checkRecords(input);
    // Latin-1 maps each byte to one character, so the stored text reader also meets every input
    // directly.
    OAEDataInfo fromText(QString::fromLatin1(input));
    fromText.dataDesc();
    QByteArray buffer;
    for (int pos = 0; pos < input.size(); pos += piece) {
        buffer += input.mid(pos, piece);
        // A refusal that shortened the buffer is tried again, since a frame may follow the dropped
        // bytes. One that left it unchanged waits for the next piece.
        for (;;) {
            const int before = buffer.size();
            QString serial;
            int command = 0;
            char type = 0;
            QByteArray frameData;
            const bool ok = parseOAEFrame(buffer, serial, command, type, frameData);
            if (buffer.size() > before)
                std::abort();
            if (ok)
                checkRecords(frameData);
            else if (buffer.size() == before)
                break;
        }
    }
    return 0;
}
