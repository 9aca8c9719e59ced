#pragma once

#include <QDialog>

class QMovie;

namespace Ui {
class NTimedDialog;
}

// A short notice on a dark panel, centred over its parent (or the main
// window). With seconds > 0 the constructor itself runs the notice and
// returns once it has closed. With seconds 0 it only prepares a waiting
// notice with an animation; the caller shows and ends it (setText, execFor).
class NTimedDialog : public QDialog {
    Q_OBJECT

public:
    NTimedDialog(const QString &text, int seconds, QWidget *parent = nullptr);
    ~NTimedDialog() override;

    // Long enough to read a notice: about two seconds and one more per
    // fifteen characters, at most eight.
    static int secondsToRead(const QString &text);

    void setText(const QString &text);
    // Runs the notice for the given seconds; 0 does nothing.
    void execFor(int seconds);

private:
    Ui::NTimedDialog *ui;
    QMovie *movie = nullptr;
};
