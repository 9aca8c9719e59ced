#pragma once

#include <QElapsedTimer>
#include <QString>

class QKeyEvent;

// What a bar-code or card scanner types into a field: the characters of its
// code and Return, a key every few milliseconds, however long the code. A
// burst is every key since the field was empty or since a pause longer than
// kBurstPauseMs. Even a fast typist rarely presses two keys less than
// kKeyGapMs apart, and never a whole code: a burst is a scan only when every
// key of it, Return included, follows the one before within kKeyGapMs and it
// holds at least kMinCodeLength characters; the code is then the whole burst.
// A burst holding a key that is no character of a code (Ctrl+A, BackSpace,
// Delete, Escape, a shortcut, a key held down) is a person's. A person's
// Return is an ordinary key and the field keeps what was typed. The pace is
// read from the keys' own time stamps, so a busy station that hands a
// person's keys over at once never makes them a scan, and a scanner slowed by
// a busy bus is never cut.
// A key held down repeats only after the keyboard's repeat delay; its repeats
// are swallowed. Qt also flags a scanner's doubled character as a repeat when
// the release and the next press reach it together, so a flagged press counts
// unless it begins a hold (kHoldDelayMs or more after the key before) or
// continues one.
// The subject pages' search fields and the editor's number field feed it
// their key presses.
class ScannerInput {
public:
    static constexpr int kBurstPauseMs = 300;
    static constexpr int kKeyGapMs = 50;
    static constexpr int kMinCodeLength = 3;
    // Well above a scanner's gaps and below the repeat delays keyboards are
    // set to (Windows offers 250 ms at the least; X and the Linux desktops
    // start at 500 to 660 ms).
    static constexpr int kHoldDelayMs = 150;

    ScannerInput();

    // One key press of the field, whose text before the key is fieldText.
    // True when the field must not see it: a repeat of a key held down, or
    // the Return that ends a scan, whose code is then in scanned.
    bool keyPress(const QKeyEvent *event, const QString &fieldText, QString &scanned);

private:
    void startBurst();
    quint32 keyTime(const QKeyEvent *event);
    bool heldDown(const QKeyEvent *event, quint32 at);

    QElapsedTimer arrival;
    QString code;
    quint32 lastKeyAt = 0;
    quint32 lastPressAt = 0;
    bool anyPress = false;
    bool stamped = false;
    bool holding = false;
    int heldKey = 0;
    bool inBurst = false;
    bool byPerson = false;
    bool slow = false;
};
