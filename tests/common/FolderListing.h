#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

// The folder's entries with their kinds, sizes and modes, links with what
// they name: what a refused open or start must leave as it found.
inline QStringList folderListing(const QString &folder)
{
    QStringList entries;
    const auto filter = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(filter, QDir::Name)) {
        struct stat st {};
        ::lstat(QFile::encodeName(entry.filePath()).constData(), &st);
        entries << QStringLiteral("%1 %2 %3 %4")
                       .arg(entry.fileName())
                       .arg(st.st_mode, 0, 8)
                       .arg(qint64(st.st_size))
                       .arg(entry.isSymLink() ? entry.symLinkTarget() : QString());
    }
    return entries;
}
