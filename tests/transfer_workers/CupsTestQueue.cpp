/*
 * Runs a private cupsd in a temporary folder with a single PDF queue and hands a test the PDF of
 * each job it prints. The constructor checks the installed tools, picks a folder, writes the
 * configuration, starts the scheduler and adds the queue; the first step that fails leaves its
 * reason in setupProblem. Under root the cups-pdf back end writes into the user's PDF folder,
 * while for an ordinary user a small script keeps the raw job and ps2pdf converts it. nextJobId
 * ties it together: it seeds the scheduler's numbering and names the file to wait for, so jobs
 * have to be awaited one at a time, in order.
 */
#include "CupsTestQueue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTextStream>
#include <QThread>
#include <QUuid>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
const char *const kBackend = "/usr/lib/cups/backend/cups-pdf";

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write(text.toUtf8());
    return true;
}

// Whether the user lp may pass through every folder on the way to path.
bool lpCanEnter(const QString &path)
{
    // Starts at the folder itself and climbs to the root, and a single folder that lp cannot pass
    // makes the answer false. Without a user lp the answer is false too.
    const passwd *lp = getpwnam("lp");
    if (!lp)
        return false;
    QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (;;) {
        struct stat st;
        if (stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        // As in the system's own check, exactly one class counts: owner first, then group, then
        // others, with no falling back to the next. A root-owned /tmp of mode 1777 passes by the
        // others' bit, while another user's home of mode 0700 fails. Only lp's primary group is
        // considered.
        const mode_t needed = st.st_uid == lp->pw_uid   ? S_IXUSR
                              : st.st_gid == lp->pw_gid ? S_IXGRP
                                                        : S_IXOTH;
        if (!(st.st_mode & needed))
            return false;
        if (folder == QLatin1String("/"))
            return true;
        // The path was made absolute above, so each step drops one component, such as /var/tmp,
        // /var, /, and the loop is sure to reach the root.
        folder = QFileInfo(folder).path();
    }
}

// The scheduler's socket lies in its folder, and a socket's path has room
// for 107 bytes: a long TMPDIR leaves none.
bool roomForSocket(const QString &base)
{
    // The placeholder is as long as the random letters that replace it, so the measured length is
    // the final one: 34 bytes for /tmp. The encoded name is measured because the limit counts
    // bytes, not characters.
    return QFile::encodeName(QDir(base).filePath(QStringLiteral("tonvela-cups-XXXXXX/cups.sock"))).size()
           < 100;
}

// Where the scheduler's folder can go; empty when none will do.
QString folderForCups(bool forLp)
{
    // The configured temporary folder comes first; the two fixed ones are used only when it is too
    // long or closed to lp.
    for (const QString &base : {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")})
        if (roomForSocket(base) && (!forLp || lpCanEnter(base)))
            return base;
    return QString();
}

QString userOutputFolder()
{
    // The home folder comes from the password database, not from HOME, which a test environment
    // may have redirected.
    const passwd *user = getpwuid(geteuid());
    return user ? QDir(QString::fromLocal8Bit(user->pw_dir)).filePath(QStringLiteral("PDF"))
                : QString();
}

} // namespace

CupsTestQueue::CupsTestQueue() : asRoot(geteuid() == 0)
{
    if (!QFileInfo::exists(QString::fromLatin1(kPpd)) || !QFileInfo::exists(QString::fromLatin1(kBackend))
        || !QFileInfo::exists(QStringLiteral("/usr/sbin/cupsd"))) {
        setupProblem = QStringLiteral("cups-daemon or printer-driver-cups-pdf is not installed");
        return;
    }
    // Only an ordinary user's jobs pass through ps2pdf here, so root does without it.
    if (!asRoot && QStandardPaths::findExecutable(QStringLiteral("ps2pdf")).isEmpty()) {
        setupProblem = QStringLiteral("ghostscript (ps2pdf) is not installed");
        return;
    }
    const QString base = folderForScheduler();
    if (base.isEmpty()) {
        setupProblem = QStringLiteral("neither TMPDIR (%1), /tmp nor /var/tmp can hold the "
                                      "scheduler's socket%2")
                           .arg(QDir::tempPath(),
                                asRoot ? QStringLiteral(" where the cups user lp, who runs its "
                                                        "filters, can enter")
                                       : QString());
        return;
    }
    dir = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("tonvela-cups-XXXXXX")));
    if (!dir->isValid()) {
        setupProblem = QStringLiteral("cannot make the cupsd folder in %1").arg(base);
        return;
    }
    // Twelve hexadecimal digits make the name unique to this run, which lets the destructor delete
    // the queue's log without touching another's.
    queue = QStringLiteral("tonvela_test_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    // Gives numbers from 100000 to 800099999, well within an int. The random start makes it
    // unlikely that an older file in the user's PDF folder ends in the same job number.
    nextJobId = 100000 + int(QRandomGenerator::global()->bounded(800000000));
    // The order matters: cupsd reads the files when it starts, and lpadmin needs a scheduler that
    // already listens.
    if (!writeConfiguration())
        setupProblem = QStringLiteral("cannot write the cupsd configuration");
    else if (!startScheduler())
        setupProblem = QStringLiteral("the private cupsd did not start");
    else if (!addQueue())
        setupProblem = QStringLiteral("lpadmin could not add the cups-pdf queue");
}

CupsTestQueue::~CupsTestQueue()
{
    // The scheduler has to stop here, before the members are destroyed, because the temporary
    // folder it works in goes with them. It gets five seconds to end by itself before it is
    // killed.
    if (cupsd.state() != QProcess::NotRunning) {
        cupsd.terminate();
        if (!cupsd.waitForFinished(5000)) {
            cupsd.kill();
            cupsd.waitForFinished(5000);
        }
    }
    // Under root the PDFs lie outside the temporary folder and would otherwise stay in the user's
    // PDF folder.
    for (const QString &file : outputs)
        QFile::remove(file);
    // cups-pdf keeps a log per queue; the queue's name is this run's alone.
    if (!queue.isEmpty())
        QFile::remove(QStringLiteral("/var/log/cups/cups-pdf-%1_log").arg(queue));
}

// Filters of a scheduler run as root are run as lp and must read its folder;
// an ordinary user's scheduler runs them as that user.
QString CupsTestQueue::folderForScheduler() const
{
    return folderForCups(asRoot);
}

bool CupsTestQueue::writeConfiguration()
{
    const QString root = dir->path();
    // These are the folders that the configuration below names, apart from ppd; job.cache is also
    // written into one of them before the scheduler runs.
    for (const char *sub : {"spool", "cache", "state", "tmp", "log", "ppd"}) {
        if (!QDir(root).mkpath(QString::fromLatin1(sub)))
            return false;
    }
    // Filters run as lp and write their temporary files here.
    QFile::setPermissions(dir->filePath(QStringLiteral("tmp")), QFileDevice::Permissions(0x7777));
    // QTemporaryDir opens its folder to the owner alone. These hexadecimal flags correspond to
    // mode 0755, so that lp can enter and read.
    QFile::setPermissions(root, QFileDevice::Permissions(0x7755));
    // The socket is the only address listened on. Access is left open without authentication, so
    // lpadmin can add the queue without asking for a password.
    const QString server = QStringLiteral(
        "Listen %1\nLogLevel info\nBrowsing No\nDefaultAuthType None\nWebInterface No\n"
        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                               .arg(dir->filePath(QStringLiteral("cups.sock")));
    // ServerBin decides which back ends exist: root uses the system's folder, an ordinary user the
    // one writeJobBackend fills. The User and Group lines are added only for root, who alone can
    // switch to lp.
    const QString files = QStringLiteral(
        "ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
        "TempDir %1/tmp\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
        "PageLog %1/log/page_log\nPrintcap %1/printcap\nServerBin %2\n"
        "DataDir /usr/share/cups\n%3")
                              .arg(root, asRoot ? QStringLiteral("/usr/lib/cups") : dir->filePath(QStringLiteral("bin")),
                                   asRoot ? QStringLiteral("User lp\nGroup lp\nSystemGroup root\n")
                                          : QString());
    if (!asRoot && !writeJobBackend())
        return false;
    // The clients of this process ask this scheduler alone.
    const QString client = QStringLiteral("ServerName %1\n").arg(dir->filePath(QStringLiteral("cups.sock")));
    // The scheduler reads its next job number from this cache file, so the first job gets exactly
    // the number waitForNextOutput looks for.
    const QString jobCache = QStringLiteral("NextJobId %1\n").arg(nextJobId);
    return writeFile(dir->filePath(QStringLiteral("cupsd.conf")), server)
           && writeFile(dir->filePath(QStringLiteral("client.conf")), client)
           && writeFile(dir->filePath(QStringLiteral("cups-files.conf")), files)
           && writeFile(dir->filePath(QStringLiteral("cache/job.cache")), jobCache);
}

bool CupsTestQueue::startScheduler()
{
    cupsd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -f keeps cupsd in the foreground and so a child of this QProcess; if it detached, the
    // destructor could not stop it.
    cupsd.start(QStringLiteral("/usr/sbin/cupsd"),
                {"-f", "-c", dir->filePath(QStringLiteral("cupsd.conf")), "-s",
                 dir->filePath(QStringLiteral("cups-files.conf"))});
    if (!cupsd.waitForStarted(5000))
        return false;
    const QString socket = dir->filePath(QStringLiteral("cups.sock"));
    QElapsedTimer clock;
    clock.start();
    // A started process is not yet a listening one, so the socket's appearance is awaited, for at
    // most 60 seconds.
    while (!QFileInfo::exists(socket) && clock.elapsed() < 60000
           && cupsd.state() == QProcess::Running)
        QThread::msleep(50);
    // Every CUPS client of this process, Qt's print support included. The
    // default printer is this scheduler's too: no choice made in the
    // environment or in the machine's lpoptions file overrides it.
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    // Points the clients at this folder's client.conf in place of the machine's. The variables are
    // inherited by lpadmin and lpstat, so this has to happen before addQueue.
    qputenv("CUPS_SERVERROOT", QFile::encodeName(dir->path()));
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    return QFileInfo::exists(socket);
}

bool CupsTestQueue::addQueue()
{
    QProcess lpadmin;
    // The part after the scheme is the folder where the script puts its jobs, for instance
    // tonvelajob:/tmp/tonvela-cups-Ab12Cd/jobs.
    const QString device = asRoot ? QStringLiteral("cups-pdf:/")
                                  : QStringLiteral("tonvelajob:") + dir->filePath(QStringLiteral("jobs"));
    // -E has to follow -p: there it enables the queue and lets it accept jobs, while before it the
    // same option asks for encryption.
    lpadmin.start(QStringLiteral("lpadmin"), {"-p", queue, "-v", device, "-P",
                                              QString::fromLatin1(kPpd), "-E"});
    return lpadmin.waitForFinished(20000) && lpadmin.exitStatus() == QProcess::NormalExit
           && lpadmin.exitCode() == 0;
}

bool CupsTestQueue::makeDefault()
{
    // The name is empty when setup ended before choosing one, and then there is nothing to make
    // the default.
    if (queue.isEmpty())
        return false;
    QProcess lpadmin;
    lpadmin.start(QStringLiteral("lpadmin"), {"-d", queue});
    return lpadmin.waitForFinished(20000) && lpadmin.exitStatus() == QProcess::NormalExit
           && lpadmin.exitCode() == 0;
}

bool CupsTestQueue::queueIsEmpty() const
{
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {"-o", queue});
    lpstat.waitForFinished(10000);
    // lpstat lists unfinished jobs only, so no output means an empty queue. A failed call counts
    // as not empty, and the caller goes on waiting.
    return lpstat.exitStatus() == QProcess::NormalExit && lpstat.exitCode() == 0
           && lpstat.readAllStandardOutput().trimmed().isEmpty();
}

// cups-pdf's back end runs only under a root scheduler. An ordinary user's
// scheduler gets the system's filters and a back end of its own that keeps
// each job in its own file, whole once it has its name.
bool CupsTestQueue::writeJobBackend()
{
    const QDir bin(dir->filePath(QStringLiteral("bin")));
    if (!bin.mkpath(QStringLiteral("backend")) || !QDir(dir->path()).mkpath(QStringLiteral("jobs")))
        return false;
    // The back end folder is missing from this list on purpose, since it holds only the script
    // written below. A folder the system lacks is skipped, whereas a link that cannot be made is
    // an error.
    for (const char *sub : {"filter", "cgi-bin", "daemon", "driver", "monitor", "notifier"}) {
        const QString system = QStringLiteral("/usr/lib/cups/") + QLatin1String(sub);
        if (QFileInfo::exists(system) && !QFile::link(system, bin.filePath(QLatin1String(sub))))
            return false;
    }
    const QString backend = bin.filePath(QStringLiteral("backend/tonvelajob"));
    // CUPS passes the job number as the first argument and the file as the sixth, or the data on
    // standard input when there is none. Job 100007 is first written to .job-100007 and then
    // renamed within the same folder, so jobFile never sees half a job.
    const QString script = QStringLiteral(
        "#!/bin/sh\n"
        "# Without arguments a back end lists its devices: none.\n"
        "[ $# -eq 0 ] && exit 0\n"
        "folder=\"${DEVICE_URI#tonvelajob:}\"\n"
        "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi > \"$folder/.job-$1\" || exit 1\n"
        "mv \"$folder/.job-$1\" \"$folder/job-$1\"\n");
    // A file fresh from writeFile cannot be executed, and cupsd has to run this one.
    return writeFile(backend, script)
           && QFile::setPermissions(backend, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                 | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                 | QFileDevice::ExeOther);
}

QString CupsTestQueue::jobFile() const
{
    // Follows nextJobId, so it must be used before waitForNextOutput moves on to the next number.
    return dir->filePath(QStringLiteral("jobs/job-%1").arg(nextJobId));
}

// What the back end kept of a job, made a PDF as cups-pdf makes one.
QString CupsTestQueue::pdfOfJobFile()
{
    const QString pdf = dir->filePath(QStringLiteral("job_%1.pdf").arg(nextJobId));
    QProcess ps2pdf;
    ps2pdf.start(QStringLiteral("ps2pdf"), {jobFile(), pdf});
    const bool made = ps2pdf.waitForFinished(60000) && ps2pdf.exitStatus() == QProcess::NormalExit
                      && ps2pdf.exitCode() == 0;
    // The raw job is deleted even when the conversion failed; the caller then gets an empty path.
    QFile::remove(jobFile());
    return made ? pdf : QString();
}

QString CupsTestQueue::waitForNextOutput(int timeoutMs)
{
    const QString suffix = QStringLiteral("-job_%1.pdf").arg(nextJobId);
    const QDir folder(userOutputFolder());
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QString path;
        if (asRoot) {
            // cups-pdf puts the job's title before this suffix, so only the end of the name is
            // matched.
            const QStringList found = folder.entryList({QStringLiteral("*") + suffix}, QDir::Files);
            if (!found.isEmpty())
                path = folder.filePath(found.first());
        } else if (QFileInfo(jobFile()).size() > 0) {
            path = jobFile();
        }
        // The file is whole once the job has left the queue.
        if (!path.isEmpty() && queueIsEmpty()) {
            // Conversion waits until the queue is empty, so ps2pdf reads a finished job. It can
            // take up to a minute of its own, beyond timeoutMs, which is checked only between
            // rounds.
            if (!asRoot)
                path = pdfOfJobFile();
            outputs.append(path);
            // The number advances even if the conversion gave an empty path, as the scheduler has
            // used it up. The job counts as handled, and the next call waits for the following
            // one.
            ++nextJobId;
            return path;
        }
        QThread::msleep(100);
    }
    // On a timeout nextJobId stays as it was, so another call goes on waiting for the same job.
    return QString();
}
