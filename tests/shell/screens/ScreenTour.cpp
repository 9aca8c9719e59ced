// Shows the station's screens one after the other on the display it runs on
// and saves a picture of the whole screen for each, for a person to look at:
// the login of a new station, its first account added and the login with
// Return, the administrator's prompt over the login, the administrator's
// notice, the main window, the user menu, help with its export, about,
// device selection and the serial ports, both closed with Escape. Run under
// Xvfb (screens.sh) it shows what operators see on a plain X server without a
// compositor. Keys go where the operator's would: to the widget that has the
// keyboard focus. It exits non-zero when a screen shows a fault it can check
// itself.
//
//   tonvela_screentour <zh|en> <output folder>

#include "NMainDialog.h"
#include "NUsingHelpPage.h"
#include "common/StationTranslations.h"
#include "nControls/NDialog.h"
#include "nControls/NMessageBox.h"
#include "users/NLogin.h"
#include "users/TestStation.h"
#include "TourSteps.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <functional>

namespace {

QString language;
QDir output;
QStringList faults;

QString screenTag()
{
    const QSize size = QGuiApplication::primaryScreen()->size();
    return QStringLiteral("%1_%2x%3").arg(language).arg(size.width()).arg(size.height());
}

QImage shoot(const QString &name)
{
    // What the last keys changed is painted before the picture is taken.
    QApplication::processEvents();
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    image.save(output.filePath(name + QLatin1Char('_') + screenTag() + QStringLiteral(".png")));
    return image;
}

template <class T = QWidget> T *find(const char *name)
{
    // Several pages may use one object name (btnExport): the visible one.
    for (QWidget *top : QApplication::topLevelWidgets())
        for (T *w : top->findChildren<T *>(QLatin1String(name)))
            if (w->isVisible())
                return w;
    return nullptr;
}

void clickLater(QAbstractButton *button)
{
    if (button)
        QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
}

void closeMessage()
{
    for (const char *name : {"btnWarning_ok", "btnErrMsg_Ok", "btnQuestion_cancel",
                             "btnAbout_cancel"})
        if (auto *b = find<QAbstractButton>(name)) {
            clickLater(b);
            return;
        }
}

// A frame of dark pixels around the menu is what a translucent margin looks
// like without a compositor.
void checkMenuFrame(const QImage &screen, QMenu *menu)
{
    const QRect r(menu->mapToGlobal(QPoint(0, 0)), menu->size());
    int dark = 0, total = 0;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y : {r.top() + 1, r.top() + 2, r.bottom() - 1, r.bottom() - 2}) {
            ++total;
            if (qGray(screen.pixel(x, y)) < 60)
                ++dark;
        }
    if (dark * 4 > total)
        faults << QStringLiteral("the user menu has a dark frame (%1 of %2 edge pixels)")
                      .arg(dark)
                      .arg(total);
}

// The widget the operator's keys go to, named for a fault when it is not the
// one expected.
QWidget *focusedOr(const char *expected, const QString &where)
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || focused->objectName() != QLatin1String(expected))
        faults << QStringLiteral("%1: the keyboard focus is on %2, not on %3")
                      .arg(where,
                           focused ? focused->objectName() + QLatin1Char('(') +
                                         QLatin1String(focused->metaObject()->className()) +
                                         QLatin1Char(')')
                                   : QStringLiteral("nothing"),
                           QLatin1String(expected));
    return focused;
}

// Key presses that carry the characters, also those (Chinese) that have no
// key code of their own.
void typeKeys(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A field of the page on top (the login below has fields of the same names).
void typeInto(const char *page, const char *name, const QString &text)
{
    QWidget *top = find(page);
    if (auto *edit = top ? top->findChild<QLineEdit *>(QLatin1String(name)) : nullptr)
        typeKeys(edit, text);
    else
        faults << QStringLiteral("no field %1").arg(QLatin1String(name));
}

int visibleDialogs()
{
    int count = 0;
    for (QWidget *w : QApplication::allWidgets())
        if (qobject_cast<NDialog *>(w) && w->isVisible())
            ++count;
    return count;
}

// What a window manager does for a window shown (again): it gets the keys.
void activate(QWidget *window)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
}

TourSteps tour;

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (argc < 3)
        return 2;
    language = QString::fromLatin1(argv[1]);
    output = QDir(QString::fromLocal8Bit(argv[2]));
    output.mkpath(QStringLiteral("."));

    AppGlobals::language = language;
    installStationTranslations(language);
    QFile sheet(QStringLiteral(":/stylesheet.qss"));
    sheet.open(QIODevice::ReadOnly);
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));

    // A new station: no account yet.
    TestStation station;
    station.setSystem(QStringLiteral("Display/Language"), language == QLatin1String("en"));
    const QString doctor =
        language == QLatin1String("en") ? QStringLiteral("Dr. Li") : QStringLiteral("张医师");
    int dialogsOpen = 0;

    auto *loginFrame = new NDialog;
    auto *login = new NLogin(loginFrame);
    loginFrame->setContent(login, QString(), false, false);
    NMainDialog *mainWindow = nullptr;
    QWidget *menuShown = nullptr;

    const QList<TourSteps::Step> steps = {
        [&] {
            loginFrame->show();
            // No window manager here: the tour activates the window as one
            // would, so that keys have a window to go to.
            loginFrame->activateWindow();
        },
        [&] { shoot(QStringLiteral("01_login")); },
        [&] { clickLater(login->findChild<QAbstractButton *>(QStringLiteral("btnAddUser"))); },
        [&] {
            // The first account: the name is typed at once, Return adds it.
            if (!QApplication::focusWidget())
                activate(loginFrame);
            if (!tour.ready(find("NAddUserPage") && QApplication::focusWidget()))
                return;
            shoot(QStringLiteral("02_first_account"));
            if (QWidget *name = focusedOr("editUserName", QStringLiteral("adding the first account")))
                QTest::keyClicks(name, QStringLiteral("doc"));
            typeInto("NAddUserPage", "editPassword", QStringLiteral("pw"));
            typeInto("NAddUserPage", "editPasswordConfirm", QStringLiteral("pw"));
            typeInto("NAddUserPage", "editDoctorName", doctor);
            shoot(QStringLiteral("03_first_account_typed"));
            if (QWidget *focused = QApplication::focusWidget())
                QTest::keyClick(focused, Qt::Key_Return);
        },
        [&] {
            // Back on the login: the password is next, Return logs in (and
            // never closes the station).
            if (!tour.ready(!find("NAddUserPage") && QApplication::focusWidget()))
                return;
            shoot(QStringLiteral("04_login_after_account"));
            if (login->findChild<QComboBox *>(QStringLiteral("comboName"))->currentText() !=
                QLatin1String("doc"))
                faults << QStringLiteral("the new account is not offered on the login");
            if (QWidget *password = focusedOr("editPassword", QStringLiteral("after adding an account"))) {
                QTest::keyClicks(password, QStringLiteral("pw"));
                QTest::keyClick(password, Qt::Key_Return);
            }
            if (loginFrame->result() != QDialog::Accepted || AppGlobals::loginName != QLatin1String("doc"))
                faults << QStringLiteral("Return on the login did not log in (logged in: \"%1\")")
                              .arg(AppGlobals::loginName);
        },
        [&] {
            // A second account needs the administrator: the prompt takes the
            // keys, Escape closes it and the login has them again.
            loginFrame->setResult(0);
            loginFrame->show();
            loginFrame->activateWindow();
            login->findChild<QLineEdit *>(QStringLiteral("editPassword"))->clear();
            clickLater(login->findChild<QAbstractButton *>(QStringLiteral("btnAddUser")));
        },
        [&] {
            // A window shown again is activated once it is mapped.
            if (!QApplication::focusWidget())
                activate(loginFrame);
            if (!tour.ready(find("NAdminPasswordPage") && QApplication::focusWidget() &&
                       find("NAdminPasswordPage")->isAncestorOf(QApplication::focusWidget())))
                return;
            shoot(QStringLiteral("05_admin_prompt"));
            if (QWidget *focused = focusedOr("editPassword", QStringLiteral("the administrator's prompt")))
                QTest::keyClick(focused, Qt::Key_Escape);
        },
        [&] {
            if (!tour.ready(visibleDialogs() == 1))
                return;
            if (visibleDialogs() != 1)
                faults << QStringLiteral("Escape did not close the administrator's prompt");
            QWidget *focused = focusedOr("editPassword", QStringLiteral("after the administrator's prompt"));
            if (focused && focused->window() != loginFrame)
                faults << QStringLiteral("after the administrator's prompt the focus is not on the login");
            shoot(QStringLiteral("06_login_after_prompt"));
        },
        [&] {
            loginFrame->hide();
            // The rest of the tour works as the new account, however the
            // login went.
            AppGlobals::deviceCategory = 'A';
            AppGlobals::loginName = QStringLiteral("doc");
            // The administrator's notice: a box of its own before any window.
            auto *notice = new NDialog;
            auto *box = new NMessageBox(
                notice, NMessageBox::Question,
                QCoreApplication::translate(
                    "QObject", "系统设置对话框由设置模块提供，尚未接入。点击确认后软件将重新启动。"));
            box->setQuestionButtonTexts(QCoreApplication::translate("QObject", "确认"),
                                        QCoreApplication::translate("QObject", "取消"));
            notice->setContent(box, QCoreApplication::translate("QObject", "系统设置"), false,
                               false);
            notice->setAttribute(Qt::WA_DeleteOnClose);
            notice->show();
        },
        [&] {
            shoot(QStringLiteral("03_admin_notice"));
            closeMessage();
        },
        [&] {
            AppGlobals::categoryNames = {{'A', QCoreApplication::translate("NLogin", "纯音听力计")}};
            mainWindow = new NMainDialog;
            mainWindow->show();
            mainWindow->activateWindow();
        },
        [&] { shoot(QStringLiteral("04_main")); },
        [&] {
            clickLater(find<QAbstractButton>("btnMsg"));
        },
        [&] { shoot(QStringLiteral("05_main_config")); },
        [&] {
            auto *user = find<QToolButton>("btnUser");
            user->menu()->popup(user->mapToGlobal(QPoint(0, user->height())));
            menuShown = user->menu();
        },
        [&] {
            checkMenuFrame(shoot(QStringLiteral("06_user_menu")), static_cast<QMenu *>(menuShown));
            menuShown->hide();
        },
        [&] { clickLater(find<QAbstractButton>("btnHelp")); },
        [&] {
            auto *tree = find<QTreeWidget>("treeIndex");
            tree->expandAll();
            QTreeWidgetItem *manual = tree->topLevelItem(0);
            if (manual && manual->childCount() > 2)
                tree->setCurrentItem(manual->child(2));
        },
        [&] { shoot(QStringLiteral("07_help")); },
        [&] {
            // The dialog opens in the last export folder: the pictures' one.
            AppGlobals::lastExportDir = output.absolutePath();
            QFile::remove(output.filePath(QStringLiteral("Tonvela_UserManual.pdf")));
            clickLater(find<QAbstractButton>("btnExport"));
        },
        [&] {
            shoot(QStringLiteral("08_export_dialog"));
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            } else {
                faults << QStringLiteral("Export opened no file dialog");
            }
        },
        [&] {
            shoot(QStringLiteral("09_export_done"));
            closeMessage();
        },
        [&] {
            if (auto *help = find("NUsingHelpPage"))
                if (auto *dialog = qobject_cast<QDialog *>(help->parentWidget()))
                    dialog->reject();
        },
        [&] { clickLater(find<QAbstractButton>("btnAbout")); },
        [&] {
            shoot(QStringLiteral("10_about"));
            closeMessage();
        },
        [&] {
            // The export's file dialog was a window of its own; a window
            // manager gives the activation back to the main window.
            mainWindow->activateWindow();
            clickLater(find<QAbstractButton>("btnSelectDev"));
        },
        [&] {},
        [&] {
            if (!QApplication::focusWidget())
                activate(mainWindow);
            // On a loaded machine the activation comes late: the keys are
            // the selection's once the focus is inside it, and the serial
            // ports opened from it give the focus back there.
            QWidget *devices = find("NDeviceMsg");
            QWidget *focused = QApplication::focusWidget();
            const bool inside = devices && focused && devices->parentWidget()->isAncestorOf(focused);
            if (!tour.ready(inside))
                return;
            shoot(QStringLiteral("11_device_selection"));
            dialogsOpen = visibleDialogs();
            if (!inside)
                faults << QStringLiteral("device selection: no focus (active window %1)")
                              .arg(QApplication::activeWindow()
                                       ? QApplication::activeWindow()->objectName()
                                       : QStringLiteral("none"));
        },
        [&] { clickLater(find<QAbstractButton>("btnDeviceMsg")); },
        [&] { clickLater(find<QAbstractButton>("btnRefresh")); },
        [&] { shoot(QStringLiteral("12_serial_ports")); },
        [&] {
            // Escape closes the serial ports, then the device selection.
            if (QWidget *focused = QApplication::focusWidget())
                QTest::keyClick(focused, Qt::Key_Escape);
        },
        [&] {
            // The serial ports closed, the keys are the device selection's.
            QWidget *devices = find("NDeviceMsg");
            QWidget *focused = QApplication::focusWidget();
            if (!tour.ready(visibleDialogs() == dialogsOpen && devices && focused &&
                       devices->parentWidget()->isAncestorOf(focused)))
                return;
            if (visibleDialogs() != dialogsOpen)
                faults << QStringLiteral("Escape did not close the serial ports");
            if (focused)
                QTest::keyClick(focused, Qt::Key_Escape);
            else
                faults << QStringLiteral("nothing has the keyboard focus in the device selection");
        },
        [&] {
            // A notice the device page put up meanwhile (a loaded machine)
            // takes an Escape of its own first.
            const bool closed = visibleDialogs() == 0 && !find("NDeviceMsg");
            if (!closed && tour.tries() % 4 == 3)
                if (QWidget *focused = QApplication::focusWidget())
                    QTest::keyClick(focused, Qt::Key_Escape);
            if (!tour.ready(closed))
                return;
            if (visibleDialogs() != 0 || find("NDeviceMsg"))
                faults << QStringLiteral("Escape did not close the device selection (keys at %1)")
                              .arg(QApplication::focusWidget()
                                       ? QApplication::focusWidget()->objectName()
                                       : QStringLiteral("nothing"));
            shoot(QStringLiteral("13_device_selection_closed"));
        },
        [&] { app.quit(); },
    };
    tour.start(steps, 500);
    app.exec();
    delete mainWindow;
    delete loginFrame;
    for (const QString &fault : qAsConst(faults))
        qWarning("%s: %s", qPrintable(screenTag()), qPrintable(fault));
    return faults.isEmpty() ? 0 : 1;
}
