// Shows the station's screens one after the other on the display it runs on
// and saves a picture of the whole screen for each, for a person to look at:
// the login of a new station, its first account added and the login with
// Return, the administrator's prompt over the login, the administrator's
// settings closed with Escape, the main window, switching user (a wrong
// password, then the right one, each sent with Return), a subject's record
// modified with Return, the deletion question answered with Return (which
// keeps the subject), a test started from the subject list and confirmed
// with Return, the user menu, help with its export, about, device selection
// and the serial ports, both closed with Escape. Run under Xvfb (screens.sh)
// it shows what operators see on a plain X server without a compositor.
// Buttons that open dialogs are clicked with the mouse, so they take the
// keyboard focus as they do for an operator; keys go where the operator's
// would: to the widget that has the keyboard focus. Each step waits for the
// state it needs. It exits non-zero when a screen shows a fault it can check
// itself or a state never comes.
//
//   tonvela_screentour <zh|en> <output folder>

#include "NMainDialog.h"
#include "NUsingHelpPage.h"
#include "common/StationTranslations.h"
#include "nControls/NDialog.h"
#include "nControls/NItemSubjectInfo.h"
#include "nControls/NMessageBox.h"
#include "settings/NSystemSettingDialog.h"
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
#include <QPointer>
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
    const QString file = output.filePath(name + QLatin1Char('_') + screenTag() + QStringLiteral(".png"));
    // The screens are looked at through their pictures: one not written is a fault.
    if (image.isNull() || !image.save(file))
        faults << QStringLiteral("picture %1 not written").arg(file);
    return image;
}


void clickLater(QAbstractButton *button)
{
    if (button)
        QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
}

// The visible button of the name, clicked as the operator would.
void mouseClickLater(const char *name)
{
    mouseClickLater(find<QAbstractButton>(name), QLatin1String(name), faults);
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

// The subject list's row of the number, shown.
NItemSubjectInfo *subjectRow(const QString &number)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        for (NItemSubjectInfo *row : top->findChildren<NItemSubjectInfo *>())
            if (row->isVisible() && row->subjectInfo().subjectNum == number)
                return row;
    return nullptr;
}

QAbstractButton *rowButton(const QString &number, const char *name)
{
    NItemSubjectInfo *row = subjectRow(number);
    auto *button = row ? row->findChild<QAbstractButton *>(QLatin1String(name)) : nullptr;
    return button && button->isVisible() ? button : nullptr;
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
    const bool en = language == QLatin1String("en");
    const QString doctor = en ? QStringLiteral("Dr. Li") : QStringLiteral("张医师");
    const QString subjectNumber = QStringLiteral("N0001");
    const QString allergyAdded = en ? QStringLiteral(" dust") : QStringLiteral("尘螨");
    int dialogsOpen = 0;

    auto *loginFrame = new NDialog;
    auto *login = new NLogin(loginFrame);
    loginFrame->setContent(login, QString(), false, false);
    NDialog *settingsFrame = nullptr;
    NMainDialog *mainWindow = nullptr;
    QWidget *menuShown = nullptr;
    auto subjectStored = [&] {
        return station.value(QStringLiteral("select count(*) from TSubjectInfo where SubjectNum=?"),
                             {subjectNumber}) == QLatin1String("1");
    };

    const QList<TourSteps::Step> steps = {
        [&] {
            loginFrame->show();
            // No window manager here: the tour activates the window as one
            // would, so that keys have a window to go to.
            loginFrame->activateWindow();
        },
        [&] {
            if (!QApplication::focusWidget())
                activate(loginFrame);
            if (!tour.ready(keysIn("NLogin"), QStringLiteral("the login with the keys")))
                return;
            shoot(QStringLiteral("01_login"));
            mouseClickLater(login->findChild<QAbstractButton *>(QStringLiteral("btnAddUser")),
                            QStringLiteral("btnAddUser"), faults);
        },
        [&] {
            // The first account: the name is typed at once, Return adds it.
            if (!tour.ready(keysIn("NAddUserPage"), QStringLiteral("the first account's page")))
                return;
            shoot(QStringLiteral("02_first_account"));
            if (QWidget *name = focusedOr("editUserName", QStringLiteral("adding the first account")))
                QTest::keyClicks(name, QStringLiteral("doc"));
            typeInto("NAddUserPage", "editPassword", QStringLiteral("pw"));
            typeInto("NAddUserPage", "editPasswordConfirm", QStringLiteral("pw"));
            typeInto("NAddUserPage", "editDoctorName", doctor);
            shoot(QStringLiteral("03_first_account_typed"));
            tour.keyLater(Qt::Key_Return);
        },
        [&] {
            // Back on the login: the password is next, Return logs in (and
            // never closes the station).
            if (!tour.ready(!find("NAddUserPage") && keysIn("NLogin"),
                            QStringLiteral("the login after Return on the first account")))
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
        },
        [&] {
            // A window shown again is activated once it is mapped.
            if (!QApplication::focusWidget())
                activate(loginFrame);
            if (!tour.ready(keysIn("NLogin"), QStringLiteral("the login shown again")))
                return;
            mouseClickLater(login->findChild<QAbstractButton *>(QStringLiteral("btnAddUser")),
                            QStringLiteral("btnAddUser"), faults);
        },
        [&] {
            if (!tour.ready(keysIn("NAdminPasswordPage"), QStringLiteral("the administrator's prompt")))
                return;
            shoot(QStringLiteral("05_admin_prompt"));
            if (QWidget *focused = focusedOr("editPassword", QStringLiteral("the administrator's prompt")))
                QTest::keyClick(focused, Qt::Key_Escape);
        },
        [&] {
            if (!tour.ready(visibleDialogs() == 1 && keysIn("NLogin"),
                            QStringLiteral("the login after Escape on the prompt")))
                return;
            QWidget *focused = focusedOr("editPassword", QStringLiteral("after the administrator's prompt"));
            if (focused && focused->window() != loginFrame)
                faults << QStringLiteral("after the administrator's prompt the focus is not on the login");
            shoot(QStringLiteral("06_login_after_prompt"));
        },
        [&] {
            loginFrame->hide();
            // The administrator's settings: a frame of their own before any
            // main window; Escape closes the whole frame.
            settingsFrame = new NDialog;
            settingsFrame->setContent(new NSystemSettingDialog,
                                      QCoreApplication::translate("QObject", "系统设置"), false,
                                      false);
            settingsFrame->show();
            activate(settingsFrame);
        },
        [&] {
            if (!QApplication::focusWidget())
                activate(settingsFrame);
            if (!tour.ready(keysIn("NSystemSettingDialog"), QStringLiteral("the administrator's settings")))
                return;
            shoot(QStringLiteral("07_admin_settings"));
            tour.keyLater(Qt::Key_Escape);
        },
        [&] {
            if (!tour.ready(!settingsFrame->isVisible(), QStringLiteral("Escape to close the settings frame")))
                return;
            if (settingsFrame->result() != QDialog::Rejected)
                faults << QStringLiteral("Escape on the settings did not reject their frame");
            settingsFrame->deleteLater();
            // The rest of the tour works as the new account, however the
            // login went; a second operator to switch to, a subject to work on.
            AppGlobals::deviceCategory = 'A';
            AppGlobals::loginName = QStringLiteral("doc");
            station.addUser(QStringLiteral("nurse"), QStringLiteral("pw2"),
                            en ? QStringLiteral("Nurse Wang") : QStringLiteral("王护士"));
            execSql(QStringLiteral("sqlite3"),
                    QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name,"
                                   "Sex,Birthday,Allergy) values (?,?,?,?,1,'19700304',?)"),
                    {QStringLiteral("0123456789abcdef0123456789abcdef"), subjectNumber,
                     en ? QStringLiteral("Zhang") : QStringLiteral("张"),
                     en ? QStringLiteral("San") : QStringLiteral("三"),
                     en ? QStringLiteral("Penicillin") : QStringLiteral("青霉素")});
            AppGlobals::categoryNames = {{'A', QCoreApplication::translate("NLogin", "纯音听力计")}};
            mainWindow = new NMainDialog;
            mainWindow->show();
            mainWindow->activateWindow();
        },
        [&] {
            if (!QApplication::focusWidget())
                activate(mainWindow);
            if (!tour.ready(QApplication::activeWindow() == mainWindow, QStringLiteral("the main window")))
                return;
            shoot(QStringLiteral("08_main"));
            mouseClickLater("btnSwitchUser");
        },
        [&] {
            // Switching user: a wrong password and Return shows the error.
            if (!tour.ready(keysIn("NSwitchUserPage"), QStringLiteral("the switch-user page")))
                return;
            find<QComboBox>("comboName")->setCurrentText(QStringLiteral("nurse"));
            if (QWidget *password = focusedOr("editPassword", QStringLiteral("switching user")))
                QTest::keyClicks(password, QStringLiteral("wrong"));
            tour.keyLater(Qt::Key_Return);
        },
        [&] {
            auto *error = find<QLabel>("labelErrorText");
            if (!tour.ready(error && !error->text().isEmpty(),
                            QStringLiteral("the error of a wrong password sent with Return")))
                return;
            shoot(QStringLiteral("09_switch_user_refused"));
            if (QWidget *password = focusedOr("editPassword", QStringLiteral("after a wrong password"))) {
                QTest::keyClick(password, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(password, QStringLiteral("pw2"));
            }
            tour.keyLater(Qt::Key_Return);
        },
        [&] {
            if (!tour.ready(!find("NSwitchUserPage"), QStringLiteral("Return to switch user")))
                return;
            if (AppGlobals::loginName != QLatin1String("nurse"))
                faults << QStringLiteral("Return on the right password did not switch (logged in: \"%1\")")
                              .arg(AppGlobals::loginName);
            mouseClickLater("btnSubject");
        },
        [&] {
            if (!tour.ready(rowButton(subjectNumber, "btnDetail"), QStringLiteral("the subject list")))
                return;
            shoot(QStringLiteral("10_subjects"));
            mouseClickLater(rowButton(subjectNumber, "btnDetail"), QStringLiteral("btnDetail"), faults);
        },
        [&] {
            if (!tour.ready(find("NSubjectRecord") && find<QAbstractButton>("btnEdit"),
                            QStringLiteral("the subject's record")))
                return;
            mouseClickLater("btnEdit");
        },
        [&] {
            // Modifying the subject: typed where the page puts the keys,
            // stored with Return.
            if (!tour.ready(keysIn("NEditSubjectPage"), QStringLiteral("the subject editor")))
                return;
            if (QWidget *allergy = focusedOr("editAllergy", QStringLiteral("modifying a subject"))) {
                QTest::keyClick(allergy, Qt::Key_End);
                typeKeys(allergy, allergyAdded);
            }
            shoot(QStringLiteral("11_modify_subject"));
            tour.keyLater(Qt::Key_Return);
        },
        [&] {
            if (!tour.ready(!find("NEditSubjectPage"), QStringLiteral("Return to store the subject")))
                return;
            const QString allergy = station.value(
                QStringLiteral("select Allergy from TSubjectInfo where SubjectNum=?"), {subjectNumber});
            if (!allergy.endsWith(allergyAdded))
                faults << QStringLiteral("Return did not store the modified subject (allergy \"%1\")")
                              .arg(allergy);
            shoot(QStringLiteral("12_record_modified"));
            mouseClickLater("btnDel");
        },
        [&] {
            // The deletion question: Return keeps the subject.
            if (!tour.ready(keysIn("NMessageBox"), QStringLiteral("the deletion question")))
                return;
            focusedOr("btnQuestion_cancel", QStringLiteral("the deletion question"));
            shoot(QStringLiteral("13_delete_question"));
            tour.keyLater(Qt::Key_Return);
        },
        [&] {
            if (!tour.ready(!find("NMessageBox"), QStringLiteral("Return to answer the deletion question")))
                return;
            if (!subjectStored())
                faults << QStringLiteral("Return on the deletion question deleted the subject");
            mouseClickLater("btnTest");
        },
        [&] {
            if (!tour.ready(rowButton(subjectNumber, "btnStartTest"),
                            QStringLiteral("the test page's subject choice")))
                return;
            shoot(QStringLiteral("14_choose_subject"));
            mouseClickLater(rowButton(subjectNumber, "btnStartTest"), QStringLiteral("btnStartTest"),
                            faults);
        },
        [&] {
            // Confirming the test: nothing to type, Return starts it.
            if (!tour.ready(keysIn("NEditSubjectPage"), QStringLiteral("the test confirmation")))
                return;
            focusedOr("btnOk", QStringLiteral("confirming a test"));
            shoot(QStringLiteral("15_confirm_test"));
            tour.keyLater(Qt::Key_Return);
        },
        [&] {
            if (!tour.ready(!find("NEditSubjectPage") && !find("NSelectSubject"),
                            QStringLiteral("Return to start the test")))
                return;
            shoot(QStringLiteral("16_test_started"));
            mouseClickLater("btnMsg");
        },
        [&] {
            if (!tour.ready(find("NConfigMsg"), QStringLiteral("the settings page")))
                return;
            shoot(QStringLiteral("17_main_config"));
            auto *user = find<QToolButton>("btnUser");
            user->menu()->popup(user->mapToGlobal(QPoint(0, user->height())));
            menuShown = user->menu();
        },
        [&] {
            if (!tour.ready(menuShown->isVisible(), QStringLiteral("the user menu")))
                return;
            checkMenuFrame(shoot(QStringLiteral("18_user_menu")), static_cast<QMenu *>(menuShown));
            menuShown->hide();
            mouseClickLater("btnHelp");
        },
        [&] {
            auto *tree = find<QTreeWidget>("treeIndex");
            if (!tour.ready(tree, QStringLiteral("the help page")))
                return;
            tree->expandAll();
            QTreeWidgetItem *manual = tree->topLevelItem(0);
            if (manual && manual->childCount() > 2)
                tree->setCurrentItem(manual->child(2));
        },
        [&] {
            shoot(QStringLiteral("19_help"));
            // The dialog opens in the last export folder: the pictures' one.
            AppGlobals::lastExportDir = output.absolutePath();
            QFile::remove(output.filePath(QStringLiteral("Tonvela_UserManual.pdf")));
            clickLater(find<QAbstractButton>("btnExport"));
        },
        [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!tour.ready(dialog && dialog->isVisible(), QStringLiteral("the export's file dialog")))
                return;
            shoot(QStringLiteral("20_export_dialog"));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        },
        [&] {
            if (!tour.ready(find("NMessageBox"), QStringLiteral("the export's notice")))
                return;
            shoot(QStringLiteral("21_export_done"));
            closeMessage();
        },
        [&] {
            if (!tour.ready(!find("NMessageBox"), QStringLiteral("the export's notice closed")))
                return;
            if (auto *help = find("NUsingHelpPage"))
                if (auto *dialog = qobject_cast<QDialog *>(help->parentWidget()))
                    dialog->reject();
        },
        [&] {
            if (!tour.ready(!find("NUsingHelpPage"), QStringLiteral("the help page closed")))
                return;
            // The export's file dialog was a window of its own; a window
            // manager gives the activation back to the main window.
            activate(mainWindow);
            mouseClickLater("btnAbout");
        },
        [&] {
            if (!tour.ready(keysIn("NMessageBox"), QStringLiteral("the about box")))
                return;
            shoot(QStringLiteral("22_about"));
            focusedOr("btnAbout_cancel", QStringLiteral("the about box"));
            tour.keyLater(Qt::Key_Return);
        },
        [&] {
            if (!tour.ready(!find("NMessageBox"), QStringLiteral("the about box closed")))
                return;
            mouseClickLater("btnSelectDev");
        },
        [&] {
            if (!QApplication::focusWidget())
                activate(mainWindow);
            // On a loaded machine the activation comes late: the keys are
            // the selection's once the focus is inside it, and the serial
            // ports opened from it give the focus back there.
            QWidget *devices = find("NDeviceMsg");
            QWidget *focused = QApplication::focusWidget();
            const bool inside = devices && focused && devices->parentWidget()->isAncestorOf(focused);
            if (!tour.ready(inside, QStringLiteral("the keys in the device selection")))
                return;
            shoot(QStringLiteral("23_device_selection"));
            dialogsOpen = visibleDialogs();
            clickLater(find<QAbstractButton>("btnDeviceMsg"));
        },
        [&] {
            if (!tour.ready(find("NSerialPortsPage"), QStringLiteral("the serial ports")))
                return;
            clickLater(find<QAbstractButton>("btnRefresh"));
        },
        [&] {
            if (!tour.ready(keysIn("NSerialPortsPage"), QStringLiteral("the keys in the serial ports")))
                return;
            shoot(QStringLiteral("24_serial_ports"));
            // Escape closes the serial ports, then the device selection.
            tour.keyLater(Qt::Key_Escape);
        },
        [&] {
            // The serial ports closed, the keys are the device selection's.
            QWidget *devices = find("NDeviceMsg");
            QWidget *focused = QApplication::focusWidget();
            if (!tour.ready(visibleDialogs() == dialogsOpen && devices && focused &&
                                devices->parentWidget()->isAncestorOf(focused),
                            QStringLiteral("Escape to close the serial ports")))
                return;
            tour.keyLater(Qt::Key_Escape);
        },
        [&] {
            // A notice the device page put up meanwhile (a loaded machine)
            // takes an Escape of its own first.
            const bool closed = visibleDialogs() == 0 && !find("NDeviceMsg");
            if (!closed && tour.tries() % 4 == 3)
                tour.keyLater(Qt::Key_Escape);
            if (!tour.ready(closed, QStringLiteral("Escape to close the device selection")))
                return;
            shoot(QStringLiteral("25_device_selection_closed"));
        },
    };
    tour.start(steps, 250, [&] { app.quit(); });
    app.exec();
    delete mainWindow;
    delete loginFrame;
    faults << tour.failures();
    for (const QString &fault : qAsConst(faults))
        qWarning("%s: %s", qPrintable(screenTag()), qPrintable(fault));
    return faults.isEmpty() ? 0 : 1;
}
