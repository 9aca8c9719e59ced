#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QKeyEvent;

// What a bar-code or card scanner types into a field: the characters of its
// code and Return, all within kWindowMs of the first, a key every few
// milliseconds. A person types slower, and edits: a burst holding a key that
// is no character of a code (Ctrl+A, BackSpace, Delete, Escape, a shortcut)
// is a person's, and its Return is an ordinary key. Even a fast typist rarely
// presses two keys less than kKeyGapMs apart, and never a whole code: a
// burst is a scan only when every key of it, Return included, follows the
// one before within kKeyGapMs and it holds at least kMinCodeLength
// characters. The pace is read from the keys' own time stamps, so a busy
// station that hands a person's keys over at once never makes them a scan.
// The subject pages' search fields and the editor's number field feed it
// their key presses.
class ScannerInput : public QObject {
public:
    static constexpr int kWindowMs = 300;
    static constexpr int kKeyGapMs = 50;
    static constexpr int kMinCodeLength = 3;

    explicit ScannerInput(QObject *parent = nullptr);

    // One key press of the field. True when the field must not see it: an
    // auto-repeated key, or the Return that ends a scan, whose code is then
    // in scanned.
    bool keyPress(const QKeyEvent *event, QString &scanned);

private:
    void reset();
    bool atScannerPace(ulong timestamp) const;

    QTimer window;
    QString code;
    ulong lastKeyAt = 0;
    bool byPerson = false;
};
