#include "TonvelaProbe.h"

#include "../HandedFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QGenericPlugin>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWindow>

#include <sys/resource.h>

#include <ctime>

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

QWidget *visibleChild(QWidget *root, const char *name)
{
    auto *w = root->findChild<QWidget *>(QLatin1String(name));
    return w && w->isVisible() ? w : nullptr;
}

void dumpTree(QTreeWidgetItem *item, int depth, QStringList &lines)
{
    lines.append(QStringLiteral("%1%2\t%3")
                     .arg(QString(depth * 2, QLatin1Char(' ')), item->text(0))
                     .arg(item->type()));
    for (int i = 0; i < item->childCount(); ++i)
        dumpTree(item->child(i), depth + 1, lines);
}

// When the operator pressed the exit button, on the machine's monotonic
// clock (the one a test reading the program's end uses too), how much CPU
// time the program had used by then, and how much the programs it started
// and waited for (head checks) had used: with the CPU time of the program
// and its children at its end the test tells the waits of the ending from
// its work.
void noteExitPressed(const QString &file)
{
    timespec now {}, used {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    rusage children {};
    getrusage(RUSAGE_CHILDREN, &children);
    const qint64 childrenNs =
        (qint64(children.ru_utime.tv_sec) + children.ru_stime.tv_sec) * 1000000000
        + (qint64(children.ru_utime.tv_usec) + children.ru_stime.tv_usec) * 1000;
    const QByteArray line = QByteArray::number(qint64(now.tv_sec) * 1000000000 + now.tv_nsec) + ' '
                            + QByteArray::number(qint64(used.tv_sec) * 1000000000 + used.tv_nsec)
                            + ' ' + QByteArray::number(childrenNs) + '\n';
    HandedFile::write(file, line);
}

} // namespace

TonvelaProbe::TonvelaProbe() : out(env("TONVELA_PROBE_OUT"))
{
    QStringList args = QCoreApplication::arguments().mid(1);
    append(QStringLiteral("starts.txt"), QString::number(QCoreApplication::applicationPid()) +
                                             QLatin1Char('\t') + args.join(QLatin1Char('\t')));
    qApp->installEventFilter(this);
    connect(&timer, &QTimer::timeout, this, &TonvelaProbe::tick);
    timer.start(100);
}

void TonvelaProbe::append(const QString &file, const QString &text)
{
    HandedFile::append(out.filePath(file), text.toUtf8() + '\n');
}

void TonvelaProbe::grab(QWidget *w, const QString &file)
{
    // Encoded in memory first: a station started under a file size limit
    // cannot write the whole picture, and Qt's PNG writer leaks its copy of
    // the image when the write fails halfway.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!w->grab().save(&buffer, "PNG"))
        return;
    HandedFile::write(out.filePath(file), png);
}

void TonvelaProbe::click(QWidget *root, const char *name)
{
    if (auto *b = root->findChild<QAbstractButton *>(QLatin1String(name)))
        QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
}

void TonvelaProbe::leave(QWidget *main)
{
    auto *b = main->findChild<QAbstractButton *>(QStringLiteral("btnExitApp"));
    if (!b)
        return;
    const QString file = out.filePath(QStringLiteral("exit_pressed.txt"));
    QTimer::singleShot(0, b, [b, file] {
        noteExitPressed(file);
        b->click();
    });
}

bool TonvelaProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (!shownRecorded && event->type() == QEvent::Expose) {
        auto *window = qobject_cast<QWindow *>(watched);
        if (window && window->isExposed()) {
            shownRecorded = true;
            append(QStringLiteral("shown.txt"),
                   QString::number(QDateTime::currentMSecsSinceEpoch()));
            if (env("TONVELA_PROBE_QUIT_ON_SHOW") == QLatin1String("1"))
                QTimer::singleShot(0, this, &TonvelaProbe::quitFirstWindow);
        }
    }
    return QObject::eventFilter(watched, event);
}

void TonvelaProbe::quitFirstWindow()
{
    if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
        modal->reject();
    else
        QCoreApplication::quit();
}

void TonvelaProbe::tick()
{
    if (env("TONVELA_PROBE_QUIT_ON_SHOW") == QLatin1String("1"))
        return;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *top : windows) {
        if (!top->isVisible())
            continue;
        // Message boxes first: they may lie over the main window.
        const auto boxes = top->findChildren<QWidget *>(QStringLiteral("NMessageBox"));
        for (QWidget *box : boxes)
            if (box->isVisible() && handleMessageBox(box))
                return;
        if (handleSystemSettings(top))
            return;
        if (QWidget *help = top->findChild<QWidget *>(QStringLiteral("NUsingHelpPage"))) {
            if (help->isVisible()) {
                handleHelp(help);
                return;
            }
        }
        if (QWidget *login = top->findChild<QWidget *>(QStringLiteral("NLogin"))) {
            if (login->isVisible()) {
                handleLogin(top, login);
                return;
            }
        }
        if (top->objectName() == QLatin1String("NMainDialog")) {
            handleMain(top);
            return;
        }
    }
}

bool TonvelaProbe::handleMessageBox(QWidget *box)
{
    if (handled.contains(box))
        return true;
    QStringList texts;
    for (const char *name : {"labelErrMsg", "labelWarning", "labelQuestion"})
        if (auto *label = qobject_cast<QLabel *>(visibleChild(box, name)))
            texts.append(label->text().replace(QLatin1Char('\n'), QLatin1Char(' ')));
    if (texts.isEmpty())
        return false;
    handled.insert(box);
    QWidget *frame = box->parentWidget();
    auto *title =
        frame ? frame->findChild<QLabel *>(QStringLiteral("labelTitle"), Qt::FindDirectChildrenOnly)
              : nullptr;
    append(QStringLiteral("messages.txt"),
           (title ? title->text() : QString()) + QLatin1Char('\t') + texts.join(QLatin1Char(' ')));
    grab(box->window(), QStringLiteral("message_%1.png").arg(handled.size()));
    if (visibleChild(box, "frameQuestion"))
        click(box, env("TONVELA_PROBE_SETTINGS") == QLatin1String("accept") ? "btnQuestion_confirm"
                                                                            : "btnQuestion_cancel");
    else if (visibleChild(box, "frameErrMsg"))
        click(box, "btnErrMsg_Ok");
    else
        click(box, "btnWarning_ok");
    return true;
}

void TonvelaProbe::handleLogin(QWidget *frame, QWidget *login)
{
    auto *dialog = qobject_cast<QDialog *>(frame);
    if (loginTried == login) {
        // One more tick for the page to react, then record and leave.
        if (++loginWaitTicks < 3)
            return;
        const QString error = login->findChild<QLabel *>(QStringLiteral("labelErrorText"))->text();
        append(QStringLiteral("login_error.txt"), error);
        grab(frame, QStringLiteral("login_error.png"));
        if (dialog)
            dialog->reject();
        return;
    }
    if (loginHeld)
        return;
    if (handled.contains(login)) {
        if (++loginWaitTicks < 5)
            return;
    } else {
        handled.insert(login);
        loginWaitTicks = 0;
        return;
    }
    grab(frame, QStringLiteral("login.png"));
    auto *names = login->findChild<QComboBox *>(QStringLiteral("comboName"));
    QStringList listed;
    for (int i = 0; i < names->count(); ++i)
        listed.append(names->itemText(i));
    append(QStringLiteral("login_names.txt"), listed.join(QLatin1Char('\t')));
    if (auto *button = login->findChild<QAbstractButton *>(QStringLiteral("btnLogin")))
        append(QStringLiteral("login_button.txt"), button->text());
    if (env("TONVELA_PROBE_HOLD") == QLatin1String("1")) {
        loginHeld = true;
        return;
    }
    // Only the first copy started for this folder logs in; a copy restarted
    // by the station only shows its login and leaves.
    const QString user = isFirstStart() ? env("TONVELA_PROBE_USER") : QString();
    if (user.isEmpty()) {
        if (dialog)
            dialog->reject();
        return;
    }
    names->setEditText(user);
    login->findChild<QLineEdit *>(QStringLiteral("editPassword"))
        ->setText(env("TONVELA_PROBE_PASSWORD"));
    loginTried = login;
    loginWaitTicks = 0;
    click(login, "btnLogin");
}

// The administrator's run: TONVELA_PROBE_SETTINGS=cancel closes the system
// settings; accept switches the language to English, resets the first
// account's password to TONVELA_PROBE_NEW_PASSWORD, sets the HL7 receiver to
// TONVELA_PROBE_HL7 ("address:port") and confirms with "完成".
bool TonvelaProbe::handleSystemSettings(QWidget *top)
{
    auto visible = [top](const char *name) -> QWidget * {
        const auto found = top->findChildren<QWidget *>(QLatin1String(name));
        for (QWidget *w : found)
            if (w->isVisible())
                return w;
        return nullptr;
    };
    if (QWidget *page = visible("NModifyPassword")) {
        if (handled.contains(page))
            return true;
        handled.insert(page);
        const QString password = env("TONVELA_PROBE_NEW_PASSWORD");
        page->findChild<QLineEdit *>(QStringLiteral("editNewPW"))->setText(password);
        page->findChild<QLineEdit *>(QStringLiteral("editPWConfirm"))->setText(password);
        grab(page->window(), QStringLiteral("settings_reset.png"));
        click(page, "btnModify");
        return true;
    }
    if (QWidget *page = visible("NNetworkCfg")) {
        if (handled.contains(page))
            return true;
        handled.insert(page);
        const QString endpoint = env("TONVELA_PROBE_HL7");
        page->findChild<QLineEdit *>(QStringLiteral("editIP"))
            ->setText(endpoint.section(QLatin1Char(':'), 0, 0));
        page->findChild<QLineEdit *>(QStringLiteral("editPort"))
            ->setText(endpoint.section(QLatin1Char(':'), 1));
        grab(page->window(), QStringLiteral("settings_hl7.png"));
        click(page, "btnIpCfgSave");
        return true;
    }
    QWidget *dialog = visible("NSystemSettingDialog");
    if (!dialog)
        return false;
    // Only act while the settings frame itself is the modal window on top.
    if (QApplication::activeModalWidget() != dialog->parentWidget())
        return false;
    if (++settingsTicks < 3)
        return true;
    settingsTicks = 0;
    auto *frame = qobject_cast<QDialog *>(dialog->parentWidget());
    switch (settingsStep++) {
    case 0: {
        auto *title = frame ? frame->findChild<QLabel *>(QStringLiteral("labelTitle"),
                                                         Qt::FindDirectChildrenOnly)
                            : nullptr;
        append(QStringLiteral("settings.txt"), title ? title->text() : QString());
        grab(dialog->window(), QStringLiteral("settings.png"));
        if (env("TONVELA_PROBE_SETTINGS") != QLatin1String("accept")) {
            if (frame)
                frame->reject();
            return true;
        }
        dialog->findChild<QComboBox *>(QStringLiteral("comboLanguage"))->setCurrentIndex(1);
        return true;
    }
    case 1: {
        const auto rows = dialog->findChildren<QWidget *>(QStringLiteral("NItemUserInfo"));
        if (!rows.isEmpty())
            click(rows.first(), "btnEditPassword");
        return true;
    }
    case 2:
        click(dialog, "btnHL7Cfg");
        return true;
    case 3:
        grab(dialog->window(), QStringLiteral("settings_done.png"));
        click(dialog, "btnFinish");
        return true;
    default:
        return true;
    }
}

bool TonvelaProbe::isFirstStart() const
{
    QFile f(out.filePath(QStringLiteral("starts.txt")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return true;
    return f.readLine().startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\t');
}

void TonvelaProbe::handleMain(QWidget *main)
{
    // A common screen size, so the screenshot shows the window as operators see it.
    if (++mainTicks == 1)
        main->resize(1366, 768);
    if (env("TONVELA_PROBE_RECORD") == QLatin1String("1") && mainTicks > 5) {
        handleRecordPage(main);
        return;
    }
    if (env("TONVELA_PROBE_HEAD") == QLatin1String("1") && mainTicks > 5) {
        handleHeadEditor(main);
        return;
    }
    if (env("TONVELA_PROBE_CONFIG") == QLatin1String("1") && mainTicks > 5) {
        // The device settings page, with its report preview, shown a while.
        if (mainTicks == 15) {
            grab(main, QStringLiteral("config.png"));
            click(main, "btnExitApp");
        }
        return;
    }
    if (mainTicks != 5)
        return;
    grab(main, QStringLiteral("main.png"));
    QStringList lines{main->windowTitle(),
                      main->findChild<QAbstractButton *>(QStringLiteral("btnUser"))->text()};
    append(QStringLiteral("main.txt"), lines.join(QLatin1Char('\n')));
    if (env("TONVELA_PROBE_HELP") == QLatin1String("1"))
        click(main, "btnHelp");
    else if (env("TONVELA_PROBE_RECORD") == QLatin1String("1"))
        click(main, "btnSubject");
    else if (env("TONVELA_PROBE_CONFIG") == QLatin1String("1"))
        click(main, "btnMsg");
    else if (env("TONVELA_PROBE_STAY") != QLatin1String("1")
             && env("TONVELA_PROBE_HEAD") != QLatin1String("1"))
        leave(main);
}

// The record page of the first subject listed: whether it offers the
// noise-deafness evaluation, then leave.
void TonvelaProbe::handleRecordPage(QWidget *main)
{
    if (mainTicks > 12 && !env("TONVELA_PROBE_EXPORT").isEmpty()) {
        handleExport(main);
        return;
    }
    if (mainTicks == 8) {
        QWidget *row = nullptr;
        for (QWidget *w : main->findChildren<QWidget *>(QStringLiteral("NItemSubjectInfo")))
            if (!row && w->isVisible())
                row = w;
        if (row)
            click(row, "btnDetail");
        else
            append(QStringLiteral("record.txt"), QStringLiteral("no subject row"));
        return;
    }
    if (mainTicks != 12)
        return;
    QWidget *record = visibleChild(main, "NSubjectRecord");
    if (!record) {
        append(QStringLiteral("record.txt"), QStringLiteral("no record page"));
    } else {
        auto *title = record->findChild<QLabel *>(QStringLiteral("labelTitle"));
        QWidget *onid = record->findChild<QWidget *>(QStringLiteral("btnStartONIDTest"));
        append(QStringLiteral("record.txt"),
               QStringLiteral("%1\tonid=%2")
                   .arg(title ? title->text() : QString())
                   .arg(onid && onid->isVisible() ? 1 : 0));
        grab(main, QStringLiteral("record.png"));
    }
    if (!env("TONVELA_PROBE_EXPORT").isEmpty()) {
        if (record)
            if (QWidget *test = visibleChild(record, "NItemTestInfo"))
                click(test, "btnView");
        return;
    }
    click(main, "btnExitApp");
}

// The test the record page opened is exported to TONVELA_PROBE_EXPORT
// through the page's own file dialog; what the station then says goes to
// messages.txt like every message box. Then the station is left.
void TonvelaProbe::handleExport(QWidget *main)
{
    if (exportStep == 0) {
        if (QWidget *page = visibleChild(main, "NAudiometerTest")) {
            click(page, "btnExport");
            exportStep = 1;
        }
        return;
    }
    if (exportStep == 1 || exportStep == 2) {
        // Typed as the operator types a whole path; accepted on the next
        // tick, once the dialog has shown what it proposes.
        const QString path = env("TONVELA_PROBE_EXPORT");
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *files = qobject_cast<QFileDialog *>(top);
            if (!files || !files->isVisible())
                continue;
            auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name)
                return;
            if (exportStep == 2 && name->text() == path) {
                QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
                exportStep = 3;
                return;
            }
            name->setText(path);
            exportStep = 2;
        }
        return;
    }
    // The file dialog asks before it names a file that is there (a link
    // too): the operator replaces it.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *question = qobject_cast<QMessageBox *>(top);
        if (question && question->isVisible() && question->button(QMessageBox::Yes)) {
            QMetaObject::invokeMethod(question->button(QMessageBox::Yes), "click",
                                      Qt::QueuedConnection);
            return;
        }
    }
    // The report is written before the event loop runs again: any message
    // about it is up by now, and answered first.
    if (++exportStep == 12)
        click(main, "btnExitApp");
}

// 配置管理 → 报告打印配置 → the pencil of 表头区域. Once the editor's window
// is active with its text box focused, head_open.txt holds the box's text
// and head_editor.png shows the editor, and the keys of the test's X server
// reach the box. When the test hands head_save into the output folder
// ("untouched", or "undone" once its keys typed and undid), head_saved.txt
// gets the request as read, the box's text and whether an undone edit can be
// redone, and 保存 is pressed; the station is left when the editor has closed.
void TonvelaProbe::handleHeadEditor(QWidget *main)
{
    auto *box = headEditor ? headEditor->findChild<QTextEdit *>(QStringLiteral("textEdit")) : nullptr;
    switch (headStep) {
    case 0:
        click(main, "btnMsg");
        ++headStep;
        return;
    case 1:
    case 2:
        if (visibleChild(main, headStep == 1 ? "btnModifyReport" : "btnHeadEdit")) {
            click(main, headStep == 1 ? "btnModifyReport" : "btnHeadEdit");
            ++headStep;
        }
        return;
    case 3:
        for (QWidget *top : QApplication::topLevelWidgets())
            if (QWidget *editor = visibleChild(top, "NReportHeadEdit"))
                headEditor = editor;
        if (!headEditor || ++headTicks < 5)
            return;
        headEditor->window()->activateWindow();
        if (box)
            box->setFocus();
        if (!box || QApplication::focusWidget() != box || !headEditor->isActiveWindow())
            return;
        grab(headEditor->window(), QStringLiteral("head_editor.png"));
        append(QStringLiteral("head_open.txt"), box->toPlainText());
        headTicks = 0;
        ++headStep;
        return;
    case 4: {
        QFile request(out.filePath(QStringLiteral("head_save")));
        if (!box || !request.open(QIODevice::ReadOnly))
            return;
        // The keys the test played are handled before the box is read. The
        // request read is noted as read, so a test sees what the probe acted on.
        const QString requested = QString::fromUtf8(request.readAll().trimmed());
        if (requested == QLatin1String("undone") && !box->document()->isRedoAvailable()
            && ++headTicks < 600)
            return;
        append(QStringLiteral("head_saved.txt"),
               requested + QLatin1Char('\t') + box->toPlainText() + QLatin1Char('\t')
                   + QLatin1String(box->document()->isRedoAvailable() ? "redo" : "no redo"));
        click(headEditor, "btnSave");
        ++headStep;
        return;
    }
    case 5:
        if (!headEditor || !headEditor->isVisible()) {
            leave(main);
            ++headStep;
        }
        return;
    default:
        return;
    }
}

void TonvelaProbe::handleHelp(QWidget *help)
{
    auto *tree = help->findChild<QTreeWidget *>(QStringLiteral("treeIndex"));
    if (!handled.contains(help)) {
        handled.insert(help);
        helpTicks = 0;
        QStringList lines;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            dumpTree(tree->topLevelItem(i), 0, lines);
        append(QStringLiteral("help_tree.txt"), lines.join(QLatin1Char('\n')));
        // Show a chapter in the middle of the manual for the screenshot.
        tree->expandAll();
        QTreeWidgetItem *manual = tree->topLevelItem(0);
        if (manual && manual->childCount() > 3)
            tree->setCurrentItem(manual->child(3));
        return;
    }
    if (++helpTicks != 3)
        return;
    grab(help->window(), QStringLiteral("help.png"));
    bool exported = false;
    QMetaObject::invokeMethod(help, "exportManualTo", Q_RETURN_ARG(bool, exported),
                              Q_ARG(QString, out.filePath(QStringLiteral("exported.pdf"))));
    if (auto *dialog = qobject_cast<QDialog *>(help->parentWidget()))
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    if (QWidget *main = help->window())
        click(main, "btnExitApp");
}

class TonvelaProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "probe.json")

public:
    QObject *create(const QString &, const QString &) override { return new TonvelaProbe; }
};

#include "TonvelaProbe.moc"
