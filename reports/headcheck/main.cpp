// The report head's checking program: reads a head text (UTF-8, every byte
// of it) on its standard input and does with it what the station does,
// under kernel limits of CPU time and memory that end it when they are
// passed. Once it has read the text under the work's limits it writes
// "begun"; it writes "done" and exits 0 only when the whole work was done.
// The station keeps the text as it is then, and as plain words otherwise;
// only a check that began is a judgement of the text.
//
// Arguments: --font <QFont::toString()> --widths <w,w,...> --app-dir <folder>
//            --config-dir <the station's configuration folder>
//            --parent <the station's process id>
//            --paste <box bytes>,<start>,<end>,<plain 0|1>: the input is the
//            editor box's HTML (its first box bytes) and a paste into it.

#include "ChildLimits.h"
#include "HeadCheckLimits.h"
#include "HeadLayoutWork.h"
#include "common/AppFonts.h"
#include "common/AppGlobals.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QStringList>
#include <QVector>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

struct Arguments {
    QFont font;
    QVector<int> widths;
    QString appDir;
    QString configDir;
    bool isPaste = false;
    int boxBytes = 0;
    int start = 0;
    int end = 0;
    bool plainPaste = false;
    bool valid = false;
};

bool readPaste(const QString &value, Arguments *arguments)
{
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    bool ok[4] = {};
    arguments->boxBytes = parts.at(0).toInt(&ok[0]);
    arguments->start = parts.at(1).toInt(&ok[1]);
    arguments->end = parts.at(2).toInt(&ok[2]);
    arguments->plainPaste = parts.at(3).toInt(&ok[3]) == 1;
    return ok[0] && ok[1] && ok[2] && ok[3] && arguments->boxBytes >= 0;
}

Arguments argumentsOf(const QStringList &list)
{
    Arguments arguments;
    bool fontGiven = false;
    bool pasteValid = true;
    for (int i = 1; i + 1 < list.size(); i += 2) {
        const QString &name = list.at(i);
        const QString &value = list.at(i + 1);
        if (name == QLatin1String("--font")) {
            fontGiven = arguments.font.fromString(value);
        } else if (name == QLatin1String("--paste")) {
            arguments.isPaste = true;
            pasteValid = readPaste(value, &arguments);
        } else if (name == QLatin1String("--app-dir")) {
            arguments.appDir = value;
        } else if (name == QLatin1String("--config-dir")) {
            arguments.configDir = value;
        } else if (name == QLatin1String("--widths")) {
            for (const QString &width : value.split(QLatin1Char(','))) {
                bool ok = false;
                const int w = width.toInt(&ok);
                if (ok && w > 0 && w <= 4096)
                    arguments.widths << w;
            }
        }
    }
    arguments.valid = fontGiven && !arguments.widths.isEmpty() && pasteValid;
    return arguments;
}

// Every byte the station wrote: a NUL is a character of the text like any
// other, and the station's parser reads past it.
QByteArray readInput()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return QByteArray();
    return in.readAll();
}

QString textOf(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

qint64 parentOf(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--parent") == 0)
            return QByteArray(argv[i + 1]).toLongLong();
    return 0;
}

// The program ends with the station: killed when the station's thread that
// started it ends, and not started at all for a station already gone.
bool endsWithStation(qint64 parent)
{
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        return false;
    return parent > 0 && qint64(getppid()) == parent;
}

} // namespace

int main(int argc, char **argv)
{
    if (!ChildLimits::applyForStart())
        return 3;
    if (!endsWithStation(parentOf(argc, argv)))
        return 4;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Input device plugins the station's environment names (a tablet driver,
    // a test's probe) have nothing to do here, and one built for another
    // runtime would end the check before it begins.
    qunsetenv("QT_QPA_GENERIC_PLUGINS");
    QGuiApplication application(argc, argv);
    const Arguments arguments = argumentsOf(application.arguments());
    if (!arguments.valid)
        return 2;
    if (!arguments.appDir.isEmpty())
        AppFonts::load(arguments.appDir);
    // The station's copies of pictures in a moved data folder are found
    // where the station finds them.
    AppGlobals::configDir = arguments.configDir;
    const QByteArray input = readInput();
    if (arguments.isPaste && arguments.boxBytes > input.size())
        return 2;
    if (!ChildLimits::applyForWork())
        return 3;
    std::fputs(HeadCheckLimits::BegunAnswer, stdout);
    std::fflush(stdout);
    QString html;
    if (arguments.isPaste)
        html = HeadLayoutWork::pasted(textOf(input.left(arguments.boxBytes)), arguments.start,
                                      arguments.end, textOf(input.mid(arguments.boxBytes)),
                                      arguments.plainPaste, arguments.font, arguments.widths);
    else
        html = textOf(input);
    HeadLayoutWork::run(html, arguments.font, arguments.widths);
    std::fputs(HeadCheckLimits::DoneAnswer, stdout);
    std::fflush(stdout);
    return 0;
}
