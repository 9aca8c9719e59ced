// The operator's tour of the whole station: logged in as an audiometer or an
// OAE operator, it opens every page and dialog the main window leads to, one
// after the other, and saves a picture of the screen for each: the test page,
// the subject page where two subjects are added (typed at once, stored with
// Return) and the newest is found first, a subject's record with a stored
// test, the report of that test with its preview and its export with the
// proposed name in each format, its upload into a local folder (the row
// finished in the task list), the report print page on a station whose CUPS
// has no default printer, switching user, password, signature, help and
// about. Buttons are clicked with the mouse, so they take the keyboard focus
// as they do for an operator; keys go to the widget that has the keyboard
// focus, and the dialogs that take input (adding subjects, switching user,
// the password, the about box) are sent with Return. Each step waits for the
// state it needs. It exits non-zero when a button leads nowhere, a state
// never comes or a check fails.
//
//   tonvela_operatortour <zh|en> <A|C> <output folder>

#include "NMainDialog.h"
#include "common/GlobalHelpers.h"
#include "common/StationTranslations.h"
#include "nControls/NItemSubjectInfo.h"
#include "transfer_workers/CupsTestQueue.h"
#include "storage/SqlHelpers.h"
#include "users/TestStation.h"
#include "users/UserAccounts.h"
#include "shell/screens/TourSteps.h"
#include "common/SettingsFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <functional>

namespace {

QString language;
char category = 'A';
QDir output;
QStringList faults;

QImage shoot(const QString &name)
{
    // What the last keys changed is painted before the picture is taken.
    QApplication::processEvents();
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QString file = output.filePath(
        QStringLiteral("%1_%2_%3.png").arg(QLatin1Char(category)).arg(language).arg(name));
    // A tour is looked at through its pictures: one not written is a fault.
    if (image.isNull() || !image.save(file))
        faults << QStringLiteral("picture %1 not written").arg(file);
    return image;
}

// The visible button of the name, clicked as the operator would.
void clickLater(const char *name)
{
    mouseClickLater(find<QAbstractButton>(name), QLatin1String(name), faults);
}

// The dialog open over the main window, if any (each step closes what it
// opened, so there is one at most).
QDialog *openDialog()
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->isVisible() && qobject_cast<QDialog *>(w) && !qobject_cast<NMainDialog *>(w))
            return static_cast<QDialog *>(w);
    return nullptr;
}

// Shoots the dialog the last step opened and closes it.
void shootModal(const QString &name)
{
    shoot(name);
    if (QDialog *dialog = openDialog())
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
}

// The audiogram's legend tab of the test shown, unfolded as an operator
// does with a click on its tab.
void unfoldLegend()
{
    if (category != 'A')
        return;
    auto *tabs = find<QTabWidget>("tabWidget");
    QWidget *legend = tabs ? tabs->findChild<QWidget *>(QStringLiteral("tabLegend")) : nullptr;
    if (!legend) {
        faults << QStringLiteral("no legend tab under the audiogram");
        return;
    }
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                      tabs->tabBar()->tabRect(tabs->indexOf(legend)).center());
}

// The unfolded legend and the panel around it end above the window's
// lower edge.
void checkLegendWhole()
{
    auto *label = find<QLabel>("labelLegend");
    auto *panel = find<QWidget>("frameMore");
    if (!label || !panel) {
        faults << QStringLiteral("the legend is not shown");
        return;
    }
    const int windowHeight = label->window()->height();
    for (const QWidget *w : {static_cast<const QWidget *>(label), static_cast<const QWidget *>(panel)}) {
        const int bottom = w->mapTo(w->window(), QPoint(0, w->height())).y();
        if (bottom > windowHeight)
            faults << QStringLiteral("%1 ends at %2, below the window's %3")
                          .arg(w->objectName())
                          .arg(bottom)
                          .arg(windowHeight);
    }
}

const QString SubjectId = QStringLiteral("0123456789abcdef0123456789abcdef");
QDir exports;
QDir uploads;

// The widget the operator's keys go to; a fault when it is not the field the
// page should have offered first.
QWidget *focusedOr(const char *expected, const QString &where)
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || focused->objectName() != QLatin1String(expected))
        faults << QStringLiteral("%1: the keyboard focus is on %2, not on %3")
                      .arg(where, focused ? focused->objectName() : QStringLiteral("nothing"),
                           QLatin1String(expected));
    return focused;
}

// Types at once, as an operator does when a dialog opens, and checks that
// the text arrived.
void typeAtOnce(const char *expected, const QString &where, const QString &text)
{
    auto *edit = qobject_cast<QLineEdit *>(focusedOr(expected, where));
    if (!edit)
        return;
    QTest::keyClicks(edit, text);
    if (!edit->text().endsWith(text))
        faults << QStringLiteral("%1: typed text did not arrive").arg(where);
}

// Key presses that carry the characters, also those (Chinese) that have no
// key code of their own.
void typeKeys(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The operator clicks into the field (the one left takes what was typed in
// it) and types.
void typeInto(const char *name, const QString &text)
{
    if (auto *edit = find<QLineEdit>(name)) {
        edit->setFocus(Qt::MouseFocusReason);
        typeKeys(edit, text);
    }
    else
        faults << QStringLiteral("no field %1").arg(QLatin1String(name));
}

// A subject added the operator's way: number typed at once, the names and
// the age typed into their fields; Return (storeByReturn) comes a step later,
// as a person's would: a number and Return within a blink are a scanner's.
void addSubjectByKeys(const QString &number, const QString &family, const QString &given)
{
    typeAtOnce("editNumber", QStringLiteral("add subject"), number);
    typeInto("editLastName", family);
    typeInto("editName", given);
    typeInto("editAgeY", QStringLiteral("30"));
}


QStringList listedSubjects()
{
    QList<NItemSubjectInfo *> rows;
    for (QWidget *top : QApplication::topLevelWidgets())
        for (NItemSubjectInfo *row : top->findChildren<NItemSubjectInfo *>())
            if (row->isVisible())
                rows << row;
    std::sort(rows.begin(), rows.end(), [](NItemSubjectInfo *a, NItemSubjectInfo *b) {
        return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
    });
    QStringList numbers;
    for (NItemSubjectInfo *row : rows)
        numbers << row->subjectInfo().subjectNum;
    return numbers;
}

// A dialog opened by a button that should not have opened one (a failure
// message) is named and closed.
void closeUnexpectedDialog(const QString &where)
{
    if (QDialog *dialog = openDialog()) {
        faults << QStringLiteral("%1: a dialog is open (%2)")
                      .arg(where, QLatin1String(dialog->metaObject()->className()));
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    }
}

void seed(TestStation &station)
{
    const bool en = language == QLatin1String("en");
    station.setSystem(QStringLiteral("Display/Language"), en);
    station.addUser(QStringLiteral("doc"), QStringLiteral("pw"),
                    en ? QStringLiteral("Dr. Li") : QStringLiteral("张医师"),
                    QStringLiteral("2026-01-01 10:00:00"));
    station.addUser(QStringLiteral("nurse"), QStringLiteral("pw"),
                    en ? QStringLiteral("Nurse Wang") : QStringLiteral("王护士"));
    execSql(QStringLiteral("sqlite3"),
            QStringLiteral("insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name,Sex,"
                           "Birthday,Phone,Addr,Allergy) values (?,'N0001',?,?,1,'19700304',"
                           "'13800000000',?,?)"),
            {SubjectId, en ? QStringLiteral("Zhang") : QStringLiteral("张"),
             en ? QStringLiteral("San") : QStringLiteral("三"),
             // Long enough to wrap the record page's subject line.
             en ? QStringLiteral("Room 1201, Building 7, 88 Zhongshan North Road, Gulou District, "
                                 "Nanjing, Jiangsu Province")
                : QStringLiteral("江苏省南京市鼓楼区中山北路八十八号七号楼一二零一室（近地铁站出口）"),
             en ? QStringLiteral("Penicillin, sulfonamides") : QStringLiteral("青霉素、磺胺类药物")});
    const QString data = category == 'A'
                             ? QStringLiteral("0,2,40,1|0,4,45,1|0,6,50,1}{0,2,30,1|0,4,35,1|0,6,40,1")
                             : QString();
    execSql(QStringLiteral("sqlite3"),
            QStringLiteral("insert into TTestDataInfo (SubjectId,TestNumber,TestDateTime,"
                           "TestDoctor,TestDoctorName,TestDevSN,TestDevCategroy,SubType,"
                           "TestData,DataDesc) values (?,?,'2026-12-01 09:30:00','doc',?,"
                           "'AB4C1234',?,0,?,'')"),
            {SubjectId, QStringLiteral("AB4C261201093000"),
             en ? QStringLiteral("Dr. Li") : QStringLiteral("张医师"),
             QString(QLatin1Char(category)), data});
    execSql(QStringLiteral("sqlite3"),
            QStringLiteral("update TSubjectTestInfo set TestCount=1,"
                           "LastTestDT='2026-12-01 09:30:00' where SubjectId=?"),
            {SubjectId});
    // The simplest channel: report files into a local folder.
    SettingsFile ini(AppGlobals::configDir +
                      (category == 'A' ? QStringLiteral("audiometer.ini") : QStringLiteral("oae.ini")));
    ini.setValue(QStringLiteral("Report_Upload/FileUpload"), 1);
    ini.setValue(QStringLiteral("Report_Upload/FileUploadType"), 1);
    ini.setValue(QStringLiteral("Report_Upload/Path"), uploads.absolutePath());
    ini.setValue(QStringLiteral("Report_Upload/ReportType"), 0);
    ini.setValue(QStringLiteral("Report_Upload/FileName"), QStringLiteral("2_3_1"));
}

// Fresh folders for this run's exports and uploads.
QDir freshFolder(const QString &name)
{
    QDir dir(output.filePath(QStringLiteral("%1_%2_%3").arg(QLatin1Char(category)).arg(language, name)));
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    return dir;
}

TourSteps tour;

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (argc < 4)
        return 2;
    language = QString::fromLatin1(argv[1]);
    category = argv[2][0];
    output = QDir(QString::fromLocal8Bit(argv[3]));
    output.mkpath(QStringLiteral("."));

    AppGlobals::language = language;
    installStationTranslations(language);
    QFile sheet(QStringLiteral(":/stylesheet.qss"));
    sheet.open(QIODevice::ReadOnly);
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));

    // A CUPS of the tour's own with one queue and no default printer: the
    // report print page offers that queue and shows no choice, as printing
    // finds none until one is picked.
    CupsTestQueue cups;
    exports = freshFolder(QStringLiteral("exports"));
    uploads = freshFolder(QStringLiteral("uploads"));
    TestStation station;
    seed(station);
    AppGlobals::deviceCategory = category;
    AppGlobals::loginName = QStringLiteral("doc");
    AppGlobals::categoryNames = {
        {'A', QCoreApplication::translate("NLogin", "纯音听力计")},
        {'C', QCoreApplication::translate("NLogin", "OAE耳声发射")}};

    NMainDialog *mainWindow = nullptr;
    QMenu *menu = nullptr;
    QList<QAction *> menuActions;
    // The user menu popped up under its button, as the operator's click does.
    auto popUpMenu = [&] {
        auto *user = find<QToolButton>("btnUser");
        menu = user->menu();
        menu->popup(user->mapToGlobal(QPoint(0, user->height())));
        menuActions.clear();
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                menuActions << a;
    };
    // The entry chosen once the menu shows; what it opens runs from the
    // event loop.
    auto chooseFromMenu = [&](int index, const QString &entry) {
        if (!tour.ready(menu && menu->isVisible(), QStringLiteral("the user menu for %1").arg(entry)))
            return;
        menu->hide();
        QPointer<QAction> action = menuActions.value(index);
        QTimer::singleShot(0, [action] {
            if (action)
                action->trigger();
        });
    };
    // Waits for the dialog a step opened, shoots it and closes it: a dialog
    // that never comes is a button that leads nowhere.
    auto shootOpened = [&](const QString &name) {
        if (!tour.ready(openDialog(), QStringLiteral("a dialog for %1").arg(name)))
            return;
        shootModal(name);
    };
    // The page sent with Return has gone, and with it any notice it showed.
    auto submitted = [&](const char *page, const QString &what) {
        return tour.ready(!find(page) && !openDialog(), QStringLiteral("Return to %1").arg(what));
    };
    auto waitClosed = [&](const QString &name) {
        tour.ready(!openDialog(), QStringLiteral("%1 closed").arg(name));
    };
    auto subjectStored = [&](const QString &number) {
        return station.value(QStringLiteral("select count(*) from TSubjectInfo where SubjectNum=?"),
                             {number}) == QLatin1String("1");
    };
    // Return a person sends after typing, not within a scanner's blink.
    QElapsedTimer typed;

    const bool en = language == QLatin1String("en");
    // Export with the proposed name in one format: the file dialog's filter
    // is chosen, the name left as proposed (without a suffix).
    auto exportAs = [&](int format) {
        if (!tour.ready(!openDialog(), QStringLiteral("the dialogs closed before export %1").arg(format)))
            return;
        AppGlobals::lastExportDir = exports.absolutePath();
        clickLater("btnExport");
    };
    auto acceptExport = [&](int format) {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!tour.ready(dialog && dialog->isVisible(),
                        QStringLiteral("the export's file dialog (format %1)").arg(format)))
            return;
        dialog->selectNameFilter(AppGlobals::exportFilters.value(format));
        if (format == 0)
            shoot(QStringLiteral("06b_report_export"));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    };
    auto checkExport = [&](int format) {
        // The file dialog was a window of its own; a window manager gives
        // the activation back to the main window.
        mainWindow->activateWindow();
        const QString suffix = filterSuffix(AppGlobals::exportFilters.value(format));
        if (!tour.ready(!exports.entryList({QLatin1Char('*') + suffix}, QDir::Files).isEmpty(),
                        QStringLiteral("the exported %1 file").arg(suffix)))
            return;
        closeUnexpectedDialog(QStringLiteral("export %1").arg(suffix));
        const QStringList files = exports.entryList({QLatin1Char('*') + suffix}, QDir::Files);
        if (files.size() != 1)
            faults << QStringLiteral("export %1 wrote: %2")
                          .arg(suffix, exports.entryList(QDir::Files).join(QLatin1Char(',')));
    };
    // A subject added the operator's way: the add button clicked, the number
    // typed at once where the page put the keys, the rest typed into fields.
    auto addSubject = [&](const QString &number, const QString &family, const QString &given,
                          const QString &picture) {
        if (!tour.ready(keysIn("NEditSubjectPage"),
                        QStringLiteral("the subject editor for %1").arg(number)))
            return;
        if (!picture.isEmpty())
            shoot(picture);
        addSubjectByKeys(number, family, given);
        typed.start();
    };
    // Return comes well after the last key, as a person's would: a number
    // and Return within a blink are a scanner's.
    auto storeByReturn = [&] {
        if (!tour.ready(typed.isValid() && typed.elapsed() > 500, QStringLiteral("a person's pause")))
            return;
        typed.invalidate();
        tour.keyLater(Qt::Key_Return);
    };
    auto subjectAdded = [&](const QString &number) {
        if (!tour.ready(!find("NEditSubjectPage") && subjectStored(number),
                        QStringLiteral("Return to store subject %1").arg(number)))
            return false;
        closeUnexpectedDialog(QStringLiteral("added subject %1").arg(number));
        return true;
    };

    const QList<TourSteps::Step> steps = {
        [&] {
            mainWindow = new NMainDialog;
            mainWindow->show();
            // No window manager here: the tour activates the window as one
            // would, so that keys have a window to go to.
            mainWindow->activateWindow();
        },
        [&] {
            if (!QApplication::activeWindow())
                mainWindow->activateWindow();
            if (!tour.ready(QApplication::activeWindow() == mainWindow, QStringLiteral("the main window")))
                return;
            shoot(QStringLiteral("01_test_page"));
            clickLater("btnSubject");
        },
        [&] {
            if (!tour.ready(listedSubjects().contains(QStringLiteral("N0001")),
                            QStringLiteral("the subject list")))
                return;
            shoot(QStringLiteral("02_subject_page"));
            clickLater("btnAdd");
        },
        [&] {
            addSubject(QStringLiteral("N0002"), en ? QStringLiteral("Li") : QStringLiteral("李"),
                       en ? QStringLiteral("Si") : QStringLiteral("四"), QStringLiteral("03_add_subject"));
        },
        [&] { storeByReturn(); },
        [&] {
            if (!subjectAdded(QStringLiteral("N0002")))
                return;
            clickLater("btnAdd");
        },
        [&] {
            addSubject(QStringLiteral("N0003"), en ? QStringLiteral("Wang") : QStringLiteral("王"),
                       en ? QStringLiteral("Wu") : QStringLiteral("五"), QString());
        },
        [&] { storeByReturn(); },
        [&] { subjectAdded(QStringLiteral("N0003")); },
        [&] {
            // The tested subject first, then the untested ones, newest first.
            const QStringList expected{QStringLiteral("N0001"), QStringLiteral("N0003"),
                                       QStringLiteral("N0002")};
            const QStringList listed = listedSubjects().mid(0, 3);
            if (!tour.ready(listed.size() == 3,
                            QStringLiteral("three subjects listed")))
                return;
            shoot(QStringLiteral("03a_two_subjects_added"));
            if (listed != expected)
                faults << QStringLiteral("subject list order: %1").arg(listed.join(QLatin1Char(',')));
            clickLater("btnDetail");
        },
        [&] {
            if (!tour.ready(find("NSubjectRecord") && find<QAbstractButton>("btnView"),
                            QStringLiteral("the subject's record with its test")))
                return;
            shoot(QStringLiteral("04_subject_record"));
            clickLater("btnView");
        },
        [&] {
            if (!tour.ready(find<QAbstractButton>("btnUpload") && find<QAbstractButton>("btnPrintPreview"),
                            QStringLiteral("the stored test shown")))
                return;
            shoot(QStringLiteral("05_view_test"));
            unfoldLegend();
        },
        [&] {
            if (category != 'A')
                return;
            if (!tour.ready(find<QLabel>("labelLegend") && find("frameMore"),
                            QStringLiteral("the audiogram's legend")))
                return;
            shoot(QStringLiteral("05a_legend"));
            checkLegendWhole();
            clickLater("btnHide");
        },
        [&] { clickLater("btnUpload"); },
        [&] {
            // The local folder's upload: the task list and its counter are
            // there, the row has finished and the file is in the folder.
            auto *tasks = find<QAbstractButton>("btnTaskList");
            if (!tour.ready(tasks && tasks->text().endsWith(QLatin1String("(1/1)")) &&
                                uploads.entryList(QDir::Files).size() == 1,
                            QStringLiteral("the upload into the local folder finished")))
                return;
            shoot(QStringLiteral("06_after_upload"));
            clickLater("btnPrintPreview");
        },
        [&] { shootOpened(QStringLiteral("06a_report_preview")); },
        [&] { exportAs(0); },
        [&] { acceptExport(0); },
        [&] { checkExport(0); },
        [&] { exportAs(1); },
        [&] { acceptExport(1); },
        [&] { checkExport(1); },
        [&] { exportAs(2); },
        [&] { acceptExport(2); },
        [&] { checkExport(2); },
        [&] {
            if (!tour.ready(!openDialog(), QStringLiteral("the dialogs closed after the exports")))
                return;
            clickLater("btnTaskList");
        },
        [&] { shootOpened(QStringLiteral("07_task_list")); },
        [&] { waitClosed(QStringLiteral("the task list")); },
        [&] { clickLater("btnSwitchUser"); },
        [&] {
            // Switching user: the password typed where the page put the keys,
            // sent with Return.
            if (!tour.ready(keysIn("NSwitchUserPage"), QStringLiteral("the switch-user page")))
                return;
            find<QComboBox>("comboName")->setCurrentText(QStringLiteral("nurse"));
            typeAtOnce("editPassword", QStringLiteral("switch user"), QStringLiteral("pw"));
            shoot(QStringLiteral("08_switch_user"));
            tour.keyLater(Qt::Key_Return);
        },
        [&] {
            if (!submitted("NSwitchUserPage", QStringLiteral("switch user")))
                return;
            if (AppGlobals::loginName != QLatin1String("nurse"))
                faults << QStringLiteral("Return on the switch-user page did not switch (logged in: \"%1\")")
                              .arg(AppGlobals::loginName);
            popUpMenu();
        },
        [&] { chooseFromMenu(0, QStringLiteral("the password")); },
        [&] {
            if (!tour.ready(keysIn("NModifyPassword"), QStringLiteral("the password page")))
                return;
            typeAtOnce("editOrgPW", QStringLiteral("password"), QStringLiteral("pw"));
            typeInto("editNewPW", QStringLiteral("pw3"));
            typeInto("editPWConfirm", QStringLiteral("pw3"));
            shoot(QStringLiteral("09_password"));
            tour.keyLater(Qt::Key_Return);
        },
        [&] {
            if (!submitted("NModifyPassword", QStringLiteral("change the password")))
                return;
            if (!UserAccounts::isCurrentPassword(QStringLiteral("nurse"), QStringLiteral("pw3")))
                faults << QStringLiteral("Return on the password page did not change the password");
            popUpMenu();
        },
        [&] { chooseFromMenu(1, QStringLiteral("the signature")); },
        [&] { shootOpened(QStringLiteral("10_signature")); },
        [&] { waitClosed(QStringLiteral("the signature")); },
        [&] { clickLater("btnHelp"); },
        [&] { shootOpened(QStringLiteral("11_help")); },
        [&] { waitClosed(QStringLiteral("the help")); },
        [&] { clickLater("btnAbout"); },
        [&] {
            // The about box: Return closes it.
            if (!tour.ready(keysIn("NMessageBox"), QStringLiteral("the about box with the keys")))
                return;
            shoot(QStringLiteral("11a_about"));
            tour.keyLater(Qt::Key_Return);
        },
        [&] {
            if (!submitted("NMessageBox", QStringLiteral("close the about box")))
                return;
            clickLater("btnMsg");
        },
        [&] {
            if (!tour.ready(find<QAbstractButton>("btnModifyReport"), QStringLiteral("the settings page")))
                return;
            clickLater("btnModifyReport");
        },
        [&] {
            auto *printer = find<QComboBox>("comboBoxPrinter");
            auto *paper = find<QComboBox>("comboBoxPaper");
            if (!tour.ready(find("NReportCfg") && printer && paper,
                            QStringLiteral("the report print page")))
                return;
            shoot(QStringLiteral("12_report_print_page"));
            if (!cups.problem().isEmpty())
                qWarning("no CUPS for the print page: %s", qPrintable(cups.problem()));
            else if (printer->findText(cups.queueName()) < 0 || !printer->currentText().isEmpty() ||
                     paper->count() != 0)
                faults << QStringLiteral("print page offers %1 printers and shows \"%2\" with %3 "
                                         "papers")
                              .arg(printer->count())
                              .arg(printer->currentText())
                              .arg(paper->count());
            clickLater("btnTest");
        },
        [&] {
            if (!tour.ready(mainWindow->page(NMainDialog::TestPage)->isVisible(),
                            QStringLiteral("the test page again")))
                return;
            shoot(QStringLiteral("13_back_to_test"));
        },
    };
    tour.start(steps, 250, [&] { app.quit(); });
    app.exec();
    delete mainWindow;
    faults << tour.failures();
    for (const QString &fault : qAsConst(faults))
        qWarning("%c %s: %s", category, qPrintable(language), qPrintable(fault));
    for (const QString &e : qAsConst(station.dbErrors))
        qWarning("%c %s: database: %s", category, qPrintable(language), qPrintable(e));
    return faults.isEmpty() && station.dbErrors.isEmpty() ? 0 : 1;
}
