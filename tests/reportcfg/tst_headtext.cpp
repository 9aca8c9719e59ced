// A report head judged by measuring what Qt does with it, in a process of
// its own: ordinary letterheads stay rich at login, in a report, in the head
// editor and on paste; costly heads are kept as words within the check's
// limit on every road, and no checking process is left behind; each
// verdict is remembered by the text, for the run and in a file beside the
// settings that, damaged or missing, costs nothing but a new check; and the
// editor saved untouched keeps the stored head byte for byte.

#include "HeadTextGenerator.h"
#include "HeadTextSamples.h"
#include "PasteRoads.h"
#include "PreviewWait.h"
#include "ReportCfgTestSupport.h"
#include "reports/ReportStation.h"

#include "common/AppGlobals.h"
#include "common/SettingsFile.h"
#include "nControls/NDialog.h"
#include "nControls/NTimedDialog.h"
#include "reportcfg/NReportHeadEdit.h"
#include "reports/HeadCheck.h"
#include "reports/HeadVerdicts.h"
#include "reports/HeadWords.h"
#include "reports/NReport.h"
#include "reports/NReportHead.h"
#include "reports/headcheck/HeadCheckLimits.h"
#include "reports/headcheck/HeadLayoutWork.h"
#include "TestPaths.h"
#include "settings/CfgSummaries.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextFrame>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using HeadTextSamples::Sample;

const QString CutNotice = QStringLiteral("表头文字过长，只保留了前2000个字");
const QString FormattingCutNotice = QStringLiteral("表头文字过长，只保留了前2000个字，其格式和图片已去掉");

// Closes every timed notice the moment it shows, keeping its text.
void closeNoticesAsTheyShow(QTimer *closer, QStringList *notices)
{
    QObject::connect(closer, &QTimer::timeout, [notices] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *notice = qobject_cast<NTimedDialog *>(w); notice && notice->isVisible()) {
                for (QLabel *label : notice->findChildren<QLabel *>())
                    *notices << label->text();
                notice->reject();
            }
    });
    closer->start(20);
}

// Processes whose parent is this test: a check not ended and waited for.
int childProcesses()
{
    int children = 0;
    const QByteArray self = QByteArray::number(getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        children += fields.size() > 1 && fields.at(1) == self;
    }
    return children;
}

// What Qt builds of a text, to compare a head with.
struct Built {
    QString plain;
    int frames = 0;
};

// CPU time of the ended children of this test, in seconds.
double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

Built builtOf(const QTextDocument *document)
{
    Built built{document->toPlainText(), 0};
    QList<QTextFrame *> frames = document->rootFrame()->childFrames();
    while (!frames.isEmpty()) {
        QTextFrame *frame = frames.takeFirst();
        frames += frame->childFrames();
        ++built.frames;
    }
    return built;
}

Built builtOf(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return builtOf(&document);
}

void addSamples(const QVector<Sample> &samples)
{
    QTest::addColumn<QString>("html");
    for (const Sample &sample : samples)
        QTest::newRow(sample.first) << sample.second;
}

void pasteHtml(QTextEdit *box, const QString &html)
{
    auto *mime = new QMimeData;
    mime->setHtml(html);
    QApplication::clipboard()->setMimeData(mime);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

class TestHeadText : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ReportStation> station;

    static void storeHead(const QString &html)
    {
        ReportStation::setValue('A', QStringLiteral("Report_Head/HeadMode"), 2);
        ReportStation::setValue('A', QStringLiteral("Report_Head/Text"), html);
    }
    static QString storedHead()
    {
        const SettingsFile ini(categoryIniPath('A'));
        return ini.value(QStringLiteral("Report_Head/Text")).toString();
    }
    // The text's line in the settings file, as written.
    static QByteArray storedLine()
    {
        for (const QByteArray &line : fileBytes(categoryIniPath('A')).split('\n'))
            if (line.startsWith("Text="))
                return line;
        return QByteArray();
    }

    // The editor in its dialog, shown, with notices closed and kept.
    struct OpenEditor {
        NDialog dialog{nullptr};
        NReportHeadEdit *editor = nullptr;
        QTextEdit *box = nullptr;
        QTimer closer;
        QStringList notices;
        OpenEditor()
        {
            editor = new NReportHeadEdit(0, &dialog);
            dialog.setContent(editor, QStringLiteral("x"));
            dialog.show();
            box = editor->findChild<QTextEdit *>(QStringLiteral("textEdit"));
            closeNoticesAsTheyShow(&closer, &notices);
            rebuildPreviewAfterNotices(editor);
        }
        bool noticesShown() const { return previewSettles(editor); }
    };

    // The verdict of the head's text as the station asks for it.
    static HeadCheck::Verdict verdictOf(const QString &html)
    {
        return HeadCheck::verdictOf(html, NReportHead::textFont(), NReportHead::textWidths());
    }

private slots:
    void init()
    {
        station = std::make_unique<ReportStation>();
        HeadCheck::setProgram(QString());
    }
    void cleanup()
    {
        station.reset();
        HeadCheck::setProgram(QString());
    }

    // The limits, as numbers: a second of CPU time for the work, 2 GiB of
    // address space, 20 s of wall-clock time, and the one size cap.
    void limitsAreWhatTheyAre()
    {
        QCOMPARE(HeadCheckLimits::WorkCpuSeconds, 1);
        QCOMPARE(HeadCheckLimits::AddressSpaceBytes, qint64(2) * 1024 * 1024 * 1024);
        QCOMPARE(HeadCheckLimits::WallMilliseconds, 20000);
        QCOMPARE(NReportHead::MaxTextHtmlSize, 2 * 1024 * 1024);
        QCOMPARE(NReportHead::KeptTextChars, 2000);
        QCOMPARE(NReportHead::textWidths(), (QVector<int>{1010, 980, 860, 780, 220}));
    }

    // A text at the size cap is handed to the check; a character more is
    // kept as words without one.
    void sizeCapIsTheOneBoundBeforeTheCheck_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("checks");
        QTest::newRow("at the cap") << NReportHead::MaxTextHtmlSize << 1;
        QTest::newRow("one over") << NReportHead::MaxTextHtmlSize + 1 << 0;
    }
    void sizeCapIsTheOneBoundBeforeTheCheck()
    {
        QFETCH(int, size);
        QFETCH(int, checks);
        const QString head = QStringLiteral("<p>听力中心</p><p>");
        const QString html = head + QStringLiteral("x ").repeated((size - head.size()) / 2)
                             + QString((size - head.size()) % 2, QLatin1Char('y'));
        QCOMPARE(html.size(), size);
        const int before = HeadCheck::checksStarted();
        bool asWords = false;
        const QString kept = NReportHead::checkedText(html, &asWords);
        QCOMPARE(HeadCheck::checksStarted() - before, checks);
        if (checks == 0) {
            QVERIFY(asWords);
            QVERIFY(QTextDocumentFragment::fromHtml(kept).toPlainText().startsWith(QStringLiteral("听力中心")));
        }
    }

    // Letterheads as a practice's office makes them stay rich at login (the
    // settings page's report preview), in a report, in the head editor and
    // on paste; an untouched Save keeps them byte for byte; only the first
    // road checks the text.
    void ordinaryHeadsStayRichOnEveryRoad_data() { addSamples(HeadTextSamples::ordinaryHeads()); }
    void ordinaryHeadsStayRichOnEveryRoad()
    {
        QFETCH(QString, html);
        const Built expected = builtOf(html);
        storeHead(html);
        const QByteArray lineBefore = storedLine();
        QVERIFY(!CfgSummaries::reportPreview('A', 0, QSize(105, 148)).isNull());
        const int checked = HeadCheck::checksStarted();
        {
            NReport report('A', true, 0);
            QCOMPARE(report.head()->text(), html);
            const Built shown = builtOf(report.head()->textEdit()->document());
            QCOMPARE(shown.plain, expected.plain);
            QCOMPARE(shown.frames, expected.frames);
        }
        QCOMPARE(HeadCheck::checksStarted(), checked);
        {
            OpenEditor open;
            QCOMPARE(builtOf(open.box->document()).plain, expected.plain);
            QCOMPARE(HeadCheck::checksStarted(), checked);
            click(open.editor, "btnSave");
            QCOMPARE(open.dialog.result(), int(QDialog::Accepted));
            QVERIFY2(!open.notices.contains(CutNotice) && !open.notices.contains(FormattingCutNotice),
                     qPrintable(open.notices.join('|')));
        }
        QCOMPARE(storedHead(), html);
        QCOMPARE(storedLine(), lineBefore);
        OpenEditor open;
        open.box->clear();
        pasteHtml(open.box, html);
        QTRY_VERIFY(!open.box->toPlainText().isEmpty());
        QVERIFY(open.noticesShown());
        QVERIFY2(!open.notices.contains(FormattingCutNotice), qPrintable(open.notices.join('|')));
        const Built pasted = builtOf(open.box->document());
        QCOMPARE(pasted.plain, QTextDocumentFragment::fromHtml(html).toPlainText());
        QCOMPARE(pasted.frames, expected.frames);
        QCOMPARE(builtOf(open.editor->headPart()->textEdit()->document()).plain, pasted.plain);
    }

    // The costly heads of earlier rounds are kept as words within the
    // check's limit at login, in a report, in the editor and on paste, with
    // no checking process left behind; an untouched Save keeps the stored
    // head as it was.
    void costlyHeadsAreKeptAsWordsOnEveryRoad_data() { addSamples(HeadTextSamples::costlyHeads()); }
    void costlyHeadsAreKeptAsWordsOnEveryRoad()
    {
        QFETCH(QString, html);
        storeHead(html);
        const QByteArray lineBefore = storedLine();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!CfgSummaries::reportPreview('A', 0, QSize(105, 148)).isNull());
        QVERIFY2(clock.elapsed() < HeadCheckLimits::WallMilliseconds + 5000,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(childProcesses(), 0);
        const QString words = HeadWords::ofRichText(html);
        const QString wordsPlain = QTextDocumentFragment::fromHtml(words).toPlainText();
        QVERIFY(wordsPlain.startsWith(QStringLiteral("听力中心")));
        QVERIFY(wordsPlain.size() <= 2000);
        const int checked = HeadCheck::checksStarted();
        {
            NReport report('A', true, 0);
            QCOMPARE(report.head()->text(), words);
            QVERIFY(report.head()->textEdit()->document()->rootFrame()->childFrames().isEmpty());
        }
        {
            OpenEditor open;
            QCOMPARE(open.box->toPlainText(), wordsPlain);
            click(open.editor, "btnSave");
            QCOMPARE(open.dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(storedHead(), html);
        QCOMPARE(storedLine(), lineBefore);
        QCOMPARE(HeadCheck::checksStarted(), checked);
        OpenEditor open;
        open.box->clear();
        pasteHtml(open.box, html);
        QTRY_VERIFY(!open.box->toPlainText().isEmpty());
        QCOMPARE(open.box->toPlainText(), wordsPlain);
        QVERIFY(open.box->document()->rootFrame()->childFrames().isEmpty());
        QVERIFY(open.noticesShown());
        QCOMPARE(open.notices.count(FormattingCutNotice), 1);
        QCOMPARE(childProcesses(), 0);
    }

    // A check ended at its CPU limit, a second of work after a start-up of
    // a few hundredths, leaves no process behind, and its verdict is words.
    void checkEndedAtItsLimitLeavesNoProcess()
    {
        HeadVerdicts::instance().forgetRun();
        const QString html = QStringLiteral("<style>x~b{color:red}</style><p>")
                             + QStringLiteral("<b></b>").repeated(6000);
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = childrenCpuSeconds();
        QCOMPARE(verdictOf(html), HeadCheck::Verdict::Words);
        const double cpu = childrenCpuSeconds() - cpuBefore;
        QVERIFY(clock.elapsed() < HeadCheckLimits::WallMilliseconds);
        QVERIFY2(cpu >= 0.9 && cpu <= 1.5, qPrintable(QString::number(cpu)));
        QCOMPARE(childProcesses(), 0);
    }

    // The checking program holds itself to its limits while it works: the
    // address space, no core file, and the CPU time the kernel ends it at
    // behind the work's own second.
    void checkerHoldsItselfToItsLimits()
    {
        QProcess checker;
        checker.setProgram(HeadCheck::program());
        checker.setArguments({QStringLiteral("--font"), NReportHead::textFont().toString(),
                              QStringLiteral("--widths"), QStringLiteral("1010")});
        checker.start();
        QVERIFY(checker.waitForStarted());
        checker.write((QStringLiteral("<style>x~b{color:red}</style><p>")
                       + QStringLiteral("<b></b>").repeated(6000))
                          .toUtf8());
        checker.closeWriteChannel();
        const QString limitsFile = QStringLiteral("/proc/%1/limits").arg(checker.processId());
        QMap<QString, QStringList> limits;
        // The work's limits are set once the text is read.
        QVERIFY(QTest::qWaitFor([&] {
            QFile file(limitsFile);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            limits.clear();
            for (const QByteArray &line : file.readAll().split('\n')) {
                const QString text = QString::fromLatin1(line);
                limits.insert(text.left(26).trimmed(), text.mid(26).simplified().split(QLatin1Char(' ')));
            }
            bool number = false;
            const int soft = limits.value(QStringLiteral("Max cpu time")).value(0).toInt(&number);
            return number && soft != HeadCheckLimits::StartCpuSeconds;
        }));
        QCOMPARE(limits.value(QStringLiteral("Max address space")).mid(0, 2),
                 (QStringList{QStringLiteral("2147483648"), QStringLiteral("2147483648")}));
        QCOMPARE(limits.value(QStringLiteral("Max core file size")).mid(0, 2),
                 (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
        // The start-up's part second rounded up, the work's second and one
        // more behind the timer; SIGKILL a second after.
        QCOMPARE(limits.value(QStringLiteral("Max cpu time")).mid(0, 2),
                 (QStringList{QStringLiteral("3"), QStringLiteral("4")}));
        QVERIFY(checker.waitForFinished(HeadCheckLimits::WallMilliseconds));
        QCOMPARE(checker.exitStatus(), QProcess::CrashExit);
    }

    // A check the wall clock cuts short (a stalled machine; here a program
    // that only sleeps stands for it) is ended and waited for at the
    // wall-clock limit: words for the run, nothing in the verdict file.
    void checkCutShortIsWordsForTheRunOnly()
    {
        HeadVerdicts::instance().forgetRun();
        const QString sleeper = QDir(AppGlobals::configDir).filePath(QStringLiteral("sleeping-check"));
        QFile script(sleeper);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec sleep 120\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        HeadCheck::setProgram(sleeper);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(verdictOf(QStringLiteral("<p>停住的中心</p>")), HeadCheck::Verdict::Words);
        QVERIFY(clock.elapsed() >= HeadCheckLimits::WallMilliseconds);
        QVERIFY(clock.elapsed() < HeadCheckLimits::WallMilliseconds + 10000);
        QCOMPARE(childProcesses(), 0);
        QVERIFY(!QFileInfo(HeadVerdicts::filePath()).exists());
    }

    // A verdict is remembered by its text: a second report, and the next
    // run with the verdict file, start no check; another text is checked.
    void verdictIsRememberedByItsText()
    {
        HeadVerdicts::instance().forgetRun();
        const QString html = HeadTextSamples::letterhead(2, QStringLiteral("记住的中心"));
        storeHead(html);
        const int before = HeadCheck::checksStarted();
        { NReport report('A', true, 0); }
        QCOMPARE(HeadCheck::checksStarted(), before + 1);
        { NReport report('A', true, 0); }
        QCOMPARE(HeadCheck::checksStarted(), before + 1);
        QVERIFY(QFileInfo(HeadVerdicts::filePath()).isFile());
        HeadVerdicts::instance().forgetRun();
        {
            NReport report('A', true, 0);
            QCOMPARE(report.head()->text(), html);
        }
        QCOMPARE(HeadCheck::checksStarted(), before + 1);
        storeHead(html + QStringLiteral("<p>x</p>"));
        { NReport report('A', true, 0); }
        QCOMPARE(HeadCheck::checksStarted(), before + 2);
    }

    // A verdict file that is missing, damaged, of another form or another
    // text's, or no regular file changes no verdict: the head is checked
    // again and used as before.
    void damagedVerdictFileChangesNothingButANewCheck_data()
    {
        QTest::addColumn<QString>("damage");
        for (const char *damage : {"missing", "truncated", "bytes changed", "another form", "another text",
                                   "empty", "a folder", "a link", "too large"})
            QTest::newRow(damage) << QString::fromLatin1(damage);
    }
    void damagedVerdictFileChangesNothingButANewCheck()
    {
        QFETCH(QString, damage);
        HeadVerdicts::instance().forgetRun();
        const QString html = HeadTextSamples::letterhead(3, QStringLiteral("文件测试中心 ") + damage);
        storeHead(html);
        { NReport report('A', true, 0); }
        const QString path = HeadVerdicts::filePath();
        QByteArray bytes = fileBytes(path);
        QVERIFY(bytes.startsWith("tonvela head verdicts 1\n"));
        QFile::remove(path);
        if (damage == QLatin1String("truncated")) {
            bytes.chop(10);
        } else if (damage == QLatin1String("bytes changed")) {
            bytes[bytes.size() - 20] = 'x';
            bytes[bytes.size() - 3] = 'Z';
        } else if (damage == QLatin1String("another form")) {
            bytes.replace("verdicts 1", "verdicts 9");
        } else if (damage == QLatin1String("another text")) {
            bytes = "tonvela head verdicts 1\n" + QByteArray(64, 'a') + " rich\n";
        } else if (damage == QLatin1String("empty")) {
            bytes.clear();
        } else if (damage == QLatin1String("too large")) {
            bytes += QByteArray(64 * 1024, '\n');
        }
        if (damage == QLatin1String("a folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (damage == QLatin1String("a link")) {
            const QString elsewhere = path + QStringLiteral(".real");
            QFile real(elsewhere);
            QVERIFY(real.open(QIODevice::WriteOnly) && real.write(bytes) == bytes.size());
            real.close();
            QVERIFY(QFile::link(elsewhere, path));
        } else if (damage != QLatin1String("missing")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        HeadVerdicts::instance().forgetRun();
        const int before = HeadCheck::checksStarted();
        {
            NReport report('A', true, 0);
            QCOMPARE(report.head()->text(), html);
        }
        QCOMPARE(HeadCheck::checksStarted(), before + 1);
        // Nothing is written through a link or over a folder.
        if (damage == QLatin1String("a link"))
            QVERIFY(QFileInfo(path).isSymLink());
        if (damage == QLatin1String("a folder"))
            QVERIFY(QFileInfo(path).isDir());
    }

    // Without its checking program the station says so once in the log and
    // keeps every head as words.
    void checkThatCannotRunIsToldOnceAndKeepsWords()
    {
        HeadVerdicts::instance().forgetRun();
        HeadCheck::setProgram(QDir(AppGlobals::configDir).filePath(QStringLiteral("no-such-program")));
        static int told = 0;
        told = 0;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) {
                told += message.contains(QLatin1String("report head check cannot run"));
            });
        for (const char *name : {"甲中心", "乙中心", "丙中心"}) {
            const QString html = HeadTextSamples::letterhead(2, QString::fromUtf8(name));
            bool asWords = false;
            NReportHead::checkedText(html, &asWords);
            QVERIFY(asWords);
        }
        qInstallMessageHandler(previous);
        QCOMPARE(told, 1);
        QVERIFY(!QFileInfo(HeadVerdicts::filePath()).exists());
    }

    // A text the operator changed is stored anew; one changed and changed
    // back is the stored one.
    void changedTextIsStoredAnew_data()
    {
        QTest::addColumn<bool>("undone");
        QTest::newRow("typed") << false;
        QTest::newRow("typed and undone") << true;
    }
    void changedTextIsStoredAnew()
    {
        QFETCH(bool, undone);
        const QString html = HeadTextSamples::letterhead(2, QStringLiteral("修改中心"));
        storeHead(html);
        OpenEditor open;
        open.box->setFocus();
        open.box->moveCursor(QTextCursor::End);
        QTest::keyClicks(open.box, QStringLiteral("Q"));
        if (undone)
            open.box->undo();
        const QString shown = open.box->toHtml();
        click(open.editor, "btnSave");
        QCOMPARE(storedHead(), undone ? html : shown);
        QCOMPARE(storedHead().contains(QStringLiteral("Q")), !undone);
    }

    // A plain text pasted on every road goes through the same check: an
    // address goes in as it is, a Thai volume as its first characters.
    void plainPastesAreCheckedOnEveryRoad_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kept");
        const QString address = QStringLiteral("北京和平听力中心\n北京市海淀区中关村南大街5号\n电话 010-12345678");
        const QString volume = QStringLiteral("听力中心\n") + HeadTextSamples::thai(400000);
        for (const char *road : PasteRoads::All) {
            QTest::addRow("%s, an address", road) << road << address << true;
            QTest::addRow("%s, 400,000 Thai", road) << road << volume << false;
        }
    }
    void plainPastesAreCheckedOnEveryRoad()
    {
        QFETCH(QString, road);
        QFETCH(QString, text);
        QFETCH(bool, kept);
        if (PasteRoads::needsSelection(road) && !QApplication::clipboard()->supportsSelection())
            QSKIP("This platform has no X11 selection: the middle-click paste is checked on an X server.");
        OpenEditor open;
        open.box->clear();
        open.box->setFocus();
        QVERIFY(PasteRoads::bring(open.box, road, text));
        QTRY_VERIFY(!open.box->toPlainText().isEmpty());
        QVERIFY(open.noticesShown());
        if (kept) {
            QCOMPARE(open.box->toPlainText(), text);
            QVERIFY2(open.notices.isEmpty(), qPrintable(open.notices.join('|')));
        } else {
            QCOMPARE(open.box->toPlainText(), HeadWords::ofPlainText(text));
            QCOMPARE(open.notices.count(CutNotice), 1);
        }
        QCOMPARE(childProcesses(), 0);
    }

    // Generated texts (the fuzz target's seeds and seeded runs of its
    // generator: style sheets with sibling and descendant rules, many
    // siblings with long attributes, tables, spans, long words) are judged
    // within the wall-clock limit with no process left behind, and one
    // judged rich is laid out and painted here, as a report does, within
    // the same limit.
    void generatedTextsAreJudgedWithinTheLimit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QDir seeds(testSourceFile(QStringLiteral("tests/device/fuzz/seeds/headtext")));
        const QStringList names = seeds.entryList(QDir::Files, QDir::Name);
        QVERIFY(!names.isEmpty());
        for (const QString &name : names) {
            QFile seed(seeds.filePath(name));
            QVERIFY(seed.open(QIODevice::ReadOnly));
            QTest::addRow("fuzz seed %s", qPrintable(name)) << seed.readAll();
        }
        // HEADTEXT_GENERATED_RUNS seeded texts (8 unset).
        const int runs = qEnvironmentVariableIntValue("HEADTEXT_GENERATED_RUNS") > 0
                             ? qEnvironmentVariableIntValue("HEADTEXT_GENERATED_RUNS")
                             : 8;
        for (int seed = 1; seed <= runs; ++seed) {
            QRandomGenerator random{quint32(seed)};
            QByteArray bytes(64 + int(random.bounded(448)), Qt::Uninitialized);
            for (char &b : bytes)
                b = char(random.bounded(256));
            QTest::addRow("seed %d", seed) << (QByteArray(1, '\x01') + bytes);
        }
    }
    void generatedTextsAreJudgedWithinTheLimit()
    {
        QFETCH(QByteArray, bytes);
        const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
        const QString html = data[0] & 1 ? HeadTextGenerator(data + 1, size_t(bytes.size() - 1)).html()
                                         : QString::fromUtf8(bytes.mid(1));
        QElapsedTimer clock;
        clock.start();
        const HeadCheck::Verdict verdict = verdictOf(html);
        QVERIFY(clock.elapsed() < HeadCheckLimits::WallMilliseconds);
        QCOMPARE(childProcesses(), 0);
        if (verdict == HeadCheck::Verdict::Words)
            return;
        clock.restart();
        HeadLayoutWork::run(html, NReportHead::textFont(), NReportHead::textWidths());
        QVERIFY2(clock.elapsed() < HeadCheckLimits::WallMilliseconds,
                 qPrintable(QString::number(clock.elapsed())));
    }

    // An ordinary letterhead's report page and the head editor, for a
    // person to look at.
    void letterheadIsDrawnOnTheReportAndInTheEditor()
    {
        const QString html = HeadTextSamples::letterhead(3, QStringLiteral("北京和平听力中心"),
                                                         HeadTextSamples::styleBlock(12));
        storeHead(html);
        {
            NReport report('A', true, 0);
            QCOMPARE(report.head()->text(), html);
            const QString path = QDir(testOutputDir()).filePath(QStringLiteral("head_letterhead_report.png"));
            QVERIFY(report.grab().save(path));
        }
        NReportHeadEdit editor(0);
        editor.resize(960, 620);
        QVERIFY(!screenshot(&editor, QStringLiteral("head_letterhead_editor"), QStringLiteral("zh")).isEmpty());
    }
};

QTEST_MAIN(TestHeadText)
#include "tst_headtext.moc"
