#pragma once

#include "subjects/ScannerInput.h"

#include <QObject>
#include <QString>
#include <QTimer>

class QKeyEvent;
class QLineEdit;

// A field that takes a scanner's input: its key presses and releases go
// through the scanner rule, which may swallow them or give characters back,
// and a scanned code is announced. A press held back as a hold's start is
// settled when no repeat follows in time and when the operator leaves the
// field (the focus moves, or a mouse button is pressed anywhere): it never
// waits for a later key, which may come to another field.
class ScannerField : public QObject {
    Q_OBJECT

public:
    // A key held down repeats within ScannerInput::kRepeatGapMs; a busy
    // station hands a repeat over later.
    static constexpr int kSettleMs = ScannerInput::kBurstPauseMs;

    ScannerField(QLineEdit *field, QObject *parent);

    // False while the field holds keys the scanner rule cannot vouch for
    // (ScannerInput::vouchesForText): the page does not search them.
    bool vouchesForText() const { return scanner.vouchesForText(); }

signals:
    void scanned(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Watches the whole application for a mouse button while a press is
    // held back; apart from the field's own filter, which sees its keys.
    class MouseWatch : public QObject {
    public:
        explicit MouseWatch(ScannerField *owner) : QObject(owner), owner(owner) {}

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override;

    private:
        ScannerField *owner;
    };

    bool keyPress(QKeyEvent *event);
    void watchHeldBack();
    void settle();

    QLineEdit *field;
    ScannerInput scanner;
    QTimer settleTimer;
    MouseWatch *mouseWatch;
    bool watchingMouse = false;
};
