// The operator's tour of the whole station: logged in as an audiometer or an
// OAE operator, it opens every page and dialog the main window leads to, one
// after the other, and saves a picture of the screen for each: the test page,
// the subject page with its add dialog and a subject's record with a stored
// test, the report of that test with its preview and export, its upload (a
// task on the transfer page), switching user, password, signature, help and
// about. It exits non-zero when
// a button leads nowhere or a step finds no window.
//
//   tonvela_operatortour <zh|en> <A|C> <output folder>

#include "NMainDialog.h"
#include "common/StationTranslations.h"
#include "storage/SqlHelpers.h"
#include "users/TestStation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

QString language;
char category = 'A';
QDir output;
QStringList faults;

QImage shoot(const QString &name)
{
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

const QString SubjectId = QStringLiteral("0123456789abcdef0123456789abcdef");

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
                           "Birthday,Phone) values (?,'N0001',?,?,1,'19700304','13800000000')"),
            {SubjectId, en ? QStringLiteral("Zhang") : QStringLiteral("张"),
             en ? QStringLiteral("San") : QStringLiteral("三")});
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
    // An upload channel in use, so that the task list has a road.
    QSettings ini(AppGlobals::configDir +
                      (category == 'A' ? QStringLiteral("audiometer.ini") : QStringLiteral("oae.ini")),
                  QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.setValue(QStringLiteral("Report_Upload/HL7Upload"), 1);
}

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

    const QList<std::function<void()>> steps = {
        [&] {
            mainWindow = new NMainDialog;
            mainWindow->show();
        },
        [&] { shoot(QStringLiteral("01_test_page")); },
        [&] { clickLater("btnSubject"); },
        [&] { shoot(QStringLiteral("02_subject_page")); },
        [&] { clickLater("btnAdd"); },
        [&] { shootModal(QStringLiteral("03_add_subject")); },
        [&] { clickLater("btnDetail"); },
        [&] { shoot(QStringLiteral("04_subject_record")); },
        [&] { clickLater("btnView"); },
        [&] { shoot(QStringLiteral("05_view_test")); },
        [&] { clickLater("btnUpload"); },
        [&] { shoot(QStringLiteral("06_after_upload")); },
        [&] { clickLater("btnPrintPreview"); },
        [&] {},
        [&] { shootModal(QStringLiteral("06a_report_preview")); },
        [&] { clickLater("btnExport"); },
        [&] { shootModal(QStringLiteral("06b_report_export")); },
        [&] { clickLater("btnTaskList"); },
        [&] { shootModal(QStringLiteral("07_task_list")); },
        [&] { clickLater("btnSwitchUser"); },
        [&] { shootModal(QStringLiteral("08_switch_user")); },
        [&] { menuAction(0); },
        [&] {},
        [&] { shootModal(QStringLiteral("09_password")); },
        [&] { menuAction(1); },
        [&] {},
        [&] { shootModal(QStringLiteral("10_signature")); },
        [&] { clickLater("btnHelp"); },
        [&] { shootModal(QStringLiteral("11_help")); },
        [&] { clickLater("btnAbout"); },
        [&] { shootModal(QStringLiteral("11a_about")); },
        [&] { clickLater("btnTest"); },
        [&] { shoot(QStringLiteral("12_back_to_test")); },
        [&] { app.quit(); },
    };
    int next = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (next < steps.size())
            steps.at(next++)();
    });
    ticker.start(700);
    app.exec();
    delete mainWindow;
    for (const QString &fault : qAsConst(faults))
        qWarning("%c %s: %s", category, qPrintable(language), qPrintable(fault));
    for (const QString &e : qAsConst(station.dbErrors))
        qWarning("%c %s: database: %s", category, qPrintable(language), qPrintable(e));
    return faults.isEmpty() && station.dbErrors.isEmpty() ? 0 : 1;
}
