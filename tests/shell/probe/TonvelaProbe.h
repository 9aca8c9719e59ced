#pragma once

#include <QDir>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

class QWidget;

// Loaded into a running tonvela (or any Qt program) as a Qt generic plugin
// (QT_QPA_GENERIC_PLUGINS=tonvelaprobe). It plays the operator: it records
// what the windows show, takes screenshots and presses buttons, steered by
// environment variables; results go into TONVELA_PROBE_OUT, each written
// whole under another name and renamed into place (HandedFile), so a test
// that finds a file there while the program runs reads all of it:
//   starts.txt      one line per process start: pid, then the arguments
//   shown.txt       milliseconds since the epoch at the first exposed window
//   messages.txt    the texts of every message box, in order
//   login.png / login_error.png / login_error.txt
//   main.png / main.txt (window title, user button text, page texts)
//   exit_pressed.txt at the press of the main window's exit button: the
//                   monotonic clock, the program's CPU time and that of the
//                   children it has waited for, in ns
//   help_tree.txt / help.png / exported.pdf
//   record.txt / record.png (the record page: its title and onid=0|1)
//   messages.txt also gets what the station says about an export
// Steering: TONVELA_PROBE_USER and TONVELA_PROBE_PASSWORD log in (without
// them the login is cancelled); TONVELA_PROBE_SETTINGS=accept accepts the
// administrator's settings (anything else cancels); TONVELA_PROBE_HELP=1 opens
// the help page from the main window; TONVELA_PROBE_RECORD=1 opens the
// subject page and the record page of its first subject, and with
// TONVELA_PROBE_EXPORT=<path> also its first test, which it exports to that
// path; TONVELA_PROBE_CONFIG=1 opens the device settings page (config.png);
// TONVELA_PROBE_HEAD=1 opens the report head editor from the device settings
// page (handleHeadEditor says what it records and when it saves);
// TONVELA_PROBE_QUIT_ON_SHOW=1 ends the
// program as soon as its first window is exposed; TONVELA_PROBE_HOLD=1 only
// records the login window and leaves it open; TONVELA_PROBE_STAY=1 leaves the
// main window open for another probe to drive and end.
class TonvelaProbe : public QObject {
    Q_OBJECT

public:
    TonvelaProbe();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void tick();

private:
    void append(const QString &file, const QString &text);
    void grab(QWidget *w, const QString &file);
    bool handleMessageBox(QWidget *box);
    void handleLogin(QWidget *frame, QWidget *login);
    void handleMain(QWidget *main);
    void handleHelp(QWidget *help);
    void handleRecordPage(QWidget *main);
    void handleExport(QWidget *main);
    void handleHeadEditor(QWidget *main);
    bool handleSystemSettings(QWidget *top);
    void quitFirstWindow();
    bool isFirstStart() const;
    static void click(QWidget *root, const char *name);
    // Presses the main window's exit button and notes when.
    void leave(QWidget *main);

    QDir out;
    QTimer timer;
    bool shownRecorded = false;
    QSet<QObject *> handled;
    QPointer<QWidget> loginTried;
    int loginWaitTicks = 0;
    int mainTicks = 0;
    int helpTicks = 0;
    bool loginHeld = false;
    int settingsStep = 0;
    int settingsTicks = 0;
    int exportStep = 0;
    int headStep = 0;
    int headTicks = 0;
    QPointer<QWidget> headEditor;
};
