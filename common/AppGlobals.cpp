/*
 * Defines the process-wide variables with their start values and works out the two folders the
 * program builds its paths on. initAppPaths has to run once QCoreApplication exists, because
 * without TONVELA_HOME the folder comes from there. Until then appDir and configDir are empty
 * strings.
 */
#include "common/AppGlobals.h"

#include <QCoreApplication>
#include <QDir>

namespace AppGlobals {

QString appDir;
QString configDir;
QString language = QStringLiteral("zh");
std::thread::id mainThreadId;

const QString softwareVersion = QStringLiteral("V2.7.0210802");
const QString audiometerModuleVersion = QStringLiteral("V2.5.0210625");
const QString oaeModuleVersion = QStringLiteral("V2.2.0210316");

const QStringList freqLabels = {
    QStringLiteral("125"), QStringLiteral("250"),   QStringLiteral("500"),
    QStringLiteral("750"), QStringLiteral("1K"),    QStringLiteral("1.5K"),
    QStringLiteral("2K"),  QStringLiteral("3K"),    QStringLiteral("4K"),
    QStringLiteral("6K"),  QStringLiteral("8K"),    QStringLiteral("9K"),
    QStringLiteral("10K"), QStringLiteral("11.2K"), QStringLiteral("12.5K"),
    QStringLiteral("14K"), QStringLiteral("16K"),   QStringLiteral("18K")};

bool dbUpgrade = false;
QString loginName;
char deviceCategory = 0;
QString deviceSN;
char deviceModelDigit = 0;
int subjectSource = 0;

NMainDialog *mainWindow = nullptr;
NSubjectMsg *subjectMsg = nullptr;

QDate currentDate;
QTime currentTime;

QHash<QString, QString> users;
QHash<QString, QString> devices;
QHash<char, QString> categoryNames;
QHash<QString, QString> tmplContents;
QStringList pureToneTmplTitles;
QStringList onidTmplTitles;
bool onidEnabled = false;
QHash<QString, QString> tmplRemarks;

QString lastExportDir;
QString lastExportType;
QStringList reportFileFieldLabels;
QStringList exportFilters;

} // namespace AppGlobals

QString resolveAppDir()
{
    const QString home = qEnvironmentVariable("TONVELA_HOME");
    QString dir = home.isEmpty() ? QCoreApplication::applicationDirPath() : home;
    // A relative TONVELA_HOME counts from the working directory of this moment. cleanPath drops a
    // trailing slash except for the root, which is why the end is checked below: "/opt/x/" becomes
    // "/opt/x" and gets its slash back, while "/" stays as it is.
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

void initAppPaths()
{
    // Records the calling thread, so this must be called on the GUI thread.
    AppGlobals::mainThreadId = std::this_thread::get_id();
    AppGlobals::appDir = resolveAppDir();
    AppGlobals::configDir = QDir(AppGlobals::appDir).filePath(QStringLiteral("config")) + QLatin1Char('/');
}
