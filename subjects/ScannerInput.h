#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QKeyEvent;

// What a bar-code or card scanner types into a field: the characters of its
// code and Return, all within kWindowMs of the first. A person types slower,
// and edits: a burst holding a key that is no character of a code (Ctrl+A,
// BackSpace, Delete, Escape, a shortcut) is a person's, and its Return is
// an ordinary key. The subject pages' search fields and the editor's number
// field feed it their key presses.
class ScannerInput : public QObject {
public:
    static constexpr int kWindowMs = 300;

    explicit ScannerInput(QObject *parent = nullptr);

    // One key press of the field. True when the field must not see it: an
    // auto-repeated key, or the Return that ends a scan, whose code is then
    // in scanned.
    bool keyPress(const QKeyEvent *event, QString &scanned);

private:
    void reset();

    QTimer window;
    QString code;
    bool byPerson = false;
};
