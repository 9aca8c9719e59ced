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
void writeCategoryDefaults(char category, const SettingDefaults &defaults,
                           const SettingsEnvironment &env, QStringList *problems)
{
    SettingsFile file(categoryIniPath(category));
    writeMissing(file, defaults);
    fillIfEmpty(file, QStringLiteral("Print/Printer"), env.defaultPrinter);
    fillIfEmpty(file, QStringLiteral("DataExchange/LastExportDir"), env.documentsDir);
    fillIfEmpty(file, QStringLiteral("DataExchange/LastExportType"), defaultExportType());
    flushFile(file, problems);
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

void writeSystemIniDefaults(QStringList *problems)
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
    flushFile(file, problems);
}

void writeAudiometerIniDefaults(QStringList *problems)
{
    const SettingsEnvironment env = SettingsEnvironment::current();
    writeCategoryDefaults('A', audiometerIniDefaults(env), env, problems);
}

void writeOaeIniDefaults(QStringList *problems)
{
    const SettingsEnvironment env = SettingsEnvironment::current();
    writeCategoryDefaults('C', oaeIniDefaults(env), env, problems);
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

// Looks at the three files before anything is written: a link or a folder in
// a file's place is reported; a file missing, empty or unreadable gets its
// defaults below, while the files that are sound keep their values.
QList<char> filesWantingDefaults(QStringList *problems)
{
    const struct {
        char file;
        QString path;
    } files[] = {{'S', systemIniPath()}, {'A', categoryIniPath('A')}, {'C', categoryIniPath('C')}};
    QList<char> wanting;
    for (const auto &f : files) {
        const QString shown = QDir::toNativeSeparators(f.path);
        // A link is never read or written through: it makes way for the
        // station's own file.
        const SettingsFile::Health health = SettingsFile::removeLink(f.path)
                                                ? SettingsFile::Link
                                                : SettingsFile::health(f.path);
        switch (health) {
        case SettingsFile::Sound:
            continue;
        case SettingsFile::Link:
            addProblem(problems, QCoreApplication::translate(
                                     "QObject", "设置文件 %1 是符号链接，已替换为本软件自己的文件。")
                                     .arg(shown));
            break;
        case SettingsFile::NotAFile:
            addProblem(problems,
                       QCoreApplication::translate("QObject", "设置文件 %1 不是普通文件，未作修改。")
                           .arg(shown));
            continue;
        case SettingsFile::Damaged:
            addProblem(problems, QCoreApplication::translate(
                                     "QObject", "设置文件 %1 无法读取，已写入默认设置。")
                                     .arg(shown));
            break;
        case SettingsFile::Missing:
            break;
        }
        wanting.append(f.file);
    }
    return wanting;
}

} // namespace

bool initSettings(QStringList *problems)
{
    const QDir configDir(AppGlobals::configDir);
    const QFileInfo folder(configDir.absolutePath());
    if (folder.exists() && (!folder.isDir() || folder.isSymLink())) {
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
    const QList<char> wanting = filesWantingDefaults(problems);
    bool firstStart = true;
    bool languageChanged = false;
    {
        SettingsFile system(systemIniPath(), SettingsFile::Private);
        firstStart = !system.contains(kLastLanguageKey);
        // The stored texts are compared, not the languages they resolve to.
        languageChanged = !firstStart && system.value(kLanguageKey).toString() !=
                                             system.value(kLastLanguageKey).toString();
    }
    if (AppGlobals::dbUpgrade || wanting.contains('S'))
        writeSystemIniDefaults(problems);
    if (AppGlobals::dbUpgrade || wanting.contains('A'))
        writeAudiometerIniDefaults(problems);
    if (AppGlobals::dbUpgrade || wanting.contains('C'))
        writeOaeIniDefaults(problems);
    // The language is recorded only once its captions are written, so that
    // a switch that could not be saved is tried again at the next start.
    if (languageChanged && !applyLanguageReportTexts(problems))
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
