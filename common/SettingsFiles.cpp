#include "common/SettingsFiles.h"

#include "common/AppGlobals.h"
#include "common/AudiometerIniDefaults.h"
#include "common/GlobalHelpers.h"
#include "common/OaeIniDefaults.h"
#include "common/ReportGroupDefaults.h"
#include "common/RememberedValues.h"
#include "common/ReportTexts.h"
#include "common/SettingsFile.h"
#include "common/SystemIniDefaults.h"
#include "common/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kLanguageKey = QStringLiteral("Display/Language");
const QString kLastLanguageKey = QStringLiteral("Display/LastLanguage");

bool flushFile(SettingsFile &file, QStringList *problems)
{
    QString problem;
    if (file.flush(&problem))
        return true;
    if (problems && !problems->contains(problem))
        problems->append(problem);
    return false;
}

void writeMissing(SettingsFile &file, const SettingDefaults &defaults)
{
    const QStringList present = file.allKeys();
    QStringList keys;
    QStringList values;
    for (const SettingDefault &d : defaults) {
        if (!present.contains(d.key)) {
            keys.append(d.key);
            values.append(d.value);
        }
    }
    writeKeyValueList(file, keys, values);
}

void fillIfEmpty(SettingsFile &file, const QString &key, const QString &value)
{
    if (file.contains(key) && file.value(key).toString().isEmpty())
        file.setValue(key, value);
}

// audiometer.ini and oae.ini: a printer, export folder and export type that
// were left empty get their defaults again.
bool writeCategoryDefaults(char category, const SettingDefaults &defaults,
                           const SettingsEnvironment &env, QStringList *problems)
{
    SettingsFile file(categoryIniPath(category));
    writeMissing(file, defaults);
    fillIfEmpty(file, QStringLiteral("Print/Printer"), env.defaultPrinter);
    fillIfEmpty(file, QStringLiteral("DataExchange/LastExportDir"), env.documentsDir);
    fillIfEmpty(file, QStringLiteral("DataExchange/LastExportType"), defaultExportType());
    return flushFile(file, problems);
}

QString exportFolderForm(const QString &folder)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(folder));
}

} // namespace

void writeKeyValueList(SettingsFile &file, const QStringList &keys, const QStringList &values)
{
    const int count = qMin(keys.size(), values.size());
    for (int i = 0; i < count; ++i) {
        const QString &key = keys.at(i);
        const int slash = key.indexOf(QLatin1Char('/'));
        file.beginGroup(key.left(slash));
        file.setValue(key.mid(slash + 1), values.at(i));
        file.endGroup();
    }
}

bool writeSystemIniDefaults(QStringList *problems)
{
    const SettingsEnvironment env = SettingsEnvironment::current();
    SettingsFile file(systemIniPath(), SettingsFile::Private);
    const bool hadDispCol = file.contains(QStringLiteral("Statistics/DispCol"));
    writeMissing(file, systemIniDefaults(env));
    // Files of older versions listed only the statistics columns 0 to 8.
    const QString dispCol = file.value(QStringLiteral("Statistics/DispCol")).toString();
    if (hadDispCol && !dispCol.contains(QLatin1Char('9')))
        file.setValue(QStringLiteral("Statistics/DispCol"),
                      QString(dispCol + QStringLiteral("_9")));
    fillIfEmpty(file, QStringLiteral("Statistics/SavePath"), statisticsSavePathDefault(env));
    return flushFile(file, problems);
}

bool writeAudiometerIniDefaults(QStringList *problems)
{
    const SettingsEnvironment env = SettingsEnvironment::current();
    return writeCategoryDefaults('A', audiometerIniDefaults(env), env, problems);
}

bool writeOaeIniDefaults(QStringList *problems)
{
    const SettingsEnvironment env = SettingsEnvironment::current();
    return writeCategoryDefaults('C', oaeIniDefaults(env), env, problems);
}

void replaceLanguageText(SettingsFile &file, const QString &group, const QString &key,
                         const QString &zhText, const QString &enText)
{
    const bool toEnglish = AppGlobals::isEnglish();
    if (!toEnglish && AppGlobals::language != QLatin1String("zh"))
        return;
    const QString &oldText = toEnglish ? zhText : enText;
    const QString &newText = toEnglish ? enText : zhText;
    const QString path = group + QLatin1Char('/') + key;
    if (file.value(path).toString() == oldText)
        file.setValue(path, newText);
}

bool applyLanguageReportTexts(QStringList *problems)
{
    const QVector<LanguageCaption> captions = languageCaptions();
    bool written = true;
    for (char category : {'A', 'C'}) {
        SettingsFile file(categoryIniPath(category));
        for (const LanguageCaption &c : captions) {
            if (c.category == category)
                replaceLanguageText(file, c.group, c.key, c.zh, c.en);
        }
        written = flushFile(file, problems) && written;
    }
    return written;
}

namespace {

void addProblem(QStringList *problems, const QString &problem)
{
    if (problems && !problems->contains(problem))
        problems->append(problem);
}

// One of the three files as start-up finds it, before anything is written.
struct FoundFile {
    char file;
    QString path;
    SettingsFile::Health health;
    int keys; // the keys read from it
};

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Looks at the three files. A link makes way for the station's own file and
// is reported; a file that is there but is no regular file or cannot be
// read is reported now and left as it is: the station goes on with the
// defaults.
QVector<FoundFile> lookAtFiles(QStringList *problems)
{
    QVector<FoundFile> found{{'S', systemIniPath(), SettingsFile::Sound, 0},
                             {'A', categoryIniPath('A'), SettingsFile::Sound, 0},
                             {'C', categoryIniPath('C'), SettingsFile::Sound, 0}};
    for (FoundFile &f : found) {
        QString reason;
        // A link is never read or written through.
        f.health = SettingsFile::removeLink(f.path) ? SettingsFile::Link
                                                    : SettingsFile::health(f.path, &reason);
        switch (f.health) {
        case SettingsFile::Link:
            addProblem(problems, QCoreApplication::translate(
                                     "QObject", "设置文件 %1 是符号链接，已替换为本软件自己的文件。")
                                     .arg(shownPath(f.path)));
            break;
        case SettingsFile::NotAFile:
            addProblem(problems,
                       QCoreApplication::translate("QObject", "设置文件 %1 不是普通文件，未作修改。")
                           .arg(shownPath(f.path)));
            break;
        case SettingsFile::Unreadable:
            addProblem(problems, SettingsFile::unreadableText(f.path, reason));
            break;
        case SettingsFile::Damaged:
            f.keys = SettingsFile(f.path).allKeys().size();
            break;
        case SettingsFile::Sound:
        case SettingsFile::Missing:
            break;
        }
    }
    return found;
}

bool leftAlone(const FoundFile &f)
{
    return f.health == SettingsFile::NotAFile || f.health == SettingsFile::Unreadable;
}

bool writeDefaults(char file, QStringList *problems)
{
    switch (file) {
    case 'S':
        return writeSystemIniDefaults(problems);
    case 'A':
        return writeAudiometerIniDefaults(problems);
    default:
        return writeOaeIniDefaults(problems);
    }
}

// A damaged file, once its missing defaults are written, is named with what
// it still holds: a file with lines no reader takes keeps them and every key
// it gave.
void reportDamaged(const FoundFile &f, QStringList *problems)
{
    if (f.keys == 0) {
        addProblem(problems, QCoreApplication::translate(
                                 "QObject", "设置文件 %1 无法读取，已写入默认设置。")
                                 .arg(shownPath(f.path)));
        return;
    }
    addProblem(problems,
               QCoreApplication::translate("QObject", "设置文件 %1 中有无法读取的行，已原样保留；"
                                                      "其余 %2 项设置均已保留，缺少的设置已写入默认值。")
                   .arg(shownPath(f.path))
                   .arg(f.keys));
}

// Schema upgrade: every file gets its missing defaults; otherwise only the
// files found missing, damaged or linked. Files left alone are not written.
void writeWantedDefaults(const QVector<FoundFile> &found, QStringList *problems)
{
    for (const FoundFile &f : found) {
        if (leftAlone(f) || (!AppGlobals::dbUpgrade && f.health == SettingsFile::Sound))
            continue;
        if (writeDefaults(f.file, problems) && f.health == SettingsFile::Damaged)
            reportDamaged(f, problems);
    }
}

} // namespace

bool initSettings(QStringList *problems)
{
    const QDir configDir(AppGlobals::configDir);
    // A link to the folder (or above it) is the administrator's choice, as a
    // linked data folder is: followed. Only the files in it must be files.
    const QFileInfo folder(configDir.absolutePath());
    if (folder.exists() && !folder.isDir()) {
        addProblem(problems, QCoreApplication::translate("QObject", "无法创建配置文件夹：%1")
                                 .arg(QDir::toNativeSeparators(configDir.absolutePath())));
        return false;
    }
    if (!configDir.exists() && !QDir().mkpath(configDir.absolutePath())) {
        addProblem(problems, QCoreApplication::translate("QObject", "无法创建配置文件夹：%1")
                                 .arg(QDir::toNativeSeparators(configDir.absolutePath())));
        return false;
    }
    // The folder holds the database key and passwords: its owner's only.
    QFile::setPermissions(configDir.absolutePath(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Copies left by saves that were killed half-way.
    WholeFile::removeLeftovers(configDir.absolutePath());
    const QVector<FoundFile> found = lookAtFiles(problems);
    bool firstStart = true;
    bool languageChanged = false;
    {
        SettingsFile system(systemIniPath(), SettingsFile::Private);
        firstStart = !system.contains(kLastLanguageKey);
        // The stored texts are compared, not the languages they resolve to.
        languageChanged = !firstStart && system.value(kLanguageKey).toString() !=
                                             system.value(kLastLanguageKey).toString();
    }
    writeWantedDefaults(found, problems);
    // The language is recorded only once its captions are written, so that
    // a switch that could not be saved is tried again at the next start.
    if (languageChanged && !applyLanguageReportTexts(problems))
        return true;
    if (leftAlone(found.first()))
        return true;
    SettingsFile system(systemIniPath(), SettingsFile::Private);
    const int lastLanguage = AppGlobals::isEnglish() ? 1 : 0;
    // Written only when it changes: an unchanged file is not rewritten at
    // every start.
    if (system.value(kLastLanguageKey).toString() != QString::number(lastLanguage)) {
        system.setValue(kLastLanguageKey, lastLanguage);
        flushFile(system, problems);
    }
    return true;
}

void saveLastExport(QString &folder, const QString &filter)
{
    folder = exportFolderForm(folder);
    const bool folderChanged = folder != AppGlobals::lastExportDir;
    const bool typeChanged = filter != AppGlobals::lastExportType;
    if (!folderChanged && !typeChanged)
        return;
    if (folderChanged)
        AppGlobals::lastExportDir = folder;
    if (typeChanged)
        AppGlobals::lastExportType = filter;
    const QString path = categoryIniPath(AppGlobals::deviceCategory);
    if (path.isEmpty())
        return;
    SettingsFile file(path);
    file.beginGroup(QStringLiteral("DataExchange"));
    if (folderChanged)
        file.setValue(QStringLiteral("LastExportDir"), folder);
    if (typeChanged)
        file.setValue(QStringLiteral("LastExportType"), filter);
    file.endGroup();
    saveRemembered(RememberedValue::ExportChoice, file);
}
