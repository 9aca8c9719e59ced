// libFuzzer target: the audiometer reply parser over arbitrary bytes fed in
// pieces. Every frame it takes must carry a right checksum.

#include "device/AudiometerProtocol.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte sets the size of the pieces the rest arrives in.
    const int piece = 1 + data[0] % 64;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), int(size - 1));
    QByteArray buffer;
    for (int pos = 0; pos < input.size(); pos += piece) {
        buffer += input.mid(pos, piece);
        for (;;) {
            const QByteArray before = buffer;
            QString serial;
            AudiometerDataInfo info;
            const bool ok = parseAudiometerFrame(buffer, serial, info);
            if (buffer.size() > before.size())
                std::abort();
            if (ok) {
                const int start = before.indexOf('\xFF');
                if (start < 0 || start + AudiometerReplySize > before.size() ||
                    before[start + 1] != 0x02)
                    std::abort();
                int sum = 0;
                for (int i = 0; i < 24; ++i)
                    sum += quint8(before[start + i]);
                if (quint8(before[start + 24]) != (sum & 0xFF) ||
                    quint8(before[start + 25]) != ((sum >> 8) & 0xFF))
                    std::abort();
            } else if (buffer.size() == before.size()) {
                break;
            }
        }
    }
    return 0;
}
