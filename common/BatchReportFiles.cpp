/*
 * Gives the reports of a batch distinct file paths and then has them written. take tries candidate
 * names against those claimed so far, and claim records the winner in foldedNames and paths
 * together. Only names within the batch are kept apart this way; files already on disk are found
 * by existing and left to the operator's decision.
 */
#include "common/BatchReportFiles.h"

#include "common/GlobalHelpers.h"

#include <QFileInfo>

BatchReportFiles::BatchReportFiles(const QString &folder, const QString &suffix)
    : folder(folder), suffix(suffix)
{
}

QString BatchReportFiles::take(const QString &name, const QString &testNumber)
{
    // Without this a number such as "12/3" would lead into a subfolder; it becomes "12_3".
    const QString number = sanitizeFileName(testNumber);
    if (name.isEmpty() ? isFree(number) : isFree(name))
        return claim(name.isEmpty() ? number : name);
    const QString numbered = name.isEmpty() ? number : name + QLatin1Char('_') + number;
    if (isFree(numbered))
        return claim(numbered);
    // Three reports named "Li" with test number 7 become "Li", "Li_7" and "Li_7_2".
    for (int count = 2;; ++count) {
        const QString counted = numbered + QLatin1Char('_') + QString::number(count);
        if (isFree(counted))
            return claim(counted);
    }
}

QStringList BatchReportFiles::existing() const
{
    QStringList there;
    for (const QString &path : paths) {
        if (exportTargetExists(path))
            there << path;
    }
    return there;
}

bool BatchReportFiles::isFree(const QString &name) const
{
    return !foldedNames.contains(QString(name + suffix).toCaseFolded());
}

QString BatchReportFiles::claim(const QString &name)
{
    foldedNames.insert(QString(name + suffix).toCaseFolded());
    paths << folder.filePath(name + suffix);
    return paths.last();
}

bool exportTargetExists(const QString &path)
{
    const QFileInfo target(path);
    // exists() follows a link and is false for one that leads nowhere, so links are asked about
    // separately.
    return target.exists() || target.isSymLink();
}

void writeBatchReports(const QString &folder, const QString &suffix, const QStringList &names,
                       const QStringList &testNumbers,
                       const std::function<bool(const QStringList &existing)> &replaceExisting,
                       const BatchReportWriter &write, QStringList &unwritten)
{
    BatchReportFiles files(folder, suffix);
    QStringList paths;
    for (int i = 0; i < names.size(); ++i)
        paths << files.take(names.at(i), testNumbers.value(i));
    const QStringList existing = files.existing();
    // Without a replaceExisting function, files already there count as a "no". unwritten is then
    // left as it was.
    if (!existing.isEmpty() && !(replaceExisting && replaceExisting(existing)))
        return;
    for (int i = 0; i < paths.size(); ++i) {
        QString problem;
        // A failed report does not stop the ones after it.
        if (!write(i, paths.at(i), &problem))
            unwritten << problem;
    }
}
