/*
 * Takes the station from start to exit. main first settles that no other copy, setup or uninstall
 * program is running, then prepares and checks the encrypted database, and only after that loads
 * settings and shows the login. Each check that fails shows its reason through refuseStart and
 * ends the program with the code given there. An ordinary login leads to the main window; the
 * administrator's login leads to the system settings and, once they are accepted, to a fresh copy
 * of the program. Once the database connection has been added, every way out of main passes
 * through closeDatabase.
 */
#include "LocalDatabaseCheck.h"
#include "LocalPeer.h"
#include "NMainDialog.h"
#include "NSplashScreen.h"
#include "RunningCopyGuard.h"
#include "common/AppFonts.h"
#include "common/AppGlobals.h"
#include "common/RememberedValues.h"
#include "common/SettingsFile.h"
#include "common/SettingsFiles.h"
#include "common/StationTranslations.h"
#include "common/WholeFile.h"
#include "nControls/DbErrorBox.h"
#include "nControls/NDialog.h"
#include "nControls/NMessageBox.h"
#include "nControls/NTimedDialog.h"
#include "settings/NSystemSettingDialog.h"
#include "storage/DatabaseSchema.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"
#include "users/NLogin.h"
#include "users/UserAccounts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTimer>

#include <memory>

namespace {

const QString connectionName = mainConnectionName();

void readLanguageSetting()
{
    const SettingsFile system(systemIniPath(), SettingsFile::Private);
    // Only the value 1 selects English. An entry that is no number converts to 0 and so gives
    // Chinese.
    AppGlobals::language = system.value(QStringLiteral("/Display/Language")).toInt() == 1
                               ? QStringLiteral("en")
                               : QStringLiteral("zh");
}

void applyStyleSheet(QApplication &app)
{
    // A sheet that cannot be opened is no reason to stop: the program goes on in Qt's default
    // look.
    QFile sheet(QStringLiteral(":/stylesheet.qss"));
    if (!sheet.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = sheet.readAll();
    // Everything from the first NUL byte on is dropped before Qt parses the sheet; a sheet without
    // one is used whole.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    // Read as UTF-8, so that a font family named in Chinese keeps its name.
    app.setStyleSheet(QString::fromUtf8(bytes));
}

int showMessage(int type, const QString &title, const QString &text)
{
    // Before any window is shown no widget has the focus, so the parent is null and the frame
    // stands as a window of its own.
    NDialog frame(QApplication::focusWidget());
    auto *box = new NMessageBox(&frame, type, text);
    frame.setContent(box, title, false, false);
    return frame.exec();
}

// Hands back the exit code it was given, so that main can report a refusal and leave in one
// statement. It blocks until the operator closes the box.
int refuseStart(const QString &text, int exitCode)
{
    showMessage(NMessageBox::ErrMsg, QObject::tr("软件打开错误"), text);
    return exitCode;
}

// The administrator's system settings; accepting them restarts the station.
bool runSystemSettings()
{
    NDialog frame;
    auto *dialog = new NSystemSettingDialog;
    frame.setContent(dialog, QObject::tr("系统设置"), false, false);
    return frame.exec() == QDialog::Accepted;
}

void closeDatabase()
{
    // The false keeps database() from opening a connection that is closed. The handle is a
    // temporary that is gone by the end of this statement: removeDatabase must not run while a
    // handle to the connection is still held, or Qt warns that it is in use.
    QSqlDatabase::database(connectionName, false).close();
    QSqlDatabase::removeDatabase(connectionName);
}

// A remembered value that could not be saved costs the operator nothing
// now: a short notice once the action in hand is over, no box to answer.
void showRememberedNotice(const QString &text)
{
    // The text is captured by value because the caller's string may be gone when the event loop
    // gets to the timer.
    QTimer::singleShot(0, qApp, [text] {
        NTimedDialog(text, NTimedDialog::secondsToRead(text), nullptr);
    });
}

// Starts at 1 because the program's own path is passed separately when a new copy is started.
QStringList argumentsOf(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return args;
}

} // namespace

int main(int argc, char *argv[])
{
    // Taken before Qt removes the options it understands, so that a restart
    // passes on exactly what this copy was given.
    const QStringList startArguments = argumentsOf(argc, argv);
    WholeFile::ignoreFileSizeSignal();
    QApplication app(argc, argv);
    // Both presenters are set before the database and the settings are touched, so that a problem
    // found there already has a way to the screen.
    setDbErrorPresenter(showDbErrorBox);
    setRememberedNoticePresenter(showRememberedNotice);
    // Held by pointer, so that it can be given up before a new copy is started rather than at the
    // end of main.
    auto instancePeer = std::make_unique<LocalPeer>(QStringLiteral("TonvelaId"));
    // The answer is only noted here. The refusal waits until language, fonts and style sheet are
    // loaded, so that its box appears as the operator knows it.
    const bool anotherCopyRuns = instancePeer->isClient();
    initAppPaths();

    readLanguageSetting();
    installStationTranslations(AppGlobals::language);
    AppFonts::load(AppGlobals::appDir);
    applyStyleSheet(app);

    const QString runningText = QObject::tr("软件运行中，再次打开前请先关闭。");
    if (anotherCopyRuns)
        return refuseStart(runningText, 1);
    if (LocalPeer::isServedElsewhere(QStringLiteral("TonvelaSetupId")))
        return refuseStart(QObject::tr("TonvelaSetup.exe安装程序正在运行，请关闭后再打开本软件。"),
                           1);
    if (LocalPeer::isServedElsewhere(QStringLiteral("TonvelaUninstallId")))
        return refuseStart(
            QString::fromUtf8("TonvelaUninstall.exe卸载程序正在运行，请关闭后再打开本软件。"), 1);
    // A second check after the peer's. A copy found here ends this one with code 0, while one
    // found through the peer ends it with 1.
    auto runningGuard = std::make_unique<RunningCopyGuard>();
    switch (runningGuard->acquire()) {
    case RunningCopyGuard::Result::Held:
        break;
    case RunningCopyGuard::Result::CopyRunning:
        return refuseStart(runningText, 0);
    case RunningCopyGuard::Result::Failed:
        return refuseStart(runningGuard->failure(), 1);
    }

    const QString databaseFile = QDir::toNativeSeparators(localDatabasePath());
    const QString password = databasePassword();
    // Checked before the connection is added, so this return has nothing to close.
    if (password.isEmpty())
        return refuseStart(QObject::tr("system.ini 中的数据库密码（[Database] Password）为空。"
                                       "本软件只使用加密的数据库：请填写密码，或删除该项以使用默认密码。"),
                           1);
    QString reason;
    QString refusedFile;
    // The file refused is named by the call itself, so the message shows that one and not simply
    // the main database path.
    if (!prepareLocalDatabaseFile(localDatabasePath(), &reason, &refusedFile))
        return refuseStart(QObject::tr("无法打开数据库文件 %1：%2")
                               .arg(QDir::toNativeSeparators(refusedFile), reason),
                           1);
    // From here on the connection is registered under connectionName, and a new return added below
    // must call closeDatabase first.
    addCipherDatabase(connectionName, localDatabasePath(), password);
    switch (checkLocalDatabase(connectionName, &reason)) {
    case DatabaseCheck::Readable:
        break;
    case DatabaseCheck::NotOurs:
        closeDatabase();
        return refuseStart(QObject::tr("无法读取数据库文件 %1：文件已损坏、不是本软件的数据库，"
                                       "或数据库密码不正确。文件未作任何修改。")
                                   .arg(databaseFile) +
                               QStringLiteral("\n") + reason,
                           1);
    case DatabaseCheck::Unusable:
        closeDatabase();
        return refuseStart(QObject::tr("无法打开数据库文件 %1：%2").arg(databaseFile, reason), 1);
    }
    checkDbVersion();
    // Settings that cannot be written are reported; the station goes on with
    // its defaults.
    QStringList settingsProblems;
    initSettings(&settingsProblems);
    QString adminProblem;
    // Its problem joins those of initSettings, so that the operator answers one box with a line
    // for each.
    if (!UserAccounts::hashPlainAdminPassword(&adminProblem))
        settingsProblems.append(adminProblem);
    if (!settingsProblems.isEmpty())
        showMessage(NMessageBox::Warning, QObject::tr("设置文件"),
                    settingsProblems.join(QLatin1Char('\n')));

    // The splash covers only a schema upgrade; otherwise it is not built at
    // all, which saves decoding its animation.
    std::unique_ptr<NSplashScreen> splash;
    if (AppGlobals::dbUpgrade) {
        splash = std::make_unique<NSplashScreen>(QStringLiteral(":/init.gif"));
        splash->setCursor(Qt::BlankCursor);
        splash->show();
    }
    NDialog loginFrame;
    // Made as the frame's child: reparenting a made page polishes its style again.
    auto *login = new NLogin(&loginFrame);
    loginFrame.setContent(login, QString(), false, false);
    if (splash)
        splash->finish(&loginFrame);
    if (loginFrame.exec() != QDialog::Accepted) {
        closeDatabase();
        return 0;
    }

    // The administrator never reaches the main window: leaving the settings unaccepted ends the
    // program, accepting them replaces it with a new copy.
    if (AppGlobals::loginName == UserAccounts::adminLoginName) {
        if (!runSystemSettings()) {
            closeDatabase();
            return 0;
        }
        // The new copy must find the id, the segment and the database free.
        closeDatabase();
        runningGuard.reset();
        instancePeer.reset();
        // A detached process outlives this one, which returns right after.
        QProcess::startDetached(QCoreApplication::applicationFilePath(), startArguments);
        return 1;
    }

    {
        // The inner block destroys the main window before closeDatabase runs, so that nothing the
        // window owns outlives the connection.
        NMainDialog mainWindow;
        if (QAbstractNativeEventFilter *filter = mainWindow.deviceEventFilter())
            app.installNativeEventFilter(filter);
        mainWindow.show();
        app.exec();
    }
    closeDatabase();
    return 0;
}
