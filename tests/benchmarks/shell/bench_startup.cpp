// Start-up time of tonvela up to its login window, on a database holding
// 100,000 subjects and 300,000 tests, against a minimal Qt Widgets program
// that shows one window, measured in the same run. Every program is ended by
// the operator probe as soon as its first window is exposed; each is started
// many times, in turn, and the medians are compared. The minimal window runs
// twice: with a Latin text, and with the station's Chinese name, since
// loading the CJK fonts is a cost of the platform that any Chinese window pays.
// Both platforms are measured: offscreen, and xcb on an X server (the one in
// DISPLAY, else an Xvfb started here), which is what operators run.
//   bench_startup [runs]
#include "TonvelaRunner.h"
#include "common/AppGlobals.h"
#include "storage/LocalDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cstdio>

namespace {

const int subjects = 100000;
const int testsPerSubject = 3;

bool fill(const QString &home)
{
    qputenv("TONVELA_HOME", home.toLocal8Bit());
    initAppPaths();
    const QString name = QStringLiteral("bench");
    addCipherDatabase(name, localDatabasePath(), databasePassword());
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::database(name);
        QSqlQuery subject(db), test(db);
        ok = db.transaction() &&
             subject.prepare(QStringLiteral(
                 "insert into TSubjectInfo (SubjectId,SubjectNum,LastName,Name,Sex,Birthday,"
                 "Phone,Addr,Identity,Allergy,Remark,CreateDT,ModifyDT) "
                 "values(?,?,?,?,?,?,?,?,?,?,?,?,?)")) &&
             test.prepare(QStringLiteral(
                 "insert into TTestDataInfo (SubjectId,TestNumber,TestDateTime,TestDoctor,"
                 "TestDoctorName,TestDevSN,TestDevCategroy,SubType,TestData,DataDesc,Diagnosis,"
                 "Additional) values(?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (int i = 0; ok && i < subjects; ++i) {
            // A letter first: the column has numeric affinity, and "00e1" would read as 0.
            const QString id = QStringLiteral("s%1").arg(i, 31, 16, QLatin1Char('0'));
            subject.addBindValue(id);
            subject.addBindValue(QStringLiteral("N%1").arg(i, 8, 10, QLatin1Char('0')));
            for (const QString &v :
                 {QStringLiteral("张"), QStringLiteral("三"), QStringLiteral("1"),
                  QStringLiteral("19800101"), QStringLiteral("13800000000"),
                  QStringLiteral("北京市"), QStringLiteral("110101198001010000"), QString(),
                  QString(), QStringLiteral("2026-01-01 08:00:00"),
                  QStringLiteral("2026-01-01 08:00:00")})
                subject.addBindValue(v);
            ok = subject.exec();
            for (int t = 0; ok && t < testsPerSubject; ++t) {
                for (const QVariant &v :
                     {QVariant(id), QVariant(QStringLiteral("T%1-%2").arg(i).arg(t)),
                      QVariant(QStringLiteral("2026-01-0%1 09:00").arg(t + 1)),
                      QVariant(QStringLiteral("doc")), QVariant(QStringLiteral("医师")),
                      QVariant(QStringLiteral("A2012345")), QVariant(QStringLiteral("A")),
                      QVariant(0), QVariant(QString(400, QLatin1Char('1'))), QVariant(QString()),
                      QVariant(QStringLiteral("正常")), QVariant(QString())})
                    test.addBindValue(v);
                ok = test.exec();
            }
        }
        QSqlQuery summary(db);
        ok = ok && summary.exec(QStringLiteral(
                       "insert or replace into TSubjectTestInfo select SubjectId,count(*),"
                       "max(TestDateTime),datetime('now','localtime') from TTestDataInfo "
                       "group by SubjectId"));
        if (!ok)
            std::fprintf(stderr, "filling the database failed: %s %s %s\n",
                         qPrintable(subject.lastError().text()),
                         qPrintable(test.lastError().text()),
                         qPrintable(summary.lastError().text()));
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Milliseconds from the start of the process to its first exposed window
// (written by the probe), or -1.
double timeRun(TonvelaRunner &runner, const QString &platform, const QString &program,
               const QStringList &args = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TONVELA_HOME"), runner.home());
    env.insert(QStringLiteral("TMPDIR"), runner.tmp());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), TonvelaRunner::probeFolder());
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("tonvelaprobe"));
    env.insert(QStringLiteral("TONVELA_PROBE_OUT"), runner.newOutput());
    env.insert(QStringLiteral("TONVELA_PROBE_QUIT_ON_SHOW"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    process.start(program, args);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return -1;
    const QString shown = runner.readOutput(QStringLiteral("shown.txt"));
    return shown.isEmpty() ? -1 : double(shown.toLongLong() - started);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 15;
    const QDir build(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../..")));
    if (qEnvironmentVariableIsEmpty("TONVELA_BINARY_DIR"))
        qputenv("TONVELA_BINARY_DIR", build.absolutePath().toLocal8Bit());
    const QString minimal =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("minimal_window"));

    TonvelaRunner runner;
    runner.setEnv(QStringLiteral("TONVELA_PROBE_QUIT_ON_SHOW"), QStringLiteral("1"));
    if (runner.run() != 0) {
        std::fprintf(stderr, "tonvela did not start\n");
        return 1;
    }
    std::printf("filling the database: %d subjects, %d tests...\n", subjects,
                subjects * testsPerSubject);
    std::fflush(stdout);
    if (!fill(runner.home()))
        return 1;

    // An X server for the xcb runs: the one in DISPLAY, or an Xvfb of our own
    // that picks a free display and writes its number to us.
    QProcess xvfb;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                            QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("1920x1080x24"),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        while (xvfb.waitForReadyRead(10000)) {
            number += xvfb.readAllStandardOutput();
            if (number.contains('\n'))
                break;
        }
        if (number.trimmed().isEmpty())
            std::fprintf(stderr, "no X server: the xcb platform is not measured\n");
        else
            qputenv("DISPLAY", ":" + number.trimmed());
    }
    const bool haveX = !qEnvironmentVariableIsEmpty("DISPLAY");

    struct Platform {
        QString name;
        QVector<double> station, latin, chinese;
    };
    QVector<Platform> platforms{{QStringLiteral("offscreen"), {}, {}, {}}};
    if (haveX)
        platforms.append({QStringLiteral("xcb"), {}, {}, {}});
    const QStringList chineseTitle{QStringLiteral("通维乐医疗设备管理系统")};
    for (int i = 0; i < runs; ++i) {
        for (Platform &p : platforms) {
            const double a = timeRun(runner, p.name, TonvelaRunner::binary());
            const double b = timeRun(runner, p.name, minimal);
            const double c = timeRun(runner, p.name, minimal, chineseTitle);
            if (a < 0 || b < 0 || c < 0) {
                std::fprintf(stderr, "a run on %s failed\n", qPrintable(p.name));
                return 1;
            }
            p.station << a;
            p.latin << b;
            p.chinese << c;
        }
    }
    std::printf("start-up to the first window, median of %d runs\n", runs);
    for (const Platform &p : platforms) {
        const double s = median(p.station);
        std::printf("%s:\n", qPrintable(p.name));
        std::printf("  tonvela, login window, %d subjects:   %8.1f ms\n", subjects, s);
        std::printf("  minimal window, Latin text:             %8.1f ms  ratio %.2fx\n",
                    median(p.latin), s / median(p.latin));
        std::printf("  minimal window, Chinese text:           %8.1f ms  ratio %.2fx\n",
                    median(p.chinese), s / median(p.chinese));
    }
    std::printf("  aim: under 2x\n");
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
    return 0;
}
