// The real station and the files it finds and writes: a settings value no
// version of it wrote, a file size limit, a umask, a user's own files beside
// the ones it writes, and a database file that is a link. Each case starts
// the binary in a fresh folder through the operator probe.

#include "common/HugePicture.h"
#include "shell/StationDatabase.h"
#include "shell/TonvelaRunner.h"

#include <QSettings>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void appendFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

int modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

QString unwrapped(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

QStringList hiddenAndPlain(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A streamed settings value, every byte written as Qt escapes it.
QByteArray streamedLine(const QByteArray &bytes)
{
    QByteArray line = "K=@Variant(";
    for (const char c : bytes)
        line += "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    return line + ")";
}

// The station as a shell starts it: SIGXFSZ at its default action (this
// test process's writers may have set it aside), and with the file size
// limit and the umask that "ulimit -f" and "umask" give.
class Station : public QProcess {
public:
    Station(const TonvelaRunner &runner, const QMap<QString, QString> &probe)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TONVELA_HOME"), runner.home());
        env.insert(QStringLiteral("TMPDIR"), runner.tmp());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), TonvelaRunner::probeFolder());
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("tonvelaprobe"));
        env.insert(QStringLiteral("TONVELA_PROBE_OUT"), runner.output());
        for (auto it = probe.constBegin(); it != probe.constEnd(); ++it)
            env.insert(it.key(), it.value());
        setProcessEnvironment(env);
        setProcessChannelMode(QProcess::ForwardedChannels);
    }
    ~Station() override
    {
        if (state() != NotRunning) {
            kill();
            waitForFinished(10000);
        }
    }

    rlim_t sizeLimit = RLIM_INFINITY;
    int umaskValue = -1;

    // The exit code, or -1 when the station crashed or did not end in time
    // (a station ended by SIGXFSZ is a crash here).
    int run()
    {
        start(TonvelaRunner::binary(), QStringList());
        if (!waitForFinished(180000))
            return -1;
        return exitStatus() == NormalExit ? exitCode() : -1;
    }

protected:
    void setupChildProcess() override
    {
        std::signal(SIGXFSZ, SIG_DFL);
        if (sizeLimit != RLIM_INFINITY) {
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = sizeLimit;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (umaskValue >= 0)
            ::umask(mode_t(umaskValue));
    }
};

const QMap<QString, QString> kLogin = {{QStringLiteral("TONVELA_PROBE_USER"), QStringLiteral("doc1")},
                                       {QStringLiteral("TONVELA_PROBE_PASSWORD"), QStringLiteral("pw1")}};

QMap<QString, QString> exportTo(const QString &path)
{
    QMap<QString, QString> probe = kLogin;
    probe.insert(QStringLiteral("TONVELA_PROBE_RECORD"), QStringLiteral("1"));
    probe.insert(QStringLiteral("TONVELA_PROBE_EXPORT"), path);
    return probe;
}

} // namespace

class TestStationFiles : public QObject {
    Q_OBJECT

private slots:
    void aStreamedValueOfAnyTypeStillReachesTheMainWindow_data();
    void aStreamedValueOfAnyTypeStillReachesTheMainWindow();
    void aFileSizeLimitFailsTheWriteWithAMessage_data();
    void aFileSizeLimitFailsTheWriteWithAMessage();
    void reportsTakeTheUmaskAndUserFilesStay_data();
    void reportsTakeTheUmaskAndUserFilesStay();
    void aDatabaseThatIsALinkIsRefusedAndLeftAlone();
    void aSystemIniWithAByteOrderMarkKeepsItsKeys_data();
    void aSystemIniWithAByteOrderMarkKeepsItsKeys();
    void aLinkedConfigFolderIsUsed_data();
    void aLinkedConfigFolderIsUsed();

private:
    // A first start makes the database and settings; then an operator and
    // a subject with one pure-tone test are stored.
    static void prepareStation(TonvelaRunner &runner);
};

void TestStationFiles::prepareStation(TonvelaRunner &runner)
{
    runner.writeSystemIni(QStringLiteral("Categroy/LastCategroy"), QStringLiteral("A"));
    QCOMPARE(runner.run(), 0);
    runner.newOutput();
    StationDatabase db(runner);
    QVERIFY(db.storeDoctorSubjectAndTest());
}

// One line in a group nobody reads used to end the station at start (a
// count that takes all memory) or cost it a minute (a picture decoded at
// every read of the file).
void TestStationFiles::aStreamedValueOfAnyTypeStillReachesTheMainWindow_data()
{
    QTest::addColumn<QByteArray>("line");
    const QByteArray allItems = HugePicture::bigEndian(0x7fffffff);
    QTest::newRow("list of 2^31 items, as found")
        << QByteArray("K=@Variant(\\x00\\x00\\x00\\x09\\x7f\\xff\\xff\\xff)");
    QTest::newRow("type 71 of 2^31 points") << streamedLine(HugePicture::bigEndian(71) + allItems);
    QTest::newRow("type 11 of 2^31 texts") << streamedLine(HugePicture::bigEndian(11) + allItems);
    QTemporaryDir pictures;
    const QString png = pictures.filePath(QStringLiteral("huge.png"));
    QVERIFY(HugePicture::write(png, 20000, 20000));
    QTest::newRow("picture of 20000 x 20000") << streamedLine(
        HugePicture::bigEndian(70) + HugePicture::bigEndian(1) + fileBytes(png));
}

void TestStationFiles::aStreamedValueOfAnyTypeStillReachesTheMainWindow()
{
    QFETCH(QByteArray, line);
    TonvelaRunner runner;
    prepareStation(runner);
    const QString system = QDir(runner.home()).filePath(QStringLiteral("config/system.ini"));
    appendFile(system, "\n[Junk]\n" + line + "\n");

    Station station(runner, kLogin);
    QCOMPARE(station.run(), 0);
    QCOMPARE(runner.readOutput(QStringLiteral("messages.txt")), QString());
    QVERIFY2(!runner.readOutput(QStringLiteral("main.txt")).isEmpty(),
             "the main window was not reached");
    // The start wrote system.ini again; the damaged line stands as it was.
    QVERIFY(fileBytes(system).contains("[Junk]\n" + line + "\n"));
}

// Under "ulimit -f" a settings save and a report export fail with their
// message and leave no copy; the station goes on and ends normally.
void TestStationFiles::aFileSizeLimitFailsTheWriteWithAMessage_data()
{
    QTest::addColumn<QString>("write");
    QTest::newRow("settings saved at start") << "settings";
    QTest::newRow("report exported") << "report";
}

void TestStationFiles::aFileSizeLimitFailsTheWriteWithAMessage()
{
    QFETCH(QString, write);
    TonvelaRunner runner;
    prepareStation(runner);
    const QDir home(runner.home());
    const QString config = home.filePath(QStringLiteral("config"));
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    const QString out = home.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    QString written;
    QString told;
    std::unique_ptr<Station> station;
    if (write == QLatin1String("settings")) {
        // A language switch rewrites the report captions of audiometer.ini.
        runner.writeSystemIni(QStringLiteral("Display/Language"), QStringLiteral("1"));
        written = QDir(config).filePath(QStringLiteral("audiometer.ini"));
        told = QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(written), tooLarge);
        station = std::make_unique<Station>(runner, QMap<QString, QString>());
        station->sizeLimit = 1024;
    } else {
        written = QDir(out).filePath(QStringLiteral("r.pdf"));
        told = QStringLiteral("导出报告\t文件未能写入：%1（%2）")
                   .arg(QDir::toNativeSeparators(written), tooLarge);
        station = std::make_unique<Station>(runner, exportTo(written));
        // Room for the database and the settings, not for the report.
        const qint64 database = QFileInfo(home.filePath(QStringLiteral("database.db"))).size();
        station->sizeLimit = rlim_t(database + 16 * 1024);
    }
    const QByteArray before = fileBytes(written);
    QCOMPARE(station->run(), 0);
    const QString messages = runner.readOutput(QStringLiteral("messages.txt"));
    QVERIFY2(unwrapped(messages).contains(unwrapped(told)), qPrintable(messages));
    QCOMPARE(fileBytes(written), before);
    QCOMPARE(hiddenAndPlain(out), QStringList());
    for (const QString &file : hiddenAndPlain(config))
        QVERIFY2(!file.contains(QStringLiteral("tonvela-copy")), qPrintable(file));
}

// A report exported and the settings written at start: the report has the
// mode the operator's umask gives; the station's own files stay its
// owner's; a user's files whose names look like temporary copies stay.
void TestStationFiles::reportsTakeTheUmaskAndUserFilesStay_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("reportMode");
    QTest::newRow("umask 077") << 077 << 0600;
    QTest::newRow("umask 022") << 022 << 0644;
    QTest::newRow("umask 002") << 002 << 0664;
}

void TestStationFiles::reportsTakeTheUmaskAndUserFilesStay()
{
    QFETCH(int, umask);
    QFETCH(int, reportMode);
    TonvelaRunner runner;
    prepareStation(runner);
    const QDir home(runner.home());
    const QString config = home.filePath(QStringLiteral("config"));
    const QString out = home.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const QStringList userFiles = {QDir(out).filePath(QStringLiteral(".report.pdf.backup")),
                                   QDir(config).filePath(QStringLiteral(".notes.backup")),
                                   QDir(config).filePath(QStringLiteral(".audiometer.ini.orig12")),
                                   QDir(config).filePath(QStringLiteral(".system.ini.a1B2c3"))};
    for (const QString &file : userFiles)
        appendFile(file, "the user's own");
    // A language switch makes the start write every settings file.
    runner.writeSystemIni(QStringLiteral("Display/Language"), QStringLiteral("1"));

    const QString report = QDir(out).filePath(QStringLiteral("report.pdf"));
    Station station(runner, exportTo(report));
    station.umaskValue = umask;
    QCOMPARE(station.run(), 0);
    QCOMPARE(runner.readOutput(QStringLiteral("messages.txt")), QString());
    QVERIFY(fileBytes(report).startsWith("%PDF"));
    QCOMPARE(modeOf(report), reportMode);
    for (const char *own : {"system.ini", "audiometer.ini", "oae.ini"})
        QCOMPARE(modeOf(QDir(config).filePath(QLatin1String(own))), 0600);
    QCOMPARE(modeOf(home.filePath(QStringLiteral("database.db"))), 0600);
    for (const QString &file : userFiles)
        QVERIFY2(fileBytes(file) == "the user's own", qPrintable(file));
    QCOMPARE(hiddenAndPlain(out), QStringList({".report.pdf.backup", "report.pdf"}));
}

// database.db is a link to a database elsewhere: the start is refused with
// the reason, and neither the link nor what it names is touched.
void TestStationFiles::aDatabaseThatIsALinkIsRefusedAndLeftAlone()
{
    TonvelaRunner runner;
    QCOMPARE(runner.run(), 0);
    runner.newOutput();
    const QDir home(runner.home());
    const QString database = home.filePath(QStringLiteral("database.db"));
    const QString elsewhere = home.filePath(QStringLiteral("elsewhere.db"));
    QVERIFY(QFile::rename(database, elsewhere));
    QVERIFY(::chmod(QFile::encodeName(elsewhere).constData(), 0644) == 0);
    QVERIFY(QFile::link(elsewhere, database));
    const QByteArray before = fileBytes(elsewhere);

    Station station(runner, kLogin);
    QCOMPARE(station.run(), 1);
    const QString messages = runner.readOutput(QStringLiteral("messages.txt"));
    QVERIFY2(unwrapped(messages).contains(
                 unwrapped(QStringLiteral("无法打开数据库文件 %1：它是符号链接，未作任何修改")
                               .arg(QDir::toNativeSeparators(database)))),
             qPrintable(messages));
    QVERIFY2(!messages.contains(QStringLiteral("已损坏")), qPrintable(messages));
    QVERIFY(QFileInfo(database).isSymLink());
    QCOMPARE(fileBytes(elsewhere), before);
    QCOMPARE(modeOf(elsewhere), 0644);
    QVERIFY(!QFileInfo::exists(database + QStringLiteral("-journal")));
    runner.keepOutput(QStringLiteral("message_1.png"), QStringLiteral("database_link_refused.png"));
}

// system.ini as a Windows editor writes it: a byte-order mark and CR LF.
// Two starts later the mark is still the file's start and every key the
// practice gave reads as it was (the database's own password included).
void TestStationFiles::aSystemIniWithAByteOrderMarkKeepsItsKeys_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("[Transfer] first")
        << QByteArray("\xef\xbb\xbf[Transfer]\r\nHL7IP=10.1.2.3\r\nHL7Port=6000\r\n"
                      "FTPIP=10.1.2.4\r\n")
        << QStringList{"Transfer/HL7IP=10.1.2.3", "Transfer/HL7Port=6000",
                       "Transfer/FTPIP=10.1.2.4"};
    QTest::newRow("[Database] first")
        << QByteArray("\xef\xbb\xbf[Database]\r\nPassword=Praxis-7\r\n[Transfer]\r\n"
                      "HL7IP=10.1.2.3\r\n")
        << QStringList{"Database/Password=Praxis-7", "Transfer/HL7IP=10.1.2.3"};
}

void TestStationFiles::aSystemIniWithAByteOrderMarkKeepsItsKeys()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, keys);
    TonvelaRunner runner;
    const QString system = QDir(runner.home()).filePath(QStringLiteral("config/system.ini"));
    appendFile(system, file);
    for (int start = 1; start <= 2; ++start) {
        runner.newOutput();
        Station station(runner, {});
        QCOMPARE(station.run(), 0);
        QCOMPARE(runner.readOutput(QStringLiteral("messages.txt")), QString());
        const QByteArray saved = fileBytes(system);
        QVERIFY2(saved.startsWith("\xef\xbb\xbf[") && saved.count("\xef\xbb\xbf") == 1,
                 saved.constData());
        QSettings qt(system, QSettings::IniFormat);
        qt.setIniCodec("UTF-8");
        for (const QString &key : keys) {
            const QString name = key.section(QLatin1Char('='), 0, 0);
            QCOMPARE(name + QLatin1Char('=') + qt.value(name).toString(), key);
        }
    }
    const QString password = keys.first().startsWith(QLatin1String("Database/"))
                                 ? keys.first().section(QLatin1Char('='), 1)
                                 : QString();
    StationDatabase db(runner.home(), password);
    QCOMPARE(db.value(QStringLiteral("select count(*) from TVersion")), QStringLiteral("1"));
}

// config/ reached through a link (another disk, a shared folder): the
// administrator's choice, as a linked data folder is. The station writes
// its settings in the folder the link names and a doctor logs in to the
// main window; the link stays a link.
void TestStationFiles::aLinkedConfigFolderIsUsed_data()
{
    QTest::addColumn<int>("links");
    QTest::newRow("config is a link") << 1;
    QTest::newRow("config is a link to a link") << 2;
}

void TestStationFiles::aLinkedConfigFolderIsUsed()
{
    QFETCH(int, links);
    TonvelaRunner runner;
    const QDir home(runner.home());
    const QString real = home.filePath(QStringLiteral("disk/config"));
    const QString link = home.filePath(QStringLiteral("config"));
    QVERIFY(home.mkpath(real));
    QString named = real;
    for (int i = 1; i < links; ++i) {
        const QString via = home.filePath(QStringLiteral("via%1").arg(i));
        QVERIFY(QFile::link(named, via));
        named = via;
    }
    QVERIFY(QFile::link(named, link));
    prepareStation(runner);
    QCOMPARE(runner.readOutput(QStringLiteral("messages.txt")), QString());
    Station station(runner, kLogin);
    QCOMPARE(station.run(), 0);
    QCOMPARE(runner.readOutput(QStringLiteral("messages.txt")), QString());
    QCOMPARE(runner.readOutput(QStringLiteral("login_error.txt")), QString());
    QVERIFY2(!runner.readOutput(QStringLiteral("main.txt")).isEmpty(),
             "the main window was not reached");
    QVERIFY(QFileInfo(link).isSymLink());
    for (const char *own : {"system.ini", "audiometer.ini", "oae.ini"})
        QCOMPARE(modeOf(QDir(real).filePath(QLatin1String(own))), 0600);
}

QTEST_GUILESS_MAIN(TestStationFiles)
#include "tst_stationfiles.moc"
