// The report head's checking program: reads a head text (UTF-8) on its
// standard input and does with it what the station does, under kernel
// limits of CPU time and memory that end it when they are passed. It writes
// "done" and exits 0 only when the whole work was done; the station keeps
// the text as it is then, and as plain words otherwise.
//
// Arguments: --font <QFont::toString()> --widths <w,w,...> --app-dir <folder>

#include "ChildLimits.h"
#include "HeadCheckLimits.h"
#include "HeadLayoutWork.h"
#include "common/AppFonts.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QStringList>
#include <QVector>

#include <cstdio>

namespace {

struct Arguments {
    QFont font;
    QVector<int> widths;
    QString appDir;
    bool valid = false;
};

Arguments argumentsOf(const QStringList &list)
{
    Arguments arguments;
    bool fontGiven = false;
    for (int i = 1; i + 1 < list.size(); i += 2) {
        const QString &name = list.at(i);
        const QString &value = list.at(i + 1);
        if (name == QLatin1String("--font")) {
            fontGiven = arguments.font.fromString(value);
        } else if (name == QLatin1String("--app-dir")) {
            arguments.appDir = value;
        } else if (name == QLatin1String("--widths")) {
            for (const QString &width : value.split(QLatin1Char(','))) {
                bool ok = false;
                const int w = width.toInt(&ok);
                if (ok && w > 0 && w <= 4096)
                    arguments.widths << w;
            }
        }
    }
    arguments.valid = fontGiven && !arguments.widths.isEmpty();
    return arguments;
}

QString readText()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(in.readAll());
}

} // namespace

int main(int argc, char **argv)
{
    if (!ChildLimits::applyForStart())
        return 3;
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
    const QString html = readText();
    if (!ChildLimits::applyForWork())
        return 3;
    HeadLayoutWork::run(html, arguments.font, arguments.widths);
    std::fputs(HeadCheckLimits::DoneAnswer, stdout);
    std::fflush(stdout);
    return 0;
}
