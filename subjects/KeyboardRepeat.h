#pragma once

#include <QtGlobal>

// What the X server tells of a key press once it sends a held key's repeats
// apart (see KeyboardRepeat::makeDetectable): the key pressed, or a repeat
// of a key still down. Unknown where the server does not tell: another
// platform, a server without the keyboard extension, a key event another
// program sent, or a press the station did not see come from the server.
enum class KeyPressKind { Unknown, Pressed, Repeated };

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
    // Asks the X server, on the connection Qt takes the station's keys
    // from, for XKB's detectable auto-repeat: a held key's repeats then come
    // as presses without releases, and every real press keeps its release.
    // True when the server granted it; false on another platform, without
    // the keyboard extension, or when the server refused.
    static bool makeDetectable();
};
