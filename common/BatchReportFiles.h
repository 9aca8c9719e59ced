#pragma once

#include <QDir>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The report files of one batch export into one folder. Two reports of a
// batch never write one file: a name that another report of the batch took
// already gets the report's test number added, and a count after that should
// the longer name be taken too. Names are compared without regard to case:
// on a FAT-formatted stick, where exports often go, "a.pdf" is "A.pdf".
class BatchReportFiles {
public:
    BatchReportFiles(const QString &folder, const QString &suffix);

    // The path the report of that name (sanitized already) and test number
    // is written to; a report without a name is named by its test number.
    QString take(const QString &name, const QString &testNumber);
    // The paths taken where something is there already, in the order taken.
    QStringList existing() const;

private:
    bool isFree(const QString &name) const;
    QString claim(const QString &name);

    QDir folder;
    QString suffix;
    QStringList paths;
    QSet<QString> foldedNames;
};

// Whether an export to the path would replace something: a file, or a link
// (also one that leads nowhere, which the writers refuse).
bool exportTargetExists(const QString &path);

// Writes report i of a batch to the path; false with the writer's reason,
// which names the file.
using BatchReportWriter = std::function<bool(int report, const QString &path, QString *problem)>;

// Writes the report files of a batch into the folder, report i under the
// name names[i] (empty: by testNumbers[i]) as BatchReportFiles takes it.
// Every file is named before the first is written, so the operator is asked
// about all those there already at once (replaceExisting), and a "no" leaves
// none half done: nothing is written. Otherwise the reason of each file not
// written is added to unwritten.
void writeBatchReports(const QString &folder, const QString &suffix, const QStringList &names,
                       const QStringList &testNumbers,
                       const std::function<bool(const QStringList &existing)> &replaceExisting,
                       const BatchReportWriter &write, QStringList &unwritten);
