// The operator's tour of the whole station: logged in as an audiometer or an
// OAE operator, it opens every page and dialog the main window leads to, one
// after the other, and saves a picture of the screen for each: the test page,
// the subject page where two subjects are added (typed at once, stored with
// Return) and the newest is found first, a subject's record with a stored
// test, the report of that test with its preview and its export with the
// proposed name in each format, its upload into a local folder (the row
// finished in the task list), the report print page on a station whose CUPS
// has no default printer, switching user, password, signature, help and
// about. Keys go to the widget that has the keyboard focus, as an operator's
// would. It exits non-zero when a button leads nowhere, a step finds no
// window or a check fails.
//
//   tonvela_operatortour <zh|en> <A|C> <output folder>

#include "NMainDialog.h"
#include "common/GlobalHelpers.h"
#include "common/StationTranslations.h"
#include "nControls/NItemSubjectInfo.h"
#include "transfer_workers/CupsTestQueue.h"
#include "storage/SqlHelpers.h"
#include "users/TestStation.h"
#include "shell/screens/TourSteps.h"
#include "common/SettingsFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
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
    image.save(output.filePath(QStringLiteral("%1_%2_%3.png")
                                   .arg(QLatin1Char(category))
                                   .arg(language)
                                   .arg(name)));
    return image;
}

template <class T = QWidget> T *find(const char *name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        for (T *w : top->findChildren<T *>(QLatin1String(name)))
            if (w->isVisible())
                return w;
    return nullptr;
}

void clickLater(const char *name)
{
    auto *button = find<QAbstractButton>(name);
    if (!button) {
        faults << QStringLiteral("no visible button %1").arg(QLatin1String(name));
        return;
    }
    QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
}

// Shoots what the last step opened and closes it: a step that opened no
// dialog is a button that leads nowhere.
void shootModal(const QString &name)
{
    shoot(name);
    // Without a window manager no window is active: the one dialog open
    // (each step closes what it opened).
    QWidget *modal = nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (w->isVisible() && qobject_cast<QDialog *>(w) &&
            !qobject_cast<NMainDialog *>(w))
            modal = w;
    if (!modal) {
        faults << QStringLiteral("%1: no dialog opened").arg(name);
        return;
    }
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    else
        modal->close();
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

void storeByReturn()
{
    if (QWidget *focused = QApplication::focusWidget())
        QTest::keyClick(focused, Qt::Key_Return);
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
    for (QWidget *w : QApplication::allWidgets())
        if (w->isVisible() && qobject_cast<QDialog *>(w) && !qobject_cast<NMainDialog *>(w)) {
            faults << QStringLiteral("%1: a dialog is open (%2)")
                          .arg(where, QLatin1String(w->metaObject()->className()));
            QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
            return;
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
    // report print page must still offer that queue's papers.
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
    auto menuAction = [&](int index) {
        auto *user = find<QToolButton>("btnUser");
        menu = user->menu();
        menu->popup(user->mapToGlobal(QPoint(0, user->height())));
        const QList<QAction *> actions = menu->actions();
        QList<QAction *> real;
        for (QAction *a : actions)
            if (!a->isSeparator())
                real << a;
        QTimer::singleShot(300, [=] {
            menu->hide();
            real.value(index)->trigger();
        });
    };

    const bool en = language == QLatin1String("en");
    // Export with the proposed name in one format: the file dialog's filter
    // is chosen, the name left as proposed (without a suffix).
    auto exportAs = [&](int format) {
        AppGlobals::lastExportDir = exports.absolutePath();
        clickLater("btnExport");
        Q_UNUSED(format)
    };
    auto acceptExport = [&](int format) {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!tour.ready(dialog && dialog->isVisible()))
            return;
        if (!dialog) {
            faults << QStringLiteral("Export opened no file dialog");
            return;
        }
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
        if (!tour.ready(!exports.entryList({QLatin1Char('*') + suffix}, QDir::Files).isEmpty()))
            return;
        closeUnexpectedDialog(QStringLiteral("export %1").arg(suffix));
        const QStringList files = exports.entryList({QLatin1Char('*') + suffix}, QDir::Files);
        if (files.size() != 1)
            faults << QStringLiteral("export %1 wrote: %2")
                          .arg(suffix, exports.entryList(QDir::Files).join(QLatin1Char(',')));
    };

    const QList<TourSteps::Step> steps = {
        [&] {
            mainWindow = new NMainDialog;
            mainWindow->show();
            // No window manager here: the tour activates the window as one
            // would, so that keys have a window to go to.
            mainWindow->activateWindow();
        },
        [&] { shoot(QStringLiteral("01_test_page")); },
        [&] { clickLater("btnSubject"); },
        [&] { shoot(QStringLiteral("02_subject_page")); },
        [&] { clickLater("btnAdd"); },
        [&] {
            if (!tour.ready(find("NEditSubjectPage") && QApplication::focusWidget()))
                return;
            shoot(QStringLiteral("03_add_subject"));
            addSubjectByKeys(QStringLiteral("N0002"), en ? QStringLiteral("Li") : QStringLiteral("李"),
                             en ? QStringLiteral("Si") : QStringLiteral("四"));
        },
        [&] { storeByReturn(); },
        [&] {
            if (find("NEditSubjectPage"))
                shoot(QStringLiteral("03_add_subject_not_stored"));
            closeUnexpectedDialog(QStringLiteral("first added subject"));
            clickLater("btnAdd");
        },
        [&] {
            if (!tour.ready(find("NEditSubjectPage") && QApplication::focusWidget()))
                return;
            addSubjectByKeys(QStringLiteral("N0003"), en ? QStringLiteral("Wang") : QStringLiteral("王"),
                             en ? QStringLiteral("Wu") : QStringLiteral("五"));
        },
        [&] { storeByReturn(); },
        [&] {
            closeUnexpectedDialog(QStringLiteral("second added subject"));
            shoot(QStringLiteral("03a_two_subjects_added"));
            // The tested subject first, then the untested ones, newest first.
            const QStringList listed = listedSubjects().mid(0, 3);
            if (listed != QStringList({QStringLiteral("N0001"), QStringLiteral("N0003"),
                                       QStringLiteral("N0002")}))
                faults << QStringLiteral("subject list order: %1").arg(listed.join(QLatin1Char(',')));
        },
        [&] { clickLater("btnDetail"); },
        [&] { shoot(QStringLiteral("04_subject_record")); },
        [&] { clickLater("btnView"); },
        [&] {
            shoot(QStringLiteral("05_view_test"));
            unfoldLegend();
        },
        [&] {
            if (category != 'A')
                return;
            shoot(QStringLiteral("05a_legend"));
            checkLegendWhole();
            clickLater("btnHide");
        },
        [&] { clickLater("btnUpload"); },
        [&] { shoot(QStringLiteral("06_after_upload")); },
        [&] { clickLater("btnPrintPreview"); },
        [&] {},
        [&] { shootModal(QStringLiteral("06a_report_preview")); },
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
            // The local folder's upload: the task list and its counter are
            // there, the row has finished and the file is in the folder.
            if (!find<QAbstractButton>("btnTaskList"))
                faults << QStringLiteral("no task list for the local folder upload");
            else if (!find<QAbstractButton>("btnTaskList")->text().endsWith(QLatin1String("(1/1)")))
                faults << QStringLiteral("task counter: %1").arg(find<QAbstractButton>("btnTaskList")->text());
            if (uploads.entryList(QDir::Files).size() != 1)
                faults << QStringLiteral("local folder holds: %1")
                              .arg(uploads.entryList(QDir::Files).join(QLatin1Char(',')));
            clickLater("btnTaskList");
        },
        [&] { shootModal(QStringLiteral("07_task_list")); },
        [&] { clickLater("btnSwitchUser"); },
        [&] {
            if (!tour.ready(find("NSwitchUserPage")))
                return;
            typeAtOnce("editPassword", QStringLiteral("switch user"), QStringLiteral("pw"));
            shootModal(QStringLiteral("08_switch_user"));
        },
        [&] { menuAction(0); },
        [&] {},
        [&] {
            if (!tour.ready(find("NModifyPassword")))
                return;
            typeAtOnce("editOrgPW", QStringLiteral("password"), QStringLiteral("pw"));
            shootModal(QStringLiteral("09_password"));
        },
        [&] { menuAction(1); },
        [&] {},
        [&] { shootModal(QStringLiteral("10_signature")); },
        [&] { clickLater("btnHelp"); },
        [&] { shootModal(QStringLiteral("11_help")); },
        [&] { clickLater("btnAbout"); },
        [&] { shootModal(QStringLiteral("11a_about")); },
        [&] { clickLater("btnMsg"); },
        [&] { clickLater("btnModifyReport"); },
        [&] {
            if (!tour.ready(find("NReportCfg")))
                return;
            shoot(QStringLiteral("12_report_print_page"));
            auto *printer = find<QComboBox>("comboBoxPrinter");
            auto *paper = find<QComboBox>("comboBoxPaper");
            if (!cups.problem().isEmpty())
                qWarning("no CUPS for the print page: %s", qPrintable(cups.problem()));
            else if (!printer || !paper)
                faults << QStringLiteral("the report print page did not open");
            else if (printer->currentText() != cups.queueName() || paper->count() == 0)
                faults << QStringLiteral("print page shows printer \"%1\" with %2 papers")
                              .arg(printer->currentText())
                              .arg(paper->count());
        },
        [&] { clickLater("btnTest"); },
        [&] { shoot(QStringLiteral("13_back_to_test")); },
        [&] { app.quit(); },
    };
    tour.start(steps, 700, [&] { app.quit(); });
    app.exec();
    delete mainWindow;
    faults << tour.failures();
    for (const QString &fault : qAsConst(faults))
        qWarning("%c %s: %s", category, qPrintable(language), qPrintable(fault));
    for (const QString &e : qAsConst(station.dbErrors))
        qWarning("%c %s: database: %s", category, qPrintable(language), qPrintable(e));
    return faults.isEmpty() && station.dbErrors.isEmpty() ? 0 : 1;
}
