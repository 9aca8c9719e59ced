/*
 * Registers the application's fonts from the "font" folder under appDir. Each file stands alone: a
 * missing one is passed over silently, an unreadable one is logged, and the next is still tried.
 */
#include "common/AppFonts.h"

#include "common/RegularFile.h"

#include <QByteArray>
#include <QDir>
#include <QFontDatabase>

namespace AppFonts {

namespace {

void addFontFile(const QString &path)
{
    QByteArray bytes;
    const RegularFile::Look look = RegularFile::read(path, &bytes, RegularFile::Links::Follow);
    if (look.found == RegularFile::Found::Regular)
        QFontDatabase::addApplicationFontFromData(bytes);
    else if (look.found != RegularFile::Found::Missing)
        qWarning("font file %s not read: %s", qPrintable(QDir::toNativeSeparators(path)),
                 qPrintable(RegularFile::reason(look)));
}

} // namespace

// Qt's font database needs the QGuiApplication, so call this after constructing it.
void load(const QString &appDir)
{
    const QDir fonts(QDir(appDir).filePath(QStringLiteral("font")));
    for (const char *name :
         {"SourceHanSans-Regular.ttc", "SourceHanSans-Bold.ttc", "SourceHanSansCN-Light.otf"})
        addFontFile(fonts.filePath(QLatin1String(name)));
}

} // namespace AppFonts
