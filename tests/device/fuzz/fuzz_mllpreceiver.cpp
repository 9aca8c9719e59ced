// libFuzzer target: the HL7 link's MLLP receiver over arbitrary bytes fed in
// pieces. Memory must stay within the frame limit, no frame may hold a start
// byte or exceed the limit, and after any input a clean end and one good
// frame must come out as the last frame.

#include "transfer/MllpReceiver.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    constexpr int limit = 512;
    const int piece = 1 + data[0] % 64;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), int(size - 1));
    MllpReceiver receiver(limit);
    for (int pos = 0; pos < input.size(); pos += piece) {
        for (const QByteArray &frame : receiver.feed(input.mid(pos, piece)))
            if (frame.size() > limit || frame.contains('\x0B'))
                std::abort();
        if (receiver.bufferedSize() > limit + 1)
            std::abort();
    }
    receiver.takeWarnings();
    const QByteArray good = "MSH|^~\\&|x||y||20240101||ACK^R01|1|P|2.4\rMSA|AA|1\r";
    const QList<QByteArray> frames = receiver.feed("\x1C\x0D\x0B" + good + "\x1C\x0D");
    if (frames.isEmpty() || frames.last() != good)
        std::abort();
    return 0;
}
