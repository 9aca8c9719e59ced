#pragma once

#include <QObject>

class QKeyEvent;

// While a dialog a scan opened is open: a key the X server repeats never
// presses its buttons, saves or confirms anything. A scanner's Return held
// down through a stalled server comes back as repeats. The X server tells
// them (HeldKeys) where it sends repeats apart; elsewhere Qt flags them
// only when it finds the release and the press together, and a press at
// the stamp of its own release is a repeat all the same. A text field
// types such a key as usual (a person holding Space in the remark): only
// what would reach a button or the dialog's default button is kept back.
class ScanRepeatGuard : public QObject {
public:
    ScanRepeatGuard();
    ~ScanRepeatGuard() override;
    ScanRepeatGuard(const ScanRepeatGuard &) = delete;
    ScanRepeatGuard &operator=(const ScanRepeatGuard &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool repeated(const QKeyEvent *key) const;

    int releasedKey = 0;
    unsigned long releasedStamp = 0;
};
