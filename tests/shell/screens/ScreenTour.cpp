// Shows the station's screens one after the other on the display it runs on
// and saves a picture of the whole screen for each, for a person to look at:
// login, a message over the login window, the administrator's notice, the
// main window, the user menu, help with its export, about, device selection
// and the serial ports. Run under Xvfb (screens.sh) it shows what operators
// see on a plain X server without a compositor. It exits non-zero when a
// screen shows a fault it can check itself.
//
//   tonvela_screentour <zh|en> <output folder>

#include "NMainDialog.h"
#include "NUsingHelpPage.h"
#include "common/StationTranslations.h"
#include "nControls/NDialog.h"
#include "nControls/NMessageBox.h"
#include "users/NLogin.h"
#include "users/TestStation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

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

    TestStation station;
    station.setSystem(QStringLiteral("Display/Language"), language == QLatin1String("en"));
    station.addUser(QStringLiteral("doc"), QStringLiteral("pw"),
                    language == QLatin1String("en") ? QStringLiteral("Dr. Li")
                                                    : QStringLiteral("张医师"),
                    QStringLiteral("2026-01-01 10:00:00"));
    AppGlobals::deviceCategory = 'A';
    AppGlobals::loginName = QStringLiteral("doc");

    auto *loginFrame = new NDialog;
    auto *login = new NLogin(loginFrame);
    loginFrame->setContent(login, QString(), false, false);
    NMainDialog *mainWindow = nullptr;
    QWidget *menuShown = nullptr;

    const QList<std::function<void()>> steps = {
        [&] { loginFrame->show(); },
        [&] { shoot(QStringLiteral("01_login")); },
        [&] { clickLater(login->findChild<QAbstractButton *>(QStringLiteral("btnAddUser"))); },
        [&] {
            shoot(QStringLiteral("02_login_message"));
            closeMessage();
        },
        [&] {
            loginFrame->hide();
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
        [&] { clickLater(find<QAbstractButton>("btnSelectDev")); },
        [&] {},
        [&] { shoot(QStringLiteral("11_device_selection")); },
        [&] { clickLater(find<QAbstractButton>("btnDeviceMsg")); },
        [&] { clickLater(find<QAbstractButton>("btnRefresh")); },
        [&] { shoot(QStringLiteral("12_serial_ports")); },
        [&] { app.quit(); },
    };
    int next = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (next < steps.size())
            steps.at(next++)();
    });
    ticker.start(500);
    app.exec();
    delete mainWindow;
    delete loginFrame;
    for (const QString &fault : qAsConst(faults))
        qWarning("%s: %s", qPrintable(screenTag()), qPrintable(fault));
    return faults.isEmpty() ? 0 : 1;
}
