#pragma once

#include <QDir>
#include <QSet>
#include <QString>
#include <QStringList>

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
