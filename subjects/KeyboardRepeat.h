#pragma once

#include <QtGlobal>

// How the keyboard the station types through repeats a key held down: the
// X server makes the first repeat this long after the press, on the clock
// that stamps the keys. A server held up longer than that while a key is
// down repeats it once it goes on, before the release it kept.
class KeyboardRepeat {
public:
    static constexpr int kUnknown = -1;
    // Milliseconds from the press of the key with this X key code to its
    // first repeat; 0 when the key does not repeat; kUnknown where the
    // platform does not tell (no X server).
    static int delayMs(quint32 nativeScanCode);
    // Milliseconds between a held key's repeats; kUnknown as above.
    static int intervalMs();
};
