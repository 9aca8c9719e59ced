/*
 * Swaps the application's translators as one set: the earlier ones are removed and deleted, then
 * the one file for the requested language is loaded, and a translator is installed and remembered
 * only if that succeeds. Any language other than "en" takes the Chinese branch.
 */
#include "common/StationTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QList>
#include <QTranslator>

namespace {

QList<QTranslator *> &installed()
{
    static QList<QTranslator *> translators;
    return translators;
}

bool install(const QString &file, const QString &folder = QString())
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(file, folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed().append(translator);
    return true;
}

} // namespace

bool installStationTranslations(const QString &language)
{
    for (QTranslator *translator : qAsConst(installed())) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    // Emptied before the new load, so that a failed one leaves no deleted pointers for the next
    // call.
    installed().clear();
    if (language == QLatin1String("en"))
        return install(QStringLiteral(":/tonvela_en.qm"));
    // The station's own texts are Chinese; Qt's are English unless translated.
    return install(QStringLiteral("qtbase_zh_CN"),
                   QLibraryInfo::location(QLibraryInfo::TranslationsPath));
}
