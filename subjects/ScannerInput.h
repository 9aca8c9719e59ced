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
// A key held down repeats only after the keyboard's repeat delay and then at
// its repeat rate; the hold gives one character. Qt also flags a scanner's
// doubled character as a repeat when the release and the next press reach it
// together, so a flagged press counts unless it begins a hold (kHoldDelayMs
// or more after the press before) or continues one. Qt misses the flag when
// it takes the release before the press has reached it: a press whose key
// was released at its own time stamp is a repeat all the same, as no person
// lets a key go and presses it again within a millisecond. A stalled X
// server hands the keys it kept over with one time stamp, flagging every
// doubled one: the first of them looks like a hold's start and goes back to
// the field once the next press shows it came with the others.
// The subject pages' search fields and the editor's number field feed it
// their key presses and releases.
class ScannerInput {
public:
    static constexpr int kBurstPauseMs = 300;
    static constexpr int kKeyGapMs = 50;
    static constexpr int kMinCodeLength = 3;
    // Well above a scanner's gaps and below the repeat delays keyboards are
    // set to (Windows offers 250 ms at the least; X and the Linux desktops
    // start at 500 to 660 ms).
    static constexpr int kHoldDelayMs = 150;
    // Keyboards repeat a held key ten times a second or faster (X's default
    // is 25); a person letting a key go and pressing it again takes longer.
    static constexpr int kRepeatGapMs = 100;
    // Presses closer than this were handed over together, as a stalled X
    // server does; no keyboard repeats a key a hundred times a second.
    static constexpr int kTogetherMs = 10;

    struct Outcome {
        // The field must not see the key: a repeat of a key held down, or
        // the Return that ends a scan, whose code is then in scanned.
        bool swallow = false;
        QString scanned;
        // Characters swallowed before as a hold's start that were none: the
        // field takes them before this key.
        QString givenBack;
    };

    ScannerInput();

    // One key press of the field, whose text before the key is fieldText.
    Outcome keyPress(const QKeyEvent *event, const QString &fieldText);
    // One key release of the field.
    void keyRelease(const QKeyEvent *event);

private:
    enum class Hold { None, Starts, GoesOn };

    qint64 advanceClock(const QKeyEvent *event);
    QString settleHoldStart(qint64 sincePress);
    Hold holdOf(const QKeyEvent *event, bool repeated, qint64 sincePress);
    void startBurst();

    // Milliseconds on the keys' own clock: the X server's time stamps, put
    // together step by step so that its wrap and a step back never read as
    // a pause.
    QElapsedTimer arrival;
    qint64 now = 0;
    quint32 lastStamp = 0;
    quint32 latestStamp = 0;
    bool lastStamped = false;
    bool anyStamp = false;
    bool atOneStamp = false;

    bool anyPress = false;
    int lastKey = 0;
    bool holding = false;
    // The text of a press swallowed as a hold's start until the next press
    // shows whether it was one.
    QString holdStartText;
    bool byPersonBeforeHold = false;

    // The release just before the press, and its time stamp.
    int releasedKey = 0;
    quint32 releasedStamp = 0;

    qint64 lastKeyAt = 0;
    QString code;
    bool inBurst = false;
    bool byPerson = false;
    bool slow = false;
};
