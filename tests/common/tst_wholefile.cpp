/*
 * Exercises WholeFile::write and WholeFile::removeLeftovers on real files, checking content,
 * permission bits, error text and what else is left in the folder. Failures come from a replaced
 * flush call, a lowered file size limit, or a forked Writer that is killed or held at its flush
 * through two pipes. Umask, current folder and flush call belong to the whole process, so tests
 * that change them here put them back before checking results, because a failing QVERIFY or
 * QCOMPARE returns at once.
 */
#include "common/WholeFile.h"

#include "common/FileBytes.h"
#include "common/FileSizeLimit.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Keeps only the nine permission bits, so a regular file's st_mode of 0100644 gives 0644. A path
// that cannot be examined gives -1, which equals no real mode. stat follows links, so a link
// reports its target's mode.
int modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Hidden is needed because the writer's copies start with a dot. QDir sorts by name by default, so
// callers can compare against a fixed list. FIFOs and sockets are not listed without QDir::System.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The folder's entries other than the given file: what a writer left.
QStringList copiesBeside(const QString &path)
{
    QStringList found = entries(QFileInfo(path).path());
    // Does nothing when the file itself is absent or not listed, so the result holds in those
    // cases too.
    found.removeAll(QFileInfo(path).fileName());
    return found;
}

// Behaves like an fsync that fails: -1 with errno set. EIO is chosen so that the test can look for
// its strerror text in the reported problem.
int failingSync(int)
{
    errno = EIO;
    return -1;
}

// Puts a failing flush in for the scope of a test.
class FailingSync {
public:
    // setSyncCall returns the call it replaces, and the destructor hands that back however the
    // scope is left. Copying is deleted because each copy's destructor would restore the call
    // again.
    FailingSync() : previous(WholeFile::setSyncCall(&failingSync)) {}
    ~FailingSync() { WholeFile::setSyncCall(previous); }
    FailingSync(const FailingSync &) = delete;
    FailingSync &operator=(const FailingSync &) = delete;

private:
    WholeFile::SyncCall previous;
};

// A name of exactly size bytes (UTF-8), made of one character repeated.
QString nameOfBytes(int size, const QString &character)
{
    // The width is in UTF-8 bytes, not QChars: 报 takes 3, so 255 bytes are 85 repeats with no
    // remainder. Any remainder is filled with one-byte 'n's. An empty character would divide by
    // zero.
    const int width = character.toUtf8().size();
    return character.repeated(size / width) + QString(size % width, QLatin1Char('n'));
}

// A second copy of the station writing: a child process that the test ends
// or holds at its flush. Reaped (killed if need be) when the test ends.
class Writer {
public:
    // KilledWhileWriting dies through a file size limit at half the data. KilledBeforeTheSwap dies
    // inside the flush call. HeldAtTheFlush waits there for letGo() and then finishes normally.
    enum Fate { Finishes, KilledWhileWriting, KilledBeforeTheSwap, HeldAtTheFlush };

    // The pipes must exist before the fork so that both processes share them. If a pipe or the
    // fork fails, pid stays -1 and started() is false, so callers check that first.
    Writer(const QString &path, const QByteArray &bytes, Fate fate)
    {
        if (::pipe(held) != 0 || ::pipe(release) != 0)
            return;
        pid = ::fork();
        if (pid == 0)
            run(path, bytes, fate);
        // Each side keeps its own ends, so that a child that dies early is
        // seen at once.
        closeEnd(held[1]);
        closeEnd(release[0]);
    }
    ~Writer()
    {
        // A child already reaped must not be signalled: its pid may by then belong to another
        // process.
        if (pid > 0 && !reaped) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        // Some ends are already -1 here; closing those merely fails with EBADF.
        for (int *fd : {&held[0], &held[1], &release[0], &release[1]})
            closeEnd(*fd);
    }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    bool started() const { return pid > 0; }
    // True once the child holds its whole copy at the flush.
    bool waitUntilHeld()
    {
        // Waits at most 60 seconds. If the child dies first, its end of the pipe closes, poll
        // wakes and read returns 0, so the result is false rather than a hang.
        pollfd p{held[0], POLLIN, 0};
        char c = 0;
        return ::poll(&p, 1, 60000) == 1 && ::read(held[0], &c, 1) == 1;
    }
    // The byte ends the read that blocks holdingSync in the child.
    void letGo() { QCOMPARE(::write(release[1], "g", 1), ssize_t(1)); }
    // The child's wait status.
    int end()
    {
        // Blocks until the child ends. A child held at the flush needs letGo() first, or this
        // waits forever.
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Tells the destructor that there is nothing left to kill or wait for.
        reaped = true;
        return status;
    }

private:
    static void closeEnd(int &fd)
    {
        ::close(fd);
        // Taking the descriptor by reference and setting it to -1 keeps a later call from closing
        // an unrelated file that was given the same number.
        fd = -1;
    }

    // Static because the flush call is a plain function that receives just the file's descriptor.
    // They are set in the child after the fork, so the test process keeps -1.
    static int heldFd;
    static int releaseFd;

    // Announces the hold, waits for the release byte, then does the real flush so that the write
    // goes on as usual. If the test process is gone, the read returns 0 and the child exits with
    // 3.
    static int holdingSync(int fd)
    {
        char c = 0;
        if (::write(heldFd, "h", 1) != 1 || ::read(releaseFd, &c, 1) != 1)
            ::_exit(3);
        return ::fsync(fd);
    }
    static void killedByTheLimit(int) { ::raise(SIGKILL); }
    static int killingSync(int)
    {
        ::raise(SIGKILL);
        return 0;
    }

    // Must not return: the child would carry on with the test itself and remove the temporary
    // folder its parent is using. The exit code is 0 when the write succeeded and 1 when it
    // failed.
    [[noreturn]] void run(const QString &path, const QByteArray &bytes, Fate fate)
    {
        ::prctl(PR_SET_DUMPABLE, 0); // a killed child leaves no core
        closeEnd(held[0]);
        // If the child kept this write end open, its own read on the pipe would never see the end
        // of file after the parent died.
        closeEnd(release[1]);
        heldFd = held[1];
        releaseFd = release[0];
        if (fate == KilledWhileWriting) {
            // Past this size a write ends the process, as a kill would (the
            // writer ignores the signal only where nothing handles it).
            std::signal(SIGXFSZ, &killedByTheLimit);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            // Lowers the soft limit alone; the hard one stays as read. For the 256 KiB the tests
            // send, the limit is 131072 bytes, so the child dies with part of its copy written.
            limit.rlim_cur = rlim_t(bytes.size() / 2);
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (fate == KilledBeforeTheSwap)
            WholeFile::setSyncCall(&killingSync);
        if (fate == HeldAtTheFlush)
            WholeFile::setSyncCall(&holdingSync);
        ::_exit(WholeFile::write(path, bytes) ? 0 : 1);
    }

    pid_t pid = -1;
    bool reaped = false;
    int held[2] = {-1, -1};
    int release[2] = {-1, -1};
};

int Writer::heldFd = -1;
int Writer::releaseFd = -1;

} // namespace

// Each test makes its own QTemporaryDir, so no row sees files from another. Functions ending in
// _data supply the rows for the test of the same name.
class TestWholeFile : public QObject {
    Q_OBJECT
private slots:
    void writesNewFile_data();
    void writesNewFile();
    void replacedFileKeepsItsPermissions();
    void cutWriteKeepsOldFileAndSaysSo();
    void newFileCutByTheSizeLimitLeavesNothing();
    void refusesLinks_data();
    void refusesLinks();
    void refusesWhatIsNoRegularFile_data();
    void refusesWhatIsNoRegularFile();
    void missingFolderFails();
    void failedFlushKeepsOldFileAndSaysWhy();
    void longNamesAreWritten_data();
    void longNamesAreWritten();
    void killedWritersCopyGoesAtTheNextWrite_data();
    void killedWritersCopyGoesAtTheNextWrite();
    void liveWritersCopyStays();
    void onlyTheWritersOwnCopiesGo_data();
    void onlyTheWritersOwnCopiesGo();
};

// A file for people gets the mode the user's umask gives, as from any other
// program; the station's own files are their owner's whatever the umask.
void TestWholeFile::writesNewFile_data()
{
    QTest::addColumn<int>("umask");
    // The expected mode is 0666 with the umask's bits cleared: 027 leaves 0640, and 077 leaves
    // 0600.
    QTest::addColumn<int>("sharedMode");
    QTest::newRow("umask 022") << 022 << 0644;
    QTest::newRow("umask 077") << 077 << 0600;
    QTest::newRow("umask 002") << 002 << 0664;
    QTest::newRow("umask 027") << 027 << 0640;
    QTest::newRow("umask 000") << 000 << 0666;
}

void TestWholeFile::writesNewFile()
{
    QFETCH(int, umask);
    QFETCH(int, sharedMode);
    QTemporaryDir dir;
    // The three results are kept in variables and checked after the umask is back, since a failing
    // check in between would leave it changed for later tests.
    const mode_t previous = ::umask(mode_t(umask));
    const QString report = dir.filePath("a.xml");
    const bool sharedWritten = WholeFile::write(report, "<a/>", nullptr, WholeFile::Shared);
    const QString secret = dir.filePath("s.ini");
    const bool privateWritten = WholeFile::write(secret, "k=v", nullptr, WholeFile::Private);
    const QString own = dir.filePath("sign.png");
    // No mode is passed, and 0600 is expected below, the same as for Private.
    const bool ownWritten = WholeFile::write(own, "png");
    ::umask(previous);
    QVERIFY(sharedWritten && privateWritten && ownWritten);
    QCOMPARE(fileBytes(report), QByteArray("<a/>"));
    QCOMPARE(entries(dir.path()), QStringList({"a.xml", "s.ini", "sign.png"}));
    QCOMPARE(modeOf(report), sharedMode);
    QCOMPARE(modeOf(secret), 0600);
    QCOMPARE(modeOf(own), 0600);
}

void TestWholeFile::replacedFileKeepsItsPermissions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("system.ini");
    plantFile(path, "old");
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
    // Shared applies to new files: replacing one that has 0600 must not open it to others. The
    // second half checks the opposite, that the default mode does not narrow 0664 to 0600.
    QVERIFY(WholeFile::write(path, "new", nullptr, WholeFile::Shared));
    QCOMPARE(fileBytes(path), QByteArray("new"));
    QCOMPARE(modeOf(path), 0600);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0664) == 0);
    QVERIFY(WholeFile::write(path, "newer"));
    QCOMPARE(modeOf(path), 0664);
}

void TestWholeFile::cutWriteKeepsOldFileAndSaysSo()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.xls");
    const QByteArray old(5632, 'o');
    plantFile(path, old);
    QString problem;
    bool written = true;
    {
        FileSizeLimit limit(4096);
        // 8192 bytes cannot fit under the 4096-byte limit, so the write fails with EFBIG partway
        // through the copy, while the old 5632 bytes must survive whole.
        written = WholeFile::write(path, QByteArray(8192, 'n'), &problem);
    }
    QVERIFY(!written);
    QVERIFY2(problem.contains("report.xls"), qPrintable(problem));
    QVERIFY2(problem.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(problem));
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(entries(dir.path()), QStringList{"report.xls"});
}

// A process whose SIGXFSZ is at its default, as a station started from a
// shell under "ulimit -f": the writer's first write past the limit fails and
// says why, no signal ends the process, and its copy is gone.
void TestWholeFile::newFileCutByTheSizeLimitLeavesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.pdf");
    // The signal setting and the size limit are changed in a child so that the test process and
    // its output are not subject to them.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::prctl(PR_SET_DUMPABLE, 0);
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QString problem;
        const bool written = WholeFile::write(path, QByteArray(150 * 1024, 'p'), &problem,
                                              WholeFile::Shared);
        // Exit codes: 1 if the write claimed success, 0 if it failed naming both reason and path,
        // 2 if it failed without one of them.
        const bool said = problem.contains(QString::fromLocal8Bit(std::strerror(EFBIG))) &&
                          problem.contains(QDir::toNativeSeparators(path));
        ::_exit(written ? 1 : said ? 0 : 2);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // WIFEXITED is false when a signal ended the child, so this also shows that SIGXFSZ did not
    // kill it.
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(QString::number(status)));
    QCOMPARE(entries(dir.path()), QStringList());
}

void TestWholeFile::refusesLinks_data()
{
    QTest::addColumn<bool>("dangling");
    QTest::newRow("link to a file") << false;
    QTest::newRow("dangling link") << true;
}

void TestWholeFile::refusesLinks()
{
    QFETCH(bool, dangling);
    QTemporaryDir dir;
    const QString victim = dir.filePath("victim");
    if (!dangling)
        plantFile(victim, "precious");
    const QString path = dir.filePath("report.xml");
    QVERIFY(QFile::link(victim, path));
    QString problem;
    QVERIFY(!WholeFile::write(path, "<x/>", &problem));
    // Checks that the link was not replaced by a file; the victim's state below shows that nothing
    // was written through it either.
    QVERIFY(WholeFile::isLink(path));
    QCOMPARE(problem, WholeFile::linkRefusal(path));
    if (dangling)
        QVERIFY(!QFile::exists(victim));
    else
        QCOMPARE(fileBytes(victim), QByteArray("precious"));
}

// The refusal names what the target is; a FIFO is neither opened (nothing
// would ever read it) nor called a folder.
void TestWholeFile::refusesWhatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // The system's text depends on the locale, so it is built at run time the same way the other
    // tests do it.
    QTest::newRow("folder") << "folder" << QString::fromLocal8Bit(std::strerror(EISDIR));
    QTest::newRow("FIFO") << "fifo" << "它是命名管道（FIFO）";
    QTest::newRow("socket") << "socket" << "它是套接字";
}

void TestWholeFile::refusesWhatIsNoRegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("export.pdf");
    if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        // Bound by its short name from inside the folder: a long temporary
        // folder would not fit in a socket address.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        // The current folder is shared by the whole process, so it goes back before bind's result
        // is checked. Closing the socket leaves its entry in the folder, which is what the write
        // then meets.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, "export.pdf");
        const int bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        QDir::setCurrent(previous);
        ::close(fd);
        QCOMPARE(bound, 0);
    }
    QString problem;
    QVERIFY(!WholeFile::write(path, "%PDF", &problem));
    QVERIFY2(problem.contains(QDir::toNativeSeparators(path)) && problem.contains(reason),
             qPrintable(problem));
    if (kind != "folder")
        QVERIFY2(!problem.contains(QString::fromLocal8Bit(std::strerror(EISDIR))),
                 qPrintable(problem));
    QCOMPARE(copiesBeside(path), QStringList());
}

void TestWholeFile::missingFolderFails()
{
    QTemporaryDir dir;
    QString problem;
    QVERIFY(!WholeFile::write(dir.filePath("none/a.pdf"), "x", &problem));
    QVERIFY(!problem.isEmpty());
    // A file where the folder should be: root cannot write around it.
    plantFile(dir.filePath("plain"), "x");
    QVERIFY(!WholeFile::write(dir.filePath("plain/a.pdf"), "x", &problem));
}

void TestWholeFile::failedFlushKeepsOldFileAndSaysWhy()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("audiometer.ini");
    const QByteArray old("[Test]\nLetter=0\n");
    plantFile(path, old);
    QString problem;
    bool written = true;
    {
        // Confined to this block so that the flush call is restored before the checks.
        const FailingSync failing;
        written = WholeFile::write(path, "[Test]\nLetter=1\n", &problem);
    }
    QVERIFY(!written);
    QVERIFY2(problem.contains("audiometer.ini"), qPrintable(problem));
    QVERIFY2(problem.contains(QString::fromLocal8Bit(std::strerror(EIO))), qPrintable(problem));
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(copiesBeside(path), QStringList());
}

// Names up to the longest a folder takes; the copy's name must fit too.
void TestWholeFile::longNamesAreWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("247 bytes, copy fits as it is") << nameOfBytes(247, "r");
    QTest::newRow("248 bytes") << nameOfBytes(248, "r");
    QTest::newRow("255 bytes") << nameOfBytes(255, "r");
    QTest::newRow("255 bytes of Chinese") << nameOfBytes(255, QStringLiteral("报"));
}

void TestWholeFile::longNamesAreWritten()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QString problem;
    QVERIFY2(WholeFile::write(path, "first", &problem), qPrintable(problem));
    // The first write creates the file and the second replaces it, so the long name goes through
    // both cases.
    QVERIFY2(WholeFile::write(path, "second", &problem), qPrintable(problem));
    QCOMPARE(fileBytes(path), QByteArray("second"));
    QCOMPARE(entries(dir.path()), QStringList{name});
}

void TestWholeFile::killedWritersCopyGoesAtTheNextWrite_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("fate");
    QTest::newRow("killed while writing") << "report.pdf" << int(Writer::KilledWhileWriting);
    QTest::newRow("killed before the swap") << "report.pdf" << int(Writer::KilledBeforeTheSwap);
    QTest::newRow("255-byte name") << nameOfBytes(255, "r") << int(Writer::KilledWhileWriting);
    QTest::newRow("255-byte Chinese name")
        << nameOfBytes(255, QStringLiteral("报")) << int(Writer::KilledBeforeTheSwap);
}

void TestWholeFile::killedWritersCopyGoesAtTheNextWrite()
{
    QFETCH(QString, name);
    QFETCH(int, fate);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    plantFile(path, "old");
    {
        Writer killed(path, QByteArray(256 * 1024, 'k'), Writer::Fate(fate));
        QVERIFY(killed.started());
        const int status = killed.end();
        // Death by SIGKILL proves the child was stopped on the way; a write that returned would
        // show as an ordinary exit.
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                 qPrintable(QString::number(status)));
    }
    QCOMPARE(fileBytes(path), QByteArray("old"));
    const QStringList left = copiesBeside(path);
    QCOMPARE(left.size(), 1);
    // Named after the file, cut between two characters where need be, and
    // marked as the writer's own.
    const QString copy = left.first();
    // The fixed parts take 1 + 14 + 16 = 31 bytes, so with a folder's limit of 255 bytes at most
    // 224 remain for the file's name: 74 characters of 报, or 222 bytes.
    const QRegularExpression form(QStringLiteral("^\\.(.+)\\.tonvela-copy-[0-9a-f]{16}$"));
    const QRegularExpressionMatch match = form.match(copy);
    QVERIFY2(match.hasMatch() && name.startsWith(match.captured(1)), qPrintable(copy));

    QVERIFY(WholeFile::write(path, "new"));
    QCOMPARE(fileBytes(path), QByteArray("new"));
    QCOMPARE(copiesBeside(path), QStringList());
}

// Two copies of the station on one folder: the copy the other one is still
// writing is never taken for a leftover.
void TestWholeFile::liveWritersCopyStays()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("system.ini");
    plantFile(path, "old");
    Writer other(path, "theirs", Writer::HeldAtTheFlush);
    QVERIFY(other.started());
    // Without this wait the copy might not exist yet when the folder is listed.
    QVERIFY(other.waitUntilHeld());
    const QStringList theirCopy = copiesBeside(path);
    QCOMPARE(theirCopy.size(), 1);

    QVERIFY(WholeFile::write(path, "ours"));
    // Both ways of cleaning, the write above and this folder-wide call, run while the other writer
    // is alive.
    WholeFile::removeLeftovers(dir.path());
    QCOMPARE(copiesBeside(path), theirCopy);
    QCOMPARE(fileBytes(path), QByteArray("ours"));

    other.letGo();
    const int status = other.end();
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(QString::number(status)));
    // The other writer swaps last, so its content replaces "ours".
    QCOMPARE(fileBytes(path), QByteArray("theirs"));
    QCOMPARE(copiesBeside(path), QStringList());
}

// What is planted beside "report.xml" before it is written, and whether
// the write or the start-up clean-up of the folder removes it.
void TestWholeFile::onlyTheWritersOwnCopiesGo_data()
{
    QTest::addColumn<QString>("planted");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("goesAtWrite");
    QTest::addColumn<bool>("goesAtStart");
    const QString mark = QStringLiteral(".tonvela-copy-");
    const QString copy = ".report.xml" + mark + "0123456789abcdef";
    QTest::newRow("copy") << copy << "file" << true << true;
    QTest::newRow("link as a copy") << copy << "link" << true << true;
    QTest::newRow("dangling link as a copy") << copy << "dangling" << true << true;
    QTest::newRow("folder as a copy") << copy << "folder" << false << false;
    // Writing report.xml leaves another file's copy alone, whereas the folder-wide clean-up takes
    // copies of any name.
    QTest::newRow("another file's copy") << ".system.ini" + mark + "fedcba9876543210" << "file"
                                         << false << true;
    QTest::newRow("15 digits") << ".report.xml" + mark + "0123456789abcde" << "file" << false
                               << false;
    QTest::newRow("17 digits") << ".report.xml" + mark + "0123456789abcdef0" << "file" << false
                               << false;
    QTest::newRow("capital digits") << ".report.xml" + mark + "0123456789ABCDEF" << "file"
                                    << false << false;
    QTest::newRow("no name") << mark + "0123456789abcdef" << "file" << false << false;
    QTest::newRow("no leading dot") << "report.xml" + mark + "0123456789abcdef" << "file" << false
                                    << false;
    // A user's files that have the form of a temporary copy of other programs.
    QTest::newRow("user's backup") << ".report.xml.backup" << "file" << false << false;
    QTest::newRow("user's mkstemp-like name") << ".report.xml.a1B2c3" << "file" << false << false;
    QTest::newRow("user's notes") << ".notes.backup" << "file" << false << false;
    QTest::newRow("user's original") << ".audiometer.ini.orig12" << "file" << false << false;
    QTest::newRow("user's file") << ".x.abc" << "file" << false << false;
}

void TestWholeFile::onlyTheWritersOwnCopiesGo()
{
    QFETCH(QString, planted);
    QFETCH(QString, kind);
    QFETCH(bool, goesAtWrite);
    QFETCH(bool, goesAtStart);
    // Each way of cleaning gets a fresh folder, as the first could already have removed what was
    // planted.
    for (const bool atStart : {false, true}) {
        QTemporaryDir dir;
        const QString victim = dir.filePath("victim");
        plantFile(victim, "precious");
        const QString copy = dir.filePath(planted);
        if (kind == "file")
            plantFile(copy, "left over");
        else if (kind == "link")
            QVERIFY(QFile::link(victim, copy));
        else if (kind == "dangling")
            QVERIFY(QFile::link(dir.filePath("none"), copy));
        else
            QVERIFY(QDir().mkdir(copy));
        if (atStart)
            WholeFile::removeLeftovers(dir.path());
        else
            QVERIFY(WholeFile::write(dir.filePath("report.xml"), "<r/>"));
        // exists() follows links and is false for a dangling one, so the link itself has to be
        // asked about separately.
        const bool gone = !QFileInfo(copy).isSymLink() && !QFileInfo::exists(copy);
        QCOMPARE(gone, atStart ? goesAtStart : goesAtWrite);
        // When the planted entry is a link to this file, removing it must not touch the target.
        QCOMPARE(fileBytes(victim), QByteArray("precious"));
    }
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
