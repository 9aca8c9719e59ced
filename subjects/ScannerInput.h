#pragma once

#include "subjects/KeyboardRepeat.h"

#include <QElapsedTimer>
#include <QString>

#include <deque>
#include <functional>
#include <vector>

class QKeyEvent;

// What a bar-code or card scanner types into a field: the characters of its
// code and Return, a key every few milliseconds, however long the code. A
// burst is every key since the field was empty or since a pause longer than
// kBurstPauseMs. Even a fast typist rarely presses two keys less than
// kKeyGapMs apart, and never a whole code: a burst is a scan only when every
// key of it, Return included, follows the one before within kKeyGapMs (keys
// at one time stamp too) and it holds at least kMinCodeLength characters;
// the code is then the whole burst. Only characters and Return make the
// pace: Shift and the other modifiers, which a scanner presses in the same
// report as the letter, take no part in it. A burst holding a key that is no
// character of a code (Ctrl+A, BackSpace, Delete, Escape, a shortcut, a key
// held down) is a person's. A person's Return is an ordinary key and the
// field keeps what was typed. The pace is read from the keys' own time
// stamps, so a busy station that hands a person's keys over at once never
// makes them a scan, and a scanner slowed by a busy bus is never cut. A key
// stamped out of step with the keys around it (behind, ahead, no stamp)
// takes their pace and never starts a burst by itself.
// A Return ending keys that came at a scanner's pace (kMinCodeLength
// characters in a row within kKeyGapMs) is never a person's: it ends the
// scan when the burst is one, and is otherwise swallowed with every key left
// in the field for the operator. A Return after a person's keys reaches the
// field, however close to the last key or its release (unless a hold among
// them is a guess, below).
// An X server held up in the middle of a scan hands the keys it kept over
// after a pause, together or in slivers of any spacing, and may be held up
// more than once, so a pause in the keys cannot be told from a scan held
// up: a burst after a pause is a scan only where nothing before the pause
// can be part of its code. So it is when the burst begins the field's keys
// (the field was empty, or the Return before), or when the key typed last
// before the pause (a hold's repeats are none) is a person's (BackSpace, a
// shortcut). After a character the keys are no scan the rule can vouch
// for, whatever their pace before or after the pause: the Return is left
// to the operator (a scan without its Return then takes the operator's
// second Return).
// A key held down repeats only after the keyboard's repeat delay and then at
// its repeat rate; the hold gives one character. Where the X server sends a
// held key's repeats apart (KeyPressKind known), its word decides: a press
// of a key still down is a repeat and never reaches the field, a press
// after its release always does, whatever the stamps say.
// Without that word the hold is guessed from Qt's flag and the stamps.
// Qt also flags a scanner's doubled character as a repeat when the release
// and the next press reach it together, so a flagged press counts unless it
// begins a hold (the repeat delay or more after the press before) or
// continues one. Qt misses the flag when it takes the release before the
// press has reached it: a press whose key was released at its own time
// stamp is a repeat all the same, as no person lets a key go and presses it
// again within a millisecond. A flagged press the keyboard's repeat delay
// after its key is the X server's repeat, also when the server was held up
// with the key down and repeats it before the release it kept: it never
// reaches the field. One sooner but at least kHoldDelayMs after (the delay
// the X server reports may not be the one a keyboard repeats at) is taken
// for a hold's start, and goes back to the field when the next press shows
// it was none, when no repeat follows it in time (settle) or when the field
// is left. A press followed by a press at its own stamp is no hold: the X
// server repeats a key one interval apart, while it hands the keys it kept
// over together. A person's hold goes on with the hold's own repeats; but a
// server held up with a scanner's key down may repeat it more than once
// before the presses it kept, and a kept press of a doubled character
// comes at its release's stamp as a repeat does: the stamps cannot tell
// them apart. Without the server's word a hold of a character is therefore
// a guess the rule cannot vouch for, also where the repeat delay makes it
// sure enough to keep from the field: the Return after it is left to the
// operator, whatever the pace of the keys.
// Keys the rule cannot vouch for (a guessed hold, or keys at a scanner's
// pace whose Return it left to the operator) are no scan to search
// (vouchesForText) until the operator has had them.
// The subject pages' search fields and the editor's number field feed it
// their key presses and releases.
class ScannerInput {
public:
    static constexpr int kBurstPauseMs = 300;
    static constexpr int kKeyGapMs = 50;
    static constexpr int kMinCodeLength = 3;
    // Where the repeat delay is unknown: well above a scanner's gaps and
    // below the repeat delays keyboards are set to (Windows offers 250 ms
    // at the least; X and the Linux desktops start at 500 to 660 ms).
    static constexpr int kHoldDelayMs = 150;
    // Keyboards repeat a held key ten times a second or faster (X's default
    // is 25); a person letting a key go and pressing it again takes longer.
    static constexpr int kRepeatGapMs = 100;
    // Presses closer than this were handed over together, as a stalled X
    // server does; no keyboard repeats a key a hundred times a second.
    static constexpr int kTogetherMs = 10;
    // Keys this close came out of an X server's queue together: a scanner
    // sends a press and a release report for each character, a millisecond
    // or more each.
    static constexpr int kHandedOverMs = 1;

    struct Outcome {
        // The field must not see the key: a repeat of a key held down, the
        // Return that ends a scan, whose code is then in scanned, or the
        // Return of keys at a scanner's pace that are no scan the rule can
        // vouch for, left to the operator.
        bool swallow = false;
        QString scanned;
        // Characters swallowed before as a hold's start that were none: the
        // field takes them before this key.
        QString givenBack;
    };

    // repeatDelayMs tells the repeat delay for a key's X key code (0: the
    // key does not repeat; KeyboardRepeat::kUnknown), repeatIntervalMs the
    // time between repeats.
    explicit ScannerInput(std::function<int(quint32)> repeatDelayMs = KeyboardRepeat::delayMs,
                          std::function<int()> repeatIntervalMs = KeyboardRepeat::intervalMs);

    // One key press of the field, whose text before the key is fieldText;
    // kind is what the X server told of it.
    Outcome keyPress(const QKeyEvent *event, const QString &fieldText,
                     KeyPressKind kind = KeyPressKind::Unknown);
    // One key release of the field.
    void keyRelease(const QKeyEvent *event);
    // A press is held back as a hold's start that a repeat has yet to
    // confirm.
    bool holdsBack() const { return !heldBack.text.isEmpty() && !heldBack.goesOn; }
    // No repeat came in time, or the field was left: the characters held
    // back as a hold that no repeat went on with, for the field.
    QString settle();
    // False while the field holds keys the rule cannot vouch for: from a
    // guessed hold, or from the Return it left to the operator, until the
    // field is emptied, a person's edit, or the first key after the Return
    // of those keys that is no repeat.
    bool vouchesForText() const { return !unvouchedText; }

private:
    enum class Hold { None, Starts, GoesOn };

    // A key of the field since it was empty or since the Return before.
    struct Key {
        // Milliseconds on the keys' own clock: the time stamp, unwrapped,
        // or when it came for a key without one.
        qint64 at = 0;
        quint32 stamp = 0;
        bool stamped = false;
        // The characters it put in the field.
        QString text;
        bool persons = false;
        // Swallowed as a hold's repeat.
        bool held = false;
        // Swallowed as a hold's, until a later press or settle shows
        // whether it was one.
        bool heldBack = false;
    };
    // The press last swallowed as a hold's that may yet go back to the
    // field: a start the repeat delay does not vouch for, or a press taken
    // for the hold going on.
    struct HeldBack {
        QString text;
        bool goesOn = false;
        quint32 stamp = 0;
        bool stamped = false;
    };
    // How the rule reads a key's pace.
    struct Pace {
        qint64 gapMs = 0;
    };
    struct Verdict {
        QString scanned;
        // A scan's Return that the rule cannot vouch for: it does nothing.
        bool leftToOperator = false;
    };

    qint64 advanceClock(const QKeyEvent *event);
    void judgeText(const QKeyEvent *event, const QString &fieldText, bool held);
    QString settleHeldBack(Hold hold, quint32 stamp, bool stamped);
    bool soonerThanARepeat(qint64 sincePress) const;
    // sure: a press the X server's word or the repeat delay vouches for.
    Hold holdOf(const QKeyEvent *event, KeyPressKind kind, bool repeated, bool releasedApart,
                qint64 sincePress, bool &sure);
    Hold guessHold(const QKeyEvent *event, bool repeated, bool releasedApart, qint64 sincePress,
                   bool &sure);
    bool lastKeyAtScannerPace() const;
    std::vector<Pace> paceOfKeys() const;
    bool atScannerPace(int i, const std::vector<Pace> &pace) const;
    bool scannerPaced(int from, const std::vector<Pace> &pace) const;
    bool characterBefore(int burst) const;
    QString codeFrom(int from, const std::vector<Pace> &pace) const;
    Verdict judgeReturn() const;

    std::function<int(quint32)> repeatDelayMs;
    std::function<int()> repeatIntervalMs;

    // Milliseconds on the keys' own clock: the X server's time stamps, put
    // together step by step so that its wrap and a step back never read as
    // a pause.
    QElapsedTimer arrival;
    qint64 arrivedAt = 0;
    quint32 lastStamp = 0;
    quint32 latestStamp = 0;
    bool lastStamped = false;
    bool anyStamp = false;
    qint64 stampClock = 0;

    bool anyPress = false;
    int lastKey = 0;
    bool holding = false;
    // Presses of the hold so far, its start included.
    int holdPresses = 0;
    // The hold's key came at a scanner's pace: a server held up with it
    // down may repeat it again before the presses it kept.
    bool heldUpHold = false;
    // The field holds keys the rule cannot vouch for; the Return after
    // them came.
    bool unvouchedText = false;
    bool unvouchedReturned = false;
    // A start the repeat delay vouches for is never given back.
    HeldBack heldBack;

    // The release just before the press, and its time stamp.
    int releasedKey = 0;
    quint32 releasedStamp = 0;

    std::deque<Key> keys;
};
