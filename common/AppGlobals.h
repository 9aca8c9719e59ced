#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>

#include <thread>

class NMainDialog;
class NSubjectMsg;

// Process-wide state shared by every subsystem. Plain variables, written and
// read on the GUI thread; mainThreadId is written once before any worker
// thread exists so that workers can tell they are not on the GUI thread.
namespace AppGlobals {

extern QString appDir;    // application directory, with a trailing "/"
extern QString configDir; // appDir + "config/"
extern QString language;  // "zh" or "en"
inline bool isEnglish() { return language == QLatin1String("en"); }
extern std::thread::id mainThreadId;

extern const QString softwareVersion;
extern const QString audiometerModuleVersion;
extern const QString oaeModuleVersion;

// The 18 audiogram frequency labels "125" ... "18K" in frequency-index
// order. Constant from before main, so workers read it without a lock.
extern const QStringList freqLabels;

extern bool dbUpgrade;
extern QString loginName;
extern char deviceCategory; // 'A' audiometer, 'C' OAE screener, 0 none
extern QString deviceSN;
extern char deviceModelDigit;
extern int subjectSource; // 0 none, 1 HL7, 2 remote database

extern NMainDialog *mainWindow;
extern NSubjectMsg *subjectMsg;

extern QDate currentDate;
extern QTime currentTime;

extern QHash<QString, QString> users;   // login name -> display name
extern QHash<QString, QString> devices; // serial number -> alias
extern QHash<char, QString> categoryNames;
extern QHash<QString, QString> tmplContents;
// Diagnosis template titles of the login category, pure tone and noise
// deafness, in Seq order; the contents are in tmplContents.
extern QStringList pureToneTmplTitles;
extern QStringList onidTmplTitles;
// The noise-deafness evaluation is switched on (never in English).
extern bool onidEnabled;
extern QHash<QString, QString> tmplRemarks;

extern QString lastExportDir;
extern QString lastExportType;
extern QStringList reportFileFieldLabels;
extern QStringList exportFilters;

} // namespace AppGlobals

// The application directory: the folder named by TONVELA_HOME when it is
// set, otherwise the executable's folder. Always ends with "/".
QString resolveAppDir();

// Sets mainThreadId, appDir and configDir at start-up.
void initAppPaths();
