/*
 * Refreshes shared AppGlobals values from what is stored: the ONID switch from an ini file, the
 * diagnosis templates from the local database. Both loaders overwrite the earlier values, so they
 * can be called again after a change. A title's position in its list links it to its content and
 * remark.
 */
#include "audiometry/AudiometerTestGlobals.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"

bool onidOffered(bool switchedOn, const QString &language)
{
    return switchedOn && language != QLatin1String("en");
}

// The language is read at this moment, so a later change of language needs another call.
void loadOnidEnabled()
{
    SettingsFile ini(categoryIniPath('A'));
    AppGlobals::onidEnabled =
        onidOffered(ini.flag(QStringLiteral("Test/ONIDEnable")), AppGlobals::language);
}

bool loadDiagnosticTemplates(char category)
{
    // Clearing before the query keeps another category's templates from surviving a failed one.
    AppGlobals::pureToneTmplTitles.clear();
    AppGlobals::onidTmplTitles.clear();
    AppGlobals::tmplContents.clear();
    AppGlobals::tmplRemarks.clear();
    QList<QStringList> rows;
    if (!selectRows(mainConnectionName(),
                    QStringLiteral("select SubType,Seq,TmplTitle,TmplContant,Remark from TDiagnosticTmpl "
                                   "where TestDevCategroy==? order by SubType,Seq"),
                    {QString(QLatin1Char(category))}, 5, rows))
        return false;
    for (const QStringList &row : qAsConst(rows)) {
        const int subType = row.at(0).toInt();
        QStringList *titles = subType == 0   ? &AppGlobals::pureToneTmplTitles
                              : subType == 1 ? &AppGlobals::onidTmplTitles
                                             : nullptr;
        if (!titles)
            continue;
        // The combo lists titles by position; the contents are keyed by it.
        AppGlobals::tmplContents.insert(intPairKey(subType, titles->size()), row.at(3));
        AppGlobals::tmplRemarks.insert(intPairKey(subType, titles->size()), row.at(4));
        // Appending comes last, because until then size() is the new title's position: rows with
        // Seq 3 and 7 get 0 and 1.
        titles->append(row.at(2));
    }
    return true;
}
